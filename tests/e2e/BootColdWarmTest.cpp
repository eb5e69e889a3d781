// The demo's path: the shipped app (v1, EncryptAll) booted cold against a patch server holding v2,
// then warm. Cold unpacks the shipped packages, downloads the changed ones and runs the patched
// scripts; warm fetches nothing and still reaches Network.Start.
#include "tests/e2e/BootFixture.h"

namespace bv::e2e {
namespace {

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

const std::vector<std::string> kAllSteps{"created",
                                         "managers registered",
                                         "updating",
                                         "resource manager initialising",
                                         "preloading",
                                         "atlas initialising",
                                         "waiting for managers",
                                         "scripts started"};

TEST_F(BootTest, ColdBootUnpacksAndDownloadsThenWarmBootFetchesNothing) {
    test::NginxServer server;
    fs::copy(Work() / "v2/patch", server.rootDir() / "bris", fs::copy_options::recursive);
    const fs::path data = DataRoot("data");

    BootRun cold = Boot(App("v1"), data, server.url("bris/"));
    ASSERT_EQ(cold.exitCode, 0) << cold.describe();
    const json& s = cold.summary();
    EXPECT_TRUE(s["reachedNetworkStart"]);
    EXPECT_TRUE(s["managersReadyAtNetworkStart"]);
    EXPECT_EQ(cold.steps(), kAllSteps);
    EXPECT_EQ(s["contentVersion"], 42);
    EXPECT_EQ(s["encryptMode"], "EncryptAll");
    EXPECT_TRUE(s["unpackMode"]);
    // The preload holds the ten start-up packages (with their dependencies) and every script
    // package; the scenes and the battle's panel load when the game goes there.
    std::vector<std::string> loaded = s["packages"].get<std::vector<std::string>>();
    for (const auto& name : FixedPackages()) EXPECT_EQ(std::count(loaded.begin(), loaded.end(), name), 1) << name;
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "lua_game_flow.unity3d"), 1) << s.dump(1);
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "scenes.unity3d"), 0) << s.dump(1);
    EXPECT_LT(s["packagesLoaded"].get<int>(), s["packagesInManifest"].get<int>());

    // Only the two files v2 changed come over the wire; every other shipped file is unpacked.
    std::vector<std::string> downloaded = cold.progressFiles(kDownload);
    std::sort(downloaded.begin(), downloaded.end());
    EXPECT_EQ(downloaded, (std::vector<std::string>{"lua_game_boot.unity3d", "resourcesdynamic_language.unity3d"}));
    const std::vector<std::string> unpacked = cold.progressFiles(kUnpack);
    EXPECT_EQ(unpacked.size(), s["packagesInManifest"].get<size_t>() + 1 - downloaded.size());
    EXPECT_NE(std::find(unpacked.begin(), unpacked.end(), "StreamingAssets"), unpacked.end());
    for (const auto& name : downloaded) EXPECT_EQ(std::count(unpacked.begin(), unpacked.end(), name), 0) << name;
    for (int step : {kUnpack, kDownload}) EXPECT_FLOAT_EQ(cold.progress(step).back()["progress"].get<float>(), 1.0f) << step;
    // The data root keeps the enciphered bytes; the packages were only ever deciphered as streams.
    EXPECT_EQ(test::ReadFile(data / "assets/lua_game_boot.unity3d"),
              test::ReadFile(Work() / "v2/patch/Android/42/lua_game_boot.unity3d"));

    // The patched script ran, and Network.Start was called once, after every manager was ready.
    EXPECT_EQ(cold.scriptLines("[lua] Main:"), (std::vector<std::string>{"[lua] Main: patch content (v2)"}));
    EXPECT_EQ(cold.scriptLines("[lua] Network.Start"), (std::vector<std::string>{"[lua] Network.Start(111) call 1"}));
    EXPECT_EQ(cold.scriptLines().back(), "[lua] OnApplicationQuit()") << "the run ends with a clean quit";
    // The sample game itself causes no error line in a healthy boot.
    for (const std::string& line : {std::string("Main started"), std::string("Do not Exist"), std::string("does not exist")})
        EXPECT_EQ(cold.log.find(line), std::string::npos) << line << "\n" << cold.log;

    const std::string access = server.accessLog();
    const size_t filesFetched = Count(access, "/bris/Android/42/");
    EXPECT_EQ(filesFetched, 2u) << access;

    BootRun warm = Boot(App("v1"), data, server.url("bris/"));
    ASSERT_EQ(warm.exitCode, 0) << warm.describe();
    EXPECT_TRUE(warm.summary()["reachedNetworkStart"]);
    EXPECT_EQ(warm.steps(), kAllSteps);
    EXPECT_TRUE(warm.progress(kDownload).empty());
    EXPECT_TRUE(warm.progress(kUnpack).empty());
    EXPECT_EQ(Count(server.accessLog(), "/bris/Android/42/"), filesFetched) << "nothing downloaded again";
    EXPECT_EQ(warm.scriptLines("[lua] Main:"), (std::vector<std::string>{"[lua] Main: patch content (v2)"}));
    EXPECT_EQ(warm.scriptLines("[lua] Network.Start"), (std::vector<std::string>{"[lua] Network.Start(111) call 1"}));
}

TEST_F(BootTest, SharedScriptBootsTheSampleGameColdAndWarm) {
    // scripts/boot-e2e is what scripts/demo runs; it starts and stops its own nginx.
    const fs::path script = test::SourceDir() / "scripts/boot-e2e";
    const fs::path work = m_Dir.path() / "boot-e2e";
    const std::string out = (m_Dir.path() / "boot-e2e.out").string();
    // The played run on a small screen: its pictures are checked by the golden test, here only that
    // they and the summary page are written.
    int code = test::RunProgram({script.string(), "--bin", test::BinaryDir().string(), "--work", work.string(), "--quiet",
                                 "--play-screen", "270x480"},
                                out);
    const std::string text = test::ReadFile(out);
    ASSERT_EQ(code, 0) << text;
    EXPECT_NE(text.find("cold: reached Network.Start(111)"), std::string::npos) << text;
    EXPECT_NE(text.find("downloaded 2"), std::string::npos) << text;
    EXPECT_NE(text.find("warm: reached Network.Start(111)"), std::string::npos) << text;
    EXPECT_NE(text.find("unpacked 0, downloaded 0"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(work / "cold.json") && fs::exists(work / "warm.json") && fs::exists(work / "play.json"));
    EXPECT_EQ(text.find("NOT every stage"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(work / "shots/01-boot.png") && fs::exists(work / "shots/18-quit.png"));
    const std::string page = test::ReadFile(work / "index.html");
    EXPECT_NE(page.find("Every stage was reached."), std::string::npos);
    EXPECT_NE(page.find("shots/13-battle-loading.png"), std::string::npos);
    EXPECT_EQ(test::ReadFile(work / "nginx/logs/error.log").find("[emerg]"), std::string::npos);
    // nginx removes its pid file when it exits on the script's SIGTERM.
    EXPECT_FALSE(fs::exists(work / "nginx/nginx.pid")) << "the patch server was left running";
}

}  // namespace
}  // namespace bv::e2e
