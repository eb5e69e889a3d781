/*
 * Checks how a canvas scaler turns screen size, reference resolution and match mode into one scale
 * factor, and how that factor reaches the canvas. The table test calls the pure calculation
 * directly, with no scene. The fixture tests attach a scaler to a real canvas and read the result
 * back from the canvas, both as its factor and as the size of its rectangle. Setters take effect
 * at once, whereas the tests run an engine frame after changing the screen or disabling the scaler
 * before they read the canvas.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/EngineTypes.h"
#include "engine/ui/CanvasScaler.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

using Match = CanvasScaler::ScreenMatchMode;

// One row of the table: the inputs of ScaleForScreen and the factor it must return. The match
// field matters only for MatchWidthOrHeight; the Expand and Shrink rows leave it at 0.
struct ScaleCase {
    const char* name;
    Vector2 screen;
    Vector2 reference;
    Match mode;
    float match;
    float expected;
};

// Expected values worked by hand: ratios rx = screen.x / ref.x, ry = screen.y / ref.y.
const ScaleCase kCases[] = {
    {"reference screen", {1080, 1920}, {1080, 1920}, Match::MatchWidthOrHeight, 0, 1},
    {"double screen, any match", {2160, 3840}, {1080, 1920}, Match::MatchWidthOrHeight, 0.3f, 2},
    {"tall phone, width", {1080, 2340}, {1080, 1920}, Match::MatchWidthOrHeight, 0, 1},
    {"tall phone, height", {1080, 2340}, {1080, 1920}, Match::MatchWidthOrHeight, 1, 2340.0f / 1920},
    // log2 blend: sqrt(1 * 1.21875), not the arithmetic mean 1.109375.
    {"tall phone, half", {1080, 2340}, {1080, 1920}, Match::MatchWidthOrHeight, 0.5f, std::sqrt(2340.0f / 1920)},
    {"tablet, width", {1536, 2048}, {1080, 1920}, Match::MatchWidthOrHeight, 0, 1536.0f / 1080},
    {"tablet, height", {1536, 2048}, {1080, 1920}, Match::MatchWidthOrHeight, 1, 2048.0f / 1920},
    {"half-size screen", {540, 960}, {1080, 1920}, Match::MatchWidthOrHeight, 0.5f, 0.5f},
    {"match above 1 clamps", {1080, 2340}, {1080, 1920}, Match::MatchWidthOrHeight, 7, 2340.0f / 1920},
    {"tablet, expand", {1536, 2048}, {1080, 1920}, Match::Expand, 0, 2048.0f / 1920},
    {"tablet, shrink", {1536, 2048}, {1080, 1920}, Match::Shrink, 0, 1536.0f / 1080},
    // Landscape: the reference swapped to 1920 x 1080 fits a landscape screen as portrait did.
    {"landscape, swapped reference", {1920, 1080}, {1920, 1080}, Match::MatchWidthOrHeight, 0, 1},
    {"wide landscape, height", {2340, 1080}, {1920, 1080}, Match::MatchWidthOrHeight, 1, 1},
    {"wide landscape, width", {2340, 1080}, {1920, 1080}, Match::MatchWidthOrHeight, 0, 2340.0f / 1920},
    // Landscape against the unswapped portrait reference: the two ratios cancel at 0.5.
    {"landscape, portrait reference", {1920, 1080}, {1080, 1920}, Match::MatchWidthOrHeight, 0.5f, 1},
    {"landscape, portrait reference, expand", {1920, 1080}, {1080, 1920}, Match::Expand, 0, 1080.0f / 1920},
};

TEST(CanvasScalerMath, ScaleForScreenTable) {
    // Match 0 takes the width ratio and 1 the height ratio. Expand takes the smaller of the two
    // and Shrink the larger: a 1536 x 2048 screen over 1080 x 1920 gives about 1.422 and 1.067, so
    // Expand yields 1.067.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CanvasScaler::ScaleForScreen(c.screen, c.reference, c.mode, c.match), c.expected, 1e-4f);
    }
}

class CanvasScalerTest : public EngineTest {
protected:
    // Puts a scaler on the canvas's own object and switches it to screen-size mode, since the
    // reference and match settings play no part in the other modes.
    CanvasScaler* makeScaled(Canvas* canvas, Vector2 reference, float match) {
        auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
        scaler->setUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->setReferenceResolution(reference);
        scaler->setMatchWidthOrHeight(match);
        return scaler;
    }
};

TEST_F(CanvasScalerTest, AppliesFactorToRootCanvasAndFollowsScreenChanges) {
    Canvas* canvas = MakeCanvas();
    makeScaled(canvas, {1080, 1920}, 1);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);

    // Landscape device with the swapped reference: the canvas stays 1920 x 1080 units.
    Screen::SetResolution(3840, 2160);
    // The match value is still 1 from makeScaled, so height decides: 2160 / 1080 gives 2, and 3840
    // x 2160 pixels divided by 2 are 1920 x 1080 units.
    canvas->gameObject()->GetComponent<CanvasScaler>()->setReferenceResolution({1920, 1080});
    engine().step();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    ExpectNear(canvas->gameObject()->rectTransform()->rect().size(), {1920, 1080});

    // With height matched, the factor is 2340 / 1920 = 1.21875. The canvas keeps its 1920 units of
    // height, and its width shrinks to 1080 / 1.21875, about 886.
    Screen::SetResolution(1080, 2340);
    canvas->gameObject()->GetComponent<CanvasScaler>()->setReferenceResolution({1080, 1920});
    engine().step();
    EXPECT_NEAR(canvas->scaleFactor(), 2340.0f / 1920, 1e-5f);
    ExpectNear(canvas->gameObject()->rectTransform()->rect().size(), {1080 * 1920.0f / 2340, 1920});
}

TEST_F(CanvasScalerTest, OtherModesAndNestedCanvases) {
    Canvas* root = MakeCanvas("Root");
    auto* scaler = root->gameObject()->AddComponent<CanvasScaler>();
    scaler->setScaleFactor(1.5f);
    EXPECT_FLOAT_EQ(root->scaleFactor(), 1.5f);

    scaler->setUiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    scaler->setPhysicalUnit(CanvasScaler::Unit::Points);
    // A point is 1/72 inch, so one unit covers dpi / 72 pixels. The reference pixels per unit are
    // converted from 96 to 72 per inch as well, giving 75.
    EXPECT_NEAR(root->scaleFactor(), Screen::dpi() / 72.0f, 1e-5f);
    EXPECT_NEAR(root->referencePixelsPerUnit(), 100.0f * 72 / 96, 1e-4f);

    // A scaler on a nested canvas does not touch it; the nested canvas reads its root's factor.
    Canvas* nested = MakeCanvas("Nested", root->transform());
    auto* nestedScaler = nested->gameObject()->AddComponent<CanvasScaler>();
    // The value 3 must have no effect here: the nested canvas goes on reporting the physical-size
    // factor of its root.
    nestedScaler->setScaleFactor(3);
    EXPECT_NEAR(nested->scaleFactor(), root->scaleFactor(), 1e-6f);

    // Disabling the scaler returns the canvas to its natural size.
    scaler->setEnabled(false);
    engine().step();
    EXPECT_FLOAT_EQ(root->scaleFactor(), 1.0f);
    ExpectNear(root->gameObject()->rectTransform()->rect().size(), {1080, 1920});
}

TEST_F(CanvasScalerTest, DegenerateSettingsKeepAFiniteFactor) {
    Canvas* canvas = MakeCanvas();
    // Zero and negative sizes would divide by zero or flip the sign of the factor. The setter
    // raises each component to a small positive minimum, so the ratios are huge but finite.
    CanvasScaler* scaler = makeScaled(canvas, {0, -5}, 0.5f);
    EXPECT_GE(scaler->referenceResolution().x, 1e-5f);
    EXPECT_GE(scaler->referenceResolution().y, 1e-5f);
    EXPECT_TRUE(std::isfinite(canvas->scaleFactor()));
    EXPECT_GT(canvas->scaleFactor(), 0);

    // NaN compares false with everything, so a plain range clamp can let it through; the setter
    // has to turn it into 0.
    scaler->setMatchWidthOrHeight(NAN);
    EXPECT_EQ(scaler->matchWidthOrHeight(), 0.0f);
    scaler->setScaleFactor(0);
    EXPECT_TRUE(log().contains(LogType::Error, "scale factor must be positive"));
}

}  // namespace
}  // namespace bv::test
