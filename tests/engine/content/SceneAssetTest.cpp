/*
 * Packs scene JSON into in-memory asset packages and checks that the engine's scene manager can
 * then load those scenes by name. The bytes go from BuildPackage through the AssetBundleService
 * into a package, and the tests ask engine().scenes() for the result, either at once or over
 * frames. Failures are judged by the messages left in the engine log. The fixture has to register
 * the Badge type before a scene is built, because the Battle scene carries one.
 */
#include <gtest/gtest.h>

#include "engine/content/ObjectTemplate.h"
#include "engine/content/SceneAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "tests/engine/content/TemplateTestTypes.h"
#include "tests/support/EngineFixture.h"

namespace bv {
namespace {

using test::Badge;

// The scene has no name field: loading goes by the entry name, so the same text is Battle when
// packed as Battle.unity and Lobby when made from Lobby.unity.
const char* kBattle = R"({"type": "Scene", "roots": [
    {"name": "Camera", "transform": {"position": [0, 0, -10]}},
    {"name": "Field", "components": [{"type": "Badge", "label": "arena"}],
     "children": [{"name": "Spawn", "active": false}]}
]})";

class SceneAssetTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        test::EnsureBadgeRegistered();
    }
    AssetBundleService& service() { return engine().extension<AssetBundleService>(); }
    std::shared_ptr<AssetBundle> LoadScenePackage() {
        auto bytes = BuildPackage({{"Battle.unity", SceneAsset::kType, kBattle}});
        return service().LoadFromStream(test::StreamOf(std::move(bytes)), "scenes_battle.unity3d");
    }
};

TEST_F(SceneAssetTest, LoadedPackagesMakeTheirScenesLoadable) {
    EXPECT_FALSE(engine().scenes().CanLoad("Battle"));
    auto bundle = LoadScenePackage();
    ASSERT_TRUE(bundle);
    ASSERT_TRUE(engine().scenes().CanLoad("Battle"));

    Scene* scene = engine().scenes().LoadScene("Battle");
    ASSERT_TRUE(scene);
    EXPECT_EQ(&engine().scenes().activeScene(), scene);
    auto roots = scene->GetRootGameObjects();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name(), "Camera");
    EXPECT_EQ(roots[0]->transform()->localPosition(), (Vector3{0, 0, -10}));
    ASSERT_TRUE(roots[1]->GetComponent<Badge>());
    EXPECT_EQ(roots[1]->GetComponent<Badge>()->label, "arena");
    EXPECT_TRUE(roots[1]->GetComponent<Badge>()->isActiveAndEnabled());
    ASSERT_TRUE(scene->FindByName("Spawn"));
    EXPECT_FALSE(scene->FindByName("Spawn")->activeSelf());

    // Loading it again builds fresh objects.
    Scene* again = engine().scenes().LoadScene("Battle");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rootCount(), 2u);

    // The second argument false spares loaded objects, yet the scene name stops being loadable.
    service().Unload(*bundle, false);
    EXPECT_FALSE(engine().scenes().CanLoad("Battle"));
}

TEST_F(SceneAssetTest, LoadsAsynchronouslyOverFrames) {
    // The returned pointer is dropped here, so the load below relies on the service itself holding
    // the package.
    LoadScenePackage();
    auto op = engine().scenes().LoadSceneAsync("Battle");
    EXPECT_FALSE(op->isDone());
    // Steps frames until the load reports done, with 10 as the bound; a load that hangs fails the
    // next check instead of looping on.
    engine().runUntil([&] { return op->isDone(); }, 10);
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(engine().scenes().activeScene().name(), "Battle");
    EXPECT_TRUE(engine().scenes().activeScene().FindByName("Field"));
}

TEST_F(SceneAssetTest, BrokenScenesFailToLoadWithTheirReason) {
    auto bytes = BuildPackage({{"Broken.unity", SceneAsset::kType, R"({"roots": [{"components": [{"type": "Nope"}]}]})"}});
    service().LoadFromStream(test::StreamOf(std::move(bytes)), "scenes_broken.unity3d");
    engine().scenes().LoadScene("Broken");
    // Paths in messages count from zero, so this names the type field of the first component of
    // the first root.
    EXPECT_TRUE(log().contains(LogType::Error, "Broken.unity: /roots/0/components/0/type: unknown component type 'Nope'"));
    EXPECT_TRUE(log().contains(LogType::Error, "Scene 'Broken' failed to build"));
}

// Hostile depth inside a package: the load fails with the asset's name and the reason, the
// package stays usable, and nothing is left half-built.
TEST_F(SceneAssetTest, ContentNestedBeyondTheLimitFailsToLoadByName) {
    std::string deep;
    // One round opens an object and an array, so 20000 rounds give about 40000 JSON levels against
    // the 2064 the message below allows.
    for (int i = 0; i < 20000; ++i) deep += R"({"children": [)";
    deep += "{}";
    for (int i = 0; i < 20000; ++i) deep += "]}";
    auto bytes = BuildPackage({{"Deep.unity", SceneAsset::kType, R"({"roots": [)" + deep + "]}"},
                               {"Deep.prefab", ObjectTemplate::kType, R"({"root": )" + deep + "}"},
                               {"Battle.unity", SceneAsset::kType, kBattle}});
    const size_t live = Object::LiveCount();
    auto bundle = service().LoadFromStream(test::StreamOf(std::move(bytes)), "scenes_deep.unity3d");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadAsset("Deep.prefab"), nullptr);
    EXPECT_TRUE(log().contains(LogType::Error, "Deep.prefab: line 1, column "));
    EXPECT_TRUE(log().contains(LogType::Error, "JSON nested deeper than 2064 levels"));
    engine().scenes().LoadScene("Deep");
    EXPECT_TRUE(log().contains(LogType::Error, "Deep.unity: line 1, column "));
    ASSERT_TRUE(engine().scenes().LoadScene("Battle"));
    EXPECT_TRUE(engine().scenes().activeScene().FindByName("Field"));
    // Measures from before the package load: a half-built tree from the deep entries could leave
    // thousands of extra objects.
    EXPECT_LT(Object::LiveCount(), live + 100) << "only the small scene's objects were made";
}

TEST_F(SceneAssetTest, RegistersDirectlyAndForgetsADestroyedAsset) {
    auto asset = SceneAsset::FromJson("Lobby.unity", kBattle);
    EXPECT_EQ(asset->sceneName(), "Lobby");
    SceneAsset::Register(asset, engine().scenes());
    ASSERT_TRUE(engine().scenes().LoadScene("Lobby"));
    EXPECT_TRUE(engine().scenes().activeScene().FindByName("Camera"));
    // Drops the test's reference. The registration is not expected to keep the asset alive, so the
    // next load fails with an error in the log.
    asset.reset();
    engine().scenes().LoadScene("Lobby");
    EXPECT_TRUE(log().contains(LogType::Error, "Scene 'Lobby' failed to build"));
}

}  // namespace
}  // namespace bv
