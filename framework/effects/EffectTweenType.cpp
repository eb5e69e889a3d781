/*
 * Converts effect tween kinds to text and checks raw numbers before they become kinds. A new kind
 * must be added to the enum and to each function here.
 */
#include "framework/effects/EffectTweenType.h"

namespace bv::fw {

std::string_view ToString(EffectTweenType type) {
    switch (type) {
        case EffectTweenType::None: return "None";
        case EffectTweenType::Position: return "Position";
        case EffectTweenType::Rotation: return "Rotation";
        case EffectTweenType::UIPosition: return "UIPosition";
        case EffectTweenType::LocalPosition: return "LocalPosition";
        case EffectTweenType::LocalRotation: return "LocalRotation";
        case EffectTweenType::LocalScale: return "LocalScale";
    }
    // Reached by a value cast from a number outside the enum.
    return "?";
}

std::optional<EffectTweenType> EffectTweenTypeOf(int32_t value) {
    switch (value) {
        // The numbering has gaps: 6 becomes UIPosition, while 3 gives nullopt.
        case 0: case 1: case 2: case 6: case 9: case 10: case 11: return static_cast<EffectTweenType>(value);
        default: return std::nullopt;
    }
}

std::string_view EffectTweenTypeList() {
    return "0 None, 1 Position, 2 Rotation, 6 UIPosition, 9 LocalPosition, 10 LocalRotation, 11 LocalScale";
}

}  // namespace bv::fw
