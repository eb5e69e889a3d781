#pragma once
// Steps every enabled particle system of one engine once per frame, after Update (so transforms
// moved this frame are where particles are emitted) and before drawing. Systems register
// themselves when enabled; nothing is stepped while paused or stopped.
#include <vector>

#include "engine/core/Engine.h"

namespace bv {

class ParticleSystem;

class ParticleSimulation : public EngineExtension {
public:
    explicit ParticleSimulation(Engine& engine) : m_Engine(&engine) {}
    // The current engine's simulation; null without an engine.
    static ParticleSimulation* Current();

    void onPhase(FramePhase phase) override;
    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);
    const std::vector<ParticleSystem*>& systems() const { return m_Systems; }

private:
    Engine* m_Engine;
    std::vector<ParticleSystem*> m_Systems;
};

}  // namespace bv
