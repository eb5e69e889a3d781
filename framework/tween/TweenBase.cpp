/*
 * Drives one engine tween for a component and manages the lifetime of its script callback. Play
 * and PlayBackwards call InitTween only when no tween is active, while Restart calls it each time.
 * Replaced or removed callbacks are queued, then released after the completion script has run or
 * on destruction.
 */
#include "framework/tween/TweenBase.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/tweening/Ease.h"

namespace bv::fw {

float TweenBase::tweenPosition() const { return tweener.IsActive() ? tweener.Position() : 0.0f; }

bool TweenBase::isPlaying() const { return IsActiveAndPlaying(); }

void TweenBase::Play() {
    if (!tweener.IsActive()) InitTween();
    tweener.Play();
}

void TweenBase::PlayBackwards() {
    if (!tweener.IsActive()) InitTween();
    tweener.PlayBackwards();
}

void TweenBase::Restart() {
    InitTween();
    tweener.Restart(true);
}

void TweenBase::Pause() {
    if (tweener.IsActive()) tweener.Pause();
}

void TweenBase::TogglePause() {
    if (tweener.IsActive()) tweener.TogglePause();
}

void TweenBase::SetOnComplete(TweenLuaCallback callback) {
    // Either of the two validity checks is enough to queue the old callback; an empty one is not
    // queued.
    if (onComplete.IsValid() || onComplete.super.isValid()) readyToReleaseCallback.push_back(onComplete);
    onComplete = std::move(callback);
}

void TweenBase::RemoveOnComplete() {
    if (onComplete.IsValid() || onComplete.super.isValid()) readyToReleaseCallback.push_back(onComplete);
    onComplete = TweenLuaCallback();
}

void TweenBase::ReleaseWaiting() {
    std::vector<TweenLuaCallback> waiting;
    // The list is emptied before the loop, so a callback queued during a release goes to the next
    // round and cannot disturb the iteration.
    waiting.swap(readyToReleaseCallback);
    for (TweenLuaCallback& cb : waiting) cb.Release();
}

void TweenBase::OnComplete() {
    // A copy: the script may replace the callback while it runs.
    TweenLuaCallback call = onComplete;
    call.Call();
    ReleaseWaiting();
}

void TweenBase::OnTweenDestroyed() {
    // RemoveOnComplete only queues the current callback, so it must run before ReleaseWaiting for
    // that one to be released as well.
    RemoveOnComplete();
    ReleaseWaiting();
    tweener.Kill();
}

void TweenBase::StartUp() {
    if (playOnEnable) InitTween();
    if (tweener.IsActive()) tweener.Restart(true);
    else Play();
}

void TweenBase::ApplyTiming(Tweener& t) {
    t.SetEase(static_cast<Ease>(easeType)).SetDelay(delay).SetLoops(loop, static_cast<LoopType>(loopType));
    // The handler is stored in the tween and may outlive the component, hence the handle.
    Handle<TweenBase> self(this);
    t.OnComplete([self] {
        if (TweenBase* b = self.get()) b->OnComplete();
    });
}

void ReadTweenBase(TweenBase& t, FieldReader& f) {
    t.playOnEnable = f.getBool("playOnEnable", t.playOnEnable);
    t.easeType = f.getInt("easeType", t.easeType);
    // Checked on reading because ApplyTiming casts the number to Ease unchecked.
    if (!IsValidEaseId(t.easeType)) f.fail("easeType", "unknown ease id " + std::to_string(t.easeType));
    t.duration = f.getFloat("duration", t.duration);
    if (t.duration < 0) f.fail("duration", "must not be negative");
    t.delay = f.getFloat("delay", t.delay);
    if (t.delay < 0) f.fail("delay", "must not be negative");
    t.loop = f.getInt("loop", t.loop);
    t.loopType = f.getInt("loopType", t.loopType);
    if (t.loopType < 0 || t.loopType > 2) f.fail("loopType", "must be 0 (Restart), 1 (Yoyo) or 2 (Incremental)");
}

void CopyTweenBase(TweenBase& d, const TweenBase& s) {
    // Settings only: the tween and the callbacks stay with the source.
    d.playOnEnable = s.playOnEnable;
    d.easeType = s.easeType;
    d.duration = s.duration;
    d.delay = s.delay;
    d.loop = s.loop;
    d.loopType = s.loopType;
}

}  // namespace bv::fw
