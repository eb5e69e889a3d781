#pragma once
// A particle setting that is either one constant or a random value between two constants, drawn
// anew for each particle (or burst).
#include "engine/particles/ParticleRandom.h"

namespace bv {

enum class MinMaxMode { Constant, TwoConstants };

struct MinMaxCurve {
    MinMaxMode mode = MinMaxMode::Constant;
    float constantMin = 0;
    float constantMax = 0;

    MinMaxCurve() = default;
    MinMaxCurve(float constant) : constantMin(constant), constantMax(constant) {}
    MinMaxCurve(float min, float max) : mode(MinMaxMode::TwoConstants), constantMin(min), constantMax(max) {}

    // The constant, or the larger of the two: what bounds a duration or a size.
    float constant() const { return mode == MinMaxMode::Constant ? constantMin : constantMax; }
    float maximum() const { return mode == MinMaxMode::Constant ? constantMin : (constantMin > constantMax ? constantMin : constantMax); }
    // A constant draws nothing, so adding a constant setting never shifts the random sequence of the others.
    float Evaluate(ParticleRandom& random) const {
        return mode == MinMaxMode::Constant ? constantMin : random.Range(constantMin, constantMax);
    }
    bool operator==(const MinMaxCurve&) const = default;
};

}  // namespace bv
