// Finding what a touch hits and delivering a tap, with the graphics spread over 20 canvases:
// GraphicRaycaster / EventSystem beside a brute-force loop doing the same hit tests (every
// graphic's rectangle against the point, topmost kept by a precomputed draw order). The gap is
// what the tree walk (groups, masks, nested canvases) and the result sorting cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/MedianMain.h"
#include "bench/support/MedianRatioReporter.h"
#include "bench/ui/PanelBench.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"

namespace {

using namespace bv;

constexpr int kCanvases = 20;

// count 60 x 40 buttons laid out in rows over a 1080 x 1920 screen, canvas i at sorting order i;
// in canvas order, so that index order is draw order.
struct Scene {
    explicit Scene(int count) {
        Log::SetConsoleEnabled(false);
        engine = std::make_unique<Engine>();
        std::vector<Canvas*> canvases;
        for (int c = 0; c < kCanvases; ++c) {
            GameObject* obj = GameObject::CreateUI("Canvas" + std::to_string(c));
            auto* canvas = obj->AddComponent<Canvas>();
            canvas->setSortingOrder(c);
            canvases.push_back(canvas);
        }
        for (int i = 0; i < count; ++i) {
            Canvas* canvas = canvases[size_t(i * kCanvases / count)];
            GameObject* obj = GameObject::CreateUI("B", canvas->transform());
            RectTransform* rt = obj->rectTransform();
            rt->setAnchorMin({0, 0});
            rt->setAnchorMax({0, 0});
            rt->setSizeDelta({60, 40});
            int slot = i % 576;  // 18 x 32 cells of 60 x 60
            rt->setAnchoredPosition({30.0f + float(slot % 18) * 60, 20.0f + float(slot / 18) * 60});
            graphics.push_back(obj->AddComponent<Image>());
            auto* button = obj->AddComponent<Button>();
            button->onClick().AddListener([this] { ++clicks; });
        }
        for (int p = 0; p < 64; ++p) points.push_back({float(37 * p % 1080), float(71 * p % 1920)});
    }
    ~Scene() { engine.reset(); }

    // The same per-graphic tests the raycaster makes, in a flat loop; the last hit draws on top.
    Graphic* BruteForceTop(Vector2 point) const {
        Graphic* top = nullptr;
        for (Graphic* g : graphics)
            if (g->raycastTarget() && g->isActiveAndEnabled() &&
                RectTransformUtility::RectangleContainsScreenPoint(g->rectTransform(), point, nullptr))
                top = g;
        return top;
    }

    std::unique_ptr<Engine> engine;
    std::vector<Graphic*> graphics;
    std::vector<Vector2> points;
    int clicks = 0;
};

void Ours_Raycast(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    std::vector<RaycastResult> hits;
    size_t p = 0, found = 0;
    for (auto _ : state) {
        GraphicRaycaster::RaycastAll(scene.points[p++ % scene.points.size()], hits);
        found += hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = double(found) / double(state.iterations());
}

void Plain_Raycast(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    size_t p = 0;
    for (auto _ : state) benchmark::DoNotOptimize(scene.BruteForceTop(scene.points[p++ % scene.points.size()]));
}

// A whole tap: raycast at the press and at the release, down / up / click to the button.
void Ours_Tap(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    EventSystem* es = EventSystem::current();
    size_t p = 0;
    for (auto _ : state) es->InjectClick(scene.points[p++ % scene.points.size()]);
    benchmark::DoNotOptimize(scene.clicks);
}

void Plain_Tap(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    size_t p = 0;
    for (auto _ : state) {
        Vector2 at = scene.points[p++ % scene.points.size()];
        Graphic* down = scene.BruteForceTop(at);
        Graphic* up = scene.BruteForceTop(at);
        if (down && down == up)
            if (auto* b = down->gameObject()->GetComponent<Button>()) b->onClick().Invoke();
    }
    benchmark::DoNotOptimize(scene.clicks);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {2000, 1000, 10000, 100000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Ours_Raycast)->Apply(Sizes);
BENCHMARK(Plain_Raycast)->Apply(Sizes);
BENCHMARK(Ours_Tap)->Apply(Sizes);
BENCHMARK(Plain_Tap)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bv::bench::RatioPair> pairs;
    for (const char* n : {"2000", "1000", "10000", "100000"}) {
        pairs.push_back({std::string("raycast, ") + n + " graphics in 20 canvases", std::string("Ours_Raycast/") + n,
                         std::string("Plain_Raycast/") + n});
        pairs.push_back({std::string("tap (two raycasts + dispatch), ") + n + " graphics", std::string("Ours_Tap/") + n,
                         std::string("Plain_Tap/") + n});
    }
    for (auto& p : bv::bench::PanelCyclePairs()) pairs.push_back(p);
    bv::bench::MedianRatioReporter reporter(pairs);
    return bv::bench::RunWithMedians(argc, argv, &reporter);
}
