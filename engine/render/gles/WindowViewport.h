#pragma once
// Where the screen's picture goes in a window of another size: scaled to fit with its shape kept
// and centred, bars on the other two sides. A window manager may give the window any size, so the
// picture and the pointer mapping both go through this one rectangle.
#include "engine/core/Math.h"

namespace bv {

struct WindowViewport {
    // In window pixels, top-left origin.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static WindowViewport Fit(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

    // A window position (top-left origin) as a screen pixel (bottom-left origin), clamped to the
    // picture's edge; false when the position lies outside the picture (on a bar or off the window).
    bool ToScreen(float wx, float wy, int screenWidth, int screenHeight, Vector2& out) const;
};

}  // namespace bv
