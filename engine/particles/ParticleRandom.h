#pragma once
// The particle systems' random source: a small seeded generator (PCG32) so that a system played
// from the same seed makes the same particles, frame for frame.
#include <cstdint>

namespace bv {

class ParticleRandom {
public:
    explicit ParticleRandom(uint32_t seed = 0) { Seed(seed); }
    void Seed(uint32_t seed) {
        m_State = 0;
        Next();
        m_State += 0x853c49e6748fea9bULL + seed;
        Next();
    }
    uint32_t Next() {
        uint64_t old = m_State;
        m_State = old * 6364136223846793005ULL + 1442695040888963407ULL;
        uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = uint32_t(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    // [0, 1)
    float Value() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
    float Range(float a, float b) { return a + (b - a) * Value(); }

private:
    uint64_t m_State = 0;
};

}  // namespace bv
