/*
 * Checks which graphics a screen point hits and in what order they come back. The first test runs
 * a table of scenes: a build function fills a fresh engine, HitsAt casts at one point and reduces
 * the hits to names, and the names are compared in order, front to back. Box makes the image
 * rectangles for both tests. The second test keeps one engine and changes the same camera and
 * world canvas step by step, so its later checks depend on the state left by the earlier ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/SortingLayer.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

using Names = std::vector<std::string>;

// The Image is what makes the rectangle hittable. The object is returned so that a case can nest
// further boxes in it or add masks and groups to it. The calls here pass a zero offset, so boxes
// under one parent overlap at the same spot.
GameObject* Box(const char* name, Transform* parent, Vector2 offset, Vector2 size) {
    RectTransform* rt = MakeRect(name, parent, size);
    rt->setAnchoredPosition(offset);
    rt->gameObject()->AddComponent<Image>();
    return rt->gameObject();
}

// Keeps the order RaycastAll gives, so comparing the result with a list checks the sorting as well
// as the set of objects hit.
Names HitsAt(Vector2 point) {
    std::vector<RaycastResult> hits;
    GraphicRaycaster::RaycastAll(point, hits);
    Names names;
    for (auto& h : hits) names.push_back(h.target()->name());
    return names;
}

class GraphicRaycasterTest : public EngineTest {};

// Half of a 1080 by 1920 screen, so a box centred on a full-screen canvas lies under this point.
const Vector2 kCentre{540, 960};

TEST_F(GraphicRaycasterTest, TopmostFirstAcrossCanvasesGroupsAndMasks) {
    struct Case {
        const char* name;
        // A function and not ready-made objects, because the loop replaces the engine before
        // calling it; objects built along with the table would belong to the engine that is thrown
        // away.
        std::function<void()> build;
        Vector2 point;
        Names expected;
    } cases[] = {
        {"later siblings draw over earlier ones, children over parents",
         [] {
             Canvas* c = MakeCanvas();
             // Drawing goes Back, Child, Front, and hits come in reverse. Child is in front of its
             // parent but behind Front, which is a later sibling of Back.
             GameObject* back = Box("Back", c->transform(), {0, 0}, {400, 400});
             Box("Child", back->transform(), {0, 0}, {100, 100});
             Box("Front", c->transform(), {0, 0}, {200, 200});
         },
         kCentre, {"Front", "Child", "Back"}},
        {"a higher sorting order wins whatever the creation order",
         [] {
             // High is created before Low, so this would fail if the later canvas were simply
             // taken as the front one.
             Canvas* high = MakeCanvas("High");
             high->setSortingOrder(5);
             Box("OnHigh", high->transform(), {0, 0}, {100, 100});
             Canvas* low = MakeCanvas("Low");
             Box("OnLow", low->transform(), {0, 0}, {100, 100});
         },
         kCentre, {"OnHigh", "OnLow"}},
        {"a nested canvas that overrides sorting sorts on its own",
         [] {
             Canvas* root = MakeCanvas("Root");
             root->setSortingOrder(1);
             Canvas* nested = MakeCanvas("Nested", root->transform());
             nested->setOverrideSorting(true);
             nested->setSortingOrder(-1);
             Box("InNested", nested->transform(), {0, 0}, {100, 100});
             Box("InRoot", root->transform(), {0, 0}, {100, 100});
         },
         kCentre, {"InRoot", "InNested"}},
        {"sorting layers come before sorting orders",
         [] {
             SortingLayer::Add("Top");
             Canvas* a = MakeCanvas("A");
             // Order 100 still loses to B, whose order is left unset: the layer is compared first,
             // and the order decides only within a layer.
             a->setSortingOrder(100);
             Box("Ordered", a->transform(), {0, 0}, {100, 100});
             Canvas* b = MakeCanvas("B");
             b->setSortingLayerName("Top");
             Box("Layered", b->transform(), {0, 0}, {100, 100});
         },
         kCentre, {"Layered", "Ordered"}},
        {"raycast targets off, inactive objects and disabled graphics are not hit",
         [] {
             Canvas* c = MakeCanvas();
             Box("Hit", c->transform(), {0, 0}, {300, 300});
             // These three are later siblings of Hit and cover the same area, so one that still
             // took rays would be listed before it. They switch off the image's flag, the whole
             // object and the component in turn.
             Box("NoTarget", c->transform(), {0, 0}, {300, 300})->GetComponent<Image>()->setRaycastTarget(false);
             Box("Inactive", c->transform(), {0, 0}, {300, 300})->SetActive(false);
             Box("Disabled", c->transform(), {0, 0}, {300, 300})->GetComponent<Image>()->setEnabled(false);
         },
         kCentre, {"Hit"}},
        {"a group that does not block rays lets its subtree through unless a group below ignores it",
         [] {
             Canvas* c = MakeCanvas();
             Box("Under", c->transform(), {0, 0}, {300, 300});
             GameObject* glass = Box("Glass", c->transform(), {0, 0}, {300, 300});
             // This group lets rays through Glass and GlassChild, so Under is reached. Solid has
             // its own group that ignores parent groups, which cuts it off from this one and makes
             // it hittable again.
             glass->AddComponent<CanvasGroup>()->setBlocksRaycasts(false);
             Box("GlassChild", glass->transform(), {0, 0}, {300, 300});
             GameObject* solid = Box("Solid", glass->transform(), {0, 0}, {50, 50});
             auto* g = solid->AddComponent<CanvasGroup>();
             g->setIgnoreParentGroups(true);
         },
         kCentre, {"Solid", "Under"}},
        {"a group above the canvas also counts",
         [] {
             GameObject* holder = GameObject::CreateUI("Holder");
             // The group sits on a plain object outside the canvas, so the search for groups has
             // to go on past the canvas to its ancestors.
             holder->AddComponent<CanvasGroup>()->setBlocksRaycasts(false);
             Canvas* c = MakeCanvas("Inner", holder->transform());
             Box("Box", c->transform(), {0, 0}, {300, 300});
         },
         kCentre, {}},
        {"a rect mask clips children outside it, padding included",
         [] {
             Canvas* c = MakeCanvas();
             GameObject* view = Box("View", c->transform(), {0, 0}, {200, 200});
             // View reaches 100 to the right of the centre, and the padding of 50 pulls the clip
             // edge in to 50. The point at 80 is therefore outside for Wide but still inside View,
             // whose own graphic the mask does not clip.
             view->AddComponent<RectMask2D>()->setPadding({0, 0, 50, 0});
             Box("Wide", view->transform(), {0, 0}, {1000, 100});
         },
         kCentre + Vector2{80, 0}, {"View"}},
        {"inside a rect mask the children are hit",
         [] {
             Canvas* c = MakeCanvas();
             GameObject* view = Box("View", c->transform(), {0, 0}, {200, 200});
             // The same point as in the padded case, but the clip edge stays at 100, so 80 is
             // inside and Wide is hit in front of View.
             view->AddComponent<RectMask2D>();
             Box("Wide", view->transform(), {0, 0}, {1000, 100});
         },
         kCentre + Vector2{80, 0}, {"Wide", "View"}},
        {"a stencil mask clips children outside its graphic",
         [] {
             Canvas* c = MakeCanvas();
             GameObject* view = Box("View", c->transform(), {0, 0}, {200, 200});
             // The point at 300 is inside Wide, which reaches 500 to the right, but outside View,
             // which reaches 100, so neither is hit.
             view->AddComponent<Mask>();
             Box("Wide", view->transform(), {0, 0}, {1000, 100});
         },
         kCentre + Vector2{300, 0}, {}},
        {"a disabled GraphicRaycaster takes its canvas out",
         [] {
             Canvas* off = MakeCanvas("Off");
             // With order 10, OnOff would come first if its canvas took part at all.
             off->setSortingOrder(10);
             off->gameObject()->AddComponent<GraphicRaycaster>()->setEnabled(false);
             Box("OnOff", off->transform(), {0, 0}, {100, 100});
             Canvas* on = MakeCanvas("On");
             on->gameObject()->AddComponent<GraphicRaycaster>();
             Box("OnOn", on->transform(), {0, 0}, {100, 100});
         },
         kCentre, {"OnOn"}},
        {"overlay canvases are over camera canvases whatever their order",
         [] {
             GameObject* camObj = GameObject::Create("Cam");
             camObj->transform()->setPosition({0, 0, -10});
             auto* cam = camObj->AddComponent<Camera>();
             cam->setOrthographic(true);
             cam->setOrthographicSize(9.6f);
             Canvas* camCanvas = MakeCanvas("CamCanvas");
             camCanvas->setRenderMode(RenderMode::ScreenSpaceCamera);
             camCanvas->setWorldCamera(cam);
             // The order of 50 must make no difference, because the render mode is compared before
             // the sorting order.
             camCanvas->setSortingOrder(50);
             Box("OnCamera", camCanvas->transform(), {0, 0}, {100, 100});
             Canvas* overlay = MakeCanvas("Overlay");
             Box("OnOverlay", overlay->transform(), {0, 0}, {100, 100});
         },
         kCentre, {"OnOverlay", "OnCamera"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning the new engine directly would construct it while the old one is still alive;
        // resetting first keeps the two from existing together.
        m_Engine.reset();
        m_Engine = std::make_unique<Engine>();
        c.build();
        EXPECT_EQ(HitsAt(c.point), c.expected);
        // Layers are reached through static calls and not through the engine, so a layer added by
        // one case has to be dropped before the next. A failing EXPECT_EQ does not leave the loop,
        // so this line is still reached.
        SortingLayer::ResetToDefault();
    }
}

TEST_F(GraphicRaycasterTest, CameraAndWorldCanvasesAreHitThroughTheirCamera) {
    GameObject* camObj = GameObject::Create("Cam");
    camObj->transform()->setPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<Camera>();
    cam->setOrthographic(true);
    cam->setOrthographicSize(9.6f);  // 100 pixels per world unit on a 1920-pixel screen

    Canvas* world = MakeCanvas("World");
    world->setRenderMode(RenderMode::WorldSpace);
    world->setWorldCamera(cam);
    RectTransform* wrt = world->gameObject()->rectTransform();
    wrt->setSizeDelta({4, 2});
    // Sizes are in world units here: centred on x = 3, the sign covers x from 1 to 5 and y from -1
    // to 1.
    wrt->setPosition({3, 0, 0});
    Box("Sign", world->transform(), {0, 0}, {4, 2});

    std::vector<RaycastResult> hits;
    // 300 pixels right and 50 up from the centre are 3 and 0.5 world units, the position expected
    // below.
    GraphicRaycaster::RaycastAll({540 + 300, 960 + 50}, hits);
    // ASSERT and not EXPECT, since reading hits[0] from an empty vector is undefined.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].target()->name(), "Sign");
    EXPECT_EQ(hits[0].eventCamera.get(), cam);
    // Measured from the camera's position (0, 0, -10) to the hit point (3, 0.5, 0), about 10.45,
    // and not as the plain depth of 10.
    EXPECT_NEAR(hits[0].distance, std::sqrt(100.0f + 9.0f + 0.25f), 1e-3f);
    ExpectNear(hits[0].worldPosition, {3, 0.5f, 0});
    // 600 pixels are 6 units, past the sign's right edge at 5.
    EXPECT_TRUE(HitsAt({540 + 600, 960}).empty());

    // Turned round, it shows the camera its back.
    wrt->setEulerAngles({0, 180, 0});
    EXPECT_TRUE(HitsAt({540 + 300, 960}).empty());
    // The point stays the same; only this setting decides whether a graphic seen from behind is
    // hit.
    world->gameObject()->AddComponent<GraphicRaycaster>()->setIgnoreReversedGraphics(false);
    EXPECT_EQ(HitsAt({540 + 300, 960}), Names{"Sign"});
    wrt->setEulerAngles({0, 0, 0});

    // A camera canvas with a viewport only takes points inside the viewport.
    cam->setRect({0, 0, 0.5f, 1});
    Canvas* camCanvas = MakeCanvas("CamCanvas");
    camCanvas->setRenderMode(RenderMode::ScreenSpaceCamera);
    camCanvas->setWorldCamera(cam);
    Box("Left", camCanvas->transform(), {0, 0}, {540, 1920});
    EXPECT_EQ(HitsAt({270, 960}), Names{"Left"});
    EXPECT_TRUE(HitsAt({800, 960}).empty());
}

}  // namespace
}  // namespace bv::test
