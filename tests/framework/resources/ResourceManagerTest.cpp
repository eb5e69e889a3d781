// The resource manager on real packages: the app package zip, the update directory, the manifest.
#include "engine/content/TextAsset.h"
#include "tests/framework/resources/ResourceTestFixture.h"
#include "tests/framework/resources/TestKeys.h"

namespace bv::fw::test {
namespace {

// Checks the manager by the state it leaves behind: the packages it holds and their counts, what
// the engine has loaded, and the errors logged. Many tests ship a chain of three packages,
// initialise the manager, then load by asset path or package key, either synchronously or by
// stepping the engine until a callback has run. Packages and assets are counted separately: an
// uncached request raises its package once and each asset it takes once, while loading or
// preloading a package alone leaves that package's own count at 0. Content must be in place before
// initialisation, which reads the manifest from it.
const std::string kEffects = "resourcesdynamic_artres_effects.unity3d";
const std::string kCommon = "resourcesdynamic_uires_common.unity3d";
const std::string kBase = "resourcesdynamic_uires_base.unity3d";

// Turns a null pointer or an object of another type into "<null>", so tests can compare results as
// strings without checking the pointer first.
std::string TextOf(const std::shared_ptr<Object>& o) {
    auto t = std::dynamic_pointer_cast<TextAsset>(o);
    return t ? t->text() : "<null>";
}

class ResourceManagerTest : public ResourceTest {
protected:
    // effects (hit.txt, miss.txt) depends on common, which depends on base.
    void ShipChain() {
        // The listing order is also the manifest order, but loading follows the dependencies:
        // base, then common, then effects.
        Ship({{kBase, {Text("base.txt", "base")}, {}},
              {kCommon, {Text("common.txt", "common")}, {kBase}},
              {kEffects, {Text("hit.txt", "hit"), Text("miss.txt", "miss")}, {kCommon}}});
    }
};

TEST_F(ResourceManagerTest, ResolvesPackageAndAssetKeysThroughTheManifest) {
    // The second package sits in a subdirectory that the lookup key does not mention, so it has to
    // be found by its file name.
    Ship({{kEffects, {Text("hit.txt", "x")}, {}}, {"sub/resourcesdynamic_uires_login.unity3d", {Text("a.txt", "a")}, {}}});
    EXPECT_EQ(rm()->GetRealAssetBundlePath("StreamingAssets"), "StreamingAssets");
    // Before Init only the manifest package resolves.
    EXPECT_EQ(rm()->GetRealAssetBundlePath("ResourcesDynamic/ArtRes/Effects"), std::nullopt);
    ASSERT_TRUE(InitResources());

    // Keys are matched in lower case, with both kinds of slash read as underscores and the suffix
    // added: "ResourcesDynamic/UIRes\\Login" becomes resourcesdynamic_uires_login.unity3d, which
    // the manifest lists under "sub/". A trailing slash, or an asset name after the suffix, is
    // dropped.
    struct Case {
        std::string key;
        std::optional<std::string> expected;
    } cases[] = {
        {"ResourcesDynamic/ArtRes/Effects", kEffects},
        {"RESOURCESDYNAMIC_ARTRES_EFFECTS", kEffects},
        {"resourcesdynamic_artres_effects.unity3d/hit.png", kEffects},
        {"ResourcesDynamic/ArtRes/Effects/", kEffects},
        {"ResourcesDynamic/UIRes\\Login", "sub/resourcesdynamic_uires_login.unity3d"},
        {"StreamingAssets", "StreamingAssets"},
        {"ResourcesDynamic/Nope", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(rm()->GetRealAssetBundlePath(c.key), c.expected) << c.key;
    EXPECT_TRUE(ErrorContains("No AssetBundle Named:>>resourcesdynamic_nope.unity3d"));
    // The list keeps manifest order and leaves out the manifest package itself.
    EXPECT_EQ(rm()->GetAllAssetBundleList(), (std::vector<std::string>{kEffects, "sub/resourcesdynamic_uires_login.unity3d"}));
}

TEST_F(ResourceManagerTest, InitReadsTheManifestFromTheAppPackage) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    EXPECT_EQ(rm()->BaseDownloadingURL(), "jar:file://" + m_AppPath + "!/assets/");
    ASSERT_TRUE(rm()->Manifest());
    // Indirect dependencies are included, deepest first: effects names only common, yet base is
    // returned ahead of it.
    EXPECT_EQ(rm()->Manifest()->GetAllDependencies(kEffects), (std::vector<std::string>{kBase, kCommon}));
    // Reading the manifest counts as a request on its own package, so that package stays held at 1
    // after Init.
    EXPECT_EQ(Count("StreamingAssets"), 1);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ResourceManagerTest, InitWithoutAManifestPackageNeverReportsReady) {
    // The zip is readable but has no manifest package, so Init fails at its very first load.
    bv::test::MakeZip(m_AppPath, {{"assets/other.txt", "x"}});
    EXPECT_FALSE(InitResources());
    EXPECT_TRUE(ErrorContains("AsyncUseLoaded Failed:StreamingAssets"));
    EXPECT_TRUE(ErrorContains("OnLoadAssetError--->>>StreamingAssets"));
    // The failed request has to be removed as well, or the package would go on looking as if it
    // were being loaded.
    EXPECT_FALSE(rm()->HasLoadRequest("StreamingAssets"));
}

TEST_F(ResourceManagerTest, RequestsForOnePackageInOneFrameShareOneLoad) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    // Init has already loaded the manifest package, so only the difference from this value belongs
    // to the test.
    int loadsBefore = rm()->PackageLoadsStarted();
    std::vector<std::string> calls;
    rm()->LoadResource<TextAsset>("ResourcesDynamic/ArtRes/Effects/hit.txt",
                                  [&](std::shared_ptr<TextAsset> t) { calls.push_back("1:" + TextOf(t)); });
    rm()->LoadResource<TextAsset>("ResourcesDynamic/ArtRes/Effects/miss.txt",
                                  [&](std::shared_ptr<TextAsset> t) { calls.push_back("2:" + TextOf(t)); });
    // Neither callback may run inside the call that asked, because the package is not held yet.
    EXPECT_TRUE(calls.empty());
    engine().runUntil([&] { return calls.size() == 2; }, 30);
    EXPECT_EQ(calls, (std::vector<std::string>{"1:hit", "2:miss"}));
    // base, common, effects: one engine load each.
    EXPECT_EQ(rm()->PackageLoadsStarted() - loadsBefore, 3);
    EXPECT_EQ(EngineLoaded(), (std::vector<std::string>{"StreamingAssets", kBase, kCommon, kEffects}));
    // The count follows requests, not engine loads: two requests shared one load and left the
    // package at 2, while each asset was taken once.
    EXPECT_EQ(Count(kEffects), 2);
    EXPECT_EQ(AssetCount(kEffects + "/hit.txt"), 1);
    EXPECT_FALSE(rm()->HasLoadRequest(kEffects));

    // Cached now: the callback runs before the call returns, and no count moves.
    bool called = false;
    rm()->LoadResource<TextAsset>("ResourcesDynamic/ArtRes/Effects/hit.txt", [&](std::shared_ptr<TextAsset> t) {
        called = TextOf(t) == "hit";
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(Count(kEffects), 2);
}

TEST_F(ResourceManagerTest, DependenciesLoadFirstAndAreReleasedWithTheirDependant) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    auto hit = rm()->LoadResourceSync<TextAsset>("ResourcesDynamic/ArtRes/Effects/hit.txt");
    EXPECT_EQ(TextOf(hit), "hit");
    EXPECT_EQ(EngineLoaded(), (std::vector<std::string>{"StreamingAssets", kBase, kCommon, kEffects}));
    // base was held when common's load listed it; common was loaded fresh as a dependency.
    EXPECT_EQ(Count(kBase), 1);
    EXPECT_EQ(Count(kCommon), 0);
    EXPECT_EQ(Count(kEffects), 1);

    // effects drops from 1 to 0 and is unloaded, and the release passes on to its dependencies,
    // where base also drops from 1 to 0.
    rm()->UnloadAssetBundle("ResourcesDynamic/ArtRes/Effects");
    // common goes from 0 to -1 and is unloaded with the others.
    EXPECT_FALSE(Held(kEffects));
    EXPECT_FALSE(Held(kCommon));
    EXPECT_FALSE(Held(kBase));
    // The manifest package has a count of its own from Init, so unloading effects does not touch
    // it.
    EXPECT_EQ(EngineLoaded(), (std::vector<std::string>{"StreamingAssets"}));
    // The path is forgotten along with its package, although the asset object itself lives on.
    EXPECT_FALSE(rm()->IsCached("ResourcesDynamic/ArtRes/Effects/hit.txt"));
    // Not thorough: the asset stays alive and known.
    EXPECT_FALSE(hit->isDestroyed());
    EXPECT_EQ(AssetCount(kEffects + "/hit.txt"), 1);
}

TEST_F(ResourceManagerTest, AsynchronousDependantCountsMatchTheSynchronousOnes) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    bool done = false;
    // One request for two assets raises the package count once, unlike two separate requests,
    // which raise it to 2.
    rm()->LoadAsset<TextAsset>("ResourcesDynamic/ArtRes/Effects", {"hit.txt", "miss.txt"},
                               [&](const ResourceManager::Objects& r) {
                                   // A failed ASSERT returns from this lambda only. `done` then
                                   // stays false, and the ASSERT on the wait below ends the test.
                                   ASSERT_EQ(r.size(), 2u);
                                   EXPECT_EQ(TextOf(r[0]) + TextOf(r[1]), "hitmiss");
                                   done = true;
                               });
    ASSERT_TRUE(engine().runUntil([&] { return done; }, 30));
    EXPECT_EQ(Count(kBase), 1);
    EXPECT_EQ(Count(kCommon), 0);
    EXPECT_EQ(Count(kEffects), 1);
}

TEST_F(ResourceManagerTest, ADependencyAnotherRequestIsLoadingIsJoinedNotLoadedTwice) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    int loadsBefore = rm()->PackageLoadsStarted();
    std::vector<std::string> calls;
    // common's task starts loading base as its dependency; base's own request then joins that load.
    rm()->LoadResource<TextAsset>("ResourcesDynamic/UIRes/Common/common.txt", [&](std::shared_ptr<TextAsset> t) { calls.push_back(TextOf(t)); });
    rm()->LoadResource<TextAsset>("ResourcesDynamic/UIRes/Base/base.txt", [&](std::shared_ptr<TextAsset> t) { calls.push_back(TextOf(t)); });
    ASSERT_TRUE(engine().runUntil([&] { return calls.size() == 2; }, 30));
    // Sorted because the order in which the two packages finish is not part of what is tested.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"base", "common"}));
    // One load for common and one for base; a third would mean that base was opened again for its
    // own request.
    EXPECT_EQ(rm()->PackageLoadsStarted() - loadsBefore, 2);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ResourceManagerTest, ACyclicManifestLoadsWithoutEndlessRecursion) {
    const std::string a = "resourcesdynamic_a.unity3d", b = "resourcesdynamic_b.unity3d";
    // Each package lists the other, so following dependencies without remembering the ones already
    // visited would never end.
    Ship({{a, {Text("a.txt", "a")}, {b}}, {b, {Text("b.txt", "b")}, {a}}});
    ASSERT_TRUE(InitResources());
    std::vector<std::string> calls;
    rm()->LoadResource<TextAsset>("ResourcesDynamic/A/a.txt", [&](std::shared_ptr<TextAsset> t) { calls.push_back(TextOf(t)); });
    rm()->LoadResource<TextAsset>("ResourcesDynamic/B/b.txt", [&](std::shared_ptr<TextAsset> t) { calls.push_back(TextOf(t)); });
    ASSERT_TRUE(engine().runUntil([&] { return calls.size() == 2; }, 30));
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

    rm()->UnloadCleanAssetBundle();
    // The clean unload also released the manifest package, so the manager is initialised again
    // before the next load.
    ASSERT_TRUE(InitResources());
    // Enters the cycle from the other package and through the synchronous path, which has to stop
    // the recursion too.
    EXPECT_EQ(TextOf(rm()->LoadResourceSync<TextAsset>("ResourcesDynamic/B/b.txt")), "b");
    EXPECT_TRUE(Held(a));
}

TEST_F(ResourceManagerTest, APackageIsServedOnlyWhileItsRecordedDependenciesAreHeld) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    ASSERT_NE(rm()->LoadAssetBundleSync(kEffects), nullptr);
    EXPECT_EQ(Count(kEffects), 0);  // a package load alone raises no count
    ASSERT_NE(rm()->GetLoadedAssetBundle(kEffects), nullptr);

    // Releases base directly, behind the back of effects. Its count was 1, from being listed by
    // common, so this one release unloads it.
    rm()->UnloadAssetBundle("ResourcesDynamic/UIRes/Base");
    EXPECT_FALSE(Held(kBase));
    EXPECT_TRUE(Held(kEffects));
    // effects is still held, but the lookup returns null while one of its recorded dependencies is
    // gone.
    EXPECT_EQ(rm()->GetLoadedAssetBundle(kEffects), nullptr);
    // The next load brings the dependency back and serves the package the engine still holds.
    EXPECT_EQ(TextOf(rm()->LoadResourceSync<TextAsset>("ResourcesDynamic/ArtRes/Effects/hit.txt")), "hit");
    EXPECT_TRUE(Held(kBase));
    // The earlier package load left the count at 0, so this 1 comes from the asset request alone.
    EXPECT_EQ(Count(kEffects), 1);
}

TEST_F(ResourceManagerTest, AssetCountsRiseOnEachTakeAndUnloadAssetReleasesOnTheLast) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    // Assets are counted under the full package name, a slash and the asset name, not under the
    // path used to load them.
    const std::string key = kBase + "/base.txt";
    rm()->LoadAssetSync<TextAsset>("ResourcesDynamic/UIRes/Base", {"base.txt"});
    rm()->LoadAssetSync<TextAsset>("ResourcesDynamic/UIRes/Base", {"base.txt"});
    EXPECT_EQ(AssetCount(key), 2);
    EXPECT_EQ(Count(kBase), 2);

    // With the asset count going from 2 to 1 the package is left alone. Only a count that reaches
    // 0 or less passes a release on to the package.
    rm()->UnloadAsset(key);
    EXPECT_EQ(AssetCount(key), 1);
    EXPECT_EQ(Count(kBase), 2);
    rm()->UnloadAsset(key);
    EXPECT_EQ(AssetCount(key), 0);
    EXPECT_EQ(Count(kBase), 1);
    // This is the release that takes the package from 1 to 0 and unloads it.
    rm()->UnloadAsset(key);  // count already 0: goes to -1, releases once more
    EXPECT_FALSE(Held(kBase));
    rm()->UnloadAsset("nothing/known.txt");  // unknown keys are ignored
}

TEST_F(ResourceManagerTest, ThoroughUnloadDestroysAssetsAndALaterLoadGetsLiveOnes) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    const std::string path = "ResourcesDynamic/UIRes/Base/base.txt";
    auto first = rm()->LoadResourceSync<TextAsset>(path);
    ASSERT_TRUE(first);
    // The second argument asks for a thorough unload: the asset is destroyed even though `first`
    // still points to it. The pointer keeps the object readable, so its state can be checked.
    rm()->UnloadAsset(kBase + "/base.txt", true);
    EXPECT_FALSE(Held(kBase));
    EXPECT_TRUE(first->isDestroyed());
    // Loads the same path again, which must produce a new object and not the destroyed one
    // remembered from before.
    auto second = rm()->LoadResourceSync<TextAsset>(path);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isDestroyed());
    EXPECT_EQ(second->text(), "base");
}

TEST_F(ResourceManagerTest, AssetPathsThatDoNotSplitGiveNothing) {
    Ship({{"a.unity3d", {Text("b.c/d.png", "dotted")}, {}}});
    ASSERT_TRUE(InitResources());
    // Split at the first dot: key "a", asset "b.c/d.png".
    EXPECT_EQ(TextOf(rm()->LoadResourceSync<TextAsset>("a/b.c/d.png")), "dotted");
    EXPECT_EQ(AssetCount("a.unity3d/b.c/d.png"), 1);
    rm()->UnloadAsset("a.unity3d/b.c/d.png");
    EXPECT_FALSE(Held("a.unity3d"));

    int calls = 0;
    // Each path fails the split in its own way: no dot at all, no slash before the dot, and a dot
    // in first place with the slash only after it.
    for (std::string path : {"no-dot/at-all", "nodir.txt", ".hidden/x"}) {
        EXPECT_EQ(rm()->LoadResourceSync<TextAsset>(path), nullptr) << path;
        rm()->LoadResource<TextAsset>(path, [&](std::shared_ptr<TextAsset>) { ++calls; });
    }
    // Callbacks could also arrive later, so a few frames pass before the count is checked.
    engine().runFrames(5);
    EXPECT_EQ(calls, 0);
}

TEST_F(ResourceManagerTest, AMissingAssetIsLoggedRememberedAndCounted) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    // Starts with a non-null entry, so a null in the first slot afterwards can only have come from
    // the callback.
    std::vector<std::shared_ptr<Object>> got{std::make_shared<TextAsset>("sentinel", std::vector<uint8_t>{})};
    bool done = false;
    rm()->LoadAsset<TextAsset>("ResourcesDynamic/UIRes/Base", {"nope.txt", "base.txt"},
                               [&](const ResourceManager::Objects& r) {
                                   got = r;
                                   done = true;
                               });
    ASSERT_TRUE(engine().runUntil([&] { return done; }, 30));
    ASSERT_EQ(got.size(), 2u);
    // Results keep the order of the names asked for, and a missing asset leaves a null in its slot
    // without shifting the others.
    EXPECT_EQ(got[0], nullptr);
    EXPECT_EQ(TextOf(got[1]), "base");
    EXPECT_TRUE(ErrorContains("Resource Do not Exist!! => nope.txt"));
    // The missing name is counted like a found one, so it is released in the same way.
    EXPECT_EQ(AssetCount(kBase + "/nope.txt"), 1);
    EXPECT_EQ(Count(kBase), 1);
}

TEST_F(ResourceManagerTest, APackageThatCannotLoadDropsItsRequests) {
    // Listed in the manifest but not shipped.
    Ship({{kCommon, {Text("common.txt", "c")}, {}}});
    // The manifest built here names effects, but no bytes for it are ever written. The key
    // resolves, and the failure comes when the package is opened.
    bv::test::MakeZip(m_AppPath, {{"assets/StreamingAssets", [] {
                                       AssetBundleManifest m;
                                       m.Add(kCommon, {});
                                       m.Add(kEffects, {});
                                       return PackageBytes({{"AssetBundleManifest", "AssetBundleManifest", m.ToJson()}});
                                   }()}});
    ASSERT_TRUE(InitResources());
    int calls = 0;
    rm()->LoadResource<TextAsset>("ResourcesDynamic/ArtRes/Effects/hit.txt", [&](std::shared_ptr<TextAsset>) { ++calls; });
    rm()->LoadResource<TextAsset>("ResourcesDynamic/ArtRes/Effects/miss.txt", [&](std::shared_ptr<TextAsset>) { ++calls; });
    engine().runFrames(10);
    // A request dropped because its package failed gets no callback, not even one with null, so
    // callers cannot rely on being called.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(ErrorContains("AsyncUseLoaded Failed:" + kEffects));
    EXPECT_TRUE(ErrorContains("OnLoadAssetError--->>>" + kEffects));
    EXPECT_FALSE(rm()->HasLoadRequest(kEffects));

    // A package that fails gives an empty list, whereas a held package that lacks an asset gives a
    // list with a null in it.
    EXPECT_TRUE(rm()->LoadAssetSync<TextAsset>("ResourcesDynamic/ArtRes/Effects", {"hit.txt"}).empty());
    EXPECT_TRUE(ErrorContains("SyncUseLoaded Failed:" + kEffects));
    EXPECT_EQ(rm()->LoadAssetBundleSync(kEffects), nullptr);
    // Unknown keys: logged, dropped, no callback.
    rm()->LoadResource<TextAsset>("ResourcesDynamic/Nope/x.txt", [&](std::shared_ptr<TextAsset>) { ++calls; });
    engine().runFrames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(ErrorContains("No AssetBundle Named:>>resourcesdynamic_nope.unity3d"));
}

TEST_F(ResourceManagerTest, ARequestMadeInACallbackIsServedByTheRunningTask) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    std::vector<std::string> calls;
    rm()->LoadAsset<TextAsset>("ResourcesDynamic/ArtRes/Effects", {"hit.txt"}, [&](const ResourceManager::Objects& r) {
        calls.push_back(TextOf(r[0]));
        // Asked for while the outer request is still being answered, so it joins the task that is
        // running. `calls` belongs to the test body and outlives both callbacks.
        rm()->LoadAsset<TextAsset>("ResourcesDynamic/ArtRes/Effects", {"miss.txt"},
                                   [&](const ResourceManager::Objects& r2) { calls.push_back(TextOf(r2[0])); });
        // The request entry must still exist during callbacks; otherwise the new request would
        // find no running task to join.
        EXPECT_TRUE(rm()->HasLoadRequest(kEffects));
    });
    ASSERT_TRUE(engine().runUntil([&] { return calls.size() == 2; }, 30));
    EXPECT_EQ(calls, (std::vector<std::string>{"hit", "miss"}));
    EXPECT_EQ(Count(kEffects), 2);
    // A held package with known assets answers within the call.
    bool now = false;
    rm()->LoadAsset<TextAsset>("ResourcesDynamic/ArtRes/Effects", {"hit.txt"}, [&](const ResourceManager::Objects&) { now = true; });
    EXPECT_TRUE(now);
    // Even when answered at once, LoadAsset raises the asset count, here from 1 to 2. LoadResource
    // leaves the counts alone when the path is cached.
    EXPECT_EQ(AssetCount(kEffects + "/hit.txt"), 2);
}

TEST_F(ResourceManagerTest, ASynchronousLoadDuringAnAsynchronousOneLeavesBothServed) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    std::shared_ptr<TextAsset> async;
    rm()->LoadResource<TextAsset>("ResourcesDynamic/ArtRes/Effects/hit.txt", [&](std::shared_ptr<TextAsset> t) { async = t; });
    // Overtakes the asynchronous request, which is still waiting: the packages are loaded before
    // this call returns, and the waiting task has to accept them when it resumes.
    auto sync = rm()->LoadResourceSync<TextAsset>("ResourcesDynamic/ArtRes/Effects/hit.txt");
    ASSERT_TRUE(sync);
    ASSERT_TRUE(engine().runUntil([&] { return async != nullptr; }, 30));
    // Both callers must get the same object, not two copies of one asset.
    EXPECT_EQ(async, sync);
    EXPECT_EQ(EngineLoaded(), (std::vector<std::string>{"StreamingAssets", kBase, kCommon, kEffects}));
    // Both requests count, although each package was loaded into the engine only once.
    EXPECT_EQ(Count(kEffects), 2);
}

TEST_F(ResourceManagerTest, UnloadCleanReleasesEveryHeldPackageDependantsFirst) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    rm()->LoadResourceSync<TextAsset>("ResourcesDynamic/ArtRes/Effects/hit.txt");
    rm()->UnloadCleanAssetBundle();
    // The manifest package is released as well, so nothing remains and a later load needs a new
    // Init.
    EXPECT_TRUE(rm()->LoadedAssetBundles().empty());
    EXPECT_TRUE(EngineLoaded().empty());

    // A package counted by two requests stays after one round.
    ASSERT_TRUE(InitResources());
    rm()->LoadAssetSync<TextAsset>("ResourcesDynamic/UIRes/Base", {"base.txt"});
    rm()->LoadAssetSync<TextAsset>("ResourcesDynamic/UIRes/Base", {"base.txt"});
    // One round takes a single count from base, from 2 to 1, while the manifest package goes from
    // 1 to 0 and is unloaded.
    rm()->UnloadCleanAssetBundle();
    EXPECT_EQ(Count(kBase), 1);
    EXPECT_FALSE(Held("StreamingAssets"));
}

TEST_F(ResourceManagerTest, TextHelpersReturnCopiesOrNothing) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    EXPECT_EQ(rm()->LoadStringSyncLua("ResourcesDynamic/UIRes/Base/base.txt"), "base");
    auto bytes = rm()->LoadBytesSyncLua("ResourcesDynamic/UIRes/Base/base.txt");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "base");
    // A missing asset gives nullopt, which a caller can tell apart from an asset whose text is
    // empty.
    EXPECT_EQ(rm()->LoadStringSyncLua("ResourcesDynamic/UIRes/Base/none.txt"), std::nullopt);
}

// Locations: the update directory for packages the update pipeline put there, else the app package.
TEST_F(ResourceManagerTest, UpdatedPackagesAreReadFromTheUpdateDirectory) {
    // Both packages ship with the same text, so any "updated" read later must come from the update
    // directory.
    Ship({{kCommon, {Text("common.txt", "shipped")}, {}}, {kBase, {Text("base.txt", "shipped")}, {}}});
    // A newer common in the update directory, listed there as downloaded.
    WriteFile(updateDir() / kCommon, PackageBytes({Text("common.txt", "updated")}));
    // Only common has 1 in the last field, and only common is expected to be read from the update
    // directory. The digests are single repeated letters, so the hash lookup below shows which
    // entry it used.
    AssetFileIndex updatedIndex(1);
    updatedIndex.MutableAssetInfos().add(AssetInfo{"StreamingAssets", std::string(32, 'b'), 1, 1, 0});
    updatedIndex.MutableAssetInfos().add(AssetInfo{kCommon, std::string(32, 'a'), 1, 1, 1});
    updatedIndex.MutableAssetInfos().add(AssetInfo{kBase, std::string(32, 'c'), 1, 1, 0});
    ASSERT_TRUE(updatedIndex.Dump((updateDir() / "files.txt").string()));
    // Runs after the package and its index are on disk and before Init, so the update state is
    // settled when the first package is located.
    RunUpdate();
    ASSERT_TRUE(App::updateManager()->IsUpdatedAsset(kCommon));
    ASSERT_TRUE(InitResources());
    EXPECT_EQ(TextOf(rm()->LoadResourceSync<TextAsset>("ResourcesDynamic/UIRes/Common/common.txt")), "updated");
    EXPECT_EQ(TextOf(rm()->LoadResourceSync<TextAsset>("ResourcesDynamic/UIRes/Base/base.txt")), "shipped");
    EXPECT_EQ(rm()->GetBundleHash(kCommon).ToString(), std::string(32, 'a'));
    // An unknown name gives an invalid hash, not that of some other package.
    EXPECT_FALSE(rm()->GetBundleHash("unknown.unity3d").isValid());
}

TEST_F(ResourceManagerTest, EncryptAllReadsEveryPackageThroughTheCipherStream) {
    // Keys and mode are set before anything is shipped or loaded, so writing and reading use the
    // same settings.
    SetCipherKeys({kTestPassPhrase, kTestSaltPrefix});
    AppConst::EncryptMode = AppConst::BundleEncryptMode::EncryptAll;
    Ship({{kBase, {Text("base.txt", "base")}, {}},
          {kCommon, {Text("common.txt", "common")}, {kBase}},
          {kEffects, {Text("hit.txt", "hit"), Text("miss.txt", "miss")}, {kCommon}}},
         true);
    // Nothing plain on disk.
    EXPECT_EQ(ReadFile(updateDir() / kBase).find("base.txt"), std::string::npos);
    ASSERT_TRUE(InitResources());
    // In this mode packages come from the update directory as plain files, not from inside the app
    // package.
    EXPECT_EQ(rm()->BaseDownloadingURL(), "file://" + updateDir().string() + "/");
    std::string got;
    rm()->LoadResource<TextAsset>("ResourcesDynamic/ArtRes/Effects/miss.txt", [&](std::shared_ptr<TextAsset> t) { got = TextOf(t); });
    ASSERT_TRUE(engine().runUntil([&] { return !got.empty(); }, 30));
    EXPECT_EQ(got, "miss");
    EXPECT_EQ(TextOf(rm()->LoadResourceSync<TextAsset>("ResourcesDynamic/UIRes/Base/base.txt")), "base");

    // The package name is part of the salt: a file stored under another name reads as garbage.
    rm()->UnloadCleanAssetBundle();
    // The copied file is a valid encrypted package, and only its name has changed. The failure
    // below therefore comes from the name's part in the salt, not from damaged bytes.
    fs::copy_file(updateDir() / kBase, updateDir() / kCommon, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(InitResources());
    EXPECT_EQ(rm()->LoadResourceSync<TextAsset>("ResourcesDynamic/UIRes/Common/common.txt"), nullptr);
    EXPECT_TRUE(ErrorContains("SyncUseLoaded Failed:" + kCommon));
}

TEST_F(ResourceManagerTest, PackageNamesThatLeaveThePackageDirectoryAreRefused) {
    // The name is listed in the manifest, so the lookup accepts it and the refusal has to come
    // from the load itself.
    Ship({{"../outside.unity3d", {Text("x.txt", "x")}, {}}});
    ASSERT_TRUE(InitResources());
    EXPECT_EQ(rm()->LoadAssetBundleSync("../outside.unity3d"), nullptr);
    EXPECT_TRUE(ErrorContains("Refused package name: ../outside.unity3d"));
}

// Preloading by pattern.
TEST_F(ResourceManagerTest, PreloadPatternsMatchPrefixesOrOneName) {
    std::vector<TestPackage> packages;
    for (std::string name : {"resourcesdynamic_artres_a.unity3d", "resourcesdynamic_uires_b.unity3d",
                             "resourcesdynamic_artres_c.unity3d", "lua.unity3d", "lua_logic.unity3d", "xy.unity3d",
                             "xay.unity3d", "xyz.unity3d"})
        packages.push_back({name, {Text("t.txt", name)}, {}});
    Ship(packages);
    ASSERT_TRUE(InitResources());
    // A pattern with a closing star is a prefix: "x*y*" finds xy and xyz but not xay, just as
    // "xy*" would. Without a star the full name with its suffix is needed, so "xy" finds nothing.
    // "*" matches every package and the empty pattern none.
    struct Case {
        std::string pattern;
        std::vector<std::string> expected;
    } cases[] = {
        {"resourcesdynamic_artres_*", {"resourcesdynamic_artres_a.unity3d", "resourcesdynamic_artres_c.unity3d"}},
        {"lua*", {"lua.unity3d", "lua_logic.unity3d"}},
        {"x*y*", {"xy.unity3d", "xyz.unity3d"}},
        {"xy.unity3d", {"xy.unity3d"}},
        {"xy", {}},
        {"lua*x", {}},
        {"*", {"resourcesdynamic_artres_a.unity3d", "resourcesdynamic_uires_b.unity3d", "resourcesdynamic_artres_c.unity3d",
               "lua.unity3d", "lua_logic.unity3d", "xy.unity3d", "xay.unity3d", "xyz.unity3d"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // The list starts with an entry of its own to show that matches are appended and earlier
        // contents are kept.
        std::vector<std::string> got{"kept"};
        rm()->GetNeedLoadAbs(c.pattern, got);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(got, expected) << c.pattern;
    }
}

// Equality lets whole call lists be compared at once, and the stream operator below makes a
// mismatch readable in the test output.
struct ProgressCall {
    int p, m;
    std::string name;
    bool operator==(const ProgressCall&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ProgressCall& c) { return os << "(" << c.p << "," << c.m << "," << c.name << ")"; }

TEST_F(ResourceManagerTest, PreloadReportsEachPackageItLoads) {
    Ship({{"lua_a.unity3d", {Text("A.lua.bytes", "a")}, {}},
          {"lua_b.unity3d", {Text("B.lua.bytes", "b")}, {}},
          {"lua_c.unity3d", {Text("C.lua.bytes", "c")}, {}}});
    ASSERT_TRUE(InitResources());
    std::vector<ProgressCall> calls;
    TaskHandle task = rm()->LoadAssetBundlePrevAsync("lua*", [&](int p, int m, const std::string& n) { calls.push_back({p, m, n}); });
    ASSERT_TRUE(engine().runUntil([&] { return !task.isRunning(); }, 60));
    // The first number runs from 1 up to the total, so a caller can tell the last package by the
    // two being equal.
    EXPECT_EQ(calls, (std::vector<ProgressCall>{{1, 3, "lua_a.unity3d"}, {2, 3, "lua_b.unity3d"}, {3, 3, "lua_c.unity3d"}}));
    // Preloading holds without counting.
    EXPECT_EQ(Count("lua_a.unity3d"), 0);
    EXPECT_FALSE(rm()->HasLoadRequest("lua_a.unity3d"));

    // A pattern without matches makes no progress calls at all, so a caller waiting for the last
    // one would wait forever.
    calls.clear();
    task = rm()->LoadAssetBundlePrevAsync("nothing*", [&](int p, int m, const std::string& n) { calls.push_back({p, m, n}); });
    engine().runFrames(3);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ResourceManagerTest, PreloadCountsDependenciesAndSkipsWhatIsAlreadyHeld) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    std::vector<ProgressCall> calls;
    // Shared by all three preloads, so the list shows what they report between them.
    auto record = [&](int p, int m, const std::string& n) { calls.push_back({p, m, n}); };
    // As the boot does: one name at a time, each waited for.
    for (const std::string& name : {kEffects, kCommon, kBase}) {
        TaskHandle task = rm()->LoadAssetBundlePrevAsync(name, record);
        ASSERT_TRUE(engine().runUntil([&] { return !task.isRunning(); }, 60));
    }
    // All three calls come from the first preload, which counts the two dependencies in its total.
    // common and base are held by then, so their own preloads report nothing.
    EXPECT_EQ(calls, (std::vector<ProgressCall>{{1, 3, kBase}, {2, 3, kCommon}, {3, 3, kEffects}}));
    EXPECT_EQ(Count(kEffects), 0);
    EXPECT_EQ(Count(kCommon), 0);
    // base is at 1 because common lists it as a dependency, the same count that an ordinary load
    // of effects leaves.
    EXPECT_EQ(Count(kBase), 1);
}

TEST_F(ResourceManagerTest, ARequestMadeDuringAPreloadJoinsIt) {
    ShipChain();
    ASSERT_TRUE(InitResources());
    int loadsBefore = rm()->PackageLoadsStarted();
    // The progress callback may be left empty when only the loading matters.
    TaskHandle task = rm()->LoadAssetBundlePrevAsync(kBase, {});
    std::string got;
    rm()->LoadResource<TextAsset>("ResourcesDynamic/UIRes/Base/base.txt", [&](std::shared_ptr<TextAsset> t) { got = TextOf(t); });
    ASSERT_TRUE(engine().runUntil([&] { return !task.isRunning() && !got.empty(); }, 60));
    EXPECT_EQ(got, "base");
    EXPECT_EQ(rm()->PackageLoadsStarted() - loadsBefore, 1);
    // The preload adds nothing to the count, so this 1 belongs to the request that joined it.
    EXPECT_EQ(Count(kBase), 1);
}

}  // namespace
}  // namespace bv::fw::test
