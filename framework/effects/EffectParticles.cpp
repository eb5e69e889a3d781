#include "framework/effects/EffectParticles.h"

namespace bv::fw {

// NOTE: the engine has no particle system component yet; until it has, no object holds one and
// every operation here has nothing to act on.
std::vector<Handle<EffectParticles::System>> EffectParticles::Collect(GameObject*) { return {}; }
EffectParticles::System* EffectParticles::First(GameObject*) { return nullptr; }
void EffectParticles::Restart(System*) {}
void EffectParticles::Play(System*) {}
void EffectParticles::StopEmitting(System*) {}
void EffectParticles::SetSimulationSpeed(System*, float) {}
float EffectParticles::SimulationSpeed(const System*) { return 1; }
bool EffectParticles::IsLooping(const System*) { return false; }
bool EffectParticles::IsAlive(const System*) { return false; }
int EffectParticles::ParticleCount(const System*) { return 0; }
float EffectParticles::Length(GameObject*) { return 0; }

}  // namespace bv::fw
