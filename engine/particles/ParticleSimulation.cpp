/*
 * Keeps the list of registered particle systems and steps each of them in the AfterUpdate phase,
 * with scaled or unscaled frame time as the system asks.
 */
#include "engine/particles/ParticleSimulation.h"

#include <algorithm>

#include "engine/particles/ParticleSystem.h"

namespace bv {

ParticleSimulation* ParticleSimulation::Current() {
    Engine* engine = Engine::current();
    return engine ? &engine->extension<ParticleSimulation>() : nullptr;
}

void ParticleSimulation::onPhase(FramePhase phase) {
    if (phase != FramePhase::AfterUpdate) return;
    const TimeState& t = m_Engine->time();
    // Stepping runs no user code, so the list cannot change under the loop.
    for (ParticleSystem* s : m_Systems) s->Step(s->main.useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void ParticleSimulation::Add(ParticleSystem* system) {
    // A system listed twice would be stepped twice a frame and run at double speed.
    if (std::find(m_Systems.begin(), m_Systems.end(), system) == m_Systems.end()) m_Systems.push_back(system);
}

void ParticleSimulation::Remove(ParticleSystem* system) { std::erase(m_Systems, system); }

}  // namespace bv
