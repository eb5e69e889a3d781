/*
 * Checks where objects end up in the world, in their sibling lists, in UI layouts and across scene
 * loads. Most tests set local values, change a parent, index or anchor, and read the derived
 * values back, with the expected numbers worked out by hand. The scene tests register a builder
 * under a name first, because loading looks the scene up by that name. Refused operations are
 * checked twice, by their return value and by the error they log.
 */
#include <gtest/gtest.h>

#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {
namespace {

class TransformTest : public EngineTest {
protected:
    std::vector<std::string> journal;  // outlives the engine, whose teardown still records
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, WorldPlacementComposesThroughParents) {
    GameObject* p = GameObject::Create("P");
    p->transform()->setLocalPosition({10, 0, 0});
    p->transform()->setLocalRotation(Quaternion::Euler(0, 90, 0));
    p->transform()->setLocalScale({2, 2, 2});
    GameObject* c = GameObject::Create("C", p->transform());
    c->transform()->setLocalPosition({0, 0, 1});
    // The parent's scale turns (0, 0, 1) into (0, 0, 2), its 90 degree turn about y makes that (2,
    // 0, 0), and its position adds (10, 0, 0).
    ExpectNear(c->transform()->position(), {12, 0, 0});
    ExpectNear(c->transform()->lossyScale(), {2, 2, 2});
    c->transform()->setPosition({10, 5, 0});
    // The way back: (10, 5, 0) less the parent's position is (0, 5, 0), which the turn about y
    // leaves alone and the scale of 2 halves to 2.5.
    ExpectNear(c->transform()->localPosition(), {0, 2.5f, 0});
    ExpectNear(c->transform()->InverseTransformPoint(c->transform()->TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(TransformTest, ReparentingKeepsWorldPlacementOnlyWhenAsked) {
    GameObject* a = GameObject::Create("A");
    a->transform()->setLocalPosition({5, 0, 0});
    GameObject* b = GameObject::Create("B");
    b->transform()->setLocalPosition({1, 1, 1});

    ASSERT_TRUE(b->transform()->SetParent(a->transform(), true));
    ExpectNear(b->transform()->position(), {1, 1, 1});
    // To stay at world x = 1 under a parent at x = 5, the local x has to become 1 - 5 = -4.
    ExpectNear(b->transform()->localPosition(), {-4, 1, 1});

    GameObject* c = GameObject::Create("C");
    c->transform()->setLocalPosition({1, 1, 1});
    ASSERT_TRUE(c->transform()->SetParent(a->transform(), false));
    // Here the local position is what stays, so the object moves to 5 + 1 = 6 in world x.
    ExpectNear(c->transform()->position(), {6, 1, 1});
}

TEST_F(TransformTest, ParentingIntoOwnSubtreeIsRefused) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a->transform());
    EXPECT_FALSE(a->transform()->SetParent(b->transform()));
    EXPECT_FALSE(a->transform()->SetParent(a->transform()));
    // The refused calls must leave the existing link as it was.
    EXPECT_EQ(b->transform()->parent(), a->transform());
    EXPECT_TRUE(log().contains(LogType::Error, "child of itself"));
}

TEST_F(TransformTest, ReparentingUnderInactiveParentDeactivates) {
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    GameObject* b = GameObject::Create("B");
    b->AddComponent<Recorder>(&journal, 0);
    b->transform()->SetParent(off->transform());
    EXPECT_FALSE(b->activeInHierarchy());
    // The Recorder was enabled while B was a root object, so moving B under an inactive parent has
    // to disable it, though B's own active flag was not touched.
    EXPECT_EQ(journal.back(), "B.OnDisable");
}

TEST_F(TransformTest, SiblingIndexAndFindByPath) {
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("a", root->transform());
    GameObject* b = GameObject::Create("b", root->transform());
    GameObject* c = GameObject::Create("c", root->transform());
    GameObject::Create("deep", b->transform());
    EXPECT_EQ(c->transform()->GetSiblingIndex(), 2);
    c->transform()->SetAsFirstSibling();
    EXPECT_EQ(root->transform()->GetChild(0), c->transform());
    // The order is now c, a, b.
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
    // An index past the end is clamped to the last place, giving c, b, a.
    a->transform()->SetSiblingIndex(99);
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 2);

    struct Case {
        const char* path;
        // Null means that the path must find nothing. In "b//deep" the empty part between the
        // slashes matches no child, so it is not skipped.
        const char* expect;
    } cases[] = {{"b/deep", "deep"}, {"b", "b"}, {"b/missing", nullptr}, {"b//deep", nullptr}, {"x", nullptr}};
    for (auto& tc : cases) {
        Transform* t = root->transform()->Find(tc.path);
        if (tc.expect) {
            ASSERT_NE(t, nullptr) << tc.path;
            EXPECT_EQ(t->gameObject()->name(), tc.expect);
        } else {
            EXPECT_EQ(t, nullptr) << tc.path;
        }
    }
    EXPECT_EQ(GameObject::Find("Root/b/deep")->name(), "deep");
    EXPECT_EQ(GameObject::Find("/b"), nullptr) << "a leading slash means a root object";
    b->SetActive(false);
    EXPECT_EQ(GameObject::Find("deep"), nullptr) << "Find skips inactive objects";
}

TEST_F(TransformTest, RectTransformAnchorsPivotOffsetsAndRect) {
    GameObject* canvas = GameObject::CreateUI("Canvas");
    auto* parent = canvas->rectTransform();
    parent->setSizeDelta({1080, 1920});
    GameObject* panel = GameObject::CreateUI("Panel", parent);
    auto* rt = panel->rectTransform();

    // Stretch to the parent with 10-pixel margins.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({1, 1});
    rt->setOffsetMin({10, 10});
    rt->setOffsetMax({-10, -10});
    // The size is 1080 - 20 by 1920 - 20. The rect is measured from the pivot, here still in the
    // middle, so it starts at minus half of that: -530, -950.
    EXPECT_EQ(rt->rect(), (Rect{-530, -950, 1060, 1900}));
    // sizeDelta is the size relative to the anchor span: two 10-pixel margins make the panel 20
    // smaller than its parent on each axis.
    EXPECT_EQ(rt->sizeDelta(), (Vector2{-20, -20}));
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{0, 0}));

    // Top-left anchor, pivot top-left, 200 x 100, 30 px from the left edge.
    rt->setAnchorMin({0, 1});
    rt->setAnchorMax({0, 1});
    rt->setPivot({0, 1});
    rt->setSizeDelta({200, 100});
    rt->setAnchoredPosition({30, -40});
    // The parent's top-left corner lies at (-540, 960) from its centre, and the anchored position
    // is added to that point.
    ExpectNear(rt->localPosition(), {-540 + 30, 960 - 40, 0});
    // With the pivot in the top-left corner the rect reaches 200 to the right and 100 down, so its
    // y starts at -100.
    EXPECT_EQ(rt->rect(), (Rect{0, -100, 200, 100}));
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    // Corner 0 is bottom left: the pivot at (-510, 920) less the height of 100. Corner 2 is top
    // right, 200 to the right of the pivot at the same height.
    ExpectNear(corners[0], {-510, 820, 0});
    ExpectNear(corners[2], {-310, 920, 0});

    rt->setLocalPosition({0, 0, 5});
    // Setting the local position recomputes the anchored one as the distance from the anchor at
    // (-540, 960): 0 + 540 and 0 - 960.
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{540, -960}));
}

TEST_F(TransformTest, ScenesKeepPersistentObjectsAcrossSingleLoads) {
    GameObject* global = GameObject::Create("Global");
    GameObject* temp = GameObject::Create("Temp");
    Handle<GameObject> tempHandle(temp);
    engine().scenes().DontDestroyOnLoad(global);
    int built = 0;
    engine().scenes().RegisterBuilder("Battle", [&](Scene& s) {
        ++built;
        // Created without naming a scene, yet expected in Battle below, so the new scene must
        // already be the one receiving objects while its builder runs.
        GameObject::Create("Arena");
        return true;
    });
    Scene* battle = engine().scenes().LoadScene("Battle");
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(built, 1);
    // The single load destroyed Temp, which is why it is checked through a handle, while Global
    // had been moved out of the way beforehand.
    EXPECT_FALSE(tempHandle);
    EXPECT_FALSE(IsNull(global));
    EXPECT_EQ(&engine().scenes().activeScene(), battle);
    EXPECT_NE(battle->FindByName("Arena"), nullptr);
    EXPECT_EQ(GameObject::Find("Global"), global);

    EXPECT_EQ(engine().scenes().LoadScene("Nope"), nullptr);
    EXPECT_TRUE(log().contains(LogType::Error, "Scene 'Nope' couldn't be loaded"));
}

TEST_F(TransformTest, AsyncSceneLoadHoldsAtNinetyPercentUntilActivationAllowed) {
    engine().scenes().RegisterBuilder("Lobby", [](Scene&) { return true; });
    auto op = engine().scenes().LoadSceneAsync("Lobby");
    // Has to be set before the first frame runs, or the load could finish during the frames below.
    op->allowSceneActivation = false;
    engine().runFrames(5);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    op->allowSceneActivation = true;
    // Allowing activation doesn't finish the load by itself; the next frame does.
    engine().step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(engine().scenes().activeScene().name(), "Lobby");
}

}  // namespace
}  // namespace bv::test
