/*
 * Follows assets from package bytes to loaded objects, and checks the dependency manifest and the
 * material format on their own. The bundle tests mostly start from SampleBundle, which builds a
 * package in memory and opens it as a bundle; two of its entries are there to fail when they are
 * loaded. The manifest tests first query a graph built with Add, then send one through JSON and a
 * package and compare the answers. The malformed JSON cases call FromJson directly and expect
 * exceptions, whereas a bundle turns a failed load into null and a logged error.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/JsonAsset.h"
#include "engine/content/Material.h"
#include "engine/content/PackageWriter.h"
#include "engine/content/Shader.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Log.h"
#include "engine/io/MemoryStream.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

// Writes the RIFF headers by hand, so the clip's length is known exactly: 800 frames at 8000 a
// second. The sample value 0x80 is the midpoint of unsigned 8-bit PCM, which is silence.
std::string TinyWav() {
    // 8 kHz mono 8-bit, 800 frames: 0.1 s.
    std::string data(800, '\x80');
    // WAV numbers are little-endian, so the low byte goes first: 800 is 0x320 and becomes 20 03 00
    // 00.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // In order: PCM format, one channel, sample rate, bytes per second, bytes per frame and bits
    // per sample. The fields add up to the 16 bytes announced as the chunk's size below.
    std::string fmt = u16(1) + u16(1) + u32(8000) + u32(8000) + u16(1) + u16(8);
    std::string body = "WAVEfmt " + u32(16) + fmt + "data" + u32(800) + data;
    // The RIFF size counts what follows it, so it is the size of the body, 836 bytes, without the
    // eight bytes written here in front.
    return "RIFF" + u32(uint32_t(body.size())) + body;
}

std::shared_ptr<AssetBundle> SampleBundle() {
    const std::string material = R"({"shader":"UI/Gray","floats":{"_Amount":0.5},
        "colors":{"_Color":[1,0.5,0.25]},"vectors":{"_Offset":[1,2,3,4]},"textures":{"_MainTex":"ArtRes/UI/gray.png"}})";
    // The writer takes the broken JSON and the unknown type as they are, because it does not look
    // into an entry's content. Both only fail when the asset is loaded.
    auto bytes = BuildPackage({
        {"Main.lua.bytes", "TextAsset", "print('main')"},
        {"ui_gray.mat", "Material", material, Compression::Zstd},
        {"Additive.shader", "Shader", R"({"name":"Particles/Additive"})"},
        {"hit.effect", "EffectPack", R"({"entries":[{"name":"spark"}]})"},
        {"pop.tween", "TweenPack", R"({"tweens":[1,2]})"},
        {"click.wav", "AudioClip", TinyWav()},
        {"broken.mat", "Material", "{not json"},
        {"strange.thing", "NoSuchType", "x"},
    });
    return AssetBundle::LoadFromStream(std::make_shared<MemoryStream>(std::move(bytes), false), "ui.unity3d");
}

TEST(AssetBundleTest, LoadsEveryBuiltInType) {
    auto bundle = SampleBundle();
    EXPECT_EQ(bundle->name(), "ui.unity3d");
    // Listing the names loads nothing, so the two entries that cannot be loaded are counted too.
    EXPECT_EQ(bundle->GetAllAssetNames().size(), 8u);

    auto text = bundle->LoadAsset<TextAsset>("Main.lua.bytes");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "print('main')");
    EXPECT_EQ(text->name(), "Main.lua.bytes");

    auto mat = bundle->LoadAsset<Material>("ui_gray.mat");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->shaderName(), "UI/Gray");
    EXPECT_EQ(mat->GetFloat("_Amount"), 0.5f);
    // The JSON gives three components, and the missing alpha becomes 1.
    EXPECT_EQ(mat->GetColor("_Color"), (MaterialColor{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(mat->GetVector("_Offset"), (MaterialVector{1, 2, 3, 4}));
    EXPECT_EQ(mat->GetTexture("_MainTex"), "ArtRes/UI/gray.png");
    EXPECT_FALSE(mat->GetFloat("_Missing"));

    auto shader = bundle->LoadAsset<Shader>("Additive.shader");
    ASSERT_TRUE(shader);
    // A shader takes its name from its JSON, not from the entry it was stored under, unlike the
    // text asset above.
    EXPECT_EQ(shader->name(), "Particles/Additive");

    auto effect = bundle->LoadAsset<EffectPackAsset>("hit.effect");
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->json()["entries"][0]["name"], "spark");
    EXPECT_EQ(effect->typeName(), "EffectPack");
    EXPECT_TRUE(bundle->LoadAsset<TweenPackAsset>("pop.tween"));

    auto clip = bundle->LoadAsset<AudioClip>("click.wav");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);
}

TEST(AssetBundleTest, MissingWrongOrBrokenAssetsGiveNullAndAReason) {
    auto bundle = SampleBundle();
    // Started after the bundle is built, so it holds only what the loads below report. The error
    // count has to be checked straight after the absent name, before the later loads add errors of
    // their own.
    auto capture = LogCapture::Start();
    EXPECT_EQ(bundle->LoadAsset("nope.png"), nullptr);
    EXPECT_EQ(capture->count(LogType::Error), 0u) << "a missing asset is the caller's to report";
    EXPECT_EQ(bundle->LoadAsset<Material>("Main.lua.bytes"), nullptr) << "another type";
    EXPECT_EQ(bundle->LoadAsset("broken.mat"), nullptr);
    EXPECT_TRUE(capture->contains(LogType::Error, "broken.mat"));
    EXPECT_EQ(bundle->LoadAsset("strange.thing"), nullptr);
    EXPECT_TRUE(capture->contains(LogType::Error, "no loader for type 'NoSuchType'"));
}

// A second load returns the same object. Unload(false) only lets go of the assets, so one with
// another holder lives on, while Unload(true) destroys them even when they are held. The shared
// pointer stays valid in both cases, which is why isDestroyed can still be asked.
TEST(AssetBundleTest, AssetsAreLoadedOnceAndOwnedUntilUnload) {
    auto bundle = SampleBundle();
    auto a = bundle->LoadAsset("Main.lua.bytes");
    EXPECT_EQ(bundle->LoadAsset("Main.lua.bytes"), a);

    bundle->Unload(false);
    EXPECT_FALSE(a->isDestroyed()) << "kept alive by its holder";
    EXPECT_EQ(bundle->LoadAsset("Main.lua.bytes"), nullptr);

    auto other = SampleBundle();
    auto mat = other->LoadAsset("ui_gray.mat");
    other->Unload(true);
    EXPECT_TRUE(mat->isDestroyed());
}

// A file that does not exist and one that is no package end in the same exception type, so a
// caller needs a single handler.
TEST(AssetBundleTest, UnreadablePackagesAreErrors) {
    test::TempDir dir;
    EXPECT_THROW(AssetBundle::LoadFromFile((dir / "missing.unity3d").string(), "missing.unity3d"), PackageError);
    test::WriteFile(dir / "junk.unity3d", "this is not a package at all, friend");
    EXPECT_THROW(AssetBundle::LoadFromFile((dir / "junk.unity3d").string(), "junk.unity3d"), PackageError);
}

TEST(AssetLoaderRegistryTest, RegistrationPointForOtherLibraries) {
    AssetLoaderRegistry registry;
    RegisterContentAssetLoaders(registry);
    EXPECT_FALSE(registry.IsRegistered("Texture2D"));
    // The loader adds "!" to the name, so the last check proves that this function made the
    // object.
    registry.Register("Texture2D", [](const std::string& name, std::vector<uint8_t> bytes) -> std::shared_ptr<Object> {
        return std::make_shared<TextAsset>(name + "!", std::move(bytes));
    });
    auto bytes = BuildPackage({{"a.png", "Texture2D", "png"}});
    // The bundle is handed a plain pointer to the registry. The registry is declared first and so
    // is destroyed after it.
    auto bundle = AssetBundle::LoadFromStream(std::make_shared<MemoryStream>(bytes), "t.unity3d", &registry);
    auto asset = bundle->LoadAsset("a.png");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->name(), "a.png!");
}

// The full list is built depth first, with each bundle placed after what it needs. From a: b leads
// to d, giving d, b; then c finds d already listed and leads to e, whose link back to a is
// dropped, giving e, c. The bundle asked about is never in its own list, so d, which names only
// itself, gets an empty one.
TEST(AssetBundleManifestTest, DependenciesDirectAndFull) {
    AssetBundleManifest m;
    // a -> b, c; b -> d; c -> d, e; e -> a (a cycle back to the root); d -> d (self)
    m.Add("a", {"b", "c"});
    m.Add("b", {"d"});
    m.Add("c", {"d", "e"});
    m.Add("d", {"d"});
    m.Add("e", {"a"});
    m.Add("lone", {});
    // A second entry with the same name is refused and the first one stays: a still has b and c
    // below.
    EXPECT_FALSE(m.Add("a", {}));
    EXPECT_EQ(m.GetAllAssetBundles(), (std::vector<std::string>{"a", "b", "c", "d", "e", "lone"}));
    EXPECT_EQ(m.GetDirectDependencies("c"), (std::vector<std::string>{"d", "e"}));
    EXPECT_EQ(m.GetAllDependencies("a"), (std::vector<std::string>{"d", "b", "e", "c"}));
    EXPECT_EQ(m.GetAllDependencies("e"), (std::vector<std::string>{"d", "b", "c", "a"}));
    EXPECT_EQ(m.GetAllDependencies("d"), std::vector<std::string>{});
    EXPECT_TRUE(m.GetAllDependencies("lone").empty());
    EXPECT_TRUE(m.GetAllDependencies("unknown").empty());
    EXPECT_TRUE(m.GetDirectDependencies("unknown").empty());
}

TEST(AssetBundleManifestTest, StoredInTheStreamingAssetsPackage) {
    AssetBundleManifest m;
    m.Add("lua_game.unity3d", {});
    // Names shared.unity3d before it has been added, so the order of the Add calls does not
    // matter.
    m.Add("ui/resourcesdynamic_ui.unity3d", {"lua_game.unity3d", "shared.unity3d"});
    m.Add("shared.unity3d", {});
    auto bytes = BuildPackage({{AssetBundleManifest::kAssetName, "AssetBundleManifest", m.ToJson()}});
    auto bundle = AssetBundle::LoadFromStream(std::make_shared<MemoryStream>(bytes), AssetBundleManifest::kPackageName);
    auto back = bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetAllAssetBundles(), m.GetAllAssetBundles());
    EXPECT_EQ(back->GetAllDependencies("ui/resourcesdynamic_ui.unity3d"),
              (std::vector<std::string>{"lua_game.unity3d", "shared.unity3d"}));
}

TEST(AssetBundleManifestTest, BadJsonIsAnError) {
    // In order: no JSON at all, a root that is not an object, bundles that are not a list, an
    // entry without a name, a dependency that is not a string, and a name used twice. Add only
    // returns false for the last of these, but in a file it is an error.
    for (const char* text : {"", "[]", R"({"bundles":{}})", R"({"bundles":[{"dependencies":[]}]})",
                             R"({"bundles":[{"name":"a","dependencies":[1]}]})",
                             R"({"bundles":[{"name":"a"},{"name":"a"}]})"}) {
        EXPECT_THROW(AssetBundleManifest::FromJson(text), std::runtime_error) << text;
    }
}

// The values are compared exactly, so the JSON has to carry enough digits to give back the same
// float for numbers such as 0.1.
TEST(MaterialTest, JsonRoundTripAndBadProperties) {
    Material m("m", "Standard");
    m.SetFloat("_Glossiness", 0.25f);
    m.SetColor("_Color", {0.1f, 0.2f, 0.3f, 0.4f});
    m.SetTexture("_MainTex", "a/b.png");
    auto back = Material::FromJson("m", m.ToJson());
    EXPECT_EQ(back->floats(), m.floats());
    EXPECT_EQ(back->colors(), m.colors());
    EXPECT_EQ(back->textures(), m.textures());
    // The shader name is required, and each property must have the right type. A colour with two
    // components is refused, although the three in SampleBundle are enough.
    for (const char* text : {R"({"floats":{}})", R"({"shader":1})", R"({"shader":"s","floats":{"a":"x"}})",
                             R"({"shader":"s","colors":{"c":[1,2]}})", R"({"shader":"s","textures":{"t":3}})",
                             R"({"shader":"s","vectors":[]})"}) {
        EXPECT_THROW(Material::FromJson("bad", text), std::runtime_error) << text;
    }
}

}  // namespace
}  // namespace bv
