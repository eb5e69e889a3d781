// Script package layout: name mapping, package keys, require through registered sources,
// the decipher hook.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/lua/LuaScriptLoader.h"
#include "engine/lua/LuaState.h"
#include "tests/support/TempDir.h"

namespace bv::test {

// The directory, in lower case and with "_" for each slash, follows "lua_" to name the package;
// without a directory it is "lua". The file name loses a final ".lua" if it has one and gains
// ".lua.bytes". So "Game/Login/LoginView.lua" gives "lua_game_login" and "LoginView.lua.bytes",
// while "x.luac" is kept whole.
TEST(MapScriptPath, FollowsThePackageLayout) {
    struct Case {
        const char* path;
        const char* package;
        const char* entry;
    };
    const Case cases[] = {
        {"Main.lua", "lua", "Main.lua.bytes"},
        {"Main", "lua", "Main.lua.bytes"},
        {"Game/Login/LoginView", "lua_game_login", "LoginView.lua.bytes"},
        {"Game/Login/LoginView.lua", "lua_game_login", "LoginView.lua.bytes"},
        {"Common/Util", "lua_common", "Util.lua.bytes"},
        {"A/B/C/D", "lua_a_b_c", "D.lua.bytes"},   // every slash of the directory becomes '_'
        {"/Game/Net", "lua_game", "Net.lua.bytes"},  // a leading slash is not a directory
        {"Game/Login/loginView", "lua_game_login", "loginView.lua.bytes"},  // the file keeps its case
        {"Game/x.luac", "lua_game", "x.luac.lua.bytes"},
    };
    for (const auto& c : cases) {
        auto loc = MapScriptPath(c.path);
        // Has to stop the test on failure, since the next lines dereference the result.
        ASSERT_TRUE(loc) << c.path;
        EXPECT_EQ(loc->package, c.package) << c.path;
        EXPECT_EQ(loc->entry, c.entry) << c.path;
    }
    // A path that ends in a slash names no file, so there is no entry to map to.
    EXPECT_FALSE(MapScriptPath("Game/"));
    EXPECT_FALSE(MapScriptPath(""));
}

// The file must start with "lua" exactly as written and end in ".unity3d". The key is the rest in
// lower case, which is the form MapScriptPath gives its package names. No "_" is required after
// the prefix, as "luaextra" shows.
TEST(ScriptPackageKey, PrefixIsCaseSensitiveAndKeyIsLowerCase) {
    struct Case {
        const char* file;
        const char* key;  // null: not a script package
    };
    const Case cases[] = {
        {"lua.unity3d", "lua"},
        {"lua_game_login.unity3d", "lua_game_login"},
        {"lua_Game_Login.unity3d", "lua_game_login"},
        {"luaextra.unity3d", "luaextra"},
        {"Lua_game.unity3d", nullptr},
        {"LUA.unity3d", nullptr},
        {"ui_main.unity3d", nullptr},
        {"lua_game.manifest", nullptr},
        {"lua_game", nullptr},
    };
    for (const auto& c : cases) {
        auto key = ScriptPackageKey(c.file);
        if (c.key) {
            ASSERT_TRUE(key) << c.file;
            EXPECT_EQ(*key, c.key) << c.file;
        } else {
            EXPECT_FALSE(key) << c.file;
        }
    }
}

// A name that contains a slash or ends in ".lua" is already a path and stays as it is; otherwise
// "Main.lua" would turn into "Main/lua".
TEST(RequireNameToPath, DotsAreDirectoriesUnlessTheNameIsAPath) {
    EXPECT_EQ(RequireNameToPath("Game.Login.LoginView"), "Game/Login/LoginView");
    EXPECT_EQ(RequireNameToPath("Game/Login/LoginView"), "Game/Login/LoginView");
    EXPECT_EQ(RequireNameToPath("Main.lua"), "Main.lua");
    EXPECT_EQ(RequireNameToPath("Util"), "Util");
}

// A bare VM with two script packages, each a directory named after its key. The directory is
// declared first and so destroyed last, after the loader and the state that read from it.
class LuaLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(m_Dir / "lua" / "Main.lua.bytes", "main_ran = true\nreturn 1");
        // `loads` counts how often the file is executed, which tells a cached module from one that
        // was run again.
        WriteFile(m_Dir / "lua_game_login" / "LoginView.lua.bytes",
                  "local M = { name = 'LoginView' }\nloads = (loads or 0) + 1\nreturn M");
        WriteFile(m_Dir / "lua_game_login" / "Broken.lua.bytes", "this is not lua");
        // Lies one level above the "lua" package, where only a name that climbs out of it could
        // reach.
        WriteFile(m_Dir / "secret.lua.bytes", "leaked = true");
        m_Loader = std::make_shared<LuaScriptLoader>();
        m_Loader->addPackage("lua", std::make_shared<DirectoryScriptSource>(m_Dir / "lua"));
        m_Loader->addPackage("lua_game_login", std::make_shared<DirectoryScriptSource>(m_Dir / "lua_game_login"));
        m_State.openStandardLibraries();
        m_State.setLoader(m_Loader, true);
    }

    // Returns the error text, so an empty result means that the chunk ran and all its asserts
    // held.
    std::string run(const std::string& code) {
        std::string error;
        m_State.doString(code, "=test", &error);
        return error;
    }

    TempDir m_Dir;
    std::shared_ptr<LuaScriptLoader> m_Loader;
    LuaState m_State;
};

// The second require of the same name must return the cached table without running the file. Lua
// caches modules under the name given, so the dotted spelling is a separate entry and only its
// content is compared.
TEST_F(LuaLoaderTest, RequireFindsModulesInTheirPackage) {
    EXPECT_EQ(run("local v = require 'Game/Login/LoginView'\n"
                  "assert(v.name == 'LoginView')\n"
                  "assert(require 'Game/Login/LoginView' == v and loads == 1)\n"
                  "assert(require('Game.Login.LoginView').name == 'LoginView')"),
              "");
    EXPECT_TRUE(m_State.doFile("Main.lua"));
    EXPECT_EQ(run("assert(main_ran)"), "");
}

// Each cause has its own message: a package nobody registered, an entry absent from a registered
// package, and a file that does not compile.
TEST_F(LuaLoaderTest, MissingPackagesEntriesAndBadScriptsFailClearly) {
    std::string err = run("require 'Game/Shop/ShopView'");
    EXPECT_NE(err.find("script package 'lua_game_shop' is not registered"), std::string::npos) << err;
    err = run("require 'Game/Login/Nope'");
    EXPECT_NE(err.find("entry 'Nope.lua.bytes' is not in script package 'lua_game_login'"), std::string::npos) << err;
    err = run("require 'Game/Login/Broken'");
    EXPECT_NE(err.find("error loading module 'Game/Login/Broken'"), std::string::npos) << err;
    // Exclusive loader: files next to the process are not scripts.
    err = run("require 'secret'");
    // Without a directory, "secret" maps to the root package, so the message names "lua".
    EXPECT_NE(err.find("entry 'secret.lua.bytes' is not in script package 'lua'"), std::string::npos) << err;
    // Entry names cannot climb out of a directory source.
    DirectoryScriptSource source(m_Dir / "lua");
    // From this directory the name leads to a file that does exist, so a false result means it was
    // refused, not just missing.
    EXPECT_FALSE(source.read("../secret.lua.bytes"));
    EXPECT_FALSE(source.read(".."));
    EXPECT_EQ(run("assert(leaked == nil)"), "");
}

TEST_F(LuaLoaderTest, DecipherHookSeesEveryFileAndItsFailureFailsTheLoad) {
    std::vector<std::string> seen;
    // The hook receives the name as the caller wrote it, "Main.lua" with its ending and
    // "Game/Login/LoginView" without. An exception it throws comes back as the load's error text,
    // and the script does not run.
    m_Loader->setDecipher([&](std::string bytes, const std::string& name) {
        seen.push_back(name);
        if (name == "Main.lua") throw std::runtime_error("bad key");
        return bytes;
    });
    EXPECT_EQ(run("require 'Game/Login/LoginView'"), "");
    std::string error;
    EXPECT_FALSE(m_State.doFile("Main.lua", &error));
    EXPECT_NE(error.find("cannot decipher 'Main.lua': bad key"), std::string::npos) << error;
    // Each load passes through the hook exactly once, including the one that fails.
    EXPECT_EQ(seen, (std::vector<std::string>{"Game/Login/LoginView", "Main.lua"}));
    EXPECT_EQ(run("assert(main_ran == nil)"), "");
}

TEST_F(LuaLoaderTest, StartUpScriptComesFromTheRootPackageWhenPresent) {
    // Written after SetUp registered the directory, so the source has to find files that are added
    // later.
    WriteFile(m_Dir / "lua" / "Startup.lua.bytes", "startup_from_package = true");
    EXPECT_TRUE(m_State.start());
    EXPECT_EQ(run("assert(startup_from_package)"), "");
    // This state has no loader, so its start-up script cannot come from a package.
    LuaState plain;
    plain.openStandardLibraries();
    EXPECT_TRUE(plain.start());  // built-in copy; classes absent, so it only adds helpers
    std::string error;
    EXPECT_TRUE(plain.doString("assert(Mathf.Clamp(3, 0, 1) == 1)", "=t", &error)) << error;
}

}  // namespace bv::test
