/*
 * Runs bvpack on throwaway copies of the sample game to pin down what it refuses, what it only
 * warns about and what it leaves on disk. Bad inputs are mostly rows of one table: a loop copies
 * the game, damages it, builds it, then looks for a failing status, an error naming the cause and
 * no output folder. The later tests cover what one damaged input cannot show, such as an earlier
 * build surviving a failed one, or an output path that would overwrite the sources. Tests share no
 * files, since each works in its own temporary folder.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/apps/bvpack/BvpackRunner.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// One row of the table below. The damage is done after the sample is copied and before bvpack
// starts, so a row can spoil files, pass bad options, or do both when the fault lies in the
// combination.
struct BadInput {
    const char* name;
    // Gets the root of this row's own copy and may change or even delete it; rows that test only
    // options leave it empty.
    std::function<void(const fs::path& game)> damage;
    // Appended after the usual build arguments. The copy's path is not known when the table is
    // made, so a value starting with "GAME/" stands for a path inside it and is filled in by the
    // loop.
    std::vector<std::string> extraArgs;
    // Searched for as a substring of the error output, so it can start at the file name and leave
    // out the temporary folder, which differs from run to run.
    const char* message;
};

// Each case damages a fresh copy of the sample game; the build must fail with a clear message
// and leave neither OUT nor a temporary folder behind.
TEST(BvpackBuildErrors, BadInputIsAClearMessageAndNothingIsWritten) {
    // Where a message holds a position, it is counted from the damaged text. In the broken
    // template the third line is four spaces, the quoted name, a colon and a space, which fill
    // twelve columns, so the misplaced comma is at column 13.
    const BadInput cases[] = {
        {"missing game", [](const fs::path& g) { fs::remove_all(g); }, {}, "no such game directory"},
        {"missing settings", [](const fs::path& g) { fs::remove(g / "BuildSettings.json"); }, {}, "missing build settings file"},
        {"broken template",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/Login/LoginPanel.prefab", "{\n  \"root\": {\n    \"name\": ,\n}"); },
         {},
         "LoginPanel.prefab: line 3, column 13:"},
        {"broken sidecar",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/Common/btn.png.json", "{\"pivot\": [1]}"); },
         {},
         "btn.png.json: bad or unknown field 'pivot'"},
        {"unknown wrap mode",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/Common/bg.png.json", R"({"sprite": false, "wrapMode": "Tile"})"); },
         {},
         "bg.png.json: wrapMode \"Tile\" is not Repeat, Clamp or Mirror"},
        {"wrap mode not a name",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/Common/btn.png.json", R"({"wrapModeU": 0})"); },
         {},
         "btn.png.json: wrapModeU 0 is not Repeat, Clamp or Mirror"},
        {"unreadable png",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/Common/btn.png", "not a png"); },
         {},
         "btn.png: not a readable PNG"},
        {"unreadable sound",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/Audio/click.wav", "RIFF"); },
         {},
         "click.wav: not a readable sound"},
        {"odd last chunk in a sound",
         [](const fs::path& g) {
             // The length 45 is passed because the text holds zero bytes that would otherwise end
             // the string. The RIFF size 0x25 is 37, which is 45 less the 8 header bytes. The last
             // chunk, LIST, has one byte and no padding byte, so stepping over it with padding
             // leads past the end of the file; the reader has to stop there and report that no
             // data chunk was found.
             test::WriteFile(g / "ResourcesDynamic/Audio/odd.wav",
                             std::string("RIFF\x25\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0LIST\x01\0\0\0x", 45));
         },
         {},
         "odd.wav: not a readable sound: audio clip 'odd.wav': WAV: no data chunk"},
        {"bad effect pack",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/Effects/hit.effect", R"({"AudioAttrs": [{"AudioName": "hit", "MaxNum": "2"}]})"); },
         {},
         "hit.effect: effect pack 'hit.effect': AudioAttrs[0].MaxNum: expected a whole number"},
        {"bad material",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/Login/gray.mat", "{\"floats\": {}}"); },
         {},
         "gray.mat: material 'gray.mat': no shader name"},
        {"duplicate asset names",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/ui/common/btn.png", test::ReadFile(g / "ResourcesDynamic/UI/Common/btn.png")); },
         {},
         "duplicate asset name 'btn.png' in package resourcesdynamic_ui_common.unity3d"},
        {"duplicate scripts",
         [](const fs::path& g) { test::WriteFile(g / "Lua/game/login/LoginView.lua", "return 1"); },
         {},
         "duplicate asset name 'LoginView.lua.bytes' in package lua_game_login.unity3d"},
        {"bad language key",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/Language/Bad.json", R"({"type": "Language", "texts": {"A,B": "x"}})"); },
         {},
         "Bad.json: text key 'A,B' cannot be empty, hold a comma or line break"},
        {"language twice",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/Language/English.json", R"({"type": "Language", "texts": {"A": "x"}})"); },
         {},
         "duplicate asset name 'English.bytes' in package resourcesdynamic_language.unity3d"},
        {"lua syntax",
         [](const fs::path& g) { test::WriteFile(g / "Lua/Game/Login/LoginView.lua", "local x = {\n\nfunction end"); },
         {},
         "LoginView.lua:3: '(' expected near 'end'"},
        {"dot in directory",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/v1.2/a.txt", "x"); },
         {},
         "directory names under ResourcesDynamic/ cannot contain '.'"},
        {"no extension",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/Common/README", "x"); },
         {},
         "an asset needs a file extension"},
        {"atlas of a missing png",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/a.spriteatlas", R"({"sprites": ["ResourcesDynamic/UI/Common/none.png"]})"); },
         {},
         "a.spriteatlas: sprite 'ResourcesDynamic/UI/Common/none.png' does not exist"},
        {"atlas png above maxSize",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/a.spriteatlas", R"({"folder": "ResourcesDynamic/UI/Common", "maxSize": 4})"); },
         {},
         "larger than maxSize 4 with padding 2"},
        {"atlas with list and folder",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/a.spriteatlas", R"({"folder": "x", "sprites": []})"); },
         {},
         "a.spriteatlas: needs either \"sprites\" (PNG paths) or \"folder\""},
        {"atlas path leaving the tree",
         [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/a.spriteatlas", R"({"sprites": ["../BuildSettings.json"]})"); },
         {},
         "'../BuildSettings.json' is not a path inside the game tree"},
        {"short key", [](const fs::path&) {}, {"--encrypt", "all", "--key", "short"},
         "the pass phrase must be 32 printable ASCII characters (it has 5 characters)"},
        {"unprintable salt", [](const fs::path&) {}, {"--encrypt", "all", "--salt-prefix", std::string(31, 'a') + "\t"},
         "the salt prefix must be 32 printable ASCII characters (it has 32 characters, not all printable ASCII)"},
        {"bad mode", [](const fs::path&) {}, {"--encrypt", "some"}, "--encrypt: expected none, lua or all"},
        {"bad settings mode",
         [](const fs::path& g) { test::WriteFile(g / "BuildSettings.json", R"({"EncryptMode": "Maybe"})"); },
         {},
         "EncryptMode \"Maybe\" is not None, EncryptLua or EncryptAll"},
        {"broken previous", [](const fs::path& g) { test::WriteFile(g / "old.txt", "41\nbroken line\n"); },
         {"--previous", "GAME/old.txt"}, "old.txt: not a valid files.txt"},
        {"missing previous", [](const fs::path&) {}, {"--previous", "GAME/none.txt"}, "none.txt: cannot be read"},
        {"bad version", [](const fs::path&) {}, {"--bundle-version", "-3"}, "--bundle-version: expected a whole number"},
        {"unknown option", [](const fs::path&) {}, {"--encrypted", "all"}, "unknown option --encrypted"},
        // Templates and scenes are read as the player reads them, with the game's component types.
        {"unknown component type",
         [](const fs::path& g) {
             // The faulty component sits on a child and not on the root, so the reported path also
             // shows that the check goes down through the children.
             test::WriteFile(g / "ResourcesDynamic/UI/Login/Bad.prefab", R"({"root": {"children": [{"components": [{"type": "Imag"}]}]}})");
         },
         {},
         "Bad.prefab: /root/children/0/components/0/type: unknown component type 'Imag'"},
        {"wrongly typed field in a scene",
         [](const fs::path& g) {
             // Overwrites the start scene. The type Main itself is accepted here, so the error is
             // about the field's value: a string where an integer is expected.
             test::WriteFile(g / "Scenes/Start.unity",
                             R"({"type": "Scene", "roots": [{"name": "Global", "components": [{"type": "Main", "m_LoadingTipCount": "six"}]}]})");
         },
         {},
         "Start.unity: /roots/0/components/0/m_LoadingTipCount: expected an integer"},
        {"misspelt field in a template",
         [](const fs::path& g) {
             // Only the misspelt name is looked for, so this row holds whatever words the message
             // puts around it.
             test::WriteFile(g / "ResourcesDynamic/UI/Login/Bad.prefab", R"({"root": {"rect": {}, "components": [{"type": "Text", "fontSise": 3}]}})");
         },
         {},
         "fontSise"},
        // What would stop the app at its start.
        {"no entry script", [](const fs::path& g) { fs::remove(g / "Lua/Main.lua"); }, {},
         "Lua/Main.lua: missing; the boot runs it"},
        {"EncryptAll with a scene outside bundle mode",
         [](const fs::path& g) {
             // The scene is valid by itself and fails only together with the option in this row,
             // since the two settings contradict each other.
             test::WriteFile(g / "Scenes/Start.unity",
                             R"({"type": "Scene", "roots": [{"name": "Global", "components": [{"type": "Main", "m_BundleMode": false}]}]})");
         },
         {"--encrypt", "all"},
         "Start.unity: /roots/0/components/0/m_BundleMode: false, but EncryptAll content is read only in bundle mode"},
        {"EncryptAll with bundle mode unset",
         [](const fs::path& g) {
             // Leaving the field out counts as false. The scene has another file name than
             // Start.unity and holds Main on a child object, so the check must cover other boot
             // scenes and objects below the roots.
             test::WriteFile(g / "Scenes/Boot.unity", R"({"type": "Scene", "roots": [{"name": "UI", "children": [{"name": "Global", "components": [{"type": "Main"}]}]}]})");
         },
         {"--encrypt", "all"},
         "Boot.unity: /roots/0/children/0/components/0/m_BundleMode: not set (false)"},
        // Package names are lines of files.txt with '|' between the fields.
        {"bar in an asset folder", [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/a|b/x.txt", "x"); }, {},
         "ResourcesDynamic/UI/a|b: folder names cannot contain '|' or line breaks"},
        {"line break in an asset folder", [](const fs::path& g) { test::WriteFile(g / "ResourcesDynamic/UI/a\nb/x.txt", "x"); },
         {}, "folder names cannot contain '|' or line breaks"},
        {"bar in a script folder", [](const fs::path& g) { test::WriteFile(g / "Lua/Game/a|b/x.lua", "return 1"); }, {},
         "Lua/Game/a|b: folder names cannot contain '|' or line breaks"},
        {"previous version at the limit", [](const fs::path& g) { test::WriteFile(g / "old.txt", "2147483647\n"); },
         {"--previous", "GAME/old.txt"}, "old.txt: bundle version 2147483647 is the largest an index can hold"},
        {"previous file version at the limit",
         [](const fs::path& g) { test::WriteFile(g / "old.txt", "41\nlua.unity3d|2147483647|06b434860829c4e2ba2a3182605464b5|10|0\n"); },
         {"--previous", "GAME/old.txt"}, "lua.unity3d has version 2147483647"},
    };
    // A new temporary folder for each row keeps one row's damage out of the next. The checks are
    // EXPECT and not ASSERT, so a failing row does not hide the results of those after it, and
    // each prints the row's name.
    for (const auto& c : cases) {
        test::TempDir dir;
        // The game and OUT are siblings in the temporary folder, which lets the scan at the end of
        // the loop look at the place where OUT would have appeared.
        fs::path game = dir / "game";
        test::CopySampleGame(game);
        // The row about the missing game deletes this folder, yet its path is still passed to
        // bvpack below, which is the point of that row.
        c.damage(game);
        std::vector<std::string> args{"build", game.string(), "--out", (dir / "out").string()};
        // Taken by value because the placeholder is replaced in the copy while the table stays
        // constant.
        for (auto a : c.extraArgs) {
            // The search is pinned to position 0, so only a leading "GAME/" counts. Its five
            // characters are cut off: "GAME/old.txt" becomes old.txt inside this row's copy of the
            // game.
            if (a.rfind("GAME/", 0) == 0) a = (game / a.substr(5)).string();
            args.push_back(a);
        }
        auto r = test::RunBvpack(args, dir.path());
        EXPECT_NE(r.status, 0) << c.name;
        // A crash would also give a non-zero status; the prefix shows that bvpack itself noticed
        // the problem and reported it.
        EXPECT_NE(r.err.find("bvpack: error: "), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "out")) << c.name;
        // The iterator does not go into subfolders, so this looks only at what lies directly
        // beside the game and OUT.
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << c.name << ": " << e.path();
    }
}

// Builds once, spoils a picture and builds again into the same OUT. The second run asks for
// another bundle version, so if it had replaced the index the text could not still match.
TEST(BvpackBuildErrors, AFailedBuildLeavesThePreviousOutAlone) {
    test::TempDir dir;
    fs::path game = dir / "game", out = dir / "out";
    test::CopySampleGame(game);
    // An ASSERT, because without a good first build there is nothing for the failed one to
    // preserve.
    ASSERT_EQ(test::RunBvpack({"build", game.string(), "--out", out.string()}, dir.path()).status, 0);
    // Read before the second run, as that run is given the same output folder.
    std::string index = test::ReadFile(out / "patch/Android/files.txt");
    // The file keeps its name and place but can no longer be decoded, so the build fails on
    // content it accepted a moment ago.
    test::WriteFile(game / "ResourcesDynamic/UI/Common/bg.png", "broken");
    auto r = test::RunBvpack({"build", game.string(), "--out", out.string(), "--bundle-version", "99"}, dir.path());
    EXPECT_NE(r.status, 0);
    // The index begins with the bundle version, so a rewritten one would start with 99. Comparing
    // the whole text also catches a partial write.
    EXPECT_EQ(test::ReadFile(out / "patch/Android/files.txt"), index);
    EXPECT_TRUE(fs::exists(out / "app.apk"));
}

// Replacing OUT means deleting what is there, so bvpack must first make sure it is not about to
// delete something else. The refused paths are an unrelated folder, the game, the folder around
// the game and a folder among the scripts.
TEST(BvpackBuildErrors, RefusesToReplaceWhatIsNotAnEarlierBuild) {
    test::TempDir dir;
    fs::path game = dir / "game";
    test::CopySampleGame(game);
    // A folder holding one file that no build would have made, which is what sets it apart from an
    // earlier output.
    test::WriteFile(dir / "docs/notes.txt", "keep me");
    struct Case {
        fs::path out;
        const char* message;
    };
    // The third path is the parent of the game, so replacing it would take the game with it; it
    // gets the same message as the game itself. The last path does not exist yet and is refused
    // for its place alone.
    const Case cases[] = {
        {dir / "docs", "exists and is not an earlier bvpack output; not replacing it"},
        {game, "OUT would replace the game tree"},
        {dir.path(), "OUT would replace the game tree"},
        {game / "Lua/out", "OUT cannot lie inside the game's Lua/"},
    };
    // The rows share one tree, as a refused run must leave it unchanged. That is also why the
    // files are checked once, after the last row.
    for (const auto& c : cases) {
        auto r = test::RunBvpack({"build", game.string(), "--out", c.out.string()}, dir.path());
        EXPECT_NE(r.status, 0) << c.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.out << ": " << r.err;
    }
    EXPECT_EQ(test::ReadFile(dir / "docs/notes.txt"), "keep me");
    // Stands for the whole game tree: two of the refused paths would have removed it.
    EXPECT_TRUE(fs::exists(game / "Lua/Main.lua"));
    EXPECT_FALSE(fs::exists(game / "Lua/out"));
}

// These two faults do not stop the build. A template naming a missing sprite gets a warning, while
// an atlas that lists a missing picture is an error in the table above.
TEST(BvpackBuildErrors, WarnsAboutReferencesToMissingAssetsAndStrayScriptFiles) {
    test::TempDir dir;
    fs::path game = dir / "game";
    test::CopySampleGame(game);
    // Neither the picture nor its folder exists, so no package can be found for the template to
    // depend on.
    test::WriteFile(game / "ResourcesDynamic/UI/Login/Broken.prefab",
                    R"({"root": {"rect": {}, "components": [{"type": "Image", "sprite": "ResourcesDynamic/UI/Gone/x.png"}]}})");
    test::WriteFile(game / "Lua/notes.txt", "x");
    auto r = test::RunBvpack({"build", game.string(), "--out", (dir / "out").string()}, dir.path());
    // The status must still be 0; the warnings are read from the same error output that carries
    // the errors of failed builds.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: " + (game / "ResourcesDynamic/UI/Login/Broken.prefab").string() +
                         ": refers to 'ResourcesDynamic/UI/Gone/x.png'"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("notes.txt: not a .lua file"), std::string::npos) << r.err;
}

// The missing entry script alone fails a build in the table above; with --allow-no-main the same
// removal passes, and the missing start scene is reported as a warning.
TEST(BvpackBuild, ContentWithoutTheEntryScriptOrStartSceneIsAllowedWhenAsked) {
    test::TempDir dir;
    fs::path game = dir / "game";
    test::CopySampleGame(game);
    fs::remove(game / "Lua/Main.lua");
    fs::remove(game / "Scenes/Start.unity");
    auto r = test::RunBvpack({"build", game.string(), "--out", (dir / "out").string(), "--allow-no-main"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: " + (game / "Scenes/Start.unity").string() + ": no start scene"), std::string::npos) << r.err;
}

// A web server running as another user serves OUT/patch/: every folder of OUT is readable and
// searchable by everyone.
TEST(BvpackBuild, OutputFoldersAreWorldReadable) {
    // Permissions are read from the finished folders, so whatever bvpack used to create or move
    // them, the final state is what counts.
    test::TempDir dir;
    fs::path game = dir / "game", out = dir / "out";
    test::CopySampleGame(game);
    ASSERT_EQ(test::RunBvpack({"build", game.string(), "--out", out.string()}, dir.path()).status, 0);
    // The recursive iterator lists what is inside OUT but not OUT itself, so the top folder is put
    // in by hand.
    std::vector<fs::path> folders{out};
    for (const auto& e : fs::recursive_directory_iterator(out))
        if (e.is_directory()) folders.push_back(e.path());
    for (const fs::path& f : folders) {
        // A web server needs the read bit to list a folder and the execute bit to reach the files
        // in it. The permission type does not convert to bool, hence the comparison with none.
        // Files are not checked here, only folders.
        const fs::perms p = fs::status(f).permissions();
        EXPECT_NE(p & fs::perms::others_read, fs::perms::none) << f;
        EXPECT_NE(p & fs::perms::others_exec, fs::perms::none) << f;
    }
}

// The words are looked for separately, so the help text may change its order and layout but must
// keep these spellings of commands and options.
TEST(BvpackHelp, DocumentsEveryCommand) {
    test::TempDir dir;
    auto r = test::RunBvpack({"--help"}, dir.path());
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"build GAME_DIR --out OUT", "--encrypt none|lua|all", "--previous OLD_INDEX",
                             "--bundle-version N", "inspect PACKAGE", "encrypt-package", "decrypt-package",
                             "encrypt-script", "decrypt-script"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    // An unknown command must fail and repeat the word it was given, so that a typing error can be
    // seen in the message.
    auto unknown = test::RunBvpack({"pack"}, dir.path());
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.err.find("unknown command 'pack'"), std::string::npos);
}

}  // namespace
}  // namespace bv
