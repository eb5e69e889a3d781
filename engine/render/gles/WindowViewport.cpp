/*
 * Scales a screen into a window by the smaller of the two axis ratios and centres it, then maps
 * pointer positions back through that same rectangle with y flipped.
 */
#include "engine/render/gles/WindowViewport.h"

#include <algorithm>
#include <cmath>

namespace bv {

WindowViewport WindowViewport::Fit(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
    WindowViewport v;
    if (screenWidth <= 0 || screenHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return v;
    // A 1600x900 screen in an 800x600 window gives min(0.5, 0.667) = 0.5, so an 800x450 picture at
    // y 75.
    const double k = std::min(double(windowWidth) / screenWidth, double(windowHeight) / screenHeight);
    // Rounded, and never a pixel over the window: a 1-pixel bar is better than a cut edge.
    v.width = std::clamp(int(std::lround(screenWidth * k)), 1, windowWidth);
    v.height = std::clamp(int(std::lround(screenHeight * k)), 1, windowHeight);
    v.x = (windowWidth - v.width) / 2;
    v.y = (windowHeight - v.height) / 2;
    return v;
}

// With an empty rectangle out is left unwritten; a position on a bar still gets its clamped pixel.
bool WindowViewport::ToScreen(float wx, float wy, int screenWidth, int screenHeight, Vector2& out) const {
    if (width <= 0 || height <= 0) return false;
    const float u = (wx - float(x)) / float(width), v = (wy - float(y)) / float(height);
    const bool inside = u >= 0 && u < 1 && v >= 0 && v < 1;
    const float cu = std::clamp(u, 0.0f, 1.0f), cv = std::clamp(v, 0.0f, 1.0f);
    out = {cu * float(screenWidth), float(screenHeight) - cv * float(screenHeight)};
    return inside;
}

}  // namespace bv
