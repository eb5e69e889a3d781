/*
 * Checks what a canvas does with its rectangle, its place in the world and its sorting. The root
 * canvas owns its rectangle: it derives it from the screen or the camera view divided by the scale
 * factor, and writes it again each frame over foreign changes. Nested canvases keep their own
 * rectangle but take scale and, unless one overrides it, sorting order from above. Property
 * changes are read back at once, while screen changes and destroyed cameras are read after an
 * engine step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/EngineTypes.h"
#include "engine/render/Camera.h"
#include "engine/ui/SortingLayer.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

class CanvasTest : public EngineTest {
protected:
    // Sorting layers are static and outlive a test, so a layer added by one test would otherwise
    // still be there in the next.
    void TearDown() override {
        SortingLayer::ResetToDefault();
        EngineTest::TearDown();
    }
};

// GetWorldCorners fills the array from the bottom left around the rectangle, so entries 0 and 2
// are opposite corners and fix its extent.
void ExpectCorners(RectTransform* rt, Vector3 bottomLeft, Vector3 topRight, float eps = 1e-3f) {
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    ExpectNear(corners[0], bottomLeft, eps);
    ExpectNear(corners[2], topRight, eps);
}

TEST_F(CanvasTest, OverlayRootCoversTheScreenAndFollowsIt) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = canvas->gameObject()->rectTransform();
    ExpectNear(rt->rect().size(), {1080, 1920});
    ExpectCorners(rt, {0, 0, 0}, {1080, 1920, 0});

    // Rectangle size times scale factor equals the screen size. Doubling the factor halves the
    // units to 540 x 960 while the world corners stay put.
    canvas->setScaleFactor(2);
    ExpectNear(rt->rect().size(), {540, 960});
    ExpectCorners(rt, {0, 0, 0}, {1080, 1920, 0});

    // A screen change shows up at the next frame, before any Update reads it.
    Screen::SetResolution(1920, 1080);
    engine().step();
    ExpectNear(rt->rect().size(), {960, 540});
    ExpectCorners(rt, {0, 0, 0}, {1920, 1080, 0});

    // A stretched child follows its canvas.
    RectTransform* child = MakeRect("Child", rt, {0, 0});
    child->setAnchorMin({0, 0});
    child->setAnchorMax({1, 1});
    ExpectNear(child->rect().size(), {960, 540});

    // Someone moving the root's rectangle is undone by the next frame.
    rt->setSizeDelta({5, 5});
    engine().step();
    ExpectNear(rt->rect().size(), {960, 540});
}

TEST_F(CanvasTest, CameraCanvasFillsTheCameraViewAtPlaneDistance) {
    GameObject* camObj = GameObject::Create("UICamera");
    camObj->transform()->setPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<Camera>();
    cam->setOrthographic(true);
    cam->setOrthographicSize(9.6f);

    Canvas* canvas = MakeCanvas();
    canvas->setRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->setPlaneDistance(5);
    canvas->setWorldCamera(cam);
    // An orthographic size of 9.6 is half the view height, and 9.6 * 1080 / 1920 = 5.4 is half the
    // width. The plane lies at z = -10 + 5.
    RectTransform* rt = canvas->gameObject()->rectTransform();
    ExpectNear(rt->rect().size(), {1080, 1920});
    ExpectCorners(rt, {-5.4f, -9.6f, -5}, {5.4f, 9.6f, -5});
    EXPECT_EQ(canvas->eventCamera(), cam);

    cam->setOrthographic(false);
    cam->setFieldOfView(60);
    canvas->setPlaneDistance(100);
    // In perspective the view grows with distance: at 100 units and 60 degrees, half the height is
    // 100 * tan(30°), about 57.7. The plane now sits at z = -10 + 100.
    float halfHeight = 100 * std::tan(30 * kDeg2Rad);
    float halfWidth = halfHeight * 1080.0f / 1920.0f;
    ExpectCorners(rt, {-halfWidth, -halfHeight, 90}, {halfWidth, halfHeight, 90}, 1e-2f);

    // Without its camera a camera canvas is an overlay.
    Object::DestroyImmediate(camObj);
    engine().step();
    EXPECT_EQ(canvas->eventCamera(), nullptr);
    ExpectCorners(rt, {0, 0, 0}, {1080, 1920, 0});
}

TEST_F(CanvasTest, NestingDecidesRootScaleAndSorting) {
    Canvas* root = MakeCanvas("UI");
    root->setScaleFactor(1.25f);
    root->setSortingOrder(3);
    Canvas* panel = MakeCanvas("Panel", root->transform());
    Canvas* inner = MakeCanvas("Inner", panel->transform());

    EXPECT_TRUE(root->isRootCanvas());
    EXPECT_FALSE(inner->isRootCanvas());
    EXPECT_EQ(inner->rootCanvas(), root);
    EXPECT_FLOAT_EQ(inner->scaleFactor(), 1.25f);

    // An order set on a nested canvas is stored but has no effect until overrideSorting is on;
    // from then on it also applies to the canvases below it.
    panel->setSortingOrder(500);
    EXPECT_EQ(inner->renderOrder(), 3);  // nobody overrides: the root's order
    panel->setOverrideSorting(true);
    EXPECT_EQ(inner->renderOrder(), 500);

    // A disabled canvas does not count as a parent.
    root->setEnabled(false);
    EXPECT_TRUE(panel->isRootCanvas());
    EXPECT_EQ(inner->rootCanvas(), panel);

    // Nested canvases keep the rectangle their parent gives them.
    root->setEnabled(true);
    panel->gameObject()->rectTransform()->setSizeDelta({300, 200});
    engine().step();
    ExpectNear(panel->gameObject()->rectTransform()->rect().size(), {300, 200});
}

TEST_F(CanvasTest, SortingLayersAndRefusedValues) {
    int battle = SortingLayer::Add("Battle");
    // Adding a name twice must return the existing id and not make a second layer.
    EXPECT_EQ(SortingLayer::Add("Battle"), battle);
    Canvas* canvas = MakeCanvas();
    canvas->setSortingLayerName("Battle");
    EXPECT_EQ(canvas->sortingLayerID(), battle);
    EXPECT_EQ(canvas->sortingLayerName(), "Battle");

    // An unknown name does not keep the previous layer: the canvas falls back to the default one
    // and a warning names the culprit.
    canvas->setSortingLayerName("NoSuchLayer");
    EXPECT_EQ(canvas->sortingLayerID(), SortingLayer::kDefaultId);
    EXPECT_EQ(canvas->sortingLayerName(), "Default");
    EXPECT_TRUE(log().contains(LogType::Warning, "NoSuchLayer"));
    canvas->setSortingLayerID(999);
    EXPECT_EQ(canvas->sortingLayerID(), SortingLayer::kDefaultId);

    // Zero, negative and non-finite factors are refused and the earlier 1 stays; dividing the
    // screen by one of them would ruin the rectangle.
    for (float bad : {0.0f, -1.0f, NAN, INFINITY}) {
        canvas->setScaleFactor(bad);
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    }
    ExpectNear(canvas->gameObject()->rectTransform()->rect().size(), {1080, 1920});
}

}  // namespace
}  // namespace bv::test
