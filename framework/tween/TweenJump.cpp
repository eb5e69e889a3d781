/*
 * Places the object at its start point, runs a single engine jump from there and passes the end of
 * the sequence to the base class. Play and StartUp build the sequence when none is active.
 */
#include "framework/tween/TweenJump.h"

#include "engine/core/Transform.h"

namespace bv::fw {

void TweenJump::InitTween() {
    if (sequence.IsActive()) sequence.Kill();
    if (isGlobal) transform()->setPosition(from);
    else transform()->setLocalPosition(from);
    sequence = Tweens::Jump(transform(), to, height, 1, duration, !isGlobal);
    Handle<TweenJump> self(this);
    sequence.OnComplete([self] {
        if (TweenJump* j = self.get()) j->TweenBase::OnComplete();
    });
}

void TweenJump::Play() {
    if (!sequence.IsActive()) InitTween();
    sequence.Play();
}

void TweenJump::StartUp() {
    if (playOnEnable) InitTween();
    if (sequence.IsActive()) sequence.Restart(true);
    else Play();
}

}  // namespace bv::fw
