/*
 * Moves an object along a ballistic arc in fixed steps. Restart derives the launch speed,
 * FixedUpdate adds up the moves, and the last step snaps to the target and runs the callback.
 */
#include "framework/tween/TweenBulletParabolicPosition.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace bv::fw {

void TweenBulletParabolicPosition::place(Vector3 p) {
    if (isGlobal) transform()->setPosition(p);
    else transform()->setLocalPosition(p);
}

void TweenBulletParabolicPosition::face(Vector3 direction) {
    if (!autoRatate || direction.sqrMagnitude() <= 0) return;
    Quaternion look = Quaternion::LookRotation(direction.normalized());
    if (isGlobal) transform()->setRotation(look);
    else transform()->setLocalRotation(look);
}

void TweenBulletParabolicPosition::setFrom(Vector3 v) {
    from_ = v;
    place(v);
}

void TweenBulletParabolicPosition::Restart() {
    place(from_);
    // A zero duration would divide by zero: the bullet lands at the next step instead.
    float d = duration > 0 ? duration : 0.0f;
    if (d > 0)
        speed = {(to.x - from_.x) / d, (to.y - from_.y) / d - 0.5f * g * d, (to.z - from_.z) / d};
    else
        speed = {};
    gravity = {};
    dTime = 0;
    face(speed);
    isPlaying = true;
}

void TweenBulletParabolicPosition::FixedUpdate() {
    if (!isPlaying) return;
    if (dTime < duration) {
        float step = Engine::current()->time().fixedDeltaTime;
        dTime += step;
        // Taken at the end of the step, so the summed path drifts slightly from the exact curve;
        // place(to) below removes the difference.
        gravity.y = g * dTime;
        Vector3 move = speed * step + gravity * step;
        place((isGlobal ? transform()->position() : transform()->localPosition()) + move);
        face(move);
        return;
    }
    place(to);
    // Cleared before the call so that a script calling Restart keeps its new flight.
    isPlaying = false;
    TweenLuaCallback call = onComplete;
    call.Call();
}

void TweenBulletParabolicPosition::OnEnable() {
    if (playOnEnable) Restart();
}

void TweenBulletParabolicPosition::SetOnComplete(TweenLuaCallback callback) {
    onComplete.Release();
    onComplete = std::move(callback);
}

void TweenBulletParabolicPosition::RemoveOnComplete() {
    onComplete.Release();
    onComplete = TweenLuaCallback();
}

}  // namespace bv::fw
