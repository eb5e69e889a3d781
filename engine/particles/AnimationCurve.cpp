/*
 * Both ways of setting keys keep them sorted by time, which the binary searches in AddKey and
 * Evaluate depend on.
 */
#include "engine/particles/AnimationCurve.h"

#include <algorithm>

namespace bv {

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    m_Keys = std::move(keys);
}

void AnimationCurve::AddKey(float time, float value) {
    // A key with an already used time goes behind the existing ones.
    auto it = std::upper_bound(m_Keys.begin(), m_Keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    m_Keys.insert(it, {time, value});
}

float AnimationCurve::Evaluate(float t) const {
    if (m_Keys.empty()) return 1.0f;
    if (t <= m_Keys.front().time) return m_Keys.front().value;
    if (t >= m_Keys.back().time) return m_Keys.back().value;
    // The end checks above ensure a key before this one. Keys (0, 2) and (1, 4) at 0.25 give 2.5.
    auto it = std::lower_bound(m_Keys.begin(), m_Keys.end(), t, [](const Keyframe& k, float v) { return k.time < v; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float span = b.time - a.time;
    return span > 0 ? a.value + (b.value - a.value) * ((t - a.time) / span) : b.value;
}

}  // namespace bv
