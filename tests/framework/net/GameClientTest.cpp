// The sample game's own client script (game/Lua/Game/Net) against the sample server: it logs in
// with pb, joins the lobby, talks and echoes, and logs what comes back. Its schema is the server's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/lua/LuaNativeLibraries.h"
#include "engine/lua/pb/pb.h"
#include "framework/net/NetworkManager.h"
#include "tests/framework/net/GameServerProcess.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// Between the long brackets of GameProto.lua.
std::string EmbeddedSchema(const std::string& lua) {
    size_t open = lua.find("[==[\n");
    size_t close = lua.find("]==]");
    // An empty result cannot match the server's schema text, so a missing bracket fails the
    // comparison.
    if (open == std::string::npos || close == std::string::npos) return "";
    // The opening mark and its newline are 5 characters. With open at 10 and close at 40, the text
    // starts at 15 and is 25 long. Lua also drops a newline right after the opening bracket, so
    // the script sees the same text.
    return lua.substr(open + 5, close - open - 5);
}

TEST(GameProto, TheScriptsCarryTheServersSchema) {
    std::string proto = bv::test::ReadFile(bv::test::SourceDir() / "game" / "server" / "game.proto");
    std::string lua = bv::test::ReadFile(bv::test::SourceDir() / "game" / "Lua" / "Game" / "Net" / "GameProto.lua");
    EXPECT_EQ(EmbeddedSchema(lua), proto) << "copy game/server/game.proto into game/Lua/Game/Net/GameProto.lua";
}

class GameClientTest : public ScriptingTest {
protected:
    void SetUp() override {
        // The player registers these for every VM it makes; the test does the same.
        LuaRegisterNativeLibrary("protoc", &luaopen_protoc, true);
        // The order matters: the library is registered and the scripts are packed before StartLua,
        // which has to find both.
        ScriptingTest::SetUp();
        PackGameScripts();
        ASSERT_TRUE(StartLua());
        App::Instance().AddManager<NetworkManager>("NetworkManager");
    }

    // Groups the scripts by folder, one package each: Game/Net/GameClient.lua goes into
    // lua_game_net.unity3d as GameClient.lua.bytes, and a script directly in the root into
    // lua.unity3d. All files are collected first, so each package is written once and whole.
    void PackGameScripts() {
        const std::filesystem::path root = bv::test::SourceDir() / "game" / "Lua";
        std::map<std::string, ScriptFiles> packages;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (!e.is_regular_file() || e.path().extension() != ".lua") continue;
            // generic_string uses forward slashes on every platform, which the replacement below
            // relies on.
            std::string dir = std::filesystem::relative(e.path().parent_path(), root).generic_string();
            std::string package = "lua";
            if (dir != ".") {
                std::transform(dir.begin(), dir.end(), dir.begin(), [](unsigned char c) { return c == '/' ? '_' : std::tolower(c); });
                package += "_" + dir;
            }
            packages[package + ".unity3d"][e.path().filename().string() + ".bytes"] = bv::test::ReadFile(e.path());
        }
        for (const auto& [name, files] : packages) WriteScriptPackage(name, files);
    }

    std::string Lines() {
        EXPECT_EQ(Run("text = table.concat(lines, '\\n')"), "");
        return Global("text");
    }
    bool FramesUntilLogged(const std::string& text, double seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The text is looked for before the clock is, so a line already logged succeeds at once.
        // Otherwise each round waits for network events, with 20 as the limit, and runs a frame so
        // the scripts can handle them. Real time is used because the server runs as its own
        // process.
        while (Lines().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            NetworkManager::WaitForEvents(20);
            engine().step();
        }
        return true;
    }
};

TEST_F(GameClientTest, LogsInJoinsTheLobbyAndLogsWhatArrives) {
    GameServerProcess server({.faults = false, .pushMillis = 50});
    ASSERT_EQ(Run("lines = {} Network = {} "
                  "require('Game/Net/GameClient').Install(Network, { host = '127.0.0.1', port = " +
                  std::to_string(server.port()) + " }, function(fmt, ...) lines[#lines + 1] = fmt:format(...) end) "
                  "Network.Start(111)"),
              "");
    // Pushes and echoes come independently, so both are awaited before the log is read once for
    // the checks.
    ASSERT_TRUE(FramesUntilLogged("push 1")) << Lines();
    ASSERT_TRUE(FramesUntilLogged("echo 1 back")) << Lines();
    std::string lines = Lines();
    // The first wanted text stops at the colon, as the port comes from the server that was
    // started.
    for (const char* want : {"connecting to the game server at 127.0.0.1:", "logged in as Guest_demo (player 1)",
                             "room lobby: Guest_demo", "room lobby: Guest_demo says \"hello from Lua\"",
                             "echo 1 back: \"echo echo echo echo \"", "push 1: push 1, 1 online"})
        EXPECT_NE(lines.find(want), std::string::npos) << want << "\n" << lines;
    EXPECT_EQ(lines.find("not sent"), std::string::npos) << lines;
    EXPECT_NE(server.log().find("joined room lobby"), std::string::npos);
}

TEST_F(GameClientTest, WithoutAServerItSaysSoAndConnectsNowhere) {
    ASSERT_EQ(Run("lines = {} Network = {} "
                  "require('Game/Net/GameClient').Install(Network, nil, function(fmt, ...) lines[#lines + 1] = fmt:format(...) end) "
                  "Network.Start(111)"),
              "");
    // Compared with the whole log, so nothing else may have been logged, such as an attempt to
    // connect.
    EXPECT_EQ(Lines(), "no game server configured");
    EXPECT_FALSE(App::Instance().GetManager<NetworkManager>("NetworkManager")->HasSocket(1));
}

}  // namespace
}  // namespace bv::fw::test
