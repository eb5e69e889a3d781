// The boot chain's edge cases, each on a real app package booted offline: bundle mode off, the
// preload list and its progress, pause before the first frame, and the player's exit status.
#include "tests/e2e/BootFixture.h"
#include <algorithm>

namespace bv::e2e {
namespace {

TEST_F(BootTest, BundleModeOffSkipsThePreloadAndInitialisesTheAtlasRightAway) {
    // Main's own field, and the update-only player's option name, which must reach that field.
    for (const char* option : {"m_BundleMode=false", "BundleMode=false"}) {
        SCOPED_TRACE(option);
        // Plain content: outside bundle mode nothing is unpacked, so packages are read in place.
        BootRun run = Boot(App("plain"), DataRoot(std::string("data-") + option), "", {"--set", option});
        ASSERT_EQ(run.exitCode, 0) << run.describe();
        EXPECT_EQ(run.steps(), (std::vector<std::string>{"created", "managers registered", "updating",
                                                         "resource manager initialising", "atlas initialising",
                                                         "waiting for managers", "scripts started"}));
        EXPECT_TRUE(run.timeline["progress"].empty()) << run.timeline["progress"].dump(1);
        EXPECT_FALSE(run.summary()["bundleMode"]);
        // The scene says EncryptAll; the app's own mode wins so that app and content agree.
        EXPECT_EQ(run.summary()["encryptMode"], "None");
        EXPECT_EQ(run.scriptLines("[lua] LoginPanel"), (std::vector<std::string>{"[lua] LoginPanel template loaded"}));
        EXPECT_EQ(run.scriptLines("[lua] Network.Start"), (std::vector<std::string>{"[lua] Network.Start(111) call 1"}));
    }
}

struct PreloadCase {
    const char* build;
    std::vector<std::string> scriptPackages;
};

TEST_F(BootTest, PreloadStartsWithTheTenFixedPackagesAndSkipsWhatADependencyLoaded) {
    const PreloadCase cases[] = {
        {"v1", {"lua.unity3d", "lua_common.unity3d", "lua_game_boot.unity3d", "lua_game_flow.unity3d", "lua_game_net.unity3d",
                "lua_game_sbattle.unity3d", "lua_game_slobby.unity3d", "lua_game_slogin.unity3d"}},
        {"noscripts", {}},
    };
    for (const PreloadCase& c : cases) {
        SCOPED_TRACE(c.build);
        BootRun run = Boot(App(c.build), DataRoot(std::string("data-") + c.build), "");
        // The chain reached the scripts; without them the verdict is "Main.lua is missing".
        ASSERT_TRUE(run.summary()["scriptsStarted"]) << run.describe();
        // Vevivized's template needs the atlas and effects packages, SLobby's needs SCommon, the
        // hero's needs its mesh: those load (dependencies first) inside their dependant's turn and
        // report nothing in their own.
        std::vector<std::string> expected{
            "resourcesdynamic_artres_atlas.unity3d",  "resourcesdynamic_artres_effects.unity3d",
            FixedPackages()[0],                       FixedPackages()[3],
            "resourcesdynamic_uires_scommon.unity3d", FixedPackages()[4],
            FixedPackages()[5],                       "resourcesdynamic_character_models.unity3d",
            FixedPackages()[6],                       FixedPackages()[8],
            FixedPackages()[9]};
        expected.insert(expected.end(), c.scriptPackages.begin(), c.scriptPackages.end());
        std::vector<std::string> files;
        for (const auto& p : run.progress(kLoad)) files.push_back(p["file"]);
        EXPECT_EQ(files, expected) << "one call per package actually loaded";

        // Shares: 1/n per listed name; the three names loaded early never add theirs.
        const double share = 1.0 / double(10 + c.scriptPackages.size());
        std::vector<double> want{share / 3, 2 * share / 3, share,     2 * share, 2.5 * share, 3 * share,
                                 4 * share, 4.5 * share,   5 * share, 6 * share, 7 * share};
        for (size_t i = 0; i < c.scriptPackages.size(); ++i) want.push_back((8 + double(i)) * share);
        ASSERT_EQ(run.progress(kLoad).size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(run.progress(kLoad)[i]["progress"].get<double>(), want[i], 1e-6) << files[i];
    }
}

TEST_F(BootTest, PauseBeforeTheFirstFrameIsNotForwardedToTheScripts) {
    BootRun run = Boot(App("v1"), DataRoot("data"), "", {"--pause-at", "0", "--pause-at", "start"});
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    const json& pauses = run.timeline["pauses"];
    ASSERT_EQ(pauses.size(), 4u) << pauses.dump(1);
    EXPECT_FALSE(pauses[0]["afterFirstFrame"]);
    EXPECT_TRUE(pauses[2]["afterFirstFrame"]);
    // Only the pause after the scripts started arrives; an early one would have reached a VM
    // without the function and been logged as missing.
    EXPECT_EQ(run.scriptLines("[lua] OnApplicationPause"),
              (std::vector<std::string>{"[lua] OnApplicationPause(true)", "[lua] OnApplicationPause(false)"}));
    EXPECT_EQ(run.log.find("OnApplicationPause"), std::string::npos) << run.log;
}

struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* outputHas;
    std::vector<std::string> bootStates;  // any of these; empty: no timeline expected
};

TEST_F(BootTest, ExitStatusTellsWhetherTheScriptsStarted) {
    const ExitCase cases[] = {
        // Offline (refused): the update usually ends within the first frame and the manifest loads
        // at the next, but a loaded machine may see the refusal a frame later.
        {"frame limit before Network.Start", {"--frames", "1"}, 3, "did not reach Network.Start",
         {"updating", "resource manager initialising"}},
        // Enciphered content read as plain: the manifest never loads and the boot waits.
        {"boot mode against the content", {"--set", "m_EncryptMode=None", "--frames", "300"}, 3,
         "did not reach Network.Start", {"resource manager initialising"}},
        {"cipher key of the wrong length", {"--set", "CipherPassPhrase=too-short"}, 2, "32 printable ASCII", {}},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        BootRun run = Boot(App("v1"), DataRoot(std::string("data-") + std::to_string(&c - cases)), "", c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.describe();
        EXPECT_NE(run.output.find(c.outputHas), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("too-short"), std::string::npos) << "keys are never printed";
        if (c.bootStates.empty()) continue;
        EXPECT_FALSE(run.summary()["reachedNetworkStart"]);
        const std::string state = run.summary()["bootState"].get<std::string>();
        EXPECT_NE(std::find(c.bootStates.begin(), c.bootStates.end(), state), c.bootStates.end()) << state;
        EXPECT_TRUE(run.scriptLines("[lua] Network.Start").empty());
    }
}

}  // namespace
}  // namespace bv::e2e
