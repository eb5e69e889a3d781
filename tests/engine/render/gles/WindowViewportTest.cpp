// The window's picture rectangle and the pointer mapping through it: whatever size a window
// manager gives the window, a click lands on the screen pixel drawn under it.
#include <gtest/gtest.h>

#include <array>

#include "engine/render/gles/WindowViewport.h"

namespace bv::test {
namespace {

TEST(WindowViewport, FitsThePictureWithItsShapeKeptAndCentred) {
    struct Case {
        int sw, sh, ww, wh;
        WindowViewport want;
    } cases[] = {
        {270, 480, 270, 480, {0, 0, 270, 480}},      // the window the player asked for
        {1080, 1920, 518, 921, {0, 0, 518, 921}},    // scaled to the desktop (rounding keeps it full)
        {270, 480, 800, 480, {265, 0, 270, 480}},    // widened: bars left and right
        {270, 480, 270, 960, {0, 240, 270, 480}},    // heightened: bars above and below
        {1080, 1920, 100, 100, {22, 0, 56, 100}},    // a tiny square
        {270, 480, 0, 480, {0, 0, 0, 0}},            // minimised: nothing to draw into
    };
    for (const Case& c : cases) {
        WindowViewport v = WindowViewport::Fit(c.sw, c.sh, c.ww, c.wh);
        EXPECT_EQ((std::array{v.x, v.y, v.width, v.height}), (std::array{c.want.x, c.want.y, c.want.width, c.want.height}))
            << c.sw << "x" << c.sh << " in " << c.ww << "x" << c.wh;
    }
}

TEST(WindowViewport, MapsWindowPositionsToScreenPixelsAndClampsOffThePicture) {
    // A 270x480 screen in an 800x480 window: the picture spans x 265..535.
    const WindowViewport v = WindowViewport::Fit(270, 480, 800, 480);
    struct Case {
        float wx, wy;
        bool inside;
        float sx, sy;
    } cases[] = {
        {265, 0, true, 0, 480},        // top-left corner of the picture is the screen's top left
        {400, 240, true, 135, 240},    // the centre
        {534.5f, 479.5f, true, 269.5f, 0.5f},
        {100, 240, false, 0, 240},     // on the left bar: clamped to the edge
        {700, 10, false, 270, 470},    // on the right bar
        {400, -20, false, 135, 480},   // above the window while dragging
    };
    for (const Case& c : cases) {
        Vector2 at;
        EXPECT_EQ(v.ToScreen(c.wx, c.wy, 270, 480, at), c.inside) << c.wx << "," << c.wy;
        EXPECT_FLOAT_EQ(at.x, c.sx) << c.wx << "," << c.wy;
        EXPECT_FLOAT_EQ(at.y, c.sy) << c.wx << "," << c.wy;
    }
    Vector2 at;
    EXPECT_FALSE(WindowViewport{}.ToScreen(1, 1, 270, 480, at));
}

}  // namespace
}  // namespace bv::test
