/*
 * Exercises the Util helpers that work on scene objects, in three groups: searching and clearing
 * the object tree with some geometry, converting between screen and UI coordinates, and opening
 * links. The fixtures add nothing to EngineTest, which supplies the engine that objects live in
 * and that tests step. Destruction takes effect only at the end of a frame, so a step must run
 * before its result can be checked.
 */
#include <gtest/gtest.h>

#include "engine/core/EngineTypes.h"
#include "framework/core/Util.h"
#include "tests/support/EngineFixture.h"

namespace bv::fw {
namespace {

class UtilSceneObjects : public test::EngineTest {};

TEST_F(UtilSceneObjects, ChildPeerAndSearches) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root->transform());
    GameObject* a1 = GameObject::Create("x", a->transform());
    GameObject* b = GameObject::Create("b", root->transform());
    GameObject* bx = GameObject::Create("x", b->transform());
    // Switching off a puts an inactive branch first in the tree, so the searches below show that
    // they still enter it.
    a->SetActive(false);

    EXPECT_EQ(Util::Child(root, "b/x"), bx);
    EXPECT_EQ(Util::Child(root, "nope"), nullptr);
    EXPECT_EQ(Util::Peer(a, "b"), b);
    EXPECT_EQ(Util::Peer(root, "b"), nullptr) << "a root has no parent";
    // The walk visits a, then the x below it, before b, so a1 is found and not bx.
    EXPECT_EQ(Util::FindChild(root->transform(), "x"), a1) << "inactive ones included, pre-order";
    EXPECT_EQ(Util::FindChildRecursively(root, "x"), a1);
    EXPECT_EQ(Util::FindChildRecursively(root, "root"), nullptr) << "children only";
    EXPECT_EQ(Util::Child(nullptr, "a"), nullptr);

    // Taken before the clearing, because after the step bx dangles and must not be read.
    Handle<GameObject> bxHandle(bx);
    Util::ClearChild(root->transform());
    EXPECT_FALSE(Util::IsNull(bx)) << "destroying is deferred to the end of the frame";
    engine().step();
    EXPECT_EQ(root->transform()->childCount(), 0);
    EXPECT_FALSE(bxHandle) << "a raw pointer is gone now; only handles may be asked";
}

TEST_F(UtilSceneObjects, QuaternionFacesAlongTheFlatDirection) {
    // The height 5 is dropped, leaving (1, 0, 0), so forward turns to positive x.
    Quaternion q = Util::GetQuaternion({1, 5, 0});
    Vector3 f = q * Vector3::forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.y, 0, 1e-5);
    // Straight up leaves no flat direction to face, and the result is identity.
    EXPECT_TRUE(Util::GetQuaternion({0, 1, 0}) == Quaternion::identity());
}

TEST_F(UtilSceneObjects, RectTransformSizeFollowsAnchors) {
    GameObject* parent = GameObject::CreateUI("p");
    parent->rectTransform()->setSizeDelta({400, 300});
    GameObject* c = GameObject::CreateUI("c", parent->rectTransform());
    c->rectTransform()->setAnchorMin({0, 0});
    c->rectTransform()->setAnchorMax({1, 0});
    Util::SetRectTransformSize(c->rectTransform(), {100, 50});
    EXPECT_EQ(Util::GetRectTransformSize(c->rectTransform()), (Vector2{100, 50}));
    // The anchors span the parent's width of 400, so a width of 100 needs 100 - 400 = -300.
    // Vertically the anchors coincide, and the delta equals the height of 50.
    EXPECT_EQ(c->rectTransform()->sizeDelta(), (Vector2{-300, 50}));
}

}  // namespace
}  // namespace bv::fw

namespace bv::fw {
namespace {

class UtilCoordinates : public test::EngineTest {};

TEST_F(UtilCoordinates, OverlayConversionsRoundTrip) {
    GameObject* ui = GameObject::CreateUI("panel");
    ui->rectTransform()->setSizeDelta({200, 100});
    ui->transform()->setPosition({500, 800, 0});
    // A null camera means overlay mode, where screen and world positions match. The panel sits at
    // (500, 800), so the point (510, 820) is (10, 20) from it.
    Vector2 local = Util::ScreenPointToLocalPointInRectangle(ui->rectTransform(), {510, 820}, nullptr);
    EXPECT_NEAR(local.x, 10, 1e-3);
    EXPECT_NEAR(local.y, 20, 1e-3);
    Vector3 world = Util::ScreenPointToWorldPointInRectangle(ui->rectTransform(), {510, 820}, nullptr);
    Vector2 back = Util::UITransPosToScreenPos(ui->transform(), nullptr);
    EXPECT_NEAR(world.x, 510, 1e-3);
    EXPECT_NEAR(back.x, 500, 1e-3);
    EXPECT_NEAR(back.y, 800, 1e-3);
    // A null rectangle gives the zero vector.
    EXPECT_EQ(Util::ScreenPointToLocalPointInRectangle(nullptr, {1, 1}, nullptr), Vector2{});
}

}  // namespace
}  // namespace bv::fw

namespace bv::fw {
namespace {

class UtilLinks : public test::EngineTest {};

TEST_F(UtilLinks, OpenAppPageFallsBackToTheBrowserWhenTheAppStays) {
    // The list may already hold entries, so the new ones are counted from here.
    size_t before = Application::openedUrls().size();
    Util::OpenAppPage("fb://page/1", "https://example.invalid/page/1");
    // The app link is tried first. No app takes over here, so the web address follows within the
    // same call.
    ASSERT_EQ(Application::openedUrls().size(), before + 2);
    EXPECT_EQ(Application::openedUrls()[before], "fb://page/1");
    EXPECT_EQ(Application::openedUrls()[before + 1], "https://example.invalid/page/1");
}

}  // namespace
}  // namespace bv::fw
