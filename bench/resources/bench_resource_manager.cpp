// LoadResourceSync of a cached and of an uncached asset (the package read from the app package
// zip each time); a pool's InstantiateSync + Release of a 50-object template beside copying the
// template directly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/content/AssetBundleManifest.h"
#include "engine/content/ObjectTemplate.h"
#include "engine/content/PackageWriter.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/ZipArchive.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/Util.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/resources/ResourceManager.h"
#include "tests/support/WebZipFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace bv;
using namespace bv::fw;

// Times asset loads and object tree creation against a real zip on disk, which the World fixture
// writes and later removes. Each benchmark builds its own World first and reaches the managers
// through App's global state, so Worlds have to follow one another rather than overlap. Work
// placed before a loop, such as a first load or the pool's registration, stays untimed. Each loop
// body undoes what it did, where needed, so that iterations stay alike. The package name is the
// assets' folder in lower case, joined by an underscore, so these constants belong together.
const std::string kPackage = "resourcesdynamic_bench.unity3d";
const std::string kText = "ResourcesDynamic/Bench/config.txt";
const std::string kPrefab = "ResourcesDynamic/Bench/Tree.prefab";

std::string Bytes(const std::vector<PackageSource>& entries) {
    auto b = BuildPackage(entries);
    // Building from an iterator range keeps zero bytes, at which a C string would end.
    return {b.begin(), b.end()};
}

// A root with 49 descendants: seven children of six grandchildren each.
std::string TreeJson() {
    // A comma goes before each element except the first, since JSON allows no trailing one. The
    // total is 1 + 7 + 7 x 6 = 50 objects; names repeat between branches, each child holding g0 to
    // g5.
    std::string children;
    for (int i = 0; i < 7; ++i) {
        std::string grand;
        for (int j = 0; j < 6; ++j) grand += std::string(j ? "," : "") + "{\"name\": \"g" + std::to_string(j) + "\"}";
        children += std::string(i ? "," : "") + "{\"name\": \"c" + std::to_string(i) + "\", \"children\": [" + grand + "]}";
    }
    return "{\"type\": \"ObjectTemplate\", \"root\": {\"name\": \"Tree\", \"children\": [" + children + "]}}";
}

// An app package on disk, an engine with "Global" and the two managers, the manifest loaded.
class World {
public:
    // The process id keeps concurrent runs apart, while Worlds within one process reuse the same
    // directory.
    World() : m_Dir(fs::temp_directory_path() / ("bv-bench-res-" + std::to_string(::getpid()))) {
        fs::create_directories(m_Dir / "data");
        AssetBundleManifest manifest;
        manifest.Add(kPackage, {});
        bv::test::MakeZip((m_Dir / "app.apk").string(),
                          {{"assets/StreamingAssets", Bytes({{AssetBundleManifest::kAssetName, "AssetBundleManifest", manifest.ToJson()}})},
                           {"assets/" + kPackage, Bytes({{"config.txt", "TextAsset", std::string(4096, 'c')},
                                                         {"Tree.prefab", ObjectTemplate::kType, TreeJson()}})}});
        Log::SetConsoleEnabled(false);
        // These settings are static and outlive a World. The library may also call a benchmark
        // function several times while choosing its iteration count, so each World starts by
        // clearing what the last one left.
        AppConst::ResetToDefaults();
        Util::ResetPathCache();
        App::Reset();
        EngineOptions options;
        options.dataPath = (m_Dir / "app.apk").string();
        options.persistentDataPath = (m_Dir / "data").string();
        m_Engine = std::make_unique<Engine>(options);
        GameObject::Create("Global");
        App::Instance().AddManager<ResourceManager>("ResourceManager");
        App::Instance().AddManager<ObjectPoolManager>("ObjectPoolManager");
        // Init reports through a callback, so the engine is run until the flag is set. The
        // callback holds a reference to this local. A manifest that never arrives throws here,
        // rather than letting the benchmarks time failed loads.
        bool ready = false;
        rm()->Init(AssetBundleManifest::kPackageName, [&] { ready = true; });
        m_Engine->runUntil([&] { return ready; }, 100);
        if (!ready) throw std::runtime_error("the manifest did not load");
    }
    ~World() {
        // Reset by hand because a member is otherwise destroyed only after this body, when the
        // files would already be gone. The zip cache is cleared before the directory is removed,
        // as the next World writes a new app.apk at the same path.
        m_Engine.reset();
        App::Reset();
        ZipArchive::ClearCache();
        fs::remove_all(m_Dir);
        Log::SetConsoleEnabled(true);
    }
    ResourceManager* rm() { return App::resourceManager(); }
    ObjectPoolManager* pools() { return App::objectPoolManager(); }
    Engine& engine() { return *m_Engine; }

private:
    fs::path m_Dir;
    std::unique_ptr<Engine> m_Engine;
};

void BM_LoadResourceSync_Cached(benchmark::State& state) {
    World world;
    // This first load fills the cache, so the loop times only repeats. After SkipWithError the
    // loop below runs no iterations.
    if (!world.rm()->LoadResourceSync<TextAsset>(kText)) state.SkipWithError("no asset");
    for (auto _ : state) benchmark::DoNotOptimize(world.rm()->LoadResourceSync<TextAsset>(kText));
}
BENCHMARK(BM_LoadResourceSync_Cached);

// Each round loads the package from the zip and the asset from the package, then unloads both.
void BM_LoadResourceSync_Uncached(benchmark::State& state) {
    World world;
    // Unloading takes the package name plus the file name, not the asset path used for loading.
    const std::string key = kPackage + "/config.txt";
    for (auto _ : state) {
        auto text = world.rm()->LoadResourceSync<TextAsset>(kText);
        if (!text) {
            state.SkipWithError("no asset");
            // Inside a range-based loop SkipWithError does not stop the iteration by itself, so
            // the break is needed.
            break;
        }
        benchmark::DoNotOptimize(text);
        world.rm()->UnloadAsset(key, true);
    }
}
BENCHMARK(BM_LoadResourceSync_Uncached);

void BM_Pool_InstantiateSyncRelease_Tree50(benchmark::State& state) {
    World world;
    world.pools()->InitObjectPool();
    // Registered before the loop, so preparing the pool is not timed. Each iteration releases its
    // tree before the next request, so the loop has at most one tree out at a time.
    world.pools()->RegisteObjectSync("tree", kPrefab, 1, 10, 0);
    for (auto _ : state) {
        GameObject* tree = world.pools()->InstantiateSync("tree");
        benchmark::DoNotOptimize(tree);
        world.pools()->Release("tree", tree);
    }
}
BENCHMARK(BM_Pool_InstantiateSyncRelease_Tree50);

// Baseline: a fresh deep copy of the template and its destruction, every time.
void BM_CopyTemplate_Tree50(benchmark::State& state) {
    World world;
    auto prefab = world.rm()->LoadPrefabSync(kPrefab);
    if (!prefab) state.SkipWithError("no template");
    for (auto _ : state) {
        GameObject* tree = prefab ? prefab->Instantiate() : nullptr;
        benchmark::DoNotOptimize(tree);
        // Destruction belongs to the measured cost, and doing it at once keeps trees from piling
        // up, as no engine step runs in this loop.
        Object::DestroyImmediate(tree);
    }
}
BENCHMARK(BM_CopyTemplate_Tree50);

}  // namespace
