// The player's options are checked before a boot starts, so a mistyped run fails at once with
// its reason instead of testing something else; and what it reports matches what happened.
#include "tests/e2e/BootFixture.h"

namespace bv::e2e {
namespace {

struct OptionCase {
    const char* name;
    std::vector<std::string> args;  // "DIR/" is this test's folder
    const char* message;
};

TEST_F(BootTest, BadOptionsStopThePlayerBeforeTheBoot) {
    const OptionCase cases[] = {
        {"misspelt setting", {"--set", "DebugUpdateServr=http://127.0.0.1:1/"}, "--set DebugUpdateServr: no such setting; did you mean DebugUpdateServer?"},
        {"misspelt Main field", {"--set", "m_BundelMode=false"}, "did you mean m_BundleMode"},
        {"unknown setting", {"--set", "Colour=blue"}, "--set Colour: no such setting"},
        {"unknown scene", {"--scene", "Lobby"}, "--scene Lobby: "},
        {"timeline in a missing folder", {"--timeline", "DIR/none/t.json"}, "--timeline"},
        {"log is a folder", {"--log", "DIR/"}, "--log"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (std::string a : c.args) args.push_back(a.rfind("DIR/", 0) == 0 ? (m_Dir / a.substr(4)).string() : a);
        BootRun run = Boot(App("v1"), DataRoot("data-options"), "", args);
        EXPECT_EQ(run.exitCode, 2) << run.describe();
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("managers registered"), std::string::npos) << "no boot started:\n" << run.output;
    }
    // Names the app's own build settings have are fine, whatever they are.
    BootRun ok = Boot(App("v1"), DataRoot("data-options-ok"), "", {"--set", "HomePageUrl=https://example.invalid/"});
    EXPECT_EQ(ok.exitCode, 0) << ok.describe();
}

// The README's way to play the demo with the mouse; on a machine without a display it must say so
// and stop before anything boots.
TEST_F(BootTest, TheWindowWithoutADisplayStopsWithItsReason) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* n : names)
        if (const char* v = std::getenv(n)) saved.emplace_back(n, v);
    for (const char* n : names) unsetenv(n);
    BootRun run = Boot(App("v1"), DataRoot("data-window"), "", {"--window"});
    for (const auto& [n, v] : saved) setenv(n.c_str(), v.c_str(), 1);
    EXPECT_EQ(run.exitCode, 2) << run.describe();
    EXPECT_NE(run.output.find("--window needs a display, but DISPLAY is not set"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("managers registered"), std::string::npos) << "no boot started:\n" << run.output;
}

// A session whose marker never shows fails the run with the input file and line; what came
// before it played, nothing after it does.
TEST_F(BootTest, AnUntilLineThatTimesOutFailsTheRunWithItsFileAndLine) {
    const fs::path input = m_Dir / "session.input";
    test::WriteFile(input,
                    "0     until 10 UI/LoginPanel/GuestButton\n"
                    "+0.2  until 2  UI/NoSuchPanel/Button   # never opens\n"
                    "+0    tapon    UI/LoginPanel/GuestButton\n");
    BootRun run = Boot(App("v1"), DataRoot("data-until"), "", {"--input", input.string()});
    EXPECT_EQ(run.exitCode, 13) << run.describe();
    EXPECT_NE(run.output.find("brisvane run: --input " + input.string() +
                              ":2: 'UI/NoSuchPanel/Button' did not appear within 2 s (exit 13)"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.summary()["exitCode"], 13);
    EXPECT_TRUE(run.summary()["reachedNetworkStart"]) << "the boot itself was fine";
    EXPECT_TRUE(run.scriptLines("[lua] press LoginPanel/GuestButton").empty()) << "the line after it did not play";
}

TEST_F(BootTest, EachRunsLogIsANewFile) {
    const fs::path log = m_Dir / "engine.log";
    test::WriteFile(log, "[Error] a line of an earlier run\n");
    const fs::path player = test::BinaryDir() / "apps/brisvane/brisvane";
    const int code = test::RunProgram({player.string(), "run", App("v1").string(), "--data-root", DataRoot("data-log").string(),
                                       "--set", "DebugUpdateServer=" + RefusedServer(), "--log", log.string()},
                                      (m_Dir / "out-log.txt").string());
    EXPECT_EQ(code, 0) << test::ReadFile(m_Dir / "out-log.txt");
    EXPECT_EQ(test::ReadFile(log).find("earlier run"), std::string::npos) << test::ReadFile(log);
}

TEST_F(BootTest, ADownloadDiscardedForItsChecksumIsNotCountedAsDownloaded) {
    test::NginxServer server;
    fs::copy(Work() / "v2/patch", server.rootDir() / "bris", fs::copy_options::recursive);
    // Same size, other bytes: the transfer succeeds and the MD5 check throws the file away.
    const fs::path damaged = server.rootDir() / "bris/Android/42/lua_game_boot.unity3d";
    std::string bytes = test::ReadFile(damaged);
    for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(~bytes[i]);
    test::WriteFile(damaged, bytes);

    BootRun cold = Boot(App("v1"), DataRoot("data-discard"), server.url("bris/"));
    const json* download = nullptr;
    for (const auto& p : cold.timeline["phases"])
        if (p["name"] == "download") download = &p;
    ASSERT_NE(download, nullptr) << cold.describe();
    EXPECT_EQ((*download)["files"], 1) << download->dump();
    EXPECT_EQ((*download)["failedFiles"], json::array({"lua_game_boot.unity3d"})) << download->dump();
    EXPECT_NE(cold.output.find("1 failed or discarded"), std::string::npos) << cold.output;
}

}  // namespace
}  // namespace bv::e2e
