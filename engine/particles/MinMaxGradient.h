/*
 * Holds a start colour that is either fixed or picked between two ends at each evaluation.
 */
#pragma once
// A particle start colour: one colour or a random blend between two.
#include "engine/core/Math.h"
#include "engine/particles/ParticleRandom.h"

namespace bv {

enum class MinMaxGradientMode { Color, TwoColors };

struct MinMaxGradient {
    MinMaxGradientMode mode = MinMaxGradientMode::Color;
    Color colorMin = Color::white();
    Color colorMax = Color::white();

    MinMaxGradient() = default;
    MinMaxGradient(Color c) : colorMin(c), colorMax(c) {}
    MinMaxGradient(Color a, Color b) : mode(MinMaxGradientMode::TwoColors), colorMin(a), colorMax(b) {}

    Color color() const { return colorMin; }
    Color Evaluate(ParticleRandom& random) const {
        // One draw blends all channels together, so the result lies on the straight line between
        // the two colours; a fixed colour takes no draw.
        return mode == MinMaxGradientMode::Color ? colorMin : Color::Lerp(colorMin, colorMax, random.Value());
    }
    bool operator==(const MinMaxGradient&) const = default;
};

}  // namespace bv
