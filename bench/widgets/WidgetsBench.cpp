// Flinging a recycled list: one frame moves the rows' strip by 37 px and lets the list update its
// window, at 1,000, 10,000 and 100,000 rows (the cost must not grow with the row count). The
// baseline scrolls a plain content rectangle holding the same visible rows and places them at
// the same positions computed directly, with no pool or window bookkeeping. Also counted: the
// rows that exist after a full fling (viewport + 3).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/support/MedianMain.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/UiComponentTypes.h"
#include "framework/ui/PanelComponentTypes.h"
#include "framework/widgets/ListView.h"
#include "framework/widgets/WidgetComponentTypes.h"

namespace {

// At 37 px a frame against 100 px rows, a frame crosses at most one row boundary, and because 37
// and 100 share no factor the offset within a row keeps changing.
constexpr float kCell = 100, kViewport = 450, kStep = 37;

// Anchoring both corners and the pivot to the parent's top left makes sizeDelta the actual size
// and lets rows sit at 0, -100, -200 going down. A null parent gives a root object.
bv::GameObject* TopLeft(const char* name, bv::Transform* parent, bv::Vector2 size) {
    auto* go = bv::GameObject::CreateUI(name, parent);
    auto* rt = go->rectTransform();
    rt->setAnchorMin({0, 1});
    rt->setAnchorMax({0, 1});
    rt->setPivot({0, 1});
    rt->setSizeDelta(size);
    return go;
}

// Both benchmarks create this before their first object, so the component types and an engine are
// in place. Each run gets an engine of its own.
struct World {
    World() {
        // The default registry outlives a World, so the static initialiser registers the types
        // once per process however many runs follow.
        static const bool registered = [] {
            bv::RegisterUiComponents(bv::ComponentRegistry::Default());
            bv::fw::RegisterPanelComponents(bv::ComponentRegistry::Default());
            bv::fw::RegisterWidgetComponents(bv::ComponentRegistry::Default());
            return true;
        }();
        (void)registered;
        engine = std::make_unique<bv::Engine>(bv::EngineOptions{});
    }
    std::unique_ptr<bv::Engine> engine;
};

// Setup stays outside the timed loop: the row template is built under the strip first, then Init
// runs, then the row count is set.
void Ours_Fling(benchmark::State& state) {
    const int rows = int(state.range(0));
    World world;
    auto* go = bv::GameObject::CreateUI("List");
    go->rectTransform()->setSizeDelta({300, kViewport});
    auto* list = go->AddComponent<bv::fw::ListView>();
    auto* cells = TopLeft("Cells", go->transform(), {0, 0});
    TopLeft("Row", cells->transform(), {300, kCell})->AddComponent<bv::fw::ListCellView>();
    list->Init();
    list->SetDataSize(rows);
    auto* strip = cells->rectTransform();
    // The last offset that still fills the viewport: 1,000 rows give 100 * 1000 - 450 = 99,550.
    // Even at 100,000 rows the offsets stay below 2^24, so float adds 37 exactly.
    const float end = kCell * float(rows) - kViewport;
    float y = 0;
    for (auto _ : state) {
        y += kStep;
        // With 1,000 rows the strip reaches 99,530 after 2,690 frames; the next step would pass
        // 99,550, so it jumps to the top.
        if (y > end) y = 0;
        strip->setAnchoredPosition({0, y});
        // Nothing else here drives scrolling, so the list is handed the same offset the strip was
        // just given.
        list->OnScrollChanged({0, y});
    }
    state.counters["rows_alive"] = double(list->visiableCells().size() + list->unuseCells().size());
    // Iterations as a rate are frames per second, and inverting that gives seconds per frame,
    // which the console prints with an SI suffix.
    state.counters["ns/frame"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate |
                                                                              benchmark::Counter::kInvert);
}

void Plain_Fling(benchmark::State& state) {
    const int rows = int(state.range(0));
    World world;
    auto* content = TopLeft("Content", nullptr, {300, kCell * float(rows)});
    // int(450 / 100) + 3 = 7 rows, the same viewport + 3 that the list is measured against.
    const int window = int(kViewport / kCell) + 3;
    std::vector<bv::RectTransform*> shown;
    for (int i = 0; i < window; ++i) shown.push_back(TopLeft("Row", content->transform(), {300, kCell})->rectTransform());
    auto* strip = content->rectTransform();
    const float end = kCell * float(rows) - kViewport;
    float y = 0;
    for (auto _ : state) {
        y += kStep;
        if (y > end) y = 0;
        strip->setAnchoredPosition({0, y});
        // Starts one row above the first visible one: y = 370 gives 3 - 1 = 2, so rows 2 to 8 are
        // placed. At y = 37 the result would be -1 and is held at 0.
        int first = std::max(0, int(y / kCell) - 1);
        for (int j = 0; j < window; ++j) shown[size_t(j)]->setLocalPosition({0, -kCell * float(first + j), 0});
    }
    state.counters["rows_alive"] = double(window);
    state.counters["ns/frame"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate |
                                                                              benchmark::Counter::kInvert);
}

// Both benchmarks need the same arguments, since the reporter pairs them by that text.
BENCHMARK(Ours_Fling)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Plain_Fling)->Arg(1000)->Arg(10000)->Arg(100000);

// The medians of every pair, with the ratio and the rows alive after the fling.
class FlingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Plain runs pass as well, so the table fills even without repetitions; a median
            // arriving later under the same key replaces them.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            auto alive = r.counters.find("rows_alive");
            if (alive == r.counters.end()) continue;
            std::string name = r.run_name.function_name + "/" + r.run_name.args;
            m_Ns[name] = r.GetAdjustedRealTime();
            m_Alive[name] = alive->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nns per fling frame (medians)\n%-16s %10s %10s %7s %11s\n", "rows", "ours", "plain", "ratio", "rows alive");
        for (const auto& [name, ns] : m_Ns) {
            if (name.rfind("Ours_", 0) != 0) continue;
            // "Ours_Fling/1000" becomes "Fling/1000", which is looked up as "Plain_Fling/1000". A
            // benchmark whose partner was filtered out gets no row.
            std::string op = name.substr(5);
            auto plain = m_Ns.find("Plain_" + op);
            if (plain == m_Ns.end()) continue;
            std::printf("%-16s %10.1f %10.1f %7.2f %11.0f\n", op.c_str(), ns, plain->second, ns / plain->second, m_Alive[name]);
        }
    }

private:
    std::map<std::string, double> m_Ns, m_Alive;
};

}  // namespace

int main(int argc, char** argv) {
    bv::Log::SetConsoleEnabled(false);
    FlingReporter reporter;
    return bv::bench::RunWithMedians(argc, argv, &reporter);
}
