/*
 * Poses a running figure from three values that tweens change: a position, a step angle and a sway
 * angle. InitTween builds the three tweens, Update turns the current values into a local position
 * and rotation through applyPose, and the control methods act on whichever tweens are active.
 * OnComplete swaps the two endless ones for short settling tweens before it passes completion to
 * the base class.
 */
#include "framework/tween/TweenHumanRun.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace bv::fw {

template <class F>
void TweenHumanRun::eachActive(F&& fn) {
    for (Tweener* t : {&tweener, &rotTweener, &stepTweener})
        if (t->IsActive()) fn(*t);
}

void TweenHumanRun::InitTween() {
    eachActive([](Tweener& t) { t.Kill(); });
    curPos = from;
    initY = from.y;
    curStepAngle = 0;
    curRotAngle = 0;
    tweener = Tweens::To([this] { return curPos; }, [this](Vector3 v) { curPos = v; }, to, duration, this);
    ApplyTiming(tweener);
    stepTweener = Tweens::To(&curStepAngle, stepAngle, stepDuration, this);
    stepTweener.SetEase(Ease::InOutQuad).SetDelay(delay).SetLoops(-1, LoopType::Yoyo);
    rotTweener = Tweens::To(&curRotAngle, rotAngle, rotDuration, this);
    rotTweener.SetEase(Ease::InOutQuad).SetDelay(delay).SetLoops(-1, LoopType::Yoyo);
}

void TweenHumanRun::Update() {
    bool sway = rotTweener.IsActive() && rotTweener.IsPlaying();
    bool step = (tweener.IsActive() && tweener.IsPlaying()) || (stepTweener.IsActive() && stepTweener.IsPlaying());
    applyPose(sway, step);
}

void TweenHumanRun::applyPose(bool sway, bool step) {
    // curRotAngle runs from 0 to rotAngle, and taking off half centres the sway: with rotAngle 4
    // the roll goes from -2 to 2 degrees.
    if (sway) transform()->setLocalEulerAngles({0, 0, curRotAngle - 0.5f * rotAngle});
    if (step) {
        // The hip sinks as the legs open by curStepAngle, half to each side; 0.017453292 turns
        // degrees into radians. With legLength 2 and 45 degrees: 2 * (1 - cos 22.5) is about 0.15.
        float drop = legLength * (1.0f - std::cos(curStepAngle * 0.017453292f * 0.5f));
        transform()->setLocalPosition({curPos.x, curPos.y - drop, curPos.z});
    }
}

void TweenHumanRun::OnComplete() {
    if (loopType == 0) curPos = to;
    if (rotTweener.IsActive()) {
        rotTweener.Kill();
        // Half of rotAngle is the upright pose here, because applyPose subtracts that half; a
        // target of 0 would leave a lean.
        rotTweener = Tweens::To(&curRotAngle, 0.5f * rotAngle, 0.1f, this).SetEase(Ease::InOutQuad);
        // The last settled value lands after this frame's copy: write it when the settling ends.
        Handle<TweenHumanRun> self(this);
        rotTweener.OnComplete([self] {
            if (TweenHumanRun* r = self.get()) r->applyPose(true, false);
        });
    }
    if (stepTweener.IsActive()) {
        stepTweener.Kill();
        stepTweener = Tweens::To(&curStepAngle, 0.0f, 0.1f, this).SetEase(Ease::InOutQuad);
        Handle<TweenHumanRun> self(this);
        stepTweener.OnComplete([self] {
            if (TweenHumanRun* r = self.get()) r->applyPose(false, true);
        });
    }
    TweenBase::OnComplete();
}

void TweenHumanRun::Play() {
    eachActive([](Tweener& t) { t.Play(); });
}

void TweenHumanRun::Pause() {
    eachActive([](Tweener& t) { t.Pause(); });
}

void TweenHumanRun::TogglePause() {
    eachActive([](Tweener& t) { t.TogglePause(); });
}

void TweenHumanRun::PlayBackwards() {
    eachActive([](Tweener& t) { t.PlayBackwards(); });
}

void TweenHumanRun::Restart() {
    InitTween();
    eachActive([](Tweener& t) { t.Restart(true); });
}

void TweenHumanRun::StartUp() {
    if (playOnEnable) InitTween();
    // With playOnEnable off, tweens built earlier are restarted only if all three are still
    // active; otherwise the active ones just play on.
    if (tweener.IsActive() && rotTweener.IsActive() && stepTweener.IsActive())
        eachActive([](Tweener& t) { t.Restart(true); });
    else
        Play();
}

void TweenHumanRun::OnTweenDestroyed() {
    TweenBase::OnTweenDestroyed();
    rotTweener.Kill();
    stepTweener.Kill();
}

}  // namespace bv::fw
