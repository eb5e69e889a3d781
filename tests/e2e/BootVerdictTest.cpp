// The player's verdict means what it says: exit 0 only when Main ran and Network.Start existed
// and returned; every other ending has its own status and its cause on the terminal, also with
// the engine log in a file. Each case is a real app package built from a changed copy of game/.
#include "tests/e2e/BootFixture.h"

namespace bv::e2e {
namespace {

constexpr const char* kOtherKey = "Other-Pass-Phrase:0123456789abcd";

struct VerdictCase {
    const char* name;
    const char* mainLua;  // nullptr: no Lua/Main.lua at all
    std::string encrypt = "all";
    std::vector<std::string> args;
    int exitCode;
    const char* cause;           // on stderr, whatever --log does
    const char* verdict;         // the timeline's summary.verdict
    bool networkStartCalled;     // the sample's Network.Start printed its line
};

class BootVerdictTest : public BootTest {
protected:
    // game/ with Main.lua replaced (or removed), packed; each variant once per program.
    static fs::path Variant(const std::string& name, const char* mainLua, const std::string& encrypt,
                            const std::function<void(const fs::path&)>& edit = {}) {
        const std::string key = "variant-" + name;
        if (!fs::exists(Work() / key / "app.apk")) {
            const fs::path game = CopyGame("game-" + key);
            if (mainLua)
                test::WriteFile(game / "Lua/Main.lua", mainLua);
            else
                fs::remove(game / "Lua/Main.lua");
            if (edit) edit(game);
            std::vector<std::string> extra;
            if (!mainLua) extra.push_back("--allow-no-main");
            Pack(game, key, encrypt, {}, extra);
        }
        return App(key);
    }
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

// Network.Start as the sample has it, so a case can show whether it was called.
#define BV_NETWORK "Network = {Start = function(code) print('[lua] Network.Start(' .. code .. ')') end}\n"

TEST_F(BootVerdictTest, EachWayTheScriptsFailHasItsOwnExitStatusAndCause) {
    const VerdictCase cases[] = {
        {"healthy", "function Main() end\n" BV_NETWORK, "all", {}, 0, "", "Network.Start returned", true},
        {"Main.lua missing", nullptr, "all", {}, 4, "Main.lua is missing", "Main.lua is missing", false},
        {"Main.lua raises while it loads", BV_NETWORK "error('chunk failed')\n", "all", {}, 5, "chunk failed",
         "Main.lua failed to load", true},
        {"no global Main", BV_NETWORK, "all", {}, 6, "Main.lua defines no Main", "Main.lua defines no Main", true},
        {"Main raises", "function Main() error('boom in Main') end\n" BV_NETWORK, "all", {}, 7, "boom in Main",
         "Main() raised an error", true},
        {"no Network.Start", "function Main() end\n", "all", {}, 9, "Network.Start is missing",
         "Network.Start is missing", false},
        {"Network.Start raises", "function Main() end\nNetwork = {Start = function() error('no socket') end}\n", "all",
         {}, 10, "no socket", "Network.Start raised an error", false},
        {"quit inside Main", "function Main() Application.Quit() end\n" BV_NETWORK, "all", {}, 11,
         "quit (code 0) before Network.Start", "the application quit during the boot", false},
        {"quit with a code inside Main", "function Main() Application.Quit(42) end\n" BV_NETWORK, "all", {}, 42,
         "quit with code 42", "the application quit during the boot", false},
        // The scripts take the boot component with them: no crash, no waiting for the frame limit.
        {"Main destroys Global", "function Main() Object.DestroyImmediate(GameObject.Find('Global')) end\n" BV_NETWORK,
         "all", {}, 3, "Main was destroyed during the boot", "pending", false},
        // Scripts enciphered with other keys than the app's.
        {"EncryptLua with other keys", "function Main() end\n" BV_NETWORK, "lua",
         {"--set", std::string("CipherPassPhrase=") + kOtherKey}, 8, "wrong cipher keys?",
         "scripts do not decipher (wrong cipher keys?)", false},
        // Packages enciphered with other keys: the manifest never opens and the boot waits.
        {"EncryptAll with other keys", "function Main() end\n" BV_NETWORK, "all",
         {"--set", std::string("CipherPassPhrase=") + kOtherKey, "--frames", "200"}, 8, "wrong cipher keys?", "pending",
         false},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path app = Variant(std::to_string(&c - cases), c.mainLua, c.encrypt);
        BootRun run = Boot(app, DataRoot("data-" + std::to_string(&c - cases)), "", c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.describe();
        EXPECT_NE(run.output.find(c.cause), std::string::npos) << run.output;
        ASSERT_TRUE(run.timeline.contains("summary")) << run.describe();
        EXPECT_EQ(run.summary()["verdict"], c.verdict);
        EXPECT_EQ(run.summary()["reachedNetworkStart"], c.exitCode == 0);
        EXPECT_EQ(run.scriptLines("[lua] Network.Start").size(), c.networkStartCalled ? 1u : 0u) << run.output;
        EXPECT_EQ(run.output.find(kOtherKey), std::string::npos) << "keys are never printed";
    }
}

TEST_F(BootVerdictTest, MainOffGlobalOrTwiceIsThePlayersErrorNotACrash) {
    const std::string scenePath = "Scenes/Start.unity";
    auto editScene = [&](const std::function<void(json&)>& fn) {
        return [=](const fs::path& game) {
            json scene = json::parse(test::ReadFile(game / scenePath));
            fn(scene);
            test::WriteFile(game / scenePath, scene.dump(1));
        };
    };
    const std::string main = "function Main() end\n" BV_NETWORK;
    {
        SCOPED_TRACE("Main on an object not named Global");
        const fs::path app = Variant("offglobal", main.c_str(), "all", editScene([](json& s) { s["roots"][1]["name"] = "Boot"; }));
        BootRun run = Boot(app, DataRoot("data-offglobal"), "");
        EXPECT_EQ(run.exitCode, 12) << run.describe();
        EXPECT_NE(run.output.find("must be on \"Global\""), std::string::npos) << run.output;
        EXPECT_EQ(run.summary()["verdict"], "Main is not on \"Global\"");
        EXPECT_TRUE(run.scriptLines("[lua]").empty());
    }
    {
        SCOPED_TRACE("a second Main");
        const fs::path app = Variant("twomains", main.c_str(), "all", editScene([](json& s) {
            json second = s["roots"][1];
            second["name"] = "Global";
            s["roots"].push_back(second);
        }));
        BootRun run = Boot(app, DataRoot("data-twomains"), "");
        EXPECT_EQ(run.exitCode, 12) << run.describe();
        EXPECT_NE(run.output.find("already runs the boot"), std::string::npos) << run.output;
        // One boot chain: Network.Start once, the managers once.
        EXPECT_EQ(run.scriptLines("[lua] Network.Start").size(), 1u) << run.output;
        EXPECT_EQ(Count(run.output, "] managers registered"), 1u) << run.output;
    }
}

TEST_F(BootVerdictTest, TheSummaryDoesNotChooseALanguage) {
    // A Main that never touches Localization: nothing may store a language for the player.
    // Without the progress panel nothing reads a localized text during the boot either.
    const fs::path app = Variant("nolanguage", "function Main() end\n" BV_NETWORK, "all", [](const fs::path& game) {
        json scene = json::parse(test::ReadFile(game / "Scenes/Start.unity"));
        scene["roots"][1]["components"][0].erase("m_UpdatePanel");
        test::WriteFile(game / "Scenes/Start.unity", scene.dump(1));
    });
    const fs::path data = DataRoot("data-nolanguage");
    BootRun run = Boot(app, data, "");
    ASSERT_EQ(run.exitCode, 0) << run.describe();
    EXPECT_NE(run.summary()["language"], "Chinese");
    // The next boot, on the same data root, starts from the device language, not a stored "Chinese".
    BootRun again = Boot(App("v1"), data, "");
    ASSERT_EQ(again.exitCode, 0) << again.describe();
    for (const std::string& line : again.scriptLines("[lua] language"))
        EXPECT_EQ(line.find("language Chinese"), std::string::npos) << line;
}

}  // namespace
}  // namespace bv::e2e

namespace bv::e2e {
namespace {

// The demo's verdict is the player's: a sample game whose Main.lua is broken must fail it.
TEST_F(BootVerdictTest, TheDemoFailsWithABrokenMainLua) {
    if (!test::NginxServer::IsAvailable()) GTEST_SKIP() << "nginx is not installed";
    const fs::path game = CopyGame("game-demo-broken");
    test::WriteFile(game / "Lua/Main.lua", "function Main() error('deliberately broken') end\n");
    const fs::path work = Work() / "demo-broken", out = Work() / "demo-broken.out";
    const int code = test::RunProgram({(test::SourceDir() / "scripts/boot-e2e").string(), "--bin", test::BinaryDir().string(),
                                       "--work", work.string(), "--quiet", "--game", game.string()},
                                      out.string());
    const std::string printed = test::ReadFile(out);
    EXPECT_NE(code, 0) << printed;
    EXPECT_NE(printed.find("cold: did NOT reach Network.Start"), std::string::npos) << printed;
    EXPECT_NE(printed.find("verdict: Main() raised an error"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("cold: reached"), std::string::npos) << printed;
}

}  // namespace
}  // namespace bv::e2e
