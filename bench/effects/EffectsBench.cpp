// Effect packs started and finished with pooled objects: batches of plays of a three-object pack
// on twenty owners (each object placed on a named bone, the players removing themselves, the
// objects going back to their pools), beside a baseline in the same run that takes the same
// objects from the same warm pools, places them on the same bones, steps the same frames and gives
// them back by hand: the least work any effect system does with pooled objects. Reported: ns and
// heap allocations per play.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/MedianMain.h"
#include "bench/support/OursVsPlainReporter.h"
#include "engine/content/PackageWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/effects/EffectPlayer.h"
#include "framework/effects/NEffectManager.h"
#include "framework/resources/ObjectPoolManager.h"
#include "framework/resources/ResourceManager.h"

// Heap allocations so far (CountingNew.cpp).
long AllocationCount();

namespace {

using namespace bv;
using namespace bv::fw;

const char* kTemplates[] = {"spark", "ring", "smoke"};
constexpr int kOwners = 20;
constexpr int kMaxPlays = 1000;

// One engine with the pools, the resource manager and the effect manager for the whole run.
struct World {
    World() {
        Log::SetConsoleEnabled(false);
        dir = std::filesystem::temp_directory_path() / ("bv-bench-effects-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::vector<PackageSource> templates;
        for (const char* t : kTemplates)
            templates.push_back({std::string(t) + ".prefab", ObjectTemplate::kType,
                                 "{\"type\": \"ObjectTemplate\", \"root\": {\"name\": \"" + std::string(t) +
                                     "\", \"children\": [{\"name\": \"a\"}, {\"name\": \"b\"}]}}"});
        Write("resourcesdynamic_artres_effects.unity3d", BuildPackage(templates));
        nlohmann::json bundles = nlohmann::json::array();
        bundles.push_back({{"name", "resourcesdynamic_artres_effects.unity3d"}, {"dependencies", nlohmann::json::array()}});
        Write("StreamingAssets",
              BuildPackage({{"AssetBundleManifest", "AssetBundleManifest", nlohmann::json{{"bundles", bundles}}.dump()}}));
        EngineOptions o;
        o.platform = "Linux";
        o.isMobilePlatform = false;
        o.streamingAssetsPath = dir.string();
        o.simulatedFrameSeconds = 0.05;
        engine = std::make_unique<Engine>(o);
        AppConst::ResetToDefaults();
        GameObject::Create("Global");
        App::Instance().AddManager<ResourceManager>("ResourceManager");
        bool ready = false;
        App::resourceManager()->Init("StreamingAssets", [&] { ready = true; });
        engine->runUntil([&] { return ready; }, 60);
        App::Instance().AddManager<ObjectPoolManager>("ObjectPoolManager");
        App::objectPoolManager()->InitObjectPool();
        App::Instance().AddManager<NEffectManager>("NEffectManager");
        App::effectManager()->Init();
        pack = std::make_shared<EffectPack>("Bench");
        pack->LifeTime = 0.05f;
        for (const char* t : kTemplates) {
            EffectPack::Attribute a;
            a.EffectName = t;
            a.EffectPath = std::string("ResourcesDynamic/ArtRes/Effects/") + t + ".prefab";
            a.Anchor = "Bone";
            pack->Attributes.push_back(a);
        }
        for (int i = 0; i < kOwners; ++i) {
            GameObject* owner = GameObject::Create("Owner" + std::to_string(i));
            owner->transform()->setPosition({float(i), 0, 0});
            GameObject::Create("Bone", owner->transform())->transform()->setLocalPosition({0, 1, 0});
            owners.push_back(owner);
        }
        Warm(kMaxPlays);
    }
    ~World() {
        engine.reset();
        App::Reset();
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Enough sleeping instances in every pool for the largest batch, so neither side makes
    // objects and both look through pools of the same size.
    void Warm(int perPool) {
        auto* pools = App::objectPoolManager();
        for (const char* t : kTemplates) {
            pools->RegisteObjectSync(t, std::string("ResourcesDynamic/ArtRes/Effects/") + t + ".prefab", 0, 100000, 0);
            std::vector<GameObject*> out;
            for (int i = 0; i < perPool; ++i) out.push_back(pools->InstantiateSync(t));
            for (GameObject* o : out) pools->Release(t, o);
        }
    }
    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;
    std::shared_ptr<EffectPack> pack;
    std::vector<GameObject*> owners;
};

World& TheWorld() {
    static World world;
    return world;
}

// Frames one batch takes on our side: the play, its stop, the return pass.
constexpr int kFrames = 4;

void Report(benchmark::State& state, int plays, long allocations) {
    const double total = double(state.iterations()) * plays;
    state.counters["ns/op"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/play"] = double(allocations) / total;
    state.counters["plays/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
}

void Ours_PackPlays(benchmark::State& state) {
    World& w = TheWorld();
    const int plays = int(state.range(0));
    NEffectManager* fx = App::effectManager();
    long allocations = 0;
    for (auto _ : state) {
        long before = AllocationCount();
        for (int i = 0; i < plays; ++i) {
            EffectPlayer* p = fx->CreatEffect(w.owners[size_t(i % kOwners)], w.pack);
            p->IsOnce = true;
            p->setEnabled(true);
        }
        w.engine->runFrames(kFrames);
        allocations += AllocationCount() - before;
    }
    if (!fx->m_destroyingEffectList.empty() || !fx->m_loadingEffectList.empty()) state.SkipWithError("plays left over");
    Report(state, plays, allocations);
}

void Plain_PackPlays(benchmark::State& state) {
    World& w = TheWorld();
    const int plays = int(state.range(0));
    ObjectPoolManager* pools = App::objectPoolManager();
    std::vector<std::pair<const char*, GameObject*>> out;
    out.reserve(size_t(plays) * 3);
    long allocations = 0;
    for (auto _ : state) {
        long before = AllocationCount();
        for (int i = 0; i < plays; ++i) {
            Transform* bone = w.owners[size_t(i % kOwners)]->transform()->GetChild(0);
            for (const char* t : kTemplates) {
                GameObject* o = pools->InstantiateSync(t);
                o->transform()->setPosition(bone->position());
                o->transform()->setRotation(bone->rotation());
                o->transform()->SetParent(bone, true);
                o->SetActive(true);
                out.push_back({t, o});
            }
        }
        w.engine->runFrames(kFrames);
        for (auto& [t, o] : out) {
            o->SetActive(false);
            pools->Release(t, o);
        }
        out.clear();
        allocations += AllocationCount() - before;
    }
    Report(state, plays, allocations);
}

BENCHMARK(Ours_PackPlays)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Plain_PackPlays)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bv::bench::OursVsPlainReporter reporter;
    int status = bv::bench::RunWithMedians(argc, argv, &reporter);
    std::printf("\nOne play: a three-object pack on a bone, its player removing itself, the objects back in their pools.\n"
                "Both sides step %d frames a batch; 200 plays a batch is 200 packs started and finished in 0.2 s of game time.\n",
                kFrames);
    return status;
}
