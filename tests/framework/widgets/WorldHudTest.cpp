// The pieces that tie the UI to the 3-D scene: a HUD on a collider's projection (still objects
// are left alone, swaps, objects behind the camera), a UI element following an object, the
// ground-rectangle hit area, the model view with its pooled model, and the tutorial hook.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/PackageWriter.h"
#include "engine/physics/BoxCollider.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/widgets/ColliderHudContainer.h"
#include "framework/widgets/FollowWorldObject.h"
#include "framework/widgets/IntroInfoSender.h"
#include "framework/widgets/ModelView.h"
#include "framework/widgets/Touchable3DGrid.h"
#include "tests/framework/widgets/WidgetFixture.h"

namespace bv::fw::test {
namespace {

// A 100 x 100 screen: a perspective world camera at the origin looking down +z (90 degrees), and
// an orthographic UI camera that maps screen pixel (x, y) to the UI plane's point (x - 50, y - 50).
class WorldHudTest : public WidgetTest {
protected:
    // Small round numbers keep the expected positions easy to work out by hand; the other options
    // stay as the base fixture sets them.
    EngineOptions options() override {
        EngineOptions o = WidgetTest::options();
        o.screenWidth = 100;
        o.screenHeight = 100;
        return o;
    }
    void SetUp() override {
        WidgetTest::SetUp();
        GameObject* w = GameObject::Create("WorldCamera");
        w->setTag("MainCamera");
        m_World = w->AddComponent<Camera>();
        // At 90 degrees the half height of the view equals the depth, so a point h units off the
        // axis at depth d lands 50 * h / d pixels from the screen centre. At depth 10, one unit is
        // 5 pixels.
        m_World->setFieldOfView(90);
        GameObject* u = GameObject::Create("UICamera");
        // Set back along z so that the UI plane at z = 0 lies in front of the camera.
        u->transform()->setPosition({0, 0, -100});
        m_Ui = u->AddComponent<Camera>();
        m_Ui->setOrthographic(true);
        // The size is half the visible height: 100 units over 100 pixels, one unit a pixel.
        m_Ui->setOrthographicSize(50);
        m_Layer = GameObject::CreateUI("HudLayer");
        m_Layer->rectTransform()->setSizeDelta({100, 100});
    }
    // A HUD root with "Top" and "Bottom" under the HUD layer.
    RectTransform* Hud() {
        GameObject* root = GameObject::CreateUI("Hud", m_Layer->transform());
        GameObject::CreateUI("Top", root->transform());
        GameObject::CreateUI("Bottom", root->transform());
        return root->rectTransform();
    }
    // Makes a two-unit box centred on the given point, so its faces lie one unit nearer and
    // farther than the centre. The HUD root is not set here; each test sets it once the cameras
    // are in place.
    ColliderHudContainer* Unit(Vector3 at) {
        GameObject* go = GameObject::Create("Unit");
        go->transform()->setPosition(at);
        go->AddComponent<BoxCollider>()->setSize({2, 2, 2});
        auto* hud = go->AddComponent<ColliderHudContainer>();
        hud->WorldCamera = m_World;
        hud->UICamera = m_Ui;
        return hud;
    }
    // Drops z, since only the place on the UI plane matters. The object at path must exist.
    static Vector2 Local(const char* path) {
        Vector3 p = GameObject::Find(path)->transform()->localPosition();
        return {p.x, p.y};
    }
    // The tolerance absorbs float rounding in the projection; what names the step that failed.
    static void ExpectNear(Vector2 a, Vector2 b, const char* what) {
        EXPECT_NEAR(a.x, b.x, 1e-3) << what;
        EXPECT_NEAR(a.y, b.y, 1e-3) << what;
    }
    Camera* m_World = nullptr;
    Camera* m_Ui = nullptr;
    GameObject* m_Layer = nullptr;
};

TEST_F(WorldHudTest, TheHudSitsOnTheColliderAndItsMountPointsOnTheHighestAndLowestCorners) {
    ColliderHudContainer* unit = Unit({0, 0, 10});
    // Setting the root places the HUD at once: the checks below run without an engine step.
    unit->setHudRoot(Hud());
    // The near face (z = 9) projects furthest: 50 +- 50 / 9 pixels.
    const float reach = 50.0f / 9.0f;
    ExpectNear(Local("HudLayer/Hud"), {0, 0}, "root");
    // Only the height comes from the corners. The near corners also project about 5.56 to either
    // side, yet the mount points stay on the root's x.
    ExpectNear(Local("HudLayer/Hud/Top"), {0, reach}, "top");
    ExpectNear(Local("HudLayer/Hud/Bottom"), {0, -reach}, "bottom");

    unit->SwapTopAndBottom();
    EXPECT_TRUE(unit->IsSwap());
    // The step repositions the HUD only if the object has moved, so the move is what brings the
    // swap into view. At depth 20 the near face is at 19, which gives 50 / 19, about 2.63 pixels.
    unit->transform()->setPosition({0, 0, 20});
    engine().step();
    const float farReach = 50.0f / 19.0f;
    ExpectNear(Local("HudLayer/Hud/Top"), {0, -farReach}, "the former top follows the lowest corner");
    unit->ResetSwap();
    unit->transform()->setPosition({0, 0, 10});
    engine().step();
    ExpectNear(Local("HudLayer/Hud/Top"), {0, reach}, "reset");
    unit->SwapTopAndBottom();
    // Even the same root passed again counts as a new one and drops the swap.
    unit->setHudRoot(unit->HudRoot());
    EXPECT_FALSE(unit->IsSwap()) << "a new root clears the swap";
}

TEST_F(WorldHudTest, AStillObjectIsNotRepositionedEvenWhenTheCameraMoves) {
    ColliderHudContainer* unit = Unit({0, 0, 10});
    unit->setHudRoot(Hud());
    engine().step();
    // From x = 3 the object would project at -3 * 50 / 10 = -15, but the HUD keeps its place
    // because the object itself has not moved.
    m_World->transform()->setPosition({3, 0, 0});
    engine().step();
    ExpectNear(Local("HudLayer/Hud"), {0, 0}, "not moved");
    unit->transform()->setLocalEulerAngles({0, 10, 0});
    engine().step();
    // The box turns about its own centre, so the root goes to about -15; the loose bound only has
    // to tell that from the old 0.
    EXPECT_LT(Local("HudLayer/Hud").x, -1.0f) << "turning counts as moving; the camera's move now shows";
}

TEST_F(WorldHudTest, AnObjectAtTheOriginWaitsForItsFirstMoveAndOneBehindTheCameraIsLeftAlone) {
    // Puts the origin at depth 10 in front of the camera, so the object is in view and only its
    // unmoved pose can hold the HUD back.
    m_World->transform()->setPosition({0, 0, -10});
    ColliderHudContainer* unit = Unit({0, 0, 0});
    RectTransform* hud = Hud();
    // A marker position that differs from every placement expected below, so an early placement
    // would show.
    hud->setLocalPosition({7, 7, 0});
    unit->setHudRoot(hud);
    engine().step();
    ExpectNear(Local("HudLayer/Hud"), {7, 7}, "origin, no rotation: never placed yet");
    unit->transform()->setPosition({1, 0, 0});
    engine().step();
    // One unit to the side at depth 10 is 1 * 50 / 10 = 5 pixels.
    ExpectNear(Local("HudLayer/Hud"), {5, 0}, "placed after the first move");
    // This is 20 units behind the camera at z = -10. The object has moved, but the HUD keeps its
    // last position.
    unit->transform()->setPosition({1, 0, -30});
    engine().step();
    ExpectNear(Local("HudLayer/Hud"), {5, 0}, "behind the camera");
}

TEST_F(WorldHudTest, AFollowerKeepsItsElementAndTheLinkedOnesOverTheObject) {
    GameObject* target = GameObject::Create("Target");
    target->transform()->setPosition({0, 0, 10});
    auto* follow = target->AddComponent<FollowWorldObject>();
    RectTransform* ui = GameObject::CreateUI("Name", m_Layer->transform())->rectTransform();
    RectTransform* link = GameObject::CreateUI("Badge", m_Layer->transform())->rectTransform();
    link->setLocalPosition({20, 20, 0});
    follow->UIRectTrans = ui;
    follow->ParentRectTransform = m_Layer->rectTransform();
    follow->UICamera = m_Ui;
    follow->offset = {5, 5};
    follow->AddUILinkRectTransform(link);
    // Added twice on purpose: the list keeps a single entry for it.
    follow->AddUILinkRectTransform(link);
    EXPECT_EQ(follow->UILinkRectTransList.size(), 1u);
    // The element goes from (0, 0) to (5, 5), the screen centre plus the offset, and the linked
    // badge is shifted by that same difference from (20, 20) to (25, 25).
    engine().step();
    ExpectNear(Local("HudLayer/Name"), {5, 5}, "over the object plus the offset");
    ExpectNear(Local("HudLayer/Badge"), {25, 25}, "moved by the same amount");
    // Five units at depth 10 is 25 pixels, plus the offset of 5 makes 30. The badge moves on by 25
    // as well, from 25 to 50.
    target->transform()->setPosition({5, 0, 10});
    engine().step();
    ExpectNear(Local("HudLayer/Name"), {30, 5}, "followed");
    ExpectNear(Local("HudLayer/Badge"), {50, 25}, "still 20 away");
    // The world camera stands at the origin, so this target is 10 units behind it.
    target->transform()->setPosition({5, 0, -10});
    engine().step();
    ExpectNear(Local("HudLayer/Name"), {30, 5}, "behind the camera it stays");
    follow->Reset();
    EXPECT_TRUE(follow->UILinkRectTransList.empty());
    EXPECT_FALSE(follow->Follow());
}

TEST_F(WorldHudTest, TheGroundGridHitsStrictlyInsideItsProjection) {
    // Looking straight down from 10 units up, 8 units to the half screen: 6.25 px a unit.
    GameObject* cam = GameObject::Create("TopCamera");
    cam->transform()->setPosition({0, 10, 0});
    // Turned 90 degrees about x, so that the camera's forward axis points down at the ground.
    cam->transform()->setLocalEulerAngles({90, 0, 0});
    auto* top = cam->AddComponent<Camera>();
    top->setOrthographic(true);
    top->setOrthographicSize(8);
    GameObject* ground = GameObject::Create("Tile");
    auto* grid = GameObject::CreateUI("Touch")->AddComponent<Touchable3DGrid>();
    EXPECT_FALSE(grid->CheckPoint({50, 50})) << "no camera, no transform";
    grid->MainCamera = top;
    grid->TouchTransform = ground->transform();
    // Two units either side of the centre at 6.25 pixels a unit is 12.5 pixels, so the rectangle
    // covers 37.5 to 62.5 on both screen axes.
    grid->Size = {4, 4};
    // Called by hand after the camera, transform and size are set, since no engine step runs
    // before the points are checked.
    grid->UpdateCorners();
    struct Case {
        Vector2 point;
        bool hit;
    };
    // The points straddle the edges closely: 62.4 hits, while 62.5, exactly on the edge, counts as
    // outside. The last three try the left, upper and lower sides.
    const Case cases[] = {{{50, 50}, true}, {{62.4f, 50}, true}, {{62.5f, 50}, false}, {{70, 50}, false},
                          {{37.6f, 61}, true}, {{50, 38}, true}, {{50, 36}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(grid->CheckPoint(c.point), c.hit) << ToString(c.point);
        // The UI raycast has to agree with CheckPoint even when it is passed a null second
        // argument.
        EXPECT_EQ(grid->Raycast(c.point, nullptr), c.hit) << ToString(c.point);
    }
}

TEST_F(WorldHudTest, TheTutorialHookReportsItsObjectAFrameAfterItStarts) {
    // The script function stores the point and the object's name as one string; 'none' shows that
    // it has not been called yet.
    ASSERT_EQ(Run("intro = 'none' function SendIntroGameObjInfo(point, obj) intro = point .. ':' .. obj.name end"), "");
    GameObject* go = GameObject::CreateUI("Hook");
    GameObject::CreateUI("RankButton", go->transform());
    // Kept inactive until the path and the point type are set, so the hook starts with both in
    // place.
    go->SetActive(false);
    auto* hook = go->AddComponent<IntroInfoSender>();
    hook->introObj.setPath("RankButton");
    hook->introPointType = IntroInfoSender::IntroPoint::PVEAIBtn;
    go->SetActive(true);
    // The first step must send nothing; the report comes with the second.
    engine().step();
    EXPECT_EQ(Global("intro"), "none");
    engine().step();
    // The 3 is the value of PVEAIBtn as Lua receives it, and the name shows that the path was
    // resolved to the child and not to the hook's own object.
    EXPECT_EQ(Global("intro"), "3:RankButton");
}

// Runs ModelView against real packages and an object pool, so models arrive some frames after a
// request. The tests wait for them with runUntil and use the camera's children to see what is
// attached.
class ModelViewTest : public WidgetTest {
protected:
    static constexpr const char* kHero = "ResourcesDynamic/ArtRes/Test/Hero.prefab";
    static constexpr const char* kOrc = "ResourcesDynamic/ArtRes/Test/Orc.prefab";
    // Packs two templates with the same children, differing only in name. The children's layers,
    // default, 3 and 10, give the layer test one object for each case it needs.
    void WriteContent() override {
        std::vector<PackageSource> templates;
        for (const char* n : {"Hero", "Orc"}) {
            nlohmann::json root = {{"name", n}, {"components", nlohmann::json::array({{{"type", "BoxCollider"}}})}};
            // Made as artists make them: mostly on the default layer.
            root["children"] = nlohmann::json::array({{{"name", "Body"}},
                                                      {{"name", "Badge"}, {"layer", 3}},
                                                      {{"name", "Shadow"}, {"layer", 10}}});
            templates.push_back({std::string(n) + ".prefab", "ObjectTemplate",
                                 nlohmann::json{{"type", "ObjectTemplate"}, {"root", root}}.dump()});
        }
        auto bytes = BuildPackage(templates);
        // The package name is the folder part of kHero and kOrc in lower case, with underscores
        // for the slashes.
        bv::test::WriteFile(m_Dir / "resourcesdynamic_artres_test.unity3d", std::string(bytes.begin(), bytes.end()));
        m_Packages.push_back("resourcesdynamic_artres_test.unity3d");
    }
    void SetUp() override {
        WidgetTest::SetUp();
        // Added before the view exists, so the pool is there when the first model is requested.
        App::Instance().AddManager<ObjectPoolManager>("ObjectPoolManager");
        GameObject* go = GameObject::CreateUI("HeroPreview");
        GameObject* cam = GameObject::Create("ModelCamera", go->transform());
        cam->AddComponent<Camera>();
        // The view is added to an inactive object and activated last, when the camera path,
        // texture size and model pose are all set.
        go->SetActive(false);
        m_View = go->AddComponent<ModelView>();
        m_View->_camera.setPath("ModelCamera");
        m_View->_renderTextureSize = {256, 128};
        m_View->_modelLocalPosition = {0, -1, 5};
        m_View->_modelLocalRotation = {0, 180, 0};
        go->SetActive(true);
    }
    ModelView* m_View = nullptr;
};

TEST_F(ModelViewTest, TheModelArrivesUnderTheCameraAndTheLaterOfTwoRequestsWins) {
    // The texture, the camera's target and the image exist as soon as the view is activated,
    // before any model is asked for.
    ASSERT_TRUE(m_View->renderTexture());
    EXPECT_EQ(m_View->renderTexture()->width(), 256);
    EXPECT_EQ(m_View->renderTexture()->name(), "ModelRenderTexture");
    EXPECT_EQ(m_View->camera()->targetTexture(), m_View->renderTexture());
    ASSERT_TRUE(m_View->image());
    EXPECT_EQ(m_View->image()->texture(), m_View->renderTexture());

    m_View->SetModelPath(kHero);
    // Asked for before the first has had a frame to load, so both requests are under way together.
    m_View->SetModelPath(kOrc);
    ASSERT_TRUE(engine().runUntil([&] { return m_View->modelPath() == kOrc; }, 300));
    // Thirty more frames give a late hero the chance to arrive and wrongly replace the orc.
    engine().runFrames(30);  // whichever instance lands last, the later request is the one shown
    EXPECT_EQ(m_View->modelPath(), kOrc);
    GameObject* orc = m_View->model();
    EXPECT_EQ(orc->transform()->parent(), m_View->camera()->transform());
    // The pose is local to the camera: the model is parented there and then takes the position and
    // rotation set on the view.
    EXPECT_EQ(orc->transform()->localPosition(), Vector3(0, -1, 5));
    EXPECT_EQ(orc->transform()->localRotation(), Quaternion::Euler(0, 180, 0));
    EXPECT_TRUE(orc->activeSelf());
    EXPECT_EQ(m_View->modelPath(), kOrc);
    // The hero came first and went back to its pool.
    EXPECT_EQ(m_View->camera()->transform()->childCount(), 1);
}

TEST_F(ModelViewTest, DisablingOrDestroyingTheViewReturnsTheModel) {
    m_View->SetModelPath(kHero);
    ASSERT_TRUE(engine().runUntil([&] { return m_View->model() != nullptr; }, 300));
    // Kept because the view forgets its model when disabled. The instance goes back to the pool
    // and is not destroyed, so its parent can still be read.
    GameObject* hero = m_View->model();
    m_View->setEnabled(false);
    EXPECT_EQ(m_View->model(), nullptr);
    EXPECT_NE(hero->transform()->parent(), m_View->camera()->transform());
    m_View->setEnabled(true);
    m_View->SetModelPath(kHero);
    m_View->gameObject()->SetActive(false);  // gone before the model arrives
    // Long enough for the load to finish; a model that arrives for an inactive view must not be
    // attached.
    engine().runFrames(30);
    EXPECT_EQ(m_View->model(), nullptr);
    EXPECT_EQ(m_View->camera()->transform()->childCount(), 0);
}

TEST_F(ModelViewTest, AModelIsShownOnTheCamerasLayerAndGoesBackWithItsOwn) {
    // The preview camera draws layers 9 and 10 only; the lobby's cameras leave those alone.
    m_View->camera()->setCullingMask((1 << 9) | (1 << 10));
    m_View->SetModelPath(kHero);
    ASSERT_TRUE(engine().runUntil([&] { return m_View->model() != nullptr; }, 300));
    GameObject* hero = m_View->model();
    // Reads the layers afresh on each call, in the order root, Body, Badge, Shadow, so the same
    // instance can be compared before and after pooling.
    auto layers = [&] {
        Transform* t = hero->transform();
        return std::vector<int>{hero->layer(), t->Find("Body")->gameObject()->layer(),
                                t->Find("Badge")->gameObject()->layer(), t->Find("Shadow")->gameObject()->layer()};
    };
    // Root and Body on 0 and Badge on 3 are outside the mask and move to 9, the lowest layer in
    // it. Shadow is on 10, which the camera already draws, so it stays.
    EXPECT_EQ(layers(), (std::vector<int>{9, 9, 9, 10})) << "what the camera could not see moves onto its first layer";
    for (int layer : layers()) EXPECT_TRUE(m_View->camera()->IsLayerVisible(layer));

    m_View->setEnabled(false);  // back to the pool
    // The original layers return with the release, so the next user of the pooled instance does
    // not inherit this camera's layers.
    EXPECT_EQ(layers(), (std::vector<int>{0, 0, 3, 10})) << "the pooled instance keeps its own layers";

    // A camera that sees every layer changes none.
    m_View->camera()->setCullingMask(-1);
    m_View->setEnabled(true);
    m_View->SetModelPath(kHero);
    ASSERT_TRUE(engine().runUntil([&] { return m_View->model() != nullptr; }, 300));
    // Getting the same object back makes the layer check below a test of the restored instance,
    // not of a fresh clone.
    EXPECT_EQ(m_View->model(), hero) << "the same instance from the pool";
    EXPECT_EQ(layers(), (std::vector<int>{0, 0, 3, 10}));
}

}  // namespace
}  // namespace bv::fw::test
