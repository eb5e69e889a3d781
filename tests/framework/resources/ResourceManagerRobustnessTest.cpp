// The resource manager against content and scripts that misbehave: dependency chains of missing
// packages, preloads that scripts count on, a manager removed from inside its own callbacks, and
// packages damaged on disk.
#include <set>

#include "engine/content/TextAsset.h"
#include "tests/framework/resources/ResourceTestFixture.h"

namespace bv::fw::test {
namespace {

// Runs the manager against manifests that promise more than the zip holds and against callbacks
// that remove the manager while it is still working. The fixture subclass writes an app package in
// which chosen packages are listed but absent; the tests initialise the manager from it, issue
// synchronous or asynchronous loads and step the engine until the work ends. Results are judged by
// counts: package loads started, error lines logged, callbacks run. Content has to be shipped
// before the manager is initialised, because the manifest is read from that zip.
class ResourceRobustnessTest : public ResourceTest {
protected:
    // The manifest lists every package; the app package ships all but `missing`.
    void ShipPartly(const std::vector<TestPackage>& packages, const std::set<std::string>& missing) {
        // Missing packages go into the manifest too, so their names still resolve and the failure
        // comes only when the package is opened.
        AssetBundleManifest manifest;
        for (const auto& p : packages) manifest.Add(p.name, p.deps);
        std::map<std::string, std::string> zip;
        AssetFileIndex local(1);
        // Writes one package into both the zip and the index, so the digest and size in the index
        // match the zipped bytes.
        auto add = [&](const std::string& name, const std::string& bytes) {
            zip["assets/" + name] = bytes;
            local.MutableAssetInfos().add(AssetInfo{name, Util::md5(bytes), 1, int(bytes.size()), 0});
        };
        for (const auto& p : packages)
            if (!missing.count(p.name)) add(p.name, PackageBytes(p.entries));
        add(AssetBundleManifest::kPackageName,
            PackageBytes({{AssetBundleManifest::kAssetName, "AssetBundleManifest", manifest.ToJson()}}));
        // Written last, because the index text must already contain every package added above, the
        // manifest package included.
        zip["assets/files.txt"] = local.ToText();
        bv::test::MakeZip(m_AppPath, zip);
    }
    int ErrorCount(const std::string& exact) {
        int n = 0;
        // Compares only the end of each message, so text logged in front of it does not matter.
        // The size check comes first because the unsigned subtraction would wrap on a shorter
        // message.
        for (const auto& e : Errors())
            if (e.size() >= exact.size() && e.compare(e.size() - exact.size(), exact.size(), exact) == 0) ++n;
        return n;
    }
};

// top depends on d1, d1 on d2, ... d<n-1> on d<n>; every d is missing.
std::vector<TestPackage> MissingChain(int n, std::set<std::string>& missing) {
    // For n = 3 this gives top, d1, d2 and d3 with the dependencies top>d1>d2>d3, and adds d1, d2
    // and d3 to `missing`. top is not added, so it is the one package that ships.
    std::vector<TestPackage> packages;
    packages.push_back({"top.unity3d", {Text("top.txt", "top")}, {"d1.unity3d"}});
    for (int i = 1; i <= n; ++i) {
        std::string name = "d" + std::to_string(i) + ".unity3d";
        std::vector<std::string> deps;
        // The last package gets no dependency, which ends the chain.
        if (i < n) deps.push_back("d" + std::to_string(i + 1) + ".unity3d");
        packages.push_back({name, {Text("x.txt", "x")}, deps});
        missing.insert(name);
    }
    return packages;
}

TEST_F(ResourceRobustnessTest, AChainOfMissingDependenciesTriesEachPackageOnceAndLogsItOnce) {
    constexpr int kDepth = 14;  // 2^15 - 1 opens if each level retried the levels below it
    struct Case {
        const char* name;
        bool sync;
    } cases[] = {{"synchronous", true}, {"asynchronous", false}};
    std::set<std::string> missing;
    // ShipPartly takes `missing` by reference and reads it only in its body, after MissingChain
    // has filled it. Taken by value, it could be copied while still empty, since the order of
    // evaluating arguments is not fixed.
    ShipPartly(MissingChain(kDepth, missing), missing);
    ASSERT_TRUE(InitResources());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run on one manager, so the log is cleared and the load counter is compared
        // with a starting value to keep their results apart.
        log().clear();
        const int before = rm()->PackageLoadsStarted();
        if (c.sync) {
            EXPECT_TRUE(rm()->LoadAssetSync<TextAsset>("top.unity3d", {"top.txt"}).empty());
        } else {
            bool called = false;
            rm()->LoadAsset<TextAsset>("top.unity3d", {"top.txt"}, [&](const ResourceManager::Objects&) { called = true; });
            // The callback is not expected to run, so the wait watches for the request to
            // disappear. The limit of 200 ends the wait if it never does.
            engine().runUntil([&] { return !rm()->HasLoadRequest("top.unity3d"); }, 200);
            EXPECT_FALSE(called);
        }
        // Every missing package once; top itself is held from the first case on.
        EXPECT_LE(rm()->PackageLoadsStarted() - before, kDepth + 1);
        // The two load paths log different texts, so a case cannot pass on messages from the other
        // path.
        const std::string failed = c.sync ? "SyncUseLoaded Failed:" : "AsyncUseLoaded Failed:";
        for (const auto& name : missing) EXPECT_EQ(ErrorCount(failed + name), 1) << name;
    }
}

TEST_F(ResourceRobustnessTest, ScriptPreloadCallsOncePerMatchAlsoForHeldAndFailedPackages) {
    // The packages cover one that is only a dependency of another match, one loaded beforehand,
    // one absent from the zip and one that needs a dependency. Their order here is the order
    // expected of the progress calls.
    ShipPartly({{"lua_base.unity3d", {Text("b.lua.bytes", "b")}, {}},
                {"lua_a.unity3d", {Text("a.lua.bytes", "a")}, {}},
                {"lua_broken.unity3d", {Text("x.lua.bytes", "x")}, {}},
                {"lua_c.unity3d", {Text("c.lua.bytes", "c")}, {"lua_base.unity3d"}}},
               {"lua_broken.unity3d"});
    ASSERT_TRUE(InitResources());
    ASSERT_NE(rm()->LoadAssetBundleSync<TextAsset>("lua_a.unity3d"), nullptr);  // already held

    struct Call {
        int index, total;
        std::string name;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    rm()->LoadAssetBundlePrev("lua_*", [&](int i, int n, const std::string& name) { calls.push_back({i, n, name}); });
    // The wait stops as soon as four calls are in, and the exact size check then catches any extra
    // call made by that time.
    engine().runUntil([&] { return calls.size() >= 4; }, 100);
    // A script waiting for index == total gets there: every match once, in manifest order.
    ASSERT_EQ(calls.size(), 4u);
    const std::vector<Call> expected{{1, 4, "lua_base.unity3d"}, {2, 4, "lua_a.unity3d"},
                                     {3, 4, "lua_broken.unity3d"}, {4, 4, "lua_c.unity3d"}};
    // Compared field by field, so a failure names the value that differs; Call has no stream
    // operator to print it whole.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(calls[i].index, expected[i].index);
        EXPECT_EQ(calls[i].total, expected[i].total);
        EXPECT_EQ(calls[i].name, expected[i].name);
    }
    // lua_c comes after the broken package, so its being held shows that one failure does not stop
    // the rest of the preload.
    EXPECT_TRUE(Held("lua_c.unity3d"));
    EXPECT_FALSE(Held("lua_broken.unity3d"));

    // The boot's form still counts only what it loaded: nothing is left to load now.
    int bootCalls = 0;
    TaskHandle task = rm()->LoadAssetBundlePrevAsync("lua_*", [&](int, int, const std::string&) { ++bootCalls; });
    // With no callbacks expected, the task handle is the only sign that the preload has finished.
    engine().runUntil([&] { return !task.isRunning(); }, 100);
    EXPECT_EQ(bootCalls, 0);
}

// Where a script (or any caller) removes the manager from inside one of its callbacks.
enum class RemoveFrom { ResourceCallback, SecondQueuedRequest, BootPreloadProgress, ScriptPreloadProgress, InitDone };

TEST_F(ResourceRobustnessTest, RemovingTheManagerInsideItsOwnCallbacksIsSafe) {
    const std::pair<const char*, RemoveFrom> cases[] = {
        {"resource callback", RemoveFrom::ResourceCallback},
        {"second queued request", RemoveFrom::SecondQueuedRequest},
        {"boot preload progress", RemoveFrom::BootPreloadProgress},
        {"script preload progress", RemoveFrom::ScriptPreloadProgress},
        {"init done", RemoveFrom::InitDone},
    };
    // Shipped once for all cases: every round initialises its manager from the same zip.
    Ship({{"resourcesdynamic_base.unity3d", {Text("base.txt", "base")}, {}},
          {"resourcesdynamic_mid.unity3d", {Text("mid.txt", "mid")}, {"resourcesdynamic_base.unity3d"}},
          {"resourcesdynamic_top.unity3d", {Text("top.txt", "top"), Text("two.txt", "two")},
           {"resourcesdynamic_mid.unity3d"}}});
    for (const auto& [label, where] : cases) {
        SCOPED_TRACE(label);
        // Removes whatever manager the fixture or the previous case left, so each case begins with
        // an uninitialised one.
        App::Instance().RemoveManager("ResourceManager");
        engine().runFrames(1);
        auto remove = [] { App::Instance().RemoveManager("ResourceManager"); };
        int calls = 0;
        // This case calls Init directly, because the removal has to happen inside Init's own
        // completion callback, and InitResources takes no callback.
        if (where == RemoveFrom::InitDone) {
            rm()->Init(AssetBundleManifest::kPackageName, [&] {
                ++calls;
                remove();
            });
        } else {
            ASSERT_TRUE(InitResources());
            switch (where) {
                case RemoveFrom::ResourceCallback:
                    rm()->LoadResource<TextAsset>("ResourcesDynamic/Top/top.txt", [&](std::shared_ptr<TextAsset>) {
                        ++calls;
                        remove();
                    });
                    // Queued for the same package behind the callback that removes the manager. It
                    // must never run, which is why one call is expected here.
                    rm()->LoadResource<TextAsset>("ResourcesDynamic/Top/two.txt", [&](std::shared_ptr<TextAsset>) { ++calls; });
                    break;
                case RemoveFrom::SecondQueuedRequest:
                    rm()->LoadAsset<TextAsset>("resourcesdynamic_top.unity3d", {"top.txt"}, [&](const ResourceManager::Objects&) { ++calls; });
                    // Here the first request completes normally and the second one removes the
                    // manager, hence two calls.
                    rm()->LoadAsset<TextAsset>("resourcesdynamic_top.unity3d", {"two.txt"}, [&](const ResourceManager::Objects&) {
                        ++calls;
                        remove();
                    });
                    break;
                case RemoveFrom::BootPreloadProgress:
                    // The two dependencies of top would be reported as well, so the preload still
                    // has work left when its first progress call removes the manager.
                    rm()->LoadAssetBundlePrevAsync("resourcesdynamic_top.unity3d", [&](int, int, const std::string&) {
                        ++calls;
                        remove();
                    });
                    break;
                case RemoveFrom::ScriptPreloadProgress:
                    // The pattern matches all three packages, so two more calls would follow if
                    // the preload went on after the removal.
                    rm()->LoadAssetBundlePrev("resourcesdynamic_*", [&](int, int, const std::string&) {
                        ++calls;
                        remove();
                    });
                    break;
                // Already handled in the branch above; listed so that the switch names every
                // enumerator.
                case RemoveFrom::InitDone: break;
            }
        }
        // Gives leftover tasks time to run, so that a late callback would show up in the count.
        engine().runFrames(20);
        EXPECT_EQ(App::resourceManager(), nullptr);
        // The callback that removed it was the last one to run.
        EXPECT_EQ(calls, where == RemoveFrom::SecondQueuedRequest ? 2 : 1);
        // Clears the packages the engine still holds, so the next case loads them again.
        AssetBundleService::Current().UnloadAllAssetBundles(true);
    }
}


TEST_F(ResourceRobustnessTest, ALoadCallsBackAfterTheCallThatAskedAndWithinTheFrameItStarted) {
    Ship({{"resourcesdynamic_base.unity3d", {Text("base.txt", "base")}, {}},
          {"resourcesdynamic_top.unity3d", {Text("top.txt", "top")}, {"resourcesdynamic_base.unity3d"}}});
    struct Case {
        const char* name;
        double budget;
        int framesAtMost;  // frames stepped until the callback ran
    } cases[] = {{"with the frame budget", 0.5, 1}, {"without: one wait per engine load", 0, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Manager and engine packages are both dropped, because a resource still cached would
        // answer inside the call and break the first expectation below.
        App::Instance().RemoveManager("ResourceManager");
        AssetBundleService::Current().UnloadAllAssetBundles(true);
        ASSERT_TRUE(InitResources());
        rm()->SetFrameBudgetSeconds(c.budget);
        std::string got;
        // A null result is stored as text, so it ends the loop and fails the comparison instead of
        // looking like a callback that never came.
        rm()->LoadResource<TextAsset>("ResourcesDynamic/Top/top.txt",
                                      [&](std::shared_ptr<TextAsset> t) { got = t ? t->text() : "<null>"; });
        EXPECT_TRUE(got.empty()) << "called back inside the call that asked";
        int frames = 0;
        while (got.empty() && frames < 20) {
            engine().step();
            ++frames;
        }
        EXPECT_EQ(got, "top");
        EXPECT_LE(frames, c.framesAtMost);
        // The upper limit alone would also pass if a budget of zero were ignored. Needing more
        // than one frame shows that the loads of base and top really were waited for separately.
        if (c.budget == 0) {
            EXPECT_GT(frames, 1);
        }
    }
}

}  // namespace
}  // namespace bv::fw::test
