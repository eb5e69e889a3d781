#pragma once
// Flips a UI image through its sprite frames at FPS, forward or backward, at most one frame per
// engine frame; with Loop it wraps at either end, without it stops there.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

namespace bv::fw {

class UISpriteFrameAnimation : public Behaviour {
public:
    UISpriteFrameAnimation() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "UISpriteFrameAnimation"; }

    Handle<Image> ImageSource;
    int32_t mCurFrame = 0;
    float mDelta = 0;
    float FPS = 5;
    std::vector<std::shared_ptr<Sprite>> SpriteFrames;
    bool IsPlaying = false;
    bool Foward = true;
    bool AutoPlay = false;
    bool Loop = false;
    bool AdaptiveSize = false;

    int FrameCount() const { return static_cast<int>(SpriteFrames.size()); }
    void Play() {
        IsPlaying = true;
        Foward = true;
    }
    void PlayReverse() {
        IsPlaying = true;
        Foward = false;
    }
    void Pause() { IsPlaying = false; }
    void Resume() { IsPlaying = true; }
    void Stop();
    void Rewind();
    void SetSprite(int index);
    void AddSprite(std::shared_ptr<Sprite> s) { SpriteFrames.push_back(std::move(s)); }
    void ClearSpriteFrames() { SpriteFrames.clear(); }

    void Awake() override;
    void Start() override { IsPlaying = AutoPlay; }
    void Update() override;
};

}  // namespace bv::fw
