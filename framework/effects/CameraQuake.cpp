/*
 * SetIsQuake resets the counters and position, and Update then steps through them: the delay runs
 * in game time, after which each elapsed duration gives one random jolt, until countTimer reaches
 * count and SetIsQuake(false) ends the shake.
 */
#include "framework/effects/CameraQuake.h"

#include "engine/core/EngineTypes.h"
#include "engine/core/Transform.h"
#include "framework/effects/EffectRandom.h"

namespace bv::fw {

void CameraQuake::SetIsQuake(bool quake) {
    isQuake = quake;
    countTimer = 0;
    durationTimer = 0;
    delayTimer = 0;
    if (Transform* t = transform()) t->setLocalPosition(originPos);
}

void CameraQuake::Update() {
    if (!isQuake) return;
    const float dt = Time::deltaTime();
    if (delayTimer < delay) {
        delayTimer += dt;
        if (delayTimer < delay) return;
    }
    // NOTE: with the game's time stopped there is no step to rescale; the shake waits with it.
    const float scale = Time::timeScale();
    if (scale > 0) durationTimer += dt / scale;
    if (durationTimer < duration) return;
    durationTimer = 0;
    if (countTimer >= count) {
        SetIsQuake(false);
        return;
    }
    // With count 20 the factor falls from 1 to 0.05. The check above has already stopped a count
    // of zero, which would divide by zero.
    const float fade = 1.0f - float(countTimer) / float(count);
    Vector3 jolt{EffectRandom::Range(-sizex, sizex), EffectRandom::Range(-sizey, sizey), EffectRandom::Range(-sizez, sizez)};
    transform()->setLocalPosition(originPos + jolt * fade);
    ++countTimer;
}

}  // namespace bv::fw
