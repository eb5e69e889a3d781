#pragma once
// The tints a selectable shows per state, with the time a change of state fades over. The
// defaults are the familiar ones: white at rest, a touch darker when hovered or selected,
// darker when held, half-transparent grey when disabled.
#include "engine/core/Math.h"

namespace bv {

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1;  // 1..5: brightens every tint
    float fadeDuration = 0.1f;  // seconds of unscaled time

    static ColorBlock defaultColorBlock() { return {}; }
    bool operator==(const ColorBlock&) const = default;
};

}  // namespace bv
