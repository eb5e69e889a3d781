// Runtime atlas: 1,000 icons of mixed sizes (16..128 pixels a side) placed into "Icons" pages
// through AtlasManager::GetSprite (pages start at 512, double to 2048, then a new page opens),
// beside a baseline in the same run: the bare packer and pixel copy onto 2048 pages, the least
// work any placement has to do. Also the cached path against a plain map look-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MaxRectsBinPack.h"
#include "framework/core/App.h"
#include "framework/resources/AtlasManager.h"

namespace {

using namespace bv;
using namespace bv::fw;

constexpr int kIcons = 1000;

class MemorySource : public AtlasAssetSource {
public:
    void LoadSpriteAtlas(const std::string&, AtlasCallback done) override { done(nullptr); }
    std::shared_ptr<Texture2D> LoadTexture(const std::string& path) override {
        auto it = textures.find(path);
        return it == textures.end() ? nullptr : it->second;
    }
    std::unordered_map<std::string, std::shared_ptr<Texture2D>> textures;
};

struct Icons {
    std::vector<std::string> names;
    std::vector<std::shared_ptr<Texture2D>> images;
};

const Icons& MixedIcons() {
    static const Icons icons = [] {
        Icons out;
        std::mt19937 rng(2024);
        std::uniform_int_distribution<int> side(16, 128);
        for (int i = 0; i < kIcons; ++i) {
            auto tex = Texture2D::Create(side(rng), side(rng));
            tex->Clear(Color32(uint8_t(i), uint8_t(i >> 8), 7, 255));
            out.names.push_back("icon_" + std::to_string(i) + ".png");
            out.images.push_back(std::move(tex));
        }
        return out;
    }();
    return icons;
}

// One engine with the manager on "Global" for the whole run.
struct World {
    World() {
        Log::SetConsoleEnabled(false);
        engine = std::make_unique<Engine>();
        GameObject::Create("Global");
        App::Instance().AddManager<AtlasManager>("AtlasManager");
        manager = App::atlasManager();
        source = std::make_shared<MemorySource>();
        const Icons& icons = MixedIcons();
        for (int i = 0; i < kIcons; ++i)
            source->textures[AtlasManager::LooseImagePath("Icons", icons.names[i])] = icons.images[i];
    }
    void Fresh() {
        AtlasManager::Reset();
        AtlasManager::SetAssetSource(source);
        manager->Init(nullptr);
    }
    std::unique_ptr<Engine> engine;
    AtlasManager* manager = nullptr;
    std::shared_ptr<MemorySource> source;
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_Atlas_Place1000Icons(benchmark::State& state) {
    World& world = TheWorld();
    const Icons& icons = MixedIcons();
    size_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Fresh();
        state.ResumeTiming();
        for (const std::string& name : icons.names) benchmark::DoNotOptimize(world.manager->GetSprite("Icons", name));
        pages = AtlasManager::m_DynamicAtlasMap["Icons"].size();
        // Freeing the pages is not placing.
        state.PauseTiming();
        AtlasManager::Reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = double(pages);
    state.counters["icons_per_second"] = benchmark::Counter(double(kIcons), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Atlas_Place1000Icons)->Unit(benchmark::kMillisecond);
// The same with pages made at 2048 from the start: what starting small and doubling costs.
void BM_Atlas_Place1000Icons_PagesAt2048(benchmark::State& state) {
    World& world = TheWorld();
    const Icons& icons = MixedIcons();
    for (auto _ : state) {
        state.PauseTiming();
        AtlasManager::Reset();
        AtlasManager::SetAssetSource(world.source);
        AtlasManager::m_DynamicAtlasInitSize["Icons"] = 2048;
        world.manager->Init(nullptr);
        state.ResumeTiming();
        for (const std::string& name : icons.names) benchmark::DoNotOptimize(world.manager->GetSprite("Icons", name));
        state.PauseTiming();
        AtlasManager::Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Atlas_Place1000Icons_PagesAt2048)->Unit(benchmark::kMillisecond);

// Baseline: the same icons onto 2048 pages made when needed (a new one when full), with no
// growth, cache, loading or sprites. Making a page is part of placing: its fresh memory is most of
// the cost on either side.
void BM_Atlas_Baseline_PackAndCopy(benchmark::State& state) {
    const Icons& icons = MixedIcons();
    size_t pageCount = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<Texture2D>> pages;
        std::vector<MaxRectsBinPack> packers;
        for (const auto& image : icons.images) {
            RectInt r = packers.empty() ? RectInt{} : packers.back().Insert(image->width(), image->height());
            if (r.width == 0) {
                packers.emplace_back(2048, 2048);
                pages.push_back(Texture2D::Create(2048, 2048, TextureFormat::RGBA32, true));
                r = packers.back().Insert(image->width(), image->height());
            }
            pages.back()->CopyPixels(*image, 0, 0, image->width(), image->height(), r.x, r.y);
            pages.back()->Apply();
        }
        pageCount = pages.size();
        benchmark::DoNotOptimize(pages.back()->GetRawTextureData().data());
        state.PauseTiming();
        pages.clear();
        state.ResumeTiming();
    }
    state.counters["pages"] = double(pageCount);
    state.counters["icons_per_second"] = benchmark::Counter(double(kIcons), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Atlas_Baseline_PackAndCopy)->Unit(benchmark::kMillisecond);

// Repeated requests once everything is cached: one key build and one table look-up each.
void BM_Atlas_Cached1000(benchmark::State& state) {
    World& world = TheWorld();
    const Icons& icons = MixedIcons();
    world.Fresh();
    for (const std::string& name : icons.names) world.manager->GetSprite("Icons", name);
    for (auto _ : state)
        for (const std::string& name : icons.names) benchmark::DoNotOptimize(world.manager->GetSprite("Icons", name));
    state.counters["lookups_per_second"] = benchmark::Counter(double(kIcons), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Atlas_Cached1000)->Unit(benchmark::kMicrosecond);

void BM_Atlas_Baseline_MapLookup1000(benchmark::State& state) {
    const Icons& icons = MixedIcons();
    std::unordered_map<std::string, std::shared_ptr<Texture2D>> map;
    for (int i = 0; i < kIcons; ++i) map["Icons/" + icons.names[i]] = icons.images[i];
    for (auto _ : state)
        for (const std::string& name : icons.names) benchmark::DoNotOptimize(map.find("Icons/" + name)->second);
    state.counters["lookups_per_second"] = benchmark::Counter(double(kIcons), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Atlas_Baseline_MapLookup1000)->Unit(benchmark::kMicrosecond);

}  // namespace
