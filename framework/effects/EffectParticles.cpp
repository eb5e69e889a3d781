/*
 * Finds particle systems under an object and passes single requests on to them, keeping no state
 * of its own. The functions that take a root accept null and give an empty result, while those
 * that take a system use it unchecked.
 */
#include "framework/effects/EffectParticles.h"

#include <algorithm>

namespace bv::fw {

std::vector<Handle<ParticleSystem>> EffectParticles::Collect(GameObject* root) {
    std::vector<Handle<ParticleSystem>> out;
    if (IsNull(root)) return out;
    for (ParticleSystem* ps : root->GetComponentsInChildren<ParticleSystem>(true)) out.emplace_back(ps);
    return out;
}

ParticleSystem* EffectParticles::First(GameObject* root) {
    return IsNull(root) ? nullptr : root->GetComponentInChildren<ParticleSystem>(true);
}

// Each system is reached on its own (the callers walk the whole tree), so never with children.
void EffectParticles::Restart(ParticleSystem* ps) {
    if (!ps->main.prewarm) ps->Clear(false);
    ps->setTime(0);
    ps->Play(false);
}

// Passes true where Restart passes false, so child systems play along.
void EffectParticles::Play(ParticleSystem* ps) { ps->Play(true); }
void EffectParticles::StopEmitting(ParticleSystem* ps) { ps->Stop(false, ParticleSystemStopBehavior::StopEmitting); }
void EffectParticles::SetSimulationSpeed(ParticleSystem* ps, float speed) { ps->main.simulationSpeed = speed; }
float EffectParticles::SimulationSpeed(const ParticleSystem* ps) { return ps->main.simulationSpeed; }
bool EffectParticles::IsLooping(const ParticleSystem* ps) { return ps->main.loop; }
void EffectParticles::SetLooping(ParticleSystem* ps, bool loop) { ps->main.loop = loop; }
bool EffectParticles::IsAlive(const ParticleSystem* ps) { return ps->IsAlive(true); }
int EffectParticles::ParticleCount(const ParticleSystem* ps) { return ps->particleCount(); }

float EffectParticles::Length(GameObject* root) {
    if (IsNull(root)) return 0;
    float longest = 0;
    for (ParticleSystem* ps : root->GetComponentsInChildren<ParticleSystem>(true)) {
        // Tested before the loop flag, so a looping system with its emission off does not turn the
        // result into -1.
        if (!ps->emission.enabled) continue;
        if (ps->main.loop) return -1;
        const float lifetime = ps->main.startLifetime.maximum();
        // With delay 0.5, duration 2 and lifetime 1, a system with a positive rate counts 2.5;
        // with rate 0 it counts 1.5.
        const float body = ps->emission.rateOverTime.maximum() <= 0 ? lifetime : std::max(ps->main.duration, lifetime);
        longest = std::max(longest, ps->main.startDelay.maximum() + body);
    }
    return longest;
}

}  // namespace bv::fw
