// Script files and the encryption modes: EncryptLua deciphers each file at load, the other modes
// hand the bytes over unchanged, and a file that does not decipher fails to load on its own.
#include <gtest/gtest.h>

#include "framework/resources/CryptUtil.h"
#include "framework/scripting/LuaLoader.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

class LuaLoaderTest : public ScriptingTest {};

TEST_F(LuaLoaderTest, EncryptLuaScriptsAreDecipheredAtLoad) {
    AppConst::EncryptMode = AppConst::BundleEncryptMode::EncryptLua;
    WriteScriptPackage("lua.unity3d", {{"Main.lua.bytes", "function Main() started = require('Game/Login/LoginView') end"}},
                       true);
    WriteScriptPackage("lua_game_login.unity3d", {{"LoginView.lua.bytes", "return 'deciphered'"}}, true);
    ASSERT_TRUE(StartLua());
    lua().StartMain();
    EXPECT_EQ(Global("started"), "deciphered");
    auto text = lua().loader()->ReadFile("Game/Login/LoginView");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "return 'deciphered'");
}

TEST_F(LuaLoaderTest, AFileThatDoesNotDecipherFailsAloneAndIsNotRetried) {
    AppConst::EncryptMode = AppConst::BundleEncryptMode::EncryptLua;
    WriteScriptPackage("lua.unity3d", {{"Main.lua.bytes", "function Main() end"}}, true);
    // Plain text of a length that is not a multiple of 16 is no ciphertext.
    WriteScriptPackage("lua_broken.unity3d", {{"Plain.lua.bytes", "return 'not enciphered!'"}});
    ASSERT_TRUE(StartLua());
    std::string error;
    EXPECT_FALSE(lua().loader()->ReadFile("Broken/Plain", &error));
    EXPECT_NE(error.find("cannot decipher"), std::string::npos) << error;
    EXPECT_NE(Run("require('Broken/Plain')"), "");
    // The VM and the other scripts are fine.
    EXPECT_EQ(Run("ok = 1"), "");
    EXPECT_TRUE(lua().DoFile("Main.lua"));
}

struct ModeCase {
    const char* what;
    AppConst::BundleEncryptMode mode;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.what; }

class PlainModeTest : public LuaLoaderTest, public ::testing::WithParamInterface<ModeCase> {};

// In EncryptAll the packages are deciphered as a whole by the resource manager; the files inside
// are plain and must not be deciphered a second time.
TEST_P(PlainModeTest, ReadFileReturnsTheBytesUnchanged) {
    const std::string bytes = std::string("-- \x01\x02 not a multiple of sixteen\n") + "x = 1";
    WriteScriptPackage("lua.unity3d", {{"Raw.lua.bytes", bytes}});
    ASSERT_TRUE(StartLua());
    AppConst::EncryptMode = GetParam().mode;
    auto text = lua().loader()->ReadFile("Raw.lua");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, bytes);
    EXPECT_EQ(LuaLoader::Decipher(bytes), bytes);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlainModeTest,
                         ::testing::Values(ModeCase{"None", AppConst::BundleEncryptMode::None},
                                           ModeCase{"EncryptAll", AppConst::BundleEncryptMode::EncryptAll}));

TEST_F(LuaLoaderTest, TheLoaderIsCurrentWhileItLives) {
    {
        LuaLoader loader;
        EXPECT_EQ(LuaLoader::Current(), &loader);
        EXPECT_TRUE(loader.beZip);
    }
    EXPECT_EQ(LuaLoader::Current(), nullptr);
}

}  // namespace
}  // namespace bv::fw::test
