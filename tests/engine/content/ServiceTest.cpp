/*
 * Drives the AssetBundleService through package loading, typed asset loading, async requests and
 * unloading, using small packages built in memory. A package enters from a path, a URL, an archive
 * entry or a stream, is held by the service under its name, and then answers asset requests by
 * entry name and type. Template references are followed from one loaded package to another by
 * turning a path into a package name. Tests of async calls have to step the engine, or call
 * CompleteNow, before a request yields its result.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include "engine/content/AssetResolver.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "engine/task/TaskScheduler.h"
#include "tests/engine/content/TemplateTestTypes.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace bv {
namespace {

using test::Badge;

// Equals what AssetResolver::PackageNameOf gives for ResourcesDynamic/UI/Common: lower case,
// slashes turned to underscores, .unity3d added. The panel's references find the package by this
// name, so renaming it breaks the template test.
const char* kCommon = "resourcesdynamic_ui_common.unity3d";

std::vector<uint8_t> CommonPackage() {
    return BuildPackage({
        {"btn.png", "Sprite", test::SpriteEntry(8, 4, {{"pivot", {0, 1}}, {"pixelsPerUnit", 50}, {"border", {1, 2, 3, 0}}})},
        {"bg.png", "Texture2D", test::SolidPng(2, 2, {0, 0, 255, 255})},
        {"readme.txt", "TextAsset", "hello"},
    });
}

// References btn.png, which CommonPackage holds, and gone.png, which it lacks, so one template
// covers both a resolved and a failed reference.
std::vector<uint8_t> PanelPackage() {
    const std::string panel = R"({"root": {"name": "Login", "components": [
        {"type": "Badge", "icon": "ResourcesDynamic/UI/Common/btn.png",
         "frames": ["ResourcesDynamic/UI/Common/btn.png", "ResourcesDynamic/UI/Common/gone.png"]}]}})";
    return BuildPackage({{"Login.prefab", "ObjectTemplate", panel, Compression::Zstd}});
}

class ServiceTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        test::EnsureBadgeRegistered();
    }
    AssetBundleService& service() { return engine().extension<AssetBundleService>(); }
    std::string WritePackage(const std::string& name, const std::vector<uint8_t>& bytes) {
        auto path = m_Dir / name;
        test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return path.string();
    }
    test::TempDir m_Dir;
};

TEST_F(ServiceTest, LoadsByPathAndUrlAndListsLoadedPackagesByName) {
    std::string path = WritePackage(kCommon, CommonPackage());
    auto byPath = service().LoadFromFile(path);
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->name(), kCommon);
    EXPECT_EQ(service().GetLoadedAssetBundle(kCommon), byPath);

    // The same name again is refused while the first is loaded.
    EXPECT_EQ(service().LoadFromFile("file://" + path), nullptr);
    EXPECT_TRUE(log().contains(LogType::Error, "another AssetBundle with the same name is already loaded"));
    EXPECT_EQ(service().GetAllLoadedAssetBundles().size(), 1u);

    EXPECT_TRUE(service().Unload(*byPath, false));
    EXPECT_FALSE(service().Unload(*byPath, false));
    auto byUrl = service().LoadFromFile("file://" + path);
    ASSERT_TRUE(byUrl);
    EXPECT_EQ(service().GetAllLoadedAssetBundles(), std::vector{byUrl});
}

TEST_F(ServiceTest, LoadsFromInsideTheAppPackage) {
    std::string apk = (m_Dir / "app.apk").string();
    auto bytes = CommonPackage();
    int err = 0;
    zip_t* z = zip_open(apk.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(z);
    // The final 0 leaves ownership of the buffer with the test. libzip reads it when the archive
    // is written, so bytes has to outlive zip_close.
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(z, (std::string("assets/") + kCommon).c_str(), src, 0), 0);
    ASSERT_EQ(zip_close(z), 0);

    // The part before !/ names the archive and the part after it the entry inside; the package
    // name is the last path component.
    auto bundle = service().LoadFromFile("jar:file://" + apk + "!/assets/" + kCommon);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->name(), kCommon);
    EXPECT_TRUE(service().LoadAsset<TextAsset>(*bundle, "readme.txt"));
}

TEST_F(ServiceTest, BadLocationsAndDamagedPackagesAreLoggedNulls) {
    auto damaged = CommonPackage();
    damaged[20] ^= 0xff;  // the TOC offset
    struct Case {
        std::string location;
        uint32_t crc;
        const char* logged;
    };
    // A crc of 0 asks for no check, as the good package loaded with 0 in the async test shows, so
    // 12345 against an intact package isolates the checksum failure.
    const Case cases[] = {
        {(m_Dir / "missing.unity3d").string(), 0, "Unable to open AssetBundle"},
        {"http://127.0.0.1:1/x.unity3d", 0, "only local locations"},
        {WritePackage("damaged.unity3d", damaged), 0, "Failed to read AssetBundle 'damaged.unity3d'"},
        {WritePackage("crc.unity3d", CommonPackage()), 12345, "CRC mismatch"},
    };
    for (const auto& c : cases) {
        // Without this a message from an earlier case could satisfy the check for a later one.
        log().clear();
        EXPECT_EQ(service().LoadFromFile(c.location, c.crc), nullptr) << c.location;
        EXPECT_TRUE(log().contains(LogType::Error, c.logged)) << c.location;
    }
    EXPECT_TRUE(service().GetAllLoadedAssetBundles().empty());
    EXPECT_EQ(service().LoadFromStream(nullptr, "x.unity3d"), nullptr);
}

TEST_F(ServiceTest, AssetsLoadAsTheAskedType) {
    auto bundle = service().LoadFromStream(test::StreamOf(CommonPackage()), kCommon);
    ASSERT_TRUE(bundle);
    auto sprite = service().LoadAsset<Sprite>(*bundle, "btn.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect().width, 8);
    EXPECT_EQ(sprite->normalizedPivot(), (Vector2{0, 1}));
    EXPECT_EQ(sprite->pixelsPerUnit(), 50);
    EXPECT_EQ(sprite->border(), (Vector4{1, 2, 3, 0}));
    EXPECT_EQ(sprite->texture()->GetPixel(3, 3), (Color32{255, 0, 0, 255}));
    // The sprite's texture answers for the same name.
    EXPECT_EQ(service().LoadAsset<Texture2D>(*bundle, "btn.png"), sprite->texture());

    auto texture = service().LoadAsset<Texture2D>(*bundle, "bg.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 2);
    // The conversion runs one way: a sprite entry also answers as Texture2D, but a plain texture
    // entry does not become a Sprite.
    EXPECT_EQ(service().LoadAsset<Sprite>(*bundle, "bg.png"), nullptr);
    EXPECT_EQ(service().LoadAsset<Texture2D>(*bundle, "readme.txt"), nullptr);
    EXPECT_EQ(service().LoadAsset<TextAsset>(*bundle, "nothing.txt"), nullptr);
    EXPECT_TRUE(service().LoadAsset(*bundle, "readme.txt", AssetType::Any()));

    // Unloading with the objects destroys them; without, they live on.
    service().Unload(*bundle, true);
    // The shared_ptr still holds the memory, so asking is valid; IsNull reports the destroyed
    // state, which is separate from the reference count.
    EXPECT_TRUE(IsNull(sprite.get()));
    auto again = service().LoadFromStream(test::StreamOf(CommonPackage()), kCommon);
    auto kept = service().LoadAsset<TextAsset>(*again, "readme.txt");
    service().Unload(*again, false);
    EXPECT_FALSE(IsNull(kept.get()));
    EXPECT_EQ(kept->text(), "hello");
}

TEST_F(ServiceTest, AsyncLoadsCompleteOnALaterFrame) {
    std::string path = WritePackage(kCommon, CommonPackage());
    auto create = service().LoadFromFileAsync(path, 0, "0123456789abcdef");
    // The call itself loads nothing visible: until a frame is stepped the request is open, its
    // bundle is null and the service lists no package.
    EXPECT_FALSE(create->isDone());
    EXPECT_EQ(create->assetBundle(), nullptr);
    EXPECT_TRUE(service().GetAllLoadedAssetBundles().empty());
    engine().step();
    ASSERT_TRUE(create->isDone());
    ASSERT_TRUE(create->assetBundle());
    EXPECT_EQ(create->progress(), 1.0f);

    auto asset = service().LoadAssetAsync(create->assetBundle(), "btn.png", AssetType::Of<Sprite>());
    EXPECT_FALSE(asset->isDone());
    engine().step();
    ASSERT_TRUE(asset->isDone());
    EXPECT_TRUE(asset->assetAs<Sprite>());

    // A second load of a loaded name completes with nothing.
    auto twice = service().LoadFromStreamAsync(test::StreamOf(CommonPackage()), kCommon);
    engine().step();
    // A refused load still reports done, so code waiting on the request is released and has to
    // test assetBundle() for null.
    EXPECT_TRUE(twice->isDone());
    EXPECT_EQ(twice->assetBundle(), nullptr);
}

TEST_F(ServiceTest, CompleteNowFinishesAPendingLoadInTheCallingFrame) {
    std::string path = WritePackage(kCommon, CommonPackage());
    auto create = service().LoadFromFileAsync(path);
    // True means this call finished a pending request; false below covers one that was already
    // done and a null pointer.
    ASSERT_TRUE(service().CompleteNow(create));
    ASSERT_TRUE(create->isDone());
    ASSERT_TRUE(create->assetBundle());
    // Done already: nothing left to finish, and the next frame does not load it twice.
    EXPECT_FALSE(service().CompleteNow(create));
    engine().step();
    EXPECT_EQ(service().GetAllLoadedAssetBundles().size(), 1u);

    auto asset = service().LoadAssetAsync(create->assetBundle(), "btn.png", AssetType::Of<Sprite>());
    ASSERT_TRUE(service().CompleteNow(asset));
    EXPECT_TRUE(asset->assetAs<Sprite>());
    // The empty pointer carries its type because CompleteNow takes both kinds of request, and a
    // bare nullptr would not say which.
    EXPECT_FALSE(service().CompleteNow(std::shared_ptr<AssetBundleRequest>()));
}

class Loader : public Behaviour {
public:
    std::vector<std::string> journal;
};

// Awaits the package and then the text asset, writing one journal entry after each wait. path is
// taken by value so the string lives in the coroutine frame across suspensions; self and service
// are raw pointers and have to outlive the task. A failed package load ends the task after the
// first entry, so a caller waiting for two entries needs a frame limit.
Task LoadBoth(Loader* self, AssetBundleService* service, std::string path) {
    auto create = service->LoadFromFileAsync(path);
    co_await create;
    self->journal.push_back("package " + std::to_string(Engine::current()->time().frameCount));
    if (!create->assetBundle()) co_return;
    auto request = service->LoadAssetAsync(create->assetBundle(), "readme.txt", AssetType::Of<TextAsset>());
    co_await request;
    auto text = request->assetAs<TextAsset>();
    self->journal.push_back("asset " + (text ? text->text() : std::string("null")));
}

TEST_F(ServiceTest, FrameTasksAwaitPackageAndAssetLoads) {
    std::string path = WritePackage(kCommon, CommonPackage());
    auto* loader = GameObject::Create("Loader")->AddComponent<Loader>();
    StartTask(loader, LoadBoth(loader, &service(), path));
    engine().runUntil([&] { return loader->journal.size() == 2; }, 10);
    ASSERT_EQ(loader->journal.size(), 2u);
    // Pins the timing: the task resumes after the package load while the frame count is 1.
    EXPECT_EQ(loader->journal[0], "package 1");
    EXPECT_EQ(loader->journal[1], "asset hello");
}

TEST_F(ServiceTest, TemplateReferencesResolveThroughLoadedPackages) {
    auto common = service().LoadFromStream(test::StreamOf(CommonPackage()), kCommon);
    auto panels = service().LoadFromStream(test::StreamOf(PanelPackage()), "resourcesdynamic_ui_login.unity3d");
    auto tpl = service().LoadAsset<ObjectTemplate>(*panels, "Login.prefab");
    ASSERT_TRUE(tpl);
    GameObject* login = tpl->Instantiate();
    auto* badge = login->GetComponent<Badge>();
    ASSERT_TRUE(badge && badge->icon);
    // Pointer equality shows that the template shares the package's sprite rather than decoding
    // its own copy.
    EXPECT_EQ(badge->icon, service().LoadAsset<Sprite>(*common, "btn.png"));
    // The missing sprite keeps its slot as null, so frames[1] still lines up with the second path
    // in the JSON.
    ASSERT_EQ(badge->frames.size(), 2u);
    EXPECT_EQ(badge->frames[0], badge->icon);
    EXPECT_EQ(badge->frames[1], nullptr);
    EXPECT_TRUE(log().contains(LogType::Error, "Login.prefab: /root/components/0/frames/1: package "
                                               "resourcesdynamic_ui_common.unity3d has no Sprite 'gone.png'"));

    // Without the dependency the reference reads as null and says why.
    service().UnloadAllAssetBundles(false);
    // Reloads the panel so that a new template resolves its paths with the common package gone,
    // instead of reusing the earlier template's sprites.
    auto alone = service().LoadFromStream(test::StreamOf(PanelPackage()), "resourcesdynamic_ui_login.unity3d");
    auto orphan = service().LoadAsset<ObjectTemplate>(*alone, "Login.prefab");
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->Instantiate()->GetComponent<Badge>()->icon, nullptr);
    EXPECT_TRUE(log().contains(LogType::Error,
                               "Login.prefab: /root/components/0/icon: package resourcesdynamic_ui_common.unity3d"));
}

TEST_F(ServiceTest, UnloadingEverythingLeavesNothingAlive) {
    size_t before = Object::LiveCount();
    {
        // Inside this block the shared_ptrs held by the test go out of scope before the count is
        // compared; one left over could keep an object alive.
        service().LoadFromStream(test::StreamOf(CommonPackage()), kCommon);
        auto panels = service().LoadFromStream(test::StreamOf(PanelPackage()), "resourcesdynamic_ui_login.unity3d");
        auto tpl = service().LoadAsset<ObjectTemplate>(*panels, "Login.prefab");
        ASSERT_TRUE(tpl);
        // The instance is a scene object rather than a package asset, so it is destroyed by hand
        // before the unload.
        Object::DestroyImmediate(tpl->Instantiate());
        auto pending = service().LoadAssetAsync(panels, "Login.prefab", AssetType::Of<ObjectTemplate>());
        engine().step();
        EXPECT_TRUE(pending->assetAs<ObjectTemplate>());
    }
    service().UnloadAllAssetBundles(true);
    EXPECT_TRUE(service().GetAllLoadedAssetBundles().empty());
    EXPECT_EQ(Object::LiveCount(), before);
}

TEST(AssetResolverTest, NamesPackagesAndSplitsPathsByTheResourceRule) {
    EXPECT_EQ(AssetResolver::PackageNameOf("ResourcesDynamic/ArtRes/Effects"), "resourcesdynamic_artres_effects.unity3d");
    EXPECT_EQ(AssetResolver::PackageNameOf("A/B/"), "a_b.unity3d");
    EXPECT_EQ(AssetResolver::PackageNameOf("x.unity3d"), "x.unity3d");
    struct Case {
        const char* path;
        bool ok;
        const char* directory;
        const char* asset;
    };
    // The split falls at the last slash before the first dot. In a/b.c/d.png the first dot is
    // inside b.c, so the directory is a and the asset is b.c/d.png. A path with no dot, or no
    // slash ahead of it, is refused.
    const Case cases[] = {
        {"ResourcesDynamic/ArtRes/Materials/UI/ui_gray.mat", true, "ResourcesDynamic/ArtRes/Materials/UI", "ui_gray.mat"},
        {"a/b.c/d.png", true, "a", "b.c/d.png"},
        {"nodot/path", false, "", ""},
        {"file.png", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string dir, asset;
        EXPECT_EQ(AssetResolver::SplitAssetPath(c.path, dir, asset), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(dir, c.directory);
            EXPECT_EQ(asset, c.asset);
        }
    }
}

TEST_F(ServiceTest, ManifestListsPackagesAndDependencies) {
    AssetBundleManifest manifest;
    manifest.Add("a.unity3d", {"b.unity3d"});
    manifest.Add("b.unity3d", {"c.unity3d"});
    manifest.Add("c.unity3d", {});
    auto bytes = BuildPackage({{AssetBundleManifest::kAssetName, "AssetBundleManifest", manifest.ToJson()}});
    EXPECT_EQ(service().GetManifest(), nullptr);
    ASSERT_TRUE(service().LoadFromStream(test::StreamOf(bytes), AssetBundleManifest::kPackageName));
    auto loaded = service().GetManifest();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetAllAssetBundles(), (std::vector<std::string>{"a.unity3d", "b.unity3d", "c.unity3d"}));
    EXPECT_EQ(loaded->GetDirectDependencies("a.unity3d"), std::vector<std::string>{"b.unity3d"});
    // Indirect dependencies come first: a needs b and b needs c, so the order is c, b, and loading
    // in list order puts a package after what it needs.
    EXPECT_EQ(loaded->GetAllDependencies("a.unity3d"), (std::vector<std::string>{"c.unity3d", "b.unity3d"}));
}

}  // namespace
}  // namespace bv
