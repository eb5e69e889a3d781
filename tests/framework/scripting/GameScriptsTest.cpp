// The sample game's scripts (game/Lua), packed as the build packs them: a file of folder Dir/Sub
// goes into lua_dir_sub.unity3d, the root files into lua.unity3d.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "framework/scripting/ScriptUtil.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

class GameScriptsTest : public ScriptingTest {
protected:
    void PackGameScripts() {
        const std::filesystem::path root = bv::test::SourceDir() / "game" / "Lua";
        std::map<std::string, ScriptFiles> packages;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (!e.is_regular_file() || e.path().extension() != ".lua") continue;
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
};

TEST_F(GameScriptsTest, MainStartsAndNetworkStartLogsItsCode) {
    PackGameScripts();
    ASSERT_TRUE(StartLua());
    // The sample reports through print; keep its lines.
    ASSERT_EQ(Run("printed = '' print = function(...) printed = printed .. table.concat({...}, ' ') .. '\\n' end"), "");
    EXPECT_EQ(lua().StartMain().outcome, LuaManager::MainRun::Outcome::Ran);
    ScriptUtil::CallMethod("Network", "Start", 111);
    EXPECT_NE(Global("printed").find("[lua] Network.Start(111) call 1\n"), std::string::npos) << Global("printed");
    // The sample grows; what the host relies on is that Main exists and Network.Start takes the code.
    EXPECT_FALSE(log().contains(LogType::Error, "Main does not exist"));
    EXPECT_FALSE(log().contains(LogType::Error, "cannot run Main.lua"));
    // The sample reports through print, not the error log (this fixture has no content packages,
    // so the resource manager's misses are expected here).
    EXPECT_FALSE(log().contains(LogType::Error, "Main started"));
}

}  // namespace
}  // namespace bv::fw::test
