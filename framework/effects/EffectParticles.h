#pragma once
// What the effects ask of the engine's particle systems, in one place: finding them under an
// object (inactive ones included), restarting, stopping the emission, speed, and the timing
// figures GameEffect reads. Everything else in this folder goes through here.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/particles/ParticleSystem.h"

namespace bv::fw {

class EffectParticles {
public:
    using System = ParticleSystem;

    // Pre-order, inactive objects included.
    static std::vector<Handle<System>> Collect(GameObject* root);
    static System* First(GameObject* root);

    // Clears unless it prewarms, rewinds to time 0 and plays.
    static void Restart(System* ps);
    static void Play(System* ps);
    // No new particles; the live ones finish.
    static void StopEmitting(System* ps);
    static void SetSimulationSpeed(System* ps, float speed);
    static float SimulationSpeed(const System* ps);
    static bool IsLooping(const System* ps);
    static void SetLooping(System* ps, bool loop);
    static bool IsAlive(const System* ps);
    static int ParticleCount(const System* ps);

    // Over every system under root whose emission is on: -1 when one loops, else the longest of
    // start delay + (lifetime when it emits nothing over time, else the larger of duration and
    // lifetime); 0 when there is none.
    static float Length(GameObject* root);
};

}  // namespace bv::fw
