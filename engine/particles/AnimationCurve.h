#pragma once
// A float over a 0..1 range (or any range) from keys joined linearly, flat beyond the ends. No keys
// evaluate to 1, so an unset size curve leaves sizes alone.
#include <vector>

namespace bv {

struct Keyframe {
    float time = 0;
    float value = 0;
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
        return AnimationCurve({{timeStart, valueStart}, {timeEnd, valueEnd}});
    }
    static AnimationCurve Constant(float value) { return AnimationCurve({{0, value}}); }

    // Sorted by time here.
    void SetKeys(std::vector<Keyframe> keys);
    const std::vector<Keyframe>& keys() const { return m_Keys; }
    int length() const { return int(m_Keys.size()); }
    void AddKey(float time, float value);
    float Evaluate(float t) const;
    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> m_Keys;
};

}  // namespace bv
