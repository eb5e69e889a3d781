#pragma once
// One clip of a tween pack at run time: what to animate on its owner object and how. Play
// builds the engine tween(s) the first time; kinds that animate several materials or components
// make one engine tween each and keep none, so such clips cannot be paused or stopped.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/tweening/Tweener.h"
#include "framework/scripting/TweenLuaCallback.h"
#include "framework/tween/TweenType.h"

namespace bv::fw {

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using TweenPackCompleteDelegate = std::function<void()>;

    TweenLuaCallback onComplete;
    Handle<GameObject> m_owner;
    Tweener m_tweener;
    float m_duration = 0;
    Vector3 m_to{};
    float m_fade = 1;
    Color m_color = Color::white();
    std::string m_toText;
    Vector3 m_fromPos{};
    float m_fromFade = 1;
    Color m_fromColor = Color::white();
    TweenType m_tweenType = TweenType::Position;
    int32_t m_easeType = 1;
    float m_delayTime = 0;
    int32_t m_loop = 0;
    int32_t m_loopType = 0;
    bool isLast = false;
    bool isNeedFrom = false;
    TweenPackCompleteDelegate tweenPackOnComplete;

    ~Tween();

    void SetEaseType(int ease) { m_easeType = ease; }
    void SetDuration(float seconds) { m_duration = seconds; }
    void SetDelayTime(float seconds) { m_delayTime = seconds; }
    void SetLoop(int count) { m_loop = count; }
    void SetLoopType(int type) { m_loopType = type; }
    void SetTweenType(TweenType type) { m_tweenType = type; }
    void SetTweenType(int type) { m_tweenType = static_cast<TweenType>(type); }
    void SetTo(Vector3 v) { m_to = v; }
    void SetFade(float a) { m_fade = a; }
    void SetColor(Color c) { m_color = c; }
    void SetToText(std::string text) { m_toText = std::move(text); }
    void SetPosFrom(Vector3 v) { m_fromPos = v; }
    void SetFadeFrom(float a) { m_fromFade = a; }
    void SetColorFrom(Color c) { m_fromColor = c; }
    void SetOnComplete(TweenLuaCallback callback);
    void RemoveOnComplete();
    void SetTweenPackCompleteDelegate(TweenPackCompleteDelegate d) { tweenPackOnComplete = std::move(d); }

    GameObject* Owner() const { return m_owner.get(); }
    void SetOwner(GameObject* owner) { m_owner = owner; }

    void Play();
    void Pause();
    void Resume();
    // Kills the stored engine tween without completion, and forgets it.
    void Stop();
    // Runs when an engine tween of the clip finishes.
    void OnComplete();

private:
    // Chains delay, ease, loops and the completion on an engine tween of this clip.
    void chain(Tweener& t);
    bool build(GameObject* owner);
};

}  // namespace bv::fw
