#pragma once
// A weak handle of one tween with chainable settings. Copies are cheap and all refer to the same
// tween; every call on a killed tween does nothing and every query reads 0 or false.
#include <functional>

#include "engine/tweening/TweenEngine.h"

namespace bv {

class Tweener {
public:
    Tweener() = default;
    Tweener(TweenEngine* engine, TweenId id) : m_Engine(engine), m_Id(id) {}

    TweenId id() const { return m_Id; }
    TweenEngine* engine() const { return m_Engine; }
    // Alive: not killed yet (also while paused or complete without auto-kill).
    bool IsActive() const { return m_Engine && m_Engine->IsAlive(m_Id); }
    explicit operator bool() const { return IsActive(); }
    bool operator==(const Tweener& o) const { return m_Engine == o.m_Engine && m_Id == o.m_Id; }

    // Settings. Loops and delay are fixed once the tween first advanced; relative and from only
    // matter until it read its start value.
    Tweener& SetEase(Ease ease);
    Tweener& SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f);
    Tweener& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tweener& SetDelay(float seconds);
    Tweener& SetRelative(bool relative = true);
    Tweener& From(bool relative = false);
    Tweener& SetAutoKill(bool autoKill);
    // true: advances by unscaled time (ignores the time scale).
    Tweener& SetUpdate(bool unscaledTime);
    // The tween dies with this object.
    Tweener& SetTarget(const Object* owner);

    Tweener& OnStart(std::function<void()> fn) { return on(TweenCallback::Start, std::move(fn)); }
    Tweener& OnPlay(std::function<void()> fn) { return on(TweenCallback::Play, std::move(fn)); }
    Tweener& OnUpdate(std::function<void()> fn) { return on(TweenCallback::Update, std::move(fn)); }
    Tweener& OnStepComplete(std::function<void()> fn) { return on(TweenCallback::StepComplete, std::move(fn)); }
    Tweener& OnComplete(std::function<void()> fn) { return on(TweenCallback::Complete, std::move(fn)); }
    Tweener& OnRewind(std::function<void()> fn) { return on(TweenCallback::Rewind, std::move(fn)); }
    Tweener& OnPause(std::function<void()> fn) { return on(TweenCallback::Pause, std::move(fn)); }
    Tweener& OnKill(std::function<void()> fn) { return on(TweenCallback::Kill, std::move(fn)); }

    void Play() { if (m_Engine) m_Engine->Play(m_Id); }
    void Pause() { if (m_Engine) m_Engine->Pause(m_Id); }
    void TogglePause() { if (m_Engine) m_Engine->TogglePause(m_Id); }
    void PlayBackwards() { if (m_Engine) m_Engine->PlayBackwards(m_Id); }
    void PlayForward() { if (m_Engine) m_Engine->PlayForward(m_Id); }
    void Rewind(bool includeDelay = true) { if (m_Engine) m_Engine->Rewind(m_Id, includeDelay); }
    void Restart(bool includeDelay = true, float newDelay = -1.0f) { if (m_Engine) m_Engine->Restart(m_Id, includeDelay, newDelay); }
    void Goto(float seconds, bool andPlay = false) { if (m_Engine) m_Engine->Goto(m_Id, seconds, andPlay); }
    void Complete() { if (m_Engine) m_Engine->Complete(m_Id); }
    void Kill(bool complete = false) { if (m_Engine) m_Engine->Kill(m_Id, complete); }

    float Position() const { return m_Engine ? m_Engine->Position(m_Id) : 0.0f; }
    float Elapsed(bool includeLoops = true) const { return m_Engine ? m_Engine->Elapsed(m_Id, includeLoops) : 0.0f; }
    float ElapsedPercentage(bool includeLoops = true) const { return m_Engine ? m_Engine->ElapsedPercentage(m_Id, includeLoops) : 0.0f; }
    float Duration(bool includeLoops = true) const { return m_Engine ? m_Engine->Duration(m_Id, includeLoops) : 0.0f; }
    int CompletedLoops() const { return m_Engine ? m_Engine->CompletedLoops(m_Id) : 0; }
    int Loops() const;
    float Delay() const;
    // True while running, also during the delay.
    bool IsPlaying() const { return m_Engine && m_Engine->IsPlaying(m_Id); }
    bool IsComplete() const { return m_Engine && m_Engine->IsComplete(m_Id); }
    bool IsBackwards() const { return m_Engine && m_Engine->IsBackwards(m_Id); }

protected:
    Tweener& on(TweenCallback which, std::function<void()> fn);
    Tweener& setFlag(uint32_t flag, bool on, bool onlyBeforeStartUp);

    TweenEngine* m_Engine = nullptr;
    TweenId m_Id;
};

// A tween over a timeline of other tweens. Added tweens belong to the sequence from then on.
class TweenSequence : public Tweener {
public:
    TweenSequence() = default;
    TweenSequence(TweenEngine* engine, TweenId id) : Tweener(engine, id) {}

    TweenSequence& Append(const Tweener& t);
    TweenSequence& Join(const Tweener& t);
    TweenSequence& Insert(float time, const Tweener& t);
    TweenSequence& Prepend(const Tweener& t);
    TweenSequence& AppendInterval(float seconds);
    TweenSequence& PrependInterval(float seconds);
};

}  // namespace bv
