#pragma once
// A self-contained particle effect that follows an owner (a UI element or a scene object) and
// switches itself off when its time is up, its particles are gone, or the owner's canvas group
// has faded to nothing. Positions are the owner's divided by m_rate (world units per owner unit).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "framework/effects/EffectParticles.h"

namespace bv {
class CanvasGroup;
class RectTransform;
class Transform;
}  // namespace bv

namespace bv::fw {

class GameEffect : public Behaviour {
public:
    GameEffect() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "GameEffect"; }

    Handle<EffectParticles::System> m_particleSystem;
    Handle<GameObject> m_owner;
    Handle<RectTransform> m_ownerRect;
    Handle<CanvasGroup> m_canvasGroup;
    Vector3 m_effectOffset{};
    float m_rate = 0;
    float m_duration = 0;  // seconds; 0 or less: until the particles are gone
    float m_time = 0;      // play time
    bool isAuto = false;   // stored, not read

    void Init();
    void Play();
    void Stop();
    void Die();
    void SetLoop(bool isLoop);
    void SetOwner(GameObject* owner);
    void SetGroup(const std::string&) {}
    void SetTime(float time) { m_duration = time; }
    void ResetTime() { m_time = 0; }
    void SetEffectOffset(Vector3 offset) { m_effectOffset = offset; }
    void SetRate(float rate) { m_rate = rate; }
    static float ParticleSystemLength(Transform* transform);

    void Update() override;

private:
    void Follow();
};

}  // namespace bv::fw
