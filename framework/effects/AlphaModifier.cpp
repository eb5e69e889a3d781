#include "framework/effects/AlphaModifier.h"

#include <cmath>

#include "engine/core/EngineTypes.h"

namespace bv::fw {

void AlphaModifier::SetAlpha(float alpha) {
    _targetAlpha = alpha;
    setEnabled(true);
}

void AlphaModifier::LateUpdate() {
    if (_currentAlpha == _targetAlpha) {
        setEnabled(false);
        return;
    }
    const float span = MaxDuration * std::fabs(_targetAlpha - _currentAlpha);
    // A zero MaxDuration (or a step past the target) lands on the target.
    float t = span > 0 ? Time::deltaTime() / span : 1.0f;
    if (t >= 1) t = 1;
    _currentAlpha = _currentAlpha + (_targetAlpha - _currentAlpha) * t;
    OnSetAlpha(_currentAlpha);
}

}  // namespace bv::fw
