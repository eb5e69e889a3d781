/*
 * Passes each chained setting of a tween handle on to its engine, or, for plain switches, writes
 * the flag bits in the tween's state directly. Setters return the handle they were called on, so a
 * chain runs to its end even when the handle has no engine or the tween is gone. The sequence
 * calls hand over only the child's id, which names no engine, so a child must live in the same
 * engine as its sequence.
 */
#include "engine/tweening/Tweener.h"

namespace bv {

using namespace tween_flags;

Tweener& Tweener::SetEase(Ease ease) {
    if (m_Engine) m_Engine->SetEase(m_Id, ease);
    return *this;
}

Tweener& Tweener::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    if (m_Engine) m_Engine->SetEase(m_Id, ease, overshootOrAmplitude, period);
    return *this;
}

Tweener& Tweener::SetLoops(int loops, LoopType type) {
    if (m_Engine) m_Engine->SetLoops(m_Id, loops, type);
    return *this;
}

Tweener& Tweener::SetDelay(float seconds) {
    if (m_Engine) m_Engine->SetDelay(m_Id, seconds);
    return *this;
}

// Does nothing without a state. onlyBeforeStartUp guards the settings that shape the start value:
// after start-up, change holds end − start instead of the end, so kRelative and kFrom would come
// too late.
Tweener& Tweener::setFlag(uint32_t flag, bool on, bool onlyBeforeStartUp) {
    TweenState* s = m_Engine ? m_Engine->State(m_Id) : nullptr;
    if (!s || (onlyBeforeStartUp && (s->flags & kStartedUp))) return *this;
    if (on) s->flags |= flag;
    else s->flags &= ~flag;
    return *this;
}

Tweener& Tweener::SetRelative(bool relative) { return setFlag(kRelative, relative, true); }

// Writes both flags, so From() after SetRelative(true) clears relative again; use From(true) to
// keep it.
Tweener& Tweener::From(bool relative) {
    setFlag(kFrom, true, true);
    return setFlag(kRelative, relative, true);
}

// Unlike relative and from, this may still change while the tween runs.
Tweener& Tweener::SetAutoKill(bool autoKill) {
    TweenState* s = m_Engine ? m_Engine->State(m_Id) : nullptr;
    if (s && (s->flags & kNested)) return *this;  // children are never killed by completion
    return setFlag(kAutoKill, autoKill, false);
}

Tweener& Tweener::SetUpdate(bool unscaledTime) { return setFlag(kUnscaled, unscaledTime, false); }

Tweener& Tweener::SetTarget(const Object* owner) {
    if (m_Engine) m_Engine->SetOwner(m_Id, owner);
    return *this;
}

Tweener& Tweener::on(TweenCallback which, std::function<void()> fn) {
    if (m_Engine) m_Engine->SetCallback(m_Id, which, std::move(fn));
    return *this;
}

int Tweener::Loops() const {
    const TweenState* s = m_Engine ? m_Engine->State(m_Id) : nullptr;
    return s ? s->loops : 0;
}

float Tweener::Delay() const {
    const TweenState* s = m_Engine ? m_Engine->State(m_Id) : nullptr;
    return s ? s->delay : 0.0f;
}

TweenSequence& TweenSequence::Append(const Tweener& t) {
    if (m_Engine) m_Engine->Append(m_Id, t.id());
    return *this;
}

TweenSequence& TweenSequence::Join(const Tweener& t) {
    if (m_Engine) m_Engine->Join(m_Id, t.id());
    return *this;
}

TweenSequence& TweenSequence::Insert(float time, const Tweener& t) {
    if (m_Engine) m_Engine->Insert(m_Id, time, t.id());
    return *this;
}

TweenSequence& TweenSequence::Prepend(const Tweener& t) {
    if (m_Engine) m_Engine->Prepend(m_Id, t.id());
    return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
    if (m_Engine) m_Engine->AppendInterval(m_Id, seconds);
    return *this;
}

TweenSequence& TweenSequence::PrependInterval(float seconds) {
    if (m_Engine) m_Engine->PrependInterval(m_Id, seconds);
    return *this;
}

}  // namespace bv
