/*
 * Runs a particle effect by switching its object on and off and moving it after its owner. Init
 * must come first, since it finds the particle system that the other methods use. Each Update then
 * counts time, follows the owner and decides whether to end through Die.
 */
#include "framework/effects/GameEffect.h"

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"

namespace bv::fw {

void GameEffect::Init() {
    gameObject()->SetActive(false);
    m_particleSystem = EffectParticles::First(gameObject());
}

void GameEffect::Play() {
    gameObject()->SetActive(true);
    if (EffectParticles::System* ps = m_particleSystem.get()) EffectParticles::Play(ps);
}

void GameEffect::Stop() {
    gameObject()->SetActive(false);
    if (EffectParticles::System* ps = m_particleSystem.get()) EffectParticles::StopEmitting(ps);
}

// Unlike Stop, this also clears the play time, so the next Play gets its full duration.
void GameEffect::Die() {
    m_time = 0;
    gameObject()->SetActive(false);
}

void GameEffect::SetLoop(bool isLoop) {
    if (EffectParticles::System* ps = m_particleSystem.get()) EffectParticles::SetLooping(ps, isLoop);
}

void GameEffect::SetOwner(GameObject* owner) {
    m_owner = owner;
    // Null for an owner outside the UI, which makes Follow use its world position instead.
    m_ownerRect = owner ? dynamic_cast<RectTransform*>(owner->transform()) : nullptr;
    m_canvasGroup = owner ? owner->GetComponent<CanvasGroup>() : nullptr;
    if (m_ownerRect) Follow();
}

void GameEffect::Follow() {
    GameObject* owner = m_owner.get();
    if (!owner) return;
    Vector3 at = m_ownerRect ? m_ownerRect->anchoredPosition3D() : owner->transform()->position();
    // NOTE: a rate never set would divide by zero; the owner's units are then taken as they are.
    const float rate = m_rate != 0 ? m_rate : 1.0f;
    // With rate 100, an owner at x = 200 and no offset puts the effect at x = 2.
    transform()->setLocalPosition((at + m_effectOffset) / rate);
}

void GameEffect::Update() {
    m_time += Time::deltaTime();
    if (m_owner) {
        if (CanvasGroup* group = m_canvasGroup.get(); group && group->alpha() == 0) {
            Die();
            return;
        }
        Follow();
    }
    EffectParticles::System* ps = m_particleSystem.get();
    // A looping system ignores m_duration and ends only through its owner's canvas group or an
    // outside call.
    if (ps && EffectParticles::IsLooping(ps)) return;
    // Without a particle system the effect ends at its first update, whatever its duration.
    if ((m_duration > 0 && m_duration < m_time) || !ps || !EffectParticles::IsAlive(ps)) Die();
}

float GameEffect::ParticleSystemLength(Transform* transform) {
    return transform ? EffectParticles::Length(transform->gameObject()) : 0;
}

}  // namespace bv::fw
