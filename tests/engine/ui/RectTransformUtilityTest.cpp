/*
 * Checks the conversions between screen pixels, world points and points local to a UI rectangle.
 * The camera tests send pixels into the world and back through cameras from one helper; the canvas
 * tests do the same on a panel's plane, with a null camera for an overlay canvas and the canvas's
 * own camera otherwise. The expected numbers rest on a 1080 x 1920 screen, whose centre is (540,
 * 960). Cameras that a test leaves alive are left to the base teardown, after which none may
 * remain registered.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

class CoordinatesTest : public EngineTest {
protected:
    // The base teardown has to run first: ViewportAndCullingBasics, for one, keeps its camera to
    // the end, so the list can be empty only afterwards.
    void TearDown() override {
        EngineTest::TearDown();
        EXPECT_TRUE(Camera::allCameras().empty());
    }
    // No expected number here depends on the size 9.6: the checks use round trips, points on the
    // camera's axis, or canvas units.
    Camera* makeCamera(bool orthographic, Vector3 position, Vector3 euler) {
        GameObject* obj = GameObject::Create("Camera");
        obj->transform()->setPosition(position);
        obj->transform()->setEulerAngles(euler);
        auto* cam = obj->AddComponent<Camera>();
        cam->setOrthographic(orthographic);
        cam->setOrthographicSize(9.6f);
        return cam;
    }
};

// Two opposite corners, the centre and two uneven points, so that a swapped or mirrored axis
// cannot pass by symmetry.
const Vector2 kScreenPoints[] = {{0, 0}, {540, 960}, {1080, 1920}, {100, 1800}, {1000, 37}};

TEST_F(CoordinatesTest, CameraPointsRoundTrip) {
    struct Case {
        const char* name;
        bool ortho;
        Vector3 position, euler;
    } cases[] = {
        {"orthographic", true, {0, 0, -10}, {0, 0, 0}},
        {"orthographic, turned", true, {3, -2, 5}, {10, 40, 0}},
        {"perspective", false, {0, 1, -10}, {0, 0, 0}},
        {"perspective, turned and rolled", false, {-4, 2, 8}, {-15, 120, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* cam = makeCamera(c.ortho, c.position, c.euler);
        for (Vector2 s : kScreenPoints) {
            // The third component is the depth in front of the camera, and it has to survive the
            // round trip along with the pixel.
            Vector3 world = cam->ScreenToWorldPoint({s.x, s.y, 25});
            ExpectNear(cam->WorldToScreenPoint(world), {s.x, s.y, 25}, 2e-2f);
            Ray ray = cam->ScreenPointToRay({s.x, s.y, 0});
            // Every point on the ray projects to the pixel it came from. Only x and y are
            // compared, as the depth at 40 units along the ray is not fixed by the pixel.
            Vector3 along = cam->WorldToScreenPoint(ray.GetPoint(40));
            ExpectNear(Vector2{along.x, along.y}, s, 2e-2f);
            EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
        }
        // The screen centre lies on the camera's forward axis.
        Vector3 centre = cam->ScreenToWorldPoint({540, 960, 10});
        ExpectNear(centre, c.position + cam->transform()->rotation() * Vector3{0, 0, 10}, 1e-3f);
        Object::DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CoordinatesTest, ViewportAndCullingBasics) {
    Camera* cam = makeCamera(true, {0, 0, -10}, {0, 0, 0});
    cam->setRect({0.5f, 0, 0.5f, 0.5f});
    ExpectNear(cam->pixelRect().size(), {540, 960});
    // The rect starts at pixel (540, 0) and is 540 x 960, so its centre is (540 + 270, 480) =
    // (810, 480); the depth is 10 because the camera stands at z = -10.
    ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {810, 480, 10});
    EXPECT_NEAR(cam->aspect(), 540.0f / 960.0f, 1e-6f);

    cam->setCullingMask(1 << 5);
    EXPECT_TRUE(cam->IsLayerVisible(5));
    EXPECT_FALSE(cam->IsLayerVisible(0));
    // Layer 40 lies beyond the 32 bits of an int mask and has to count as not visible.
    EXPECT_FALSE(cam->IsLayerVisible(40));
}

TEST_F(CoordinatesTest, OverlayCanvasMapsScreenPixelsThroughItsScale) {
    Canvas* canvas = MakeCanvas();
    canvas->setScaleFactor(2);
    RectTransform* panel = MakeRect("Panel", canvas->transform(), {200, 100});
    panel->setAnchoredPosition({50, -20});  // canvas units: the centre is at screen (640, 920)

    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, {640, 920}, nullptr, local));
    ExpectNear(local, {0, 0});
    // (840 - 640) / 2 = 100 and (1020 - 920) / 2 = 50, which is the panel's top right corner. The
    // corner itself counts as inside; one pixel further right does not.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, {840, 1020}, nullptr, local));
    ExpectNear(local, {100, 50});  // 200 screen pixels are 100 canvas units
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(panel, {840, 1020}, nullptr));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(panel, {841, 1020}, nullptr));

    // The top left corner: 640 - 100 * 2 = 440 and 920 + 50 * 2 = 1020. With a null camera the
    // world point is read as screen pixels.
    Vector3 world = panel->TransformPoint({-100, 50, 0});
    ExpectNear(RectTransformUtility::WorldToScreenPoint(nullptr, world), {440, 1020});
}

TEST_F(CoordinatesTest, CameraCanvasPointsRoundTrip) {
    for (bool ortho : {true, false}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera* cam = makeCamera(ortho, {1, 2, -10}, {0, 20, 0});
        Canvas* canvas = MakeCanvas();
        canvas->setRenderMode(RenderMode::ScreenSpaceCamera);
        canvas->setWorldCamera(cam);
        canvas->setPlaneDistance(50);
        canvas->setScaleFactor(1.5f);
        Camera* eventCam = RectTransformUtility::EventCamera(canvas);
        ASSERT_EQ(eventCam, cam);
        RectTransform* panel = MakeRect("Panel", canvas->transform(), {300, 300});
        panel->setAnchoredPosition({-60, 120});

        for (Vector2 s : kScreenPoints) {
            Vector2 local;
            ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, s, eventCam, local));
            // The local point lies in the panel's own plane, hence z = 0 on the way back.
            Vector3 world = panel->TransformPoint({local.x, local.y, 0});
            ExpectNear(RectTransformUtility::WorldToScreenPoint(eventCam, world), s, 2e-2f);
        }
        // One canvas unit is scaleFactor screen pixels on a camera canvas too.
        Vector2 a, b;
        // The points are 15 pixels apart, and 15 / 1.5 = 10 canvas units. The distance is compared
        // for the orthographic camera only.
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, {500, 900}, eventCam, a));
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, {515, 900}, eventCam, b));
        if (ortho) {
            EXPECT_NEAR(b.x - a.x, 10.0f, 1e-2f);
        }
        // Both go before the next pass, so that it starts without the old camera and canvas.
        Object::DestroyImmediate(canvas->gameObject());
        Object::DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CoordinatesTest, RaysThatMissTheRectangleAreReported) {
    Canvas* canvas = MakeCanvas();
    RectTransform* edgeOn = MakeRect("EdgeOn", canvas->transform(), {100, 100});
    // Turned a quarter about y, the rectangle's plane contains the z axis, so a ray along z never
    // crosses it at a single point.
    edgeOn->setLocalEulerAngles({0, 90, 0});
    Vector3 world;
    EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(edgeOn, {540, 960}, nullptr, world));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(nullptr, {540, 960}, nullptr, world));

    // A rectangle behind the camera is not hit.
    Camera* cam = makeCamera(false, {0, 0, 0}, {0, 0, 0});
    // The camera looks along +z from the origin, so the ray's line meets this plane only at a
    // negative distance, which must not count as a hit.
    RectTransform* behind = MakeRect("Behind", nullptr, {100, 100});
    behind->setPosition({0, 0, -20});
    EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(behind, {540, 960}, cam, world));
}

}  // namespace
}  // namespace bv::test
