#pragma once
// A particle emitter simulated on the processor. Its settings are the public modules; its live
// particles sit in a structure of arrays sized to maxParticles, so once warmed a frame allocates
// nothing. ParticleSimulation steps every playing system once per frame (scaled or unscaled time,
// times simulationSpeed); a ParticleSystemRenderer on the same object draws it.
//
// Time is exact within a frame: particles emitted part-way through a step (by rate or by a burst
// whose time the step spans) start already aged by the rest of the step, and motion under gravity
// is integrated exactly, so positions do not depend on the frame rate. Randoms come from a seeded
// generator that restarts with every play, so a play from the same seed repeats itself.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/particles/ParticleBuffer.h"
#include "engine/particles/ParticleRandom.h"
#include "engine/particles/ParticleSystemModules.h"

namespace bv {

class ParticleSystem : public Behaviour {
public:
    ParticleSystem() = default;
    std::string_view typeName() const override { return "ParticleSystem"; }

    ParticleSystemMainModule main;
    ParticleSystemEmissionModule emission;
    ParticleSystemShapeModule shape;
    ParticleSystemColorOverLifetimeModule colorOverLifetime;
    ParticleSystemSizeOverLifetimeModule sizeOverLifetime;
    // The seed each play starts from; with useAutoRandomSeed every play draws a fresh one.
    uint32_t randomSeed = 0;
    bool useAutoRandomSeed = false;

    // Every operation with withChildren also acts on the particle systems of descendant objects,
    // inactive ones included.
    // Starts (or resumes after Pause). A stopped system starts a new cycle at time 0.
    void Play(bool withChildren = true);
    // StopEmitting lets live particles finish; StopEmittingAndClear removes them too.
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    // Removes the live particles; playing goes on.
    void Clear(bool withChildren = true);
    // Fast-forwards by t seconds of the system's clock in steps of at most 1/30 s and leaves the
    // system paused there (restart: from a fresh play at time 0).
    void Simulate(float t, bool withChildren = true, bool restart = true);
    // Emits count particles now (capped by maxParticles).
    void Emit(int count);

    // Emitting, or with live particles (with children: any of them).
    bool IsAlive(bool withChildren = true) const;
    bool isPlaying() const { return m_Playing && !m_Paused; }
    bool isPaused() const { return m_Paused; }
    bool isStopped() const { return !m_Playing && !m_Paused; }
    bool isEmitting() const { return m_Emitting; }
    int particleCount() const { return m_Particles.count; }
    // Seconds into the current cycle (0..duration).
    float time() const { return float(m_Time); }
    // Moves the play head within the cycle; bursts before it count as fired.
    void setTime(float t);

    // Advances the simulation by a frame's delta (before simulationSpeed). ParticleSimulation calls it.
    void Step(float frameDelta);
    const ParticleBuffer& particles() const { return m_Particles; }
    // Where particle positions are kept: identity for world space, the transform's for local.
    Matrix4x4 simulationToWorld() const;
    // Child systems and this one, as the withChildren operations see them.
    std::vector<ParticleSystem*> systemsWithChildren(bool withChildren) const;

    // Copies the settings (not the particles or the play state) of another system.
    void CopySettingsFrom(const ParticleSystem& other);

    void OnEnable() override;
    void OnDisable() override;

private:
    void playSelf();
    void startCycle();
    void restartRandom();
    void integrate(float dt);
    // after: seconds of the frame's step that follow t1 (how much older its particles are).
    void emitOver(double t0, double t1, double after);
    void emitOne(float preAge);
    void advance(float dt);
    void ensureCapacity();

    ParticleBuffer m_Particles;
    ParticleRandom m_Random;
    double m_Time = 0;         // within the cycle
    float m_DelayLeft = 0;
    Vector3 m_Accel{0, 0, 0};
    float m_RateCarry = 0;     // fractional particles owed by the rate
    float m_CycleRate = 0;     // rateOverTime drawn for this cycle
    std::vector<int> m_BurstCycles;  // cycles of each burst already fired this cycle
    bool m_Playing = false;
    bool m_Paused = false;
    bool m_Emitting = false;
    bool m_Registered = false;
    uint32_t m_AutoSeedCounter = 0;
};

}  // namespace bv
