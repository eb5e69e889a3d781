#pragma once
// Colour over a 0..1 range: colour keys and alpha keys, each interpolated linearly and held flat
// before the first and after the last key. No keys evaluate to opaque white.
#include <vector>

#include "engine/core/Math.h"

namespace bv {

struct GradientColorKey {
    float time = 0;
    Color color = Color::white();
    bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
    float time = 0;
    float alpha = 1;
    bool operator==(const GradientAlphaKey&) const = default;
};

class Gradient {
public:
    Gradient() = default;
    // Keys are sorted by time here, so callers may give them in any order.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return m_ColorKeys; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return m_AlphaKeys; }
    Color Evaluate(float t) const;
    bool operator==(const Gradient&) const = default;

    // From a to b over the range.
    static Gradient TwoColors(Color a, Color b);

private:
    std::vector<GradientColorKey> m_ColorKeys;
    std::vector<GradientAlphaKey> m_AlphaKeys;
};

}  // namespace bv
