// Scene changes as the scripts drive them: progress reports, the loader hook, failed loads, and the
// screen picture shown over everything.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "framework/scene/NSceneManager.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// Loads scenes from Lua through NSceneManager and checks what the scripts were told. SetUp
// registers scenes built in code, writes two scene packages, and starts a Lua module whose report
// and SceneLoader functions append to one global list, calls. Each loading test starts a load,
// runs frames so it can progress, then drains that list with Calls(). The capture test instead
// swaps the manager for a new one and follows the overlay and the screen picture.
class NSceneManagerTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        // As the boot does: the managers' object survives scene changes.
        engine().scenes().DontDestroyOnLoad(GameObject::Find("Global"));
        // These three load without a package. SLevel03 and SLevel05_b have no SceneLoader entry
        // under their own names, so a loader that runs for them was chosen by another name.
        for (const char* name : {"Lobby", "SLevel03", "SLevel05_b"})
            engine().scenes().RegisterBuilder(name, [](Scene&) { return true; });
        // Scenes as content: the Scenes folder's package and one of a sub-folder.
        WritePackage("scenes.unity3d", {{"Arena.unity", "Scene", SceneJson("ArenaFloor")}});
        // The later test reaches this package through the path Levels/SLevel07.
        WritePackage("scenes_levels.unity3d", {{"SLevel07.unity", "Scene", SceneJson("LevelFloor")}});
        // A loader logs its name and argument count, so loader:Lobby:0 means it was called without
        // arguments. report asserts that self is owner, so a report with the wrong receiver never
        // gets into the list.
        WriteTestScriptsPackage({{"Scenes.lua.bytes", R"(
            calls = {}
            SceneLoader = {}
            for _, n in ipairs({"Lobby", "SLevel00", "SLevel05", "Arena", "SLevel07"}) do
                SceneLoader[n] = function(...) calls[#calls + 1] = "loader:" .. n .. ":" .. select('#', ...) end
            end
            owner = {}
            function report(self, name, progress)
                assert(self == owner)
                calls[#calls + 1] = string.format("%s=%.2f", name, progress)
            end
        )"}});
        ASSERT_TRUE(StartLua());
        // Run returns the script's error text, empty on success. The module can only be required
        // once its package is written and Lua is running.
        ASSERT_EQ(Run("require 'Scenes'"), "");
        App::Instance().AddManager<NSceneManager>("SceneManager");
    }
    // The root's name is how a test tells which scene is live. It is pasted into the JSON
    // unescaped, so keep it free of quotes and backslashes.
    static std::string SceneJson(const std::string& root) {
        return R"({"type": "Scene", "roots": [{"name": ")" + root + R"(", "transform": {}}]})";
    }
    void WritePackage(const std::string& name, const std::vector<PackageSource>& assets) {
        auto bytes = BuildPackage(assets);
        bv::test::WriteFile(m_Dir / name, std::string(bytes.begin(), bytes.end()));
        m_Packages.push_back(name);
    }
    // Joins and empties the list in one script run, so each result holds only what was logged
    // since the previous call.
    std::string Calls() {
        EXPECT_EQ(Run("c = table.concat(calls, ' ') calls = {}"), "");
        return Global("c");
    }
    // Dereferences the registered manager, so it must not be used between RemoveManager and
    // AddManager.
    NSceneManager& scenes() { return *App::sceneManager(); }
};

TEST_F(NSceneManagerTest, ProgressRisesToActivationThenTheLoaderOfTheSceneRuns) {
    ASSERT_EQ(Run("App.SceneManager:LoadSceneAsyncLua('Lobby', owner, report)"), "");
    engine().runFrames(20);
    std::string calls = Calls();
    // Only the end of the log is compared; how many smaller progress values come before 0.90 is
    // left open.
    EXPECT_EQ(calls.substr(calls.size() - std::string("Lobby=0.90 Lobby=1.00 loader:Lobby:0").size()),
              "Lobby=0.90 Lobby=1.00 loader:Lobby:0")
        << calls;
    EXPECT_EQ(calls.find("Lobby=0.90 Lobby=0.90"), std::string::npos) << "an unchanged progress is reported once";
    EXPECT_EQ(scenes().ActiveScene(), "Lobby");
    EXPECT_TRUE(App::sceneManager()) << "the manager survives the change";
}

TEST_F(NSceneManagerTest, BattleLevelsShareOneLoaderAndTheResourceFormNamesItsOwn) {
    ASSERT_EQ(Run("App.SceneManager:LoadSceneAsyncLua('SLevel03', owner, report)"), "");
    engine().runFrames(20);
    EXPECT_NE(Calls().find("loader:SLevel00:0"), std::string::npos);
    // The shared loader's name is also what loadingScene holds, not the requested SLevel03.
    EXPECT_EQ(scenes().loadingScene, "SLevel00");
    // With two names, the first picks the loader and the second the scene to load. Reports carry
    // the second, hence SLevel05_b=1.00 followed by loader:SLevel05.
    ASSERT_EQ(Run("App.SceneManager:LoadSceneAsyncLua('SLevel05', 'SLevel05_b', owner, report)"), "");
    engine().runFrames(20);
    std::string calls = Calls();
    EXPECT_NE(calls.find("SLevel05_b=1.00 loader:SLevel05:0"), std::string::npos) << calls;
    EXPECT_EQ(scenes().ActiveScene(), "SLevel05_b");
}

TEST_F(NSceneManagerTest, ASceneThatCannotLoadIsAFailedReportNotAHang) {
    // The second name shows that a failed load leaves the manager able to take another request.
    // Calls() has emptied the list in between, so each round sees its own report.
    for (const char* name : {"NoSuchScene", "AlsoMissing"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Run(std::string("App.SceneManager:LoadSceneAsyncLua('") + name + "', owner, report)"), "");
        engine().runFrames(20);
        std::string calls = Calls();
        EXPECT_NE(calls.find(std::string(name) + "=-1.00"), std::string::npos) << calls;
        EXPECT_EQ(calls.find("loader:"), std::string::npos) << calls;
        EXPECT_TRUE(log().contains(name));
    }
}

TEST_F(NSceneManagerTest, TwoCapturesInOneFrameBothCallBackAndTheOverlayShowsThePicture) {
    GameObject* overlay = GameObject::CreateUI("SceneCanvas");
    overlay->SetActive(true);
    overlay->AddComponent<Canvas>();
    GameObject* picture = GameObject::CreateUI("Picture", overlay->transform());
    picture->AddComponent<RawImage>();
    // The manager from SetUp started before this overlay existed. A new one has to start now to
    // find SceneCanvas and hide it.
    App::Instance().RemoveManager("SceneManager");
    engine().runFrames(1);
    App::Instance().AddManager<NSceneManager>("SceneManager");
    EXPECT_FALSE(overlay->activeSelf()) << "hidden at start";
    // Captures are deferred: no callback may run inside the request itself, and both must have run
    // after the next frame.
    ASSERT_EQ(Run(R"(
        shots = 0
        App.SceneManager:BuildScreenTexture(owner, function(self) assert(self == owner) shots = shots + 1 end)
        App.SceneManager:BuildScreenTexture(owner, function(self) shots = shots + 1 end)
        assert(shots == 0)
    )"), "");
    engine().runFrames(1);
    EXPECT_EQ(Global("shots"), "2");
    scenes().ShowSceneTexture();
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_EQ(overlay->GetComponent<Canvas>()->sortingOrder(), 100000);
    EXPECT_EQ(picture->GetComponent<RawImage>()->texture(), scenes().ScreenTexture);
    EXPECT_EQ(scenes().ScreenTexture->width(), int(scenes().ScreenRect.width));
    scenes().HideSceneTexture();
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(overlay->GetComponent<Canvas>()->sortingOrder(), -10);
    Object::DestroyImmediate(overlay);
}

TEST_F(NSceneManagerTest, ASceneOfAPackageLoadsWithItsPackageFirst) {
    ASSERT_EQ(Run("App.SceneManager:LoadSceneAsyncLua('Arena', owner, report)"), "");
    engine().runFrames(30);
    std::string calls = Calls();
    EXPECT_NE(calls.find("Arena=1.00 loader:Arena:0"), std::string::npos) << calls;
    EXPECT_EQ(scenes().ActiveScene(), "Arena");
    EXPECT_TRUE(GameObject::Find("ArenaFloor"));
    // The package is still in the loaded map after the scene has become active.
    EXPECT_EQ(App::resourceManager()->LoadedAssetBundles().count("scenes.unity3d"), 1u);

    // A sub-folder's scene by its path; the loader is the script's name for it.
    ASSERT_EQ(Run("App.SceneManager:LoadSceneAsyncLua('SLevel07', 'Levels/SLevel07', owner, report)"), "");
    engine().runFrames(30);
    calls = Calls();
    // The path is reduced to its last part for reports: Levels/SLevel07 is reported as SLevel07.
    EXPECT_NE(calls.find("SLevel07=1.00 loader:SLevel07:0"), std::string::npos) << calls;
    EXPECT_TRUE(GameObject::Find("LevelFloor"));
    EXPECT_FALSE(GameObject::Find("ArenaFloor")) << "the earlier scene was replaced";
}

TEST_F(NSceneManagerTest, ASceneMissingFromItsPackageIsAFailedReport) {
    // Colosseum has no builder, and scenes.unity3d holds only Arena.unity.
    ASSERT_EQ(Run("App.SceneManager:LoadSceneAsyncLua('Colosseum', owner, report)"), "");
    engine().runFrames(30);
    std::string calls = Calls();
    EXPECT_NE(calls.find("Colosseum=-1.00"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("loader:"), std::string::npos) << calls;
}

}  // namespace
}  // namespace bv::fw::test
