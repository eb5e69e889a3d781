/*
 * Samples colour and alpha from two separately sorted key lists that share one interpolation
 * routine, then joins them into one Color.
 */
#include "engine/particles/Gradient.h"

#include <algorithm>

namespace bv {

namespace {

template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (size_t i = 1; i < keys.size(); ++i) {
        // Finds the first key at or after t. With keys at 0 and 0.5, t = 0.125 gives f = 0.25.
        if (t > keys[i].time) continue;
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        float span = b.time - a.time;
        float f = span > 0 ? (t - a.time) / span : 1.0f;
        return get(a) + (get(b) - get(a)) * f;
    }
    return get(keys.back());
}

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    // Stable sorting keeps keys of equal time in the order given.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    m_ColorKeys = std::move(colorKeys);
    m_AlphaKeys = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
    Color c = Sample(m_ColorKeys, t, Color::white(), [](const GradientColorKey& k) { return k.color; });
    // Replaces whatever alpha the colour keys carried, which is why TwoColors also passes both
    // alphas as alpha keys.
    c.a = Sample(m_AlphaKeys, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return c;
}

Gradient Gradient::TwoColors(Color a, Color b) {
    Gradient g;
    g.SetKeys({{0, a}, {1, b}}, {{0, a.a}, {1, b.a}});
    return g;
}

}  // namespace bv
