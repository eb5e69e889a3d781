#pragma once
// A projectile that lands exactly on `to` after `duration` seconds under the vertical
// acceleration g, on the fixed physics step rather than the tweening engine.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "framework/scripting/TweenLuaCallback.h"

namespace bv::fw {

class TweenBulletParabolicPosition : public Behaviour {
public:
    TweenBulletParabolicPosition() : Behaviour(kFixedUpdate) {}
    std::string_view typeName() const override { return "TweenBulletParabolicPosition"; }

    bool isGlobal = false;
    bool playOnEnable = false;
    Vector3 from_{};
    Vector3 to{};
    float g = -10;
    bool autoRatate = false;
    float duration = 1;
    Vector3 speed{};
    Vector3 gravity{};
    float dTime = 0;
    bool isPlaying = false;
    TweenLuaCallback onComplete;

    Vector3 getFrom() const { return from_; }
    // Moves the object there at once.
    void setFrom(Vector3 v);
    void Restart();
    void Pause() { isPlaying = false; }
    void SetOnComplete(TweenLuaCallback callback);
    void RemoveOnComplete();

    void OnEnable() override;
    void FixedUpdate() override;
    void OnDestroy() override { RemoveOnComplete(); }

private:
    void place(Vector3 p);
    void face(Vector3 direction);
};

}  // namespace bv::fw
