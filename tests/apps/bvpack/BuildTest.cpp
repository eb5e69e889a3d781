/*
 * Builds the sample game with bvpack and reads the results back through the engine's own loaders,
 * so both sides must agree on the format. The fixture prepares a game copy, runs builds into
 * separate folders and opens packages from them, plain or enciphered. Tests then follow the index
 * to the package files and on to the loaded assets, comparing them with the sources or with
 * another build. Loaded packages stay registered in the engine's bundle service during a test, so
 * the order in which they are opened and unloaded matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/lua/LuaState.h"

#include "engine/content/AssetBundleService.h"
#include "engine/content/AssetResolver.h"
#include "engine/content/Material.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/TextAsset.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/io/FileStream.h"
#include "engine/io/ZipArchive.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponentTypes.h"
#include "framework/core/Util.h"
#include "framework/resources/CABStream.h"
#include "framework/resources/CryptUtil.h"
#include "framework/update/AssetFileIndex.h"
#include "tests/apps/bvpack/BvpackRunner.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

namespace fs = std::filesystem;

// Both are 32 characters long, as bvpack demands. The builds below pass neither --key nor
// --salt-prefix, so these have to equal the values the build uses without them; otherwise nothing
// enciphered can be opened here.
const std::string kKey = "TEST-pass-phrase-000000000000000";
const std::string kSalt = "TEST-salt-prefix-000000000000000";


// The result can be null, so callers assert on it before using it.
std::unique_ptr<fw::AssetFileIndex> ReadIndex(const fs::path& file) {
    return fw::AssetFileIndex::Parse(test::ReadFile(file));
}

// Each test gets its own engine, temporary folder and game copy, so it may edit the game and build
// several times without affecting others.
class BuildTest : public test::EngineTest {
protected:
    void SetUp() override {
        // The base class goes first because the tests rely on the engine it prepares. Registration
        // below is guarded, since the default registry may already hold the types from an earlier
        // test in the same process.
        EngineTest::SetUp();
        // The fixture's templates use the game's component types, as bvpack checks them.
        if (!ComponentRegistry::Default().IsRegistered("Image")) RegisterUiComponents(ComponentRegistry::Default());
        test::CopySampleGame(m_Game);
    }
    // Extra options go after the fixed arguments. The status is not checked here, because some
    // tests expect the build to fail.
    test::BvpackResult Build(std::vector<std::string> extra, const fs::path& out) {
        std::vector<std::string> args{"build", m_Game.string(), "--out", out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::RunBvpack(args, m_Dir.path());
    }
    // Package files lie in a folder named after the bundle version, while files.txt stays one
    // level above it.
    fs::path Files(const fs::path& out, int version) { return out / "patch" / "Android" / std::to_string(version); }
    AssetBundleService& service() { return engine().extension<AssetBundleService>(); }
    // Opens a package the way the player would. An enciphered one is read through a deciphering
    // stream whose salt is made from the file's name, so the file must keep the name it was built
    // with. Both ways give null when the content cannot be read as a package.
    std::shared_ptr<AssetBundle> Open(const fs::path& file, bool enciphered) {
        std::string name = file.filename().string();
        if (!enciphered) return service().LoadFromFile(file.string());
        auto stream = std::make_shared<fw::CABStream>(FileStream::OpenRead(file.string()), kKey,
                                                      fw::CABStream::PackageSalt(kSalt, name));
        return service().LoadFromStream(stream, name);
    }
    // A missing entry marks the test as failed but does not stop it; the caller goes on with
    // whatever bytes were read.
    std::string ApkEntry(const fs::path& out, const std::string& entry) {
        auto zip = ZipArchive::Open((out / "app.apk").string());
        std::string bytes;
        if (!zip || !zip->readEntry(entry, bytes)) ADD_FAILURE() << "app.apk lacks " << entry;
        return bytes;
    }

    test::TempDir m_Dir;
    // Initialised from m_Dir, so it has to be declared after it.
    fs::path m_Game = m_Dir / "game";
};

// The packages of the unchanged sample in the order of the index. The manifest, StreamingAssets,
// must stay last: tests take it off the end to get the packages it lists.
const std::vector<std::string> kFiles = {
    "lua.unity3d", "lua_game_login.unity3d", "resourcesdynamic_audio.unity3d", "resourcesdynamic_language.unity3d",
    "resourcesdynamic_ui_common.unity3d", "resourcesdynamic_ui_login.unity3d", "StreamingAssets"};

TEST_F(BuildTest, PlainBuildReadsBackThroughTheEngine) {
    fs::path out = m_Dir / "out";
    auto r = Build({}, out);
    ASSERT_EQ(r.status, 0) << r.err;

    auto index = ReadIndex(out / "patch/Android/files.txt");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->BundleVersion(), 41);
    std::vector<std::string> names;
    for (const auto& e : index->AssetInfos()) {
        names.push_back(e.name);
        std::string bytes = test::ReadFile(Files(out, 41) / e.name);
        // The hash and size are worked out again from the file on disk, so the index has to
        // describe the bytes actually written.
        EXPECT_EQ(e.hash, fw::Util::md5(bytes)) << e.name;
        EXPECT_EQ(e.size, int(bytes.size())) << e.name;
        // Without --previous there is no history, so the files start at version 1.
        EXPECT_EQ(e.version, 1);
        EXPECT_EQ(e.state, 0);
        // The app package ships the same bytes.
        EXPECT_EQ(ApkEntry(out, "assets/" + e.name), bytes) << e.name;
    }
    // Compares the order as well as the names, so an extra, missing or moved package shows up.
    EXPECT_EQ(names, kFiles);
    EXPECT_EQ(ApkEntry(out, "assets/files.txt"), test::ReadFile(out / "patch/Android/files.txt"));
    auto settings = nlohmann::json::parse(ApkEntry(out, "assets/BuildSettings.json"));
    EXPECT_EQ(settings["EncryptMode"], "None");
    EXPECT_EQ(settings["AuthType"], "Test");
    EXPECT_NE(ApkEntry(out, "assets/Scenes/Start.unity").find("Global"), std::string::npos);
    EXPECT_EQ(ApkEntry(out, "assets/Resources/Language/English.bytes"), "BOOT_LOADING,Loading...\n");

    // Manifest: every package, the login panel depending on the sprites it names.
    auto manifestBundle = Open(Files(out, 41) / "StreamingAssets", false);
    // The manifest is asked for only after the StreamingAssets package has been opened, because
    // that package brings it.
    ASSERT_TRUE(service().GetManifest());
    auto manifest = service().GetManifest();
    std::vector<std::string> packages(kFiles.begin(), kFiles.end() - 1);
    EXPECT_EQ(manifest->GetAllAssetBundles(), packages);
    EXPECT_EQ(manifest->GetDirectDependencies("resourcesdynamic_ui_login.unity3d"),
              std::vector<std::string>{"resourcesdynamic_ui_common.unity3d"});
    EXPECT_TRUE(manifest->GetDirectDependencies("resourcesdynamic_ui_common.unity3d").empty());

    // Assets come back as their types, the template wired to the sprite of its dependency.
    auto common = Open(Files(out, 41) / "resourcesdynamic_ui_common.unity3d", false);
    // The common package is opened before the panel is loaded, as it holds the sprite the panel's
    // button needs.
    auto login = Open(Files(out, 41) / "resourcesdynamic_ui_login.unity3d", false);
    ASSERT_TRUE(common && login);
    auto btn = service().LoadAsset<Sprite>(*common, "btn.png");
    ASSERT_TRUE(btn);
    EXPECT_EQ(btn->normalizedPivot(), (Vector2{0.5f, 0}));
    EXPECT_EQ(btn->border(), (Vector4{2, 1, 2, 1}));
    EXPECT_EQ(btn->pixelsPerUnit(), 50);
    EXPECT_EQ(btn->texture()->width(), 8);
    // bg.png is packed as a plain texture: asking for a sprite under that name gives null, while
    // the same name works as Texture2D.
    EXPECT_EQ(service().LoadAsset<Sprite>(*common, "bg.png"), nullptr);
    EXPECT_TRUE(service().LoadAsset<Texture2D>(*common, "bg.png"));
    auto mat = service().LoadAsset<Material>(*login, "gray.mat");
    ASSERT_TRUE(mat);
    // The material keeps its texture as a path, not as a loaded object.
    EXPECT_EQ(mat->GetTexture("_MainTex"), "ResourcesDynamic/UI/Common/bg.png");
    auto panel = service().LoadAsset<ObjectTemplate>(*login, "LoginPanel.prefab");
    ASSERT_TRUE(panel);
    GameObject* go = panel->Instantiate();
    EXPECT_EQ(go->layer(), 5);
    Transform* button = go->transform()->Find("LoginButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->gameObject()->rectTransform()->sizeDelta(), (Vector2{300, 90}));
    ASSERT_TRUE(button->gameObject()->GetComponent<Image>());
    // Compares pointers: the button must show the very sprite loaded above, not a second copy of
    // it.
    EXPECT_EQ(button->gameObject()->GetComponent<Image>()->sprite(), btn);

    auto audio = Open(Files(out, 41) / "resourcesdynamic_audio.unity3d", false);
    auto clip = service().LoadAsset<AudioClip>(*audio, "click.wav");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.1f, 1e-3);
    auto language = Open(Files(out, 41) / "resourcesdynamic_language.unity3d", false);
    auto english = service().LoadAsset<TextAsset>(*language, "English.bytes");
    ASSERT_TRUE(english);
    EXPECT_NE(english->text().find("LOGIN_TITLE,Welcome back"), std::string::npos);
    // A language authored as JSON arrives in the line format, under the .bytes name.
    auto chinese = service().LoadAsset<TextAsset>(*language, "Chinese.bytes");
    // The expected text has its keys in alphabetical order and a line break inside a text written
    // as a backslash and an n. The hint itself holds a comma, so a reader may split a line only at
    // its first one; keys cannot contain any.
    ASSERT_TRUE(chinese);
    EXPECT_EQ(chinese->text(), "LOGIN_BUTTON,登录\nLOGIN_HINT,第一行\\n第二行, 带逗号\nLOGIN_TITLE,欢迎回来\n");
    EXPECT_FALSE(language->Contains("Chinese.json"));
}

// Builds the same game with and without script encryption and compares the two entry by entry. In
// lua mode the package can be opened as usual, but the text of each script inside is enciphered.
TEST_F(BuildTest, ScriptPackagesFollowTheLayoutAndLuaModeEnciphersEntries) {
    fs::path plainOut = m_Dir / "plain", luaOut = m_Dir / "lua";
    ASSERT_EQ(Build({}, plainOut).status, 0);
    auto r = Build({"--encrypt", "lua"}, luaOut);
    ASSERT_EQ(r.status, 0) << r.err;

    struct Script {
        const char* package;
        const char* entry;
        const char* source;  // null: the binding's start-up script
        std::vector<std::string> entries;
    };
    const Script scripts[] = {
        // The root package also carries the binding's start-up script.
        {"lua.unity3d", "Main.lua.bytes", "Lua/Main.lua", {"Main.lua.bytes", "Startup.lua.bytes"}},
        {"lua.unity3d", "Startup.lua.bytes", nullptr, {"Main.lua.bytes", "Startup.lua.bytes"}},
        {"lua_game_login.unity3d", "LoginView.lua.bytes", "Lua/Game/Login/LoginView.lua", {"LoginView.lua.bytes"}},
    };
    for (const auto& s : scripts) {
        // A null source means the script has no file in the game tree and comes from the engine.
        std::string source = s.source ? test::ReadFile(m_Game / s.source) : std::string(LuaStartupScript());
        auto plain = Open(Files(plainOut, 41) / s.package, false);
        ASSERT_TRUE(plain) << s.package;
        auto names = plain->GetAllAssetNames();
        // Sorted first, so the test does not depend on the order in which the package lists its
        // entries.
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names, s.entries);
        EXPECT_EQ(service().LoadAsset<TextAsset>(*plain, s.entry)->text(), source);
        // Unloaded before the package of the same name from the other build is opened, since the
        // service knows loaded packages by name.
        service().Unload(*plain, true);

        auto enciphered = Open(Files(luaOut, 41) / s.package, false);  // the package itself stays plain
        ASSERT_TRUE(enciphered) << s.package;
        auto bytes = service().LoadAsset<TextAsset>(*enciphered, s.entry)->bytes();
        // Without this check, scripts that were left plain would not be noticed here as such.
        EXPECT_NE(std::string(bytes.begin(), bytes.end()), source);
        // A script needs the key alone; unlike a whole package, it takes no salt from its name.
        auto deciphered = fw::CryptUtil::Decrypt(bytes, kKey);
        EXPECT_EQ(std::string(deciphered.begin(), deciphered.end()), source);
        service().Unload(*enciphered, true);
    }
    EXPECT_EQ(nlohmann::json::parse(ApkEntry(luaOut, "assets/BuildSettings.json"))["EncryptMode"], "EncryptLua");
    // Asset packages are the same in both modes.
    EXPECT_EQ(test::ReadFile(Files(plainOut, 41) / "resourcesdynamic_ui_common.unity3d"),
              test::ReadFile(Files(luaOut, 41) / "resourcesdynamic_ui_common.unity3d"));
}

// Here the package files are enciphered as a whole, the manifest included, and the scripts inside
// them are not enciphered a second time.
TEST_F(BuildTest, AllModeEnciphersEveryPackageFileWithItsOwnName) {
    fs::path out = m_Dir / "all";
    auto r = Build({"--encrypt", "all"}, out);
    ASSERT_EQ(r.status, 0) << r.err;
    auto index = ReadIndex(out / "patch/Android/files.txt");
    ASSERT_TRUE(index);
    for (const auto& e : index->AssetInfos()) {
        std::string bytes = test::ReadFile(Files(out, 41) / e.name);
        EXPECT_NE(bytes.substr(0, 4), "BVPK") << e.name;
        EXPECT_EQ(e.hash, fw::Util::md5(bytes)) << "the index hashes the enciphered bytes of " << e.name;
        // Opening the file without deciphering it must give null and not some half-read package.
        EXPECT_EQ(service().LoadFromFile((Files(out, 41) / e.name).string()), nullptr);
        // The packages are left loaded, which is what lets the manifest and lua.unity3d be fetched
        // from the service after the loop.
        auto bundle = Open(Files(out, 41) / e.name, true);
        ASSERT_TRUE(bundle) << e.name;
    }
    ASSERT_TRUE(service().GetManifest());
    // Seven files are in the list and the manifest does not name itself, so six remain.
    EXPECT_EQ(service().GetManifest()->GetAllAssetBundles().size(), kFiles.size() - 1);
    auto main = service().LoadAsset<TextAsset>(*service().GetLoadedAssetBundle("lua.unity3d"), "Main.lua.bytes");
    EXPECT_EQ(main->text(), test::ReadFile(m_Game / "Lua/Main.lua"));  // scripts plain inside

    // Under another name the same file deciphers to garbage.
    log().clear();
    auto wrong = std::make_shared<fw::CABStream>(
        FileStream::OpenRead((Files(out, 41) / "lua.unity3d").string()), kKey,
        fw::CABStream::PackageSalt(kSalt, "lua_game_login.unity3d"));
    // Loaded under an unused name, because lua.unity3d is still open from the loop; the null then
    // comes from the bytes and not from a clash of names.
    EXPECT_EQ(service().LoadFromStream(wrong, "lua_x.unity3d"), nullptr);
    EXPECT_EQ(nlohmann::json::parse(ApkEntry(out, "assets/BuildSettings.json"))["EncryptMode"], "EncryptAll");
}

// Three builds in a row, each given the index of the one before. A file's version goes up only
// when its hash changes, while the bundle version goes up with each release or is set by hand.
TEST_F(BuildTest, FileVersionsGrowOnlyForChangedFiles) {
    fs::path first = m_Dir / "v1", second = m_Dir / "v2", third = m_Dir / "v3";
    ASSERT_EQ(Build({}, first).status, 0);
    test::WriteFile(m_Game / "Lua/Game/Login/LoginView.lua", "LoginView = {changed = true}\n");
    // With the first index as its history and no version given, the build takes the next bundle
    // version: 41 becomes 42.
    auto r = Build({"--previous", (first / "patch/Android/files.txt").string()}, second);
    ASSERT_EQ(r.status, 0) << r.err;
    auto v1 = ReadIndex(first / "patch/Android/files.txt");
    auto v2 = ReadIndex(second / "patch/Android/files.txt");
    ASSERT_TRUE(v1 && v2);
    EXPECT_EQ(v2->BundleVersion(), 42);
    EXPECT_TRUE(fs::is_directory(Files(second, 42)));
    for (const auto& e : v2->AssetInfos()) {
        const auto* old = v1->AssetInfos().find(e.name);
        ASSERT_TRUE(old) << e.name;
        // The manifest is not among the changed files, as it lists the same packages and
        // dependencies as before.
        bool changed = e.name == "lua_game_login.unity3d";
        EXPECT_EQ(e.version, changed ? 2 : 1) << e.name;
        // Unchanged input must give the same bytes again; a build that stored, say, the time of
        // day would fail here.
        EXPECT_EQ(e.hash != old->hash, changed) << e.name;
    }

    // A new file starts at version 1; an explicit bundle version wins; unchanged files keep theirs.
    test::WriteFile(m_Game / "ResourcesDynamic/Config/levels.json", R"({"levels": [1, 2]})");
    r = Build({"--previous", (second / "patch/Android/files.txt").string(), "--bundle-version", "50"}, third);
    ASSERT_EQ(r.status, 0) << r.err;
    auto v3 = ReadIndex(third / "patch/Android/files.txt");
    ASSERT_TRUE(v3);
    EXPECT_EQ(v3->BundleVersion(), 50);
    EXPECT_EQ(v3->AssetInfos().find("resourcesdynamic_config.unity3d")->version, 1);
    // The script is the same as in the second build, so its version 2 is carried over and neither
    // raised nor set back to 1.
    EXPECT_EQ(v3->AssetInfos().find("lua_game_login.unity3d")->version, 2);
    EXPECT_EQ(v3->AssetInfos().find("lua.unity3d")->version, 1);
    EXPECT_EQ(v3->AssetInfos().find("StreamingAssets")->version, 2);  // lists one more package
}

TEST_F(BuildTest, RebuildingReplacesOutAndPlainProgressLinesOffATerminal) {
    fs::path out = m_Dir / "out";
    ASSERT_EQ(Build({}, out).status, 0);
    // A file no build would write, so it can vanish only if OUT is replaced as a whole and not
    // written over.
    test::WriteFile(out / "stale.txt", "old");
    auto r = Build({}, out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(out / "stale.txt"));
    // Output is captured here, so each progress step has to end with a line break and must not be
    // redrawn in place.
    EXPECT_NE(r.err.find("bvpack: [1/9] lua.unity3d\n"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("bundle version 41"), std::string::npos);
    // Nothing but OUT is left beside it.
    for (const auto& e : fs::directory_iterator(m_Dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".out.tmp"), std::string::npos) << e.path();
}

// A scene's content decides where it goes, not its name or folder: with a Main component it stays
// a file of the app, without one it is packed by folder.
TEST_F(BuildTest, ScenesWithoutTheBootComponentArePackagesAndBootScenesShipInTheApp) {
    const std::string plain = R"({"type": "Scene", "roots": [{"name": "Arena", "rect": {},
        "components": [{"type": "Image", "sprite": "ResourcesDynamic/UI/Common/btn.png"}]}]})";
    test::WriteFile(m_Game / "Scenes/Battle.unity", plain);
    test::WriteFile(m_Game / "Scenes/Levels/SLevel01.unity", plain);
    // Lies beside Battle.unity and differs in holding Main, so the two must end up in different
    // places.
    test::WriteFile(m_Game / "Scenes/Debug.unity", R"({"type": "Scene", "roots": [{"name": "Global",
        "components": [{"type": "Main", "m_BundleMode": true}]}]})");
    fs::path out = m_Dir / "out";
    auto r = Build({}, out);
    ASSERT_EQ(r.status, 0) << r.err;

    // A scene is the asset of its folder's package, named by the file; it depends on what it shows.
    auto scenes = Open(Files(out, 41) / "scenes.unity3d", false);
    ASSERT_TRUE(scenes);
    EXPECT_EQ(scenes->GetAllAssetNames(), std::vector<std::string>{"Battle.unity"});
    EXPECT_EQ(scenes->GetAssetType("Battle.unity"), "Scene");
    // The subfolder becomes part of the package name: Scenes/Levels gives scenes_levels.unity3d.
    auto levels = Open(Files(out, 41) / "scenes_levels.unity3d", false);
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->GetAllAssetNames(), std::vector<std::string>{"SLevel01.unity"});
    // Opened for the manifest it brings; the returned package itself is not needed.
    Open(Files(out, 41) / "StreamingAssets", false);
    EXPECT_EQ(service().GetManifest()->GetDirectDependencies("scenes.unity3d"),
              std::vector<std::string>{"resourcesdynamic_ui_common.unity3d"});

    // Scenes that can boot stay files of the app package; packaged ones are not there twice.
    auto zip = ZipArchive::Open((out / "app.apk").string());
    ASSERT_TRUE(zip);
    EXPECT_TRUE(zip->contains("assets/Scenes/Start.unity"));
    EXPECT_TRUE(zip->contains("assets/Scenes/Debug.unity"));
    EXPECT_FALSE(zip->contains("assets/Scenes/Battle.unity"));
    EXPECT_FALSE(zip->contains("assets/Scenes/Levels/SLevel01.unity"));
    EXPECT_TRUE(zip->contains("assets/scenes.unity3d"));
}

TEST_F(BuildTest, TextureWrapModesFromTheSidecarReachTheLoadedTextures) {
    // wrapMode sets both directions at once, which is why U and V are both expected to be Repeat
    // below.
    test::WriteFile(m_Game / "ResourcesDynamic/UI/Common/bg.png.json", R"({"sprite": false, "wrapMode": "Repeat"})");
    // Sets V alone, so U must keep the default, Clamp. The sidecar is replaced as a whole, so
    // pixelsPerUnit is given again.
    test::WriteFile(m_Game / "ResourcesDynamic/UI/Common/btn.png.json", R"({"pixelsPerUnit": 50, "wrapModeV": "Mirror"})");
    auto out = m_Dir / "out";
    auto r = Build({}, out);
    ASSERT_EQ(r.status, 0) << r.err;
    auto common = Open(Files(out, 41) / "resourcesdynamic_ui_common.unity3d", false);
    ASSERT_TRUE(common);
    auto bg = service().LoadAsset<Texture2D>(*common, "bg.png");
    ASSERT_TRUE(bg);
    // Shows that the picture itself came through along with its settings.
    EXPECT_EQ(bg->width(), 2);
    EXPECT_EQ(bg->wrapModeU(), TextureWrapMode::Repeat);
    EXPECT_EQ(bg->wrapModeV(), TextureWrapMode::Repeat);
    auto btn = service().LoadAsset<Sprite>(*common, "btn.png");
    ASSERT_TRUE(btn);
    EXPECT_EQ(btn->pixelsPerUnit(), 50);
    EXPECT_EQ(btn->texture()->wrapModeU(), TextureWrapMode::Clamp);
    EXPECT_EQ(btn->texture()->wrapModeV(), TextureWrapMode::Mirror);
}

// The scene has no Main and would go into a package, unlike the boot scenes with wrong fields in
// the error tests. It must pass the same component check, and a failed check fails the build.
TEST_F(BuildTest, APackagedSceneIsCheckedLikeATemplate) {
    test::WriteFile(m_Game / "Scenes/Battle.unity", R"({"type": "Scene", "roots": [{"name": "A", "components": [{"type": "Imag"}]}]})");
    auto r = Build({}, m_Dir / "out");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Battle.unity: /roots/0/components/0/type: unknown component type 'Imag'"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace bv
