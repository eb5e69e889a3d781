// The atlas manager on the real resource manager: packages written to a package directory,
// loaded by location, loose images decoded from PNG.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/content/PackageWriter.h"
#include "framework/resources/ResourceManager.h"
#include "tests/framework/resources/AtlasTestFixture.h"
#include "tests/support/TempDir.h"

namespace bv::fw::test {
namespace {

// The names follow the asset directories, in lower case with underscores:
// ResourcesDynamic/ArtRes/Atlas for the packed atlases, and its Icons subdirectory for that
// atlas's loose images.
constexpr const char* kAtlasPackage = "resourcesdynamic_artres_atlas.unity3d";
constexpr const char* kIconsPackage = "resourcesdynamic_artres_atlas_icons.unity3d";

// Runs the engine with a temporary directory as its streaming assets path. A test writes its
// packages and the manifest first, then calls StartManagers and after that InitAtlas, because
// loading goes through the manifest that the resource manager reads at start.
class AtlasResourceTest : public bv::test::EngineTest {
protected:
    EngineOptions options() override {
        EngineOptions o;
        o.platform = "Linux";
        o.isMobilePlatform = false;
        o.streamingAssetsPath = m_Dir.str();
        return o;
    }
    // The engine comes up first, since the game object needs it. App, AppConst and AtlasManager
    // keep static state, which has to be cleared so that nothing from an earlier test leaks in.
    void SetUp() override {
        EngineTest::SetUp();
        App::Reset();
        AppConst::ResetToDefaults();
        AtlasManager::Reset();
        GameObject::Create("Global");
    }
    // Static state goes before the engine, so the sprites and textures held in the atlas maps are
    // let go while it is still up.
    void TearDown() override {
        AtlasManager::Reset();
        AppConst::ResetToDefaults();
        App::Reset();
        EngineTest::TearDown();
    }

    void WritePackage(const std::string& name, const std::vector<PackageSource>& entries) {
        auto bytes = BuildPackage(entries);
        bv::test::WriteFile(m_Dir / name, std::string(bytes.begin(), bytes.end()));
    }
    // The manifest is itself a package with a single JSON entry, and its file name must match the
    // one StartManagers passes to Init. Each name becomes a bundle with an empty dependency list.
    void WriteManifest(const std::vector<std::string>& names) {
        // Starts as an explicit array, so an empty list of names is written as [] and not as null.
        nlohmann::json bundles = nlohmann::json::array();
        for (const auto& n : names) bundles.push_back({{"name", n}, {"dependencies", nlohmann::json::array()}});
        WritePackage("StreamingAssets",
                     {{"AssetBundleManifest", "AssetBundleManifest", nlohmann::json{{"bundles", bundles}}.dump()}});
    }
    // PNG is lossless, so pixels read back from a page can be compared exactly with the source
    // texture.
    static PackageSource Png(const std::string& name, const Texture2D& tex) {
        auto png = tex.EncodeToPNG();
        return {name, "Texture2D", std::string(png.begin(), png.end())};
    }

    // Registers both managers and brings the resource manager up; false when it never got ready.
    bool StartManagers() {
        App::Instance().AddManager<ResourceManager>("ResourceManager");
        App::Instance().AddManager<AtlasManager>("AtlasManager");
        bool ready = false;
        App::resourceManager()->Init("StreamingAssets", [&] { ready = true; });
        return engine().runUntil([&] { return ready; }, 30);
    }
    bool InitAtlas(int maxFrames) {
        bool done = false;
        App::atlasManager()->Init([&] { done = true; });
        // The action may run inside Init itself; otherwise frames are stepped until it does, or
        // until maxFrames is used up.
        return done || engine().runUntil([&] { return done; }, maxFrames);
    }

    bv::test::TempDir m_Dir{"bv-atlas"};
};

TEST_F(AtlasResourceTest, LooseImagesFromPackagesGoOntoRuntimePages) {
    auto a = MakeImage(40, 20, 1, "a.png");
    auto b = MakeImage(16, 16, 2, "b.png");
    WriteManifest({kAtlasPackage, kIconsPackage});
    // The package loads but holds none of the ten atlases, so Icons has no packed atlas and its
    // images take the runtime page route.
    WritePackage(kAtlasPackage, {{"readme.txt", "TextAsset", "no packed atlases here"}});
    WritePackage(kIconsPackage, {Png("a.png", *a), Png("b.png", *b)});
    ASSERT_TRUE(StartManagers());
    ASSERT_TRUE(InitAtlas(30));
    EXPECT_TRUE(AtlasManager::m_AtlasMap.empty());

    AtlasManager* atlas = App::atlasManager();
    auto sa = atlas->GetSprite("Icons", "a.png");
    auto sb = atlas->GetSprite("Icons", "b.png");
    ASSERT_NE(sa, nullptr);
    ASSERT_NE(sb, nullptr);
    auto page = AtlasManager::m_DynamicAtlasMap["Icons"].at(0);
    EXPECT_EQ(sa->texture(), page);
    EXPECT_EQ(sb->texture(), page);
    // Compares the page at the sprite's own rectangle, so a wrong place and a wrong decoding would
    // both fail.
    EXPECT_TRUE(PixelsAt(*page, *a, int(sa->rect().x), int(sa->rect().y)));
    EXPECT_TRUE(PixelsAt(*page, *b, int(sb->rect().x), int(sb->rect().y)));

    // Not a runtime atlas: the decoded image itself.
    auto plain = atlas->GetSprite("head", "x.png");
    // No package here holds x.png, so the request ends in null and a logged error.
    EXPECT_EQ(plain, nullptr);
    EXPECT_TRUE(log().contains(LogType::Error, "Can't find texture!  name = x.png"));
}

// The flags say whether the atlas package is named in the manifest and whether its file is
// written; error is text that the log must then contain.
struct InitCase {
    const char* what;
    bool listed;
    bool onDisk;
    const char* error;
};
// Lets gtest show the case by its description instead of dumping the struct's bytes.
void PrintTo(const InitCase& c, std::ostream* os) { *os << c.what; }

class AtlasInitTest : public AtlasResourceTest, public ::testing::WithParamInterface<InitCase> {};

// Init must answer even when the packed atlases cannot be had: the boot waits for it.
TEST_P(AtlasInitTest, CompletesWhateverHappensToThePackedAtlases) {
    const InitCase& c = GetParam();
    WriteManifest(c.listed ? std::vector<std::string>{kAtlasPackage} : std::vector<std::string>{});
    if (c.onDisk) WritePackage(kAtlasPackage, {{"readme.txt", "TextAsset", "empty"}});
    ASSERT_TRUE(StartManagers());
    // Init has to finish within 30 frames in all three cases, with an empty atlas map as the
    // result.
    EXPECT_TRUE(InitAtlas(30));
    EXPECT_TRUE(AtlasManager::m_AtlasMap.empty());
    EXPECT_TRUE(log().contains(LogType::Error, c.error)) << testing::PrintToString(log().messages(LogType::Error));
}

// Each case stops at a later or earlier stage: the package opens but lacks the asset, its name is
// unknown to the manifest, or it is listed but its file can't be loaded.
INSTANTIATE_TEST_SUITE_P(
    PackedAtlases, AtlasInitTest,
    ::testing::Values(
        InitCase{"package without the atlases", true, true, "Resource Do not Exist!! => common.spriteatlas"},
        InitCase{"package not in the manifest", false, false,
                 "No AssetBundle Named:>>resourcesdynamic_artres_atlas.unity3d"},
        InitCase{"package listed but missing", true, false,
                 "OnLoadAssetError--->>>resourcesdynamic_artres_atlas.unity3d"}));

}  // namespace
}  // namespace bv::fw::test
