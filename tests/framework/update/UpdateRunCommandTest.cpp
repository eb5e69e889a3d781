// End to end: the built `brisvane run` player against nginx, checked through what it leaves in the
// data root and its exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

// POSIX leaves this declaration to the program. The kill test hands it to posix_spawn so that the
// player inherits the test's environment.
extern char** environ;

#include "tests/framework/update/UpdateTestFixture.h"
#include "tests/support/HttpTestServer.h"

namespace bv::fw::test {
namespace {

// The package, the data root and the captured output all live under one temporary directory per
// test. The tests see the player only from outside, through its exit status, its output and the
// files it leaves.
class UpdateRunCommandTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test tries to start a player that
    // was not built.
    void SetUp() override {
        m_Binary = bv::test::BinaryDir() / "apps" / "brisvane" / "brisvane";
        ASSERT_TRUE(fs::exists(m_Binary)) << m_Binary << " is missing: build the brisvane target";
        m_AppPath = (m_Dir / "game.apk").string();
        m_DataRoot = (m_Dir / "data").string();
    }
    // Runs the player with args; its output goes to output().
    int Run(std::vector<std::string> args) {
        // Callers pass only what follows the subcommand, so an empty list runs `brisvane run` with
        // no package path.
        args.insert(args.begin(), {m_Binary.string(), "run"});
        return bv::test::RunProgram(args, (m_Dir / "out.txt").string());
    }
    std::string output() const { return fs::exists(m_Dir / "out.txt") ? ReadFile(m_Dir / "out.txt") : ""; }
    // The index is taken as plain text, not as an AssetFileIndex, so that a test can ship one that
    // does not parse. The package holds lua_main.unity3d even when that index does not list it.
    void WriteApp(const std::string& filesTxt, const nlohmann::json& settings) {
        bv::test::MakeZip(m_AppPath, {{"assets/files.txt", filesTxt},
                                      {"assets/BuildSettings.json", settings.dump()},
                                      {"assets/lua_main.unity3d", MakePackage("main")}});
    }

    TempDir m_Dir{"bv-run"};
    fs::path m_Binary;
    std::string m_AppPath;
    std::string m_DataRoot;
};

// The shipped settings name a server that refuses connections and turn BundleMode off. The update
// can succeed only if the --set values win over both.
TEST_F(UpdateRunCommandTest, UpdatesTheDataRootFromThePatchServer) {
    NginxServer server;
    WriteApp(MakeIndex(41, {{"lua_main.unity3d", 1, MakePackage("main")}})->ToText(),
             {{"DebugUpdateServer", RefusedBaseUrl()}, {"BundleMode", false}});
    std::vector<FileSpec> remote{{"lua_main.unity3d", 2, MakePackage("main2", 70000)},
                                 {"sub/ui_login.unity3d", 1, MakePackage("login", 1000)}};
    auto index = MakeIndex(42, remote);
    server.writeFile("bris/Android/files.txt", index->ToText());
    for (const auto& f : remote) server.writeFile("bris/Android/42/" + f.name, f.bytes);

    // Reaching the frame limit also exits with 0, so the status alone does not prove that the
    // update finished. The "update complete" line and the written index do.
    int code = Run({m_AppPath, "--data-root", m_DataRoot, "--set", "UpdateServer=" + server.url("bris/"), "--set",
                    "BundleMode=true", "--frames", "5000", "--log", (m_Dir / "log.txt").string()});
    EXPECT_EQ(code, 0) << output();
    const fs::path updateDir = fs::path(m_DataRoot) / "assets";
    for (const auto& f : remote) EXPECT_TRUE(SameBytes(ReadFile(updateDir / f.name), f.bytes)) << f.name;
    auto written = AssetFileIndex::Parse(ReadFile(updateDir / "files.txt"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->BundleVersion(), 42);
    for (const auto& e : written->AssetInfos()) EXPECT_EQ(e.state, AssetInfo::AssetState_Donwload) << e.name;
    EXPECT_NE(output().find("update complete: bundle version 42"), std::string::npos) << output();
    EXPECT_NE(output().find("progress 100% download sub/ui_login.unity3d"), std::string::npos) << output();
    // The first start has no updated index yet: that error reaches the log file too.
    EXPECT_NE(ReadFile(m_Dir / "log.txt").find("Load updated index failed"), std::string::npos);
}

TEST_F(UpdateRunCommandTest, KilledMidDownloadLeavesThePreviousFileAndIndex) {
    NginxOptions slow;
    slow.limitRate = "256k";  // one second's worth at once, then paced: the transfer lasts seconds
    NginxServer server(slow);
    WriteApp(MakeIndex(41, {})->ToText(), nlohmann::json::object());
    const fs::path updateDir = fs::path(m_DataRoot) / "assets";
    // The tags big1 and big2 are equally long, so the old and new packages have the same size and
    // only their bytes tell them apart.
    std::vector<FileSpec> previous{{"big.unity3d", 1, MakePackage("big1", 1u << 20)}};
    fs::create_directories(updateDir);
    WriteFile(updateDir / "big.unity3d", previous[0].bytes);
    const std::string previousIndex = MakeIndex(41, previous)->ToText();
    WriteFile(updateDir / "files.txt", previousIndex);
    std::vector<FileSpec> remote{{"big.unity3d", 2, MakePackage("big2", 1u << 20)}};
    server.writeFile("bris/Android/files.txt", MakeIndex(42, remote)->ToText());
    server.writeFile("bris/Android/42/big.unity3d", remote[0].bytes);

    // Run gives back an exit code and so returns only after the player has ended. Here the pid is
    // needed while it is still downloading. argv points into these strings, so args must stay
    // alive and unchanged until the spawn.
    std::vector<std::string> args{m_Binary.string(), "run", m_AppPath, "--data-root", m_DataRoot, "--set",
                                  "UpdateServer=" + server.url("bris/"), "--set", "BundleMode=true"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (m_Dir / "out.txt").string();
    // File actions run in the order they were added: stdout is opened on the file first, then
    // stderr is made a copy of it.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Kill it once part of the new file is on disk.
    bool partial = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!partial && std::chrono::steady_clock::now() < deadline) {
        // An empty part file does not count, since the kill has to land after some of the new
        // bytes were written.
        for (const auto& name : Tree(updateDir))
            if (name.find(".part-") != std::string::npos && fs::file_size(updateDir / name) > 0) partial = true;
        if (!partial) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    // The child is reaped before the assertions, because a failing ASSERT leaves the test at once.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(partial) << output();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the player finished before it was killed\n" << output();

    EXPECT_TRUE(SameBytes(ReadFile(updateDir / "big.unity3d"), previous[0].bytes));
    EXPECT_EQ(ReadFile(updateDir / "files.txt"), previousIndex);
}

TEST_F(UpdateRunCommandTest, BrokenShippedIndexExitsWithTheFileIndexCode) {
    WriteApp("not an index", {{"BundleMode", true}});
    int code = Run({m_AppPath, "--data-root", m_DataRoot, "--set", "UpdateServer=" + RefusedBaseUrl()});
    // Only the low eight bits of an exit code survive: -1000 + 4 * 256 = 24.
    EXPECT_EQ(code, 24) << output();  // -1000 as a Linux exit status
    EXPECT_NE(output().find("Load local file index error!"), std::string::npos) << output();
    EXPECT_NE(output().find("application quit with code -1000"), std::string::npos) << output();
    EXPECT_FALSE(fs::exists(fs::path(m_DataRoot) / "assets" / "files.txt"));
}

TEST_F(UpdateRunCommandTest, StopsAtTheFrameLimit) {
    WriteApp(MakeIndex(41, {})->ToText(), nlohmann::json::object());
    // A server that holds the remote index back, so the update is still running after one frame.
    bv::test::HttpTestServer stalling([](const bv::test::HttpTestRequest&) {
        bv::test::HttpTestResponse response;
        response.body = "41\n";
        response.sendOnly = 0;
        response.stallMs = 3000;
        return response;
    });
    int code = Run({m_AppPath, "--data-root", m_DataRoot, "--frames", "1", "--set", "UpdateServer=" + stalling.url("bris/")});
    EXPECT_EQ(code, 0) << output();
    EXPECT_NE(output().find("stopped after 1 frames"), std::string::npos) << output();
}

TEST_F(UpdateRunCommandTest, BadCommandLinesAreUsageErrors) {
    WriteApp(MakeIndex(41, {})->ToText(), nlohmann::json::object());
    // In order: no package, a frame count that is not a number, two limits at once, a screen size
    // with one number, a setting without a name, an unknown option, and a package that does not
    // exist. The package written above is valid, so the other cases fail on their arguments alone.
    const std::vector<std::vector<std::string>> cases{
        {},
        {m_AppPath, "--frames", "x"},
        {m_AppPath, "--frames", "3", "--seconds", "1"},
        {m_AppPath, "--screen", "1080"},
        {m_AppPath, "--set", "=1"},
        {m_AppPath, "--bogus"},
        {(m_Dir / "missing.apk").string()},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(Run(args), 2) << testing::PrintToString(args) << "\n" << output();
    }
    EXPECT_FALSE(fs::exists(m_DataRoot));
}

}  // namespace
}  // namespace bv::fw::test
