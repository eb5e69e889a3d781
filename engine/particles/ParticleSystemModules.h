#pragma once
// The settings of a particle system, grouped as content authors see them: the main settings,
// emission, the emitter shape and the over-lifetime changes. Plain values; ParticleSystem reads
// them every step, so changing one takes effect at once.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/particles/AnimationCurve.h"
#include "engine/particles/Gradient.h"
#include "engine/particles/MinMaxCurve.h"
#include "engine/particles/MinMaxGradient.h"

namespace bv {

// Local: particles live in the system's own space and move with it. World: once emitted they stay
// where they are when the system moves.
enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
enum class ParticleSystemShapeType { Sphere, Cone, Box, Circle };

std::string_view ToString(ParticleSystemSimulationSpace space);
std::string_view ToString(ParticleSystemShapeType shape);

struct ParticleSystemMainModule {
    float duration = 5.0f;  // seconds of one cycle; at least 0.05
    bool loop = true;
    bool prewarm = false;   // a looping system starts as if it had run one cycle
    MinMaxCurve startDelay{0.0f};
    MinMaxCurve startLifetime{5.0f};
    MinMaxCurve startSpeed{5.0f};
    MinMaxCurve startSize{1.0f};
    MinMaxCurve startRotation{0.0f};  // degrees about the view axis
    MinMaxGradient startColor{Color::white()};
    float gravityModifier = 0.0f;  // multiples of 9.81 units/s² downwards (world -Y)
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    bool playOnAwake = true;
    int maxParticles = 1000;
};

struct ParticleBurst {
    float time = 0;        // seconds into the cycle
    MinMaxCurve count{30.0f};
    int cycleCount = 1;    // 0 repeats for the rest of the cycle
    float repeatInterval = 0.01f;
    float probability = 1.0f;
    bool operator==(const ParticleBurst&) const = default;
};

struct ParticleSystemEmissionModule {
    bool enabled = true;
    MinMaxCurve rateOverTime{10.0f};  // particles per second (drawn once per cycle)
    std::vector<ParticleBurst> bursts;
};

// Cone and circle lie in the XY plane and emit along +Z (the cone) or outwards (the circle);
// box emits along +Z; sphere outwards. Without a shape particles start at the origin along +Z.
struct ParticleSystemShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float angle = 25.0f;           // cone opening, degrees
    float radius = 1.0f;
    float radiusThickness = 1.0f;  // 0 emits from the edge or surface only, 1 from the whole area or volume
    float arc = 360.0f;            // degrees of a circle or cone base that emit
    Vector3 boxSize{1, 1, 1};
    Vector3 position{0, 0, 0};
    Vector3 rotation{0, 0, 0};     // Euler degrees
    float randomDirectionAmount = 0.0f;
};

struct ParticleSystemColorOverLifetimeModule {
    bool enabled = false;
    Gradient color;  // multiplies the start colour, by age / lifetime
};

struct ParticleSystemSizeOverLifetimeModule {
    bool enabled = false;
    AnimationCurve size;  // multiplies the start size, by age / lifetime
};

}  // namespace bv
