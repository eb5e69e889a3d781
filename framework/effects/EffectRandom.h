#pragma once
// The random numbers of the effects (quake jolts, lightning jitter): one generator for them all, so
// a test or a replay that seeds it sees the same shapes again.
#include <cstdint>
#include <random>

namespace bv::fw {

class EffectRandom {
public:
    static void Seed(uint32_t seed) { Engine().seed(seed); }
    // In [0, 1).
    static float Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Engine()); }
    // In [min, max]; either order.
    static float Range(float min, float max) { return min + (max - min) * Value(); }

private:
    static std::mt19937& Engine() {
        static std::mt19937 engine(20261224u);
        return engine;
    }
};

}  // namespace bv::fw
