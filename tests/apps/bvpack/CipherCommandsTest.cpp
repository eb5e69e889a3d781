/*
 * Builds a copy of the sample game for each test, then drives the tool's inspect, encrypt and
 * decrypt commands on the resulting packages and scripts. Results are judged by exit status, by
 * fragments of the error text and by comparing file bytes. Keys reach the tool either as explicit
 * options or through the game's BuildSettings.json, and the tests mix the two, so both sources
 * have to agree. Refused commands must also leave no output file behind.
 */
#include <gtest/gtest.h>

#include "framework/resources/CryptUtil.h"
#include "tests/apps/bvpack/BvpackRunner.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// This and kSalt must equal the values in the sample game's BuildSettings.json: the tests encrypt
// with one source and decrypt with the other.
const std::string kKey = "TEST-pass-phrase-000000000000000";
const std::string kSalt = "TEST-salt-prefix-000000000000000";

class CipherCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopySampleGame(m_Game);
        auto r = Run({"build", m_Game.string(), "--out", (m_Dir / "out").string()});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against
        // packages that were not built.
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Each call reuses the same capture files, but the result holds its own strings, so earlier
    // results stay valid after later runs.
    test::BvpackResult Run(const std::vector<std::string>& args) { return test::RunBvpack(args, m_Dir.path()); }
    fs::path Package(const std::string& name) { return m_Dir / "out/patch/Android/41" / name; }
    std::string Settings() { return (m_Game / "BuildSettings.json").string(); }

    test::TempDir m_Dir;
    // Initialised from m_Dir, so it must stay declared after it; members are initialised in
    // declaration order.
    fs::path m_Game = m_Dir / "game";
};

TEST_F(CipherCommandsTest, InspectListsEntriesOfPlainAndEncipheredPackages) {
    auto plain = Run({"inspect", Package("resourcesdynamic_ui_common.unity3d").string()});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("2 entries"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("btn.png  Sprite"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("bg.png   Texture2D"), std::string::npos) << plain.out;

    fs::path sealed = m_Dir / "sealed.unity3d";
    auto enc = Run({"encrypt-package", "--name", "lua_game_login.unity3d", "--settings", Settings(),
                    Package("lua_game_login.unity3d").string(), sealed.string()});
    ASSERT_EQ(enc.status, 0) << enc.err;
    EXPECT_NE(test::ReadFile(sealed).substr(0, 4), "BVPK");

    // Reading an enciphered package takes the name it was enciphered under as well as both keys.
    // The file on disk is called sealed.unity3d, so the name has to be passed.
    auto listed = Run({"inspect", sealed.string(), "--name", "lua_game_login.unity3d", "--key", kKey, "--salt-prefix", kSalt});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("enciphered as 'lua_game_login.unity3d'"), std::string::npos);
    EXPECT_NE(listed.out.find("LoginView.lua.bytes  TextAsset"), std::string::npos) << listed.out;

    auto noKeys = Run({"inspect", sealed.string()});
    EXPECT_NE(noKeys.status, 0);
    EXPECT_NE(noKeys.err.find("not a plain package; to read an enciphered one give --key"), std::string::npos);
    // The keys are right here but --name is left out, which must give a different error from
    // having no keys at all.
    auto wrongName = Run({"inspect", sealed.string(), "--settings", Settings()});
    EXPECT_NE(wrongName.status, 0);
    EXPECT_NE(wrongName.err.find("wrong name or keys?"), std::string::npos) << wrongName.err;
}

TEST_F(CipherCommandsTest, PackageCipherRoundTripsAndRefusesWrongNames) {
    fs::path in = Package("lua.unity3d"), sealed = m_Dir / "lua.sealed", open = m_Dir / "lua.open";
    // Encrypting with explicit keys and decrypting through the settings file shows that both
    // routes lead to the same cipher, not only that each one undoes itself.
    ASSERT_EQ(Run({"encrypt-package", "--name", "lua.unity3d", "--key", kKey, "--salt-prefix", kSalt, in.string(),
                   sealed.string()}).status, 0);
    ASSERT_EQ(Run({"decrypt-package", "--name", "lua.unity3d", "--settings", Settings(), sealed.string(), open.string()}).status, 0);
    EXPECT_EQ(test::ReadFile(open), test::ReadFile(in));

    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // These cases reuse the files made by the round trip above. Two of them swap the inputs:
    // encrypting the sealed file and decrypting the plain one must both be refused, so a package
    // is never enciphered twice or scrambled by a needless decrypt.
    const Case cases[] = {
        {{"decrypt-package", "--name", "lua_x.unity3d", "--settings", Settings(), sealed.string(), (m_Dir / "x").string()},
         "it is not a package (wrong name or keys?); nothing written"},
        {{"decrypt-package", "--settings", Settings(), sealed.string(), (m_Dir / "x").string()}, "--name PACKAGE_NAME is required"},
        {{"encrypt-package", "--name", "lua.unity3d", "--settings", Settings(), sealed.string(), (m_Dir / "x").string()},
         "not a plain package (already enciphered?)"},
        {{"decrypt-package", "--name", "lua.unity3d", "--settings", Settings(), in.string(), (m_Dir / "x").string()},
         "already a plain package"},
        {{"encrypt-package", "--name", "lua.unity3d", "--key", kKey, in.string(), (m_Dir / "x").string()}, "no salt prefix"},
        {{"encrypt-package", "--name", "lua.unity3d", "--settings", (m_Dir / "none.json").string(), in.string(),
          (m_Dir / "x").string()},
         "none.json: cannot be read"},
        {{"encrypt-package", "--name", "lua.unity3d", "--settings", Settings(), (m_Dir / "missing").string(),
          (m_Dir / "x").string()},
         "missing: cannot be read"},
        {{"encrypt-package", "--name", "lua.unity3d", in.string(), (m_Dir / "x").string()}, "no pass phrase"},
    };
    for (const auto& c : cases) {
        auto r = Run(c.args);
        EXPECT_NE(r.status, 0) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n  got: " << r.err;
        // The cases share the output path x, so a file left by one case would make the later ones
        // fail here too.
        EXPECT_FALSE(fs::exists(m_Dir / "x")) << c.message;
    }
}

TEST_F(CipherCommandsTest, ScriptCipherMatchesTheLoadersFormat) {
    fs::path source = m_Game / "Lua/Main.lua", sealed = m_Dir / "Main.sealed", open = m_Dir / "Main.open";
    ASSERT_EQ(Run({"encrypt-script", "--settings", Settings(), source.string(), sealed.string()}).status, 0);
    std::string bytes = test::ReadFile(sealed);
    // The output must fill whole 16-byte units, so a 100-byte script could not yield a 100-byte
    // file.
    EXPECT_EQ(bytes.size() % 16, 0u);
    // Deciphering with the framework's own routine, not the tool's command, catches an encrypt and
    // decrypt pair that agree only with each other. Scripts need just the key: no package name or
    // salt prefix is involved.
    auto plain = fw::CryptUtil::Decrypt(std::vector<uint8_t>(bytes.begin(), bytes.end()), kKey);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), test::ReadFile(source));

    ASSERT_EQ(Run({"decrypt-script", "--key", kKey, sealed.string(), open.string()}).status, 0);
    EXPECT_EQ(test::ReadFile(open), test::ReadFile(source));

    // The same string of 32 k's is searched for in the error text below, so change both together.
    auto wrong = Run({"decrypt-script", "--key", std::string(32, 'k'), sealed.string(), (m_Dir / "x").string()});
    EXPECT_NE(wrong.status, 0);
    EXPECT_NE(wrong.err.find("cannot be deciphered (wrong key"), std::string::npos) << wrong.err;
    EXPECT_FALSE(fs::exists(m_Dir / "x"));
    // The key never appears in messages.
    EXPECT_EQ(wrong.err.find(std::string(32, 'k')), std::string::npos);
}

}  // namespace
}  // namespace bv
