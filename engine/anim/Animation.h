#pragma once
// Plays named clips on its object and children: play, crossfade, stop, sample, with per-clip
// time, speed and wrap mode. Events fire once each time a frame's step passes them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/core/Behaviour.h"

namespace bv {

class Sprite;

class Animation : public Behaviour {
public:
    Animation() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "Animation"; }

    std::shared_ptr<AnimationClip> clip;  // played at start when playAutomatically
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;

    void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
    void RemoveClip(const std::string& name);
    // The clips of src with their speeds and wrap modes, not playing (instantiating a template).
    void CopyClipsFrom(const Animation& src);
    int GetClipCount() const { return static_cast<int>(m_States.size()); }
    std::shared_ptr<AnimationClip> GetClip(const std::string& name) const;
    // Null when there is no clip of that name.
    AnimationState* State(const std::string& name);

    // Plays the clip from its state's time and stops every other; false without such a clip.
    bool Play(const std::string& name);
    bool Play();
    // Fades the clip in and every other out over fadeLength seconds.
    bool CrossFade(const std::string& name, float fadeLength = 0.3f);
    // Stops and rewinds every clip (or one).
    void Stop();
    void Stop(const std::string& name);
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const;
    // Writes the current pose of every playing clip.
    void Sample();

    using EventListener = std::function<void(const AnimationEvent&)>;
    void AddEventListener(EventListener listener) { m_Listeners.push_back(std::move(listener)); }

    void Start() override;
    void Update() override;
    // Advances by dt seconds (Update uses the frame's step).
    void Step(float dt);

private:
    WrapMode effectiveWrap(const AnimationState& s) const;
    void fireEvents(AnimationState& s, float from, float to, WrapMode wrap);
    std::shared_ptr<Sprite> spriteAt(const std::string& path);

    // One animated property of one target while a frame is sampled: the weighted sum of the
    // playing clips, and the value of the heaviest one for properties that do not blend.
    struct Accum {
        Transform* target = nullptr;
        AnimatedProperty property{};
        float sum[4] = {0, 0, 0, 0};
        float weight = 0;
        float bestWeight = -1;
        float best[4] = {0, 0, 0, 0};
        // Into a key of bestClip, which is held so a script that drops the clip while a pose is
        // written cannot leave it dangling.
        const std::string* bestReference = nullptr;
        std::shared_ptr<AnimationClip> bestClip;
    };

    std::vector<std::unique_ptr<AnimationState>> m_States;  // in the order added
    std::vector<Accum> m_Accum;
    std::vector<EventListener> m_Listeners;
    std::map<std::string, std::shared_ptr<Sprite>> m_Sprites;
};

}  // namespace bv
