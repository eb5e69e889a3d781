// Layout and scrolling at 1k, 10k and 100k children. A full rebuild of a vertical layout group
// beside a baseline that does the same arithmetic directly (sizes from plain arrays, written to
// the same rectangles); a frame in which nothing changed (the group only checks its children);
// and scroll-view content moves, dragged and gliding, beside moving the content by hand. Medians
// of 5 repetitions; per child for the layout, per move for the scroll view (which must stay flat).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/support/ItemMediansReporter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace {

void PerItem(benchmark::State& state, int64_t items) {
    state.counters["items"] = double(items);
    state.counters["ns_per_item"] = benchmark::Counter(double(state.iterations()) * double(items),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A canvas with a 1000-wide column of n rows, each asking for 40..60 units of height.
struct Column {
    bv::Engine engine;
    bv::RectTransform* group = nullptr;
    bv::VerticalLayoutGroup* layout = nullptr;
    std::vector<bv::RectTransform*> rows;
    explicit Column(int64_t n) {
        auto* canvas = bv::GameObject::CreateUI("Canvas");
        canvas->AddComponent<bv::Canvas>();
        auto* go = bv::GameObject::CreateUI("Column", canvas->transform());
        group = go->rectTransform();
        group->setSizeDelta({1000, float(n) * 50});
        layout = go->AddComponent<bv::VerticalLayoutGroup>();
        layout->setChildForceExpandHeight(false);
        layout->setSpacing(2);
        rows.reserve(size_t(n));
        for (int64_t i = 0; i < n; ++i) {
            auto* row = bv::GameObject::CreateUI("Row", group);
            auto* e = row->AddComponent<bv::LayoutElement>();
            e->setMinHeight(40);
            e->setPreferredHeight(40 + float(i % 3) * 10);
            rows.push_back(row->rectTransform());
        }
        engine.step();
    }
};

void BM_LayoutRebuild(benchmark::State& state) {
    Column c(state.range(0));
    auto* rebuilder = bv::LayoutRebuilder::instance();
    float spacing = 2;
    for (auto _ : state) {
        spacing = spacing == 2 ? 3 : 2;
        c.layout->setSpacing(spacing);
        rebuilder->PerformLayout();
    }
    PerItem(state, state.range(0));
}

// The same sums and placements without components: sizes from arrays, written to the same rows.
void BM_DirectArithmetic(benchmark::State& state) {
    Column c(state.range(0));
    size_t n = c.rows.size();
    std::vector<float> minH(n), prefH(n);
    for (size_t i = 0; i < n; ++i) {
        minH[i] = 40;
        prefH[i] = 40 + float(i % 3) * 10;
    }
    float spacing = 2;
    for (auto _ : state) {
        spacing = spacing == 2 ? 3 : 2;
        float totalMin = 0, totalPref = 0;
        for (size_t i = 0; i < n; ++i) {
            totalMin += minH[i] + spacing;
            totalPref += prefH[i] + spacing;
        }
        totalMin -= spacing;
        totalPref -= spacing;
        float size = c.group->rect().height, width = c.group->rect().width;
        float t = totalPref > totalMin ? std::clamp((size - totalMin) / (totalPref - totalMin), 0.0f, 1.0f) : 0;
        float pos = 0;
        for (size_t i = 0; i < n; ++i) {
            bv::RectTransform* r = c.rows[i];
            float h = minH[i] + (prefH[i] - minH[i]) * t;
            r->setAnchorMin({0, 1});
            r->setAnchorMax({0, 1});
            r->setSizeDelta({width, h});
            r->setAnchoredPosition({width * 0.5f, -pos - h * 0.5f});
            pos += h + spacing;
        }
        benchmark::DoNotOptimize(pos);
    }
    PerItem(state, state.range(0));
}

void BM_LayoutFrameWithoutChanges(benchmark::State& state) {
    Column c(state.range(0));
    auto* rebuilder = bv::LayoutRebuilder::instance();
    for (auto _ : state) rebuilder->PerformLayout();
    PerItem(state, state.range(0));
}

// A 1000 x 800 view over the column; each iteration is one drag step or one gliding frame.
struct ScrollView {
    Column column;
    bv::ScrollRect* scroll = nullptr;
    explicit ScrollView(int64_t n) : column(n) {
        auto* view = bv::GameObject::CreateUI("View", column.group->parent());
        view->rectTransform()->setSizeDelta({1000, 800});
        column.group->SetParent(view->transform(), false);
        column.group->setAnchorMin({0.5f, 1});
        column.group->setAnchorMax({0.5f, 1});
        column.group->setPivot({0.5f, 1});
        scroll = view->AddComponent<bv::ScrollRect>();
        scroll->setContent(column.group);
        scroll->setHorizontal(false);
        scroll->setMovementType(bv::ScrollRect::MovementType::Clamped);
        column.engine.step();
    }
};

void BM_ScrollRectDrag(benchmark::State& state) {
    ScrollView v(state.range(0));
    float y = 0, dir = 1;
    v.scroll->BeginDragAt({0, 0});
    for (auto _ : state) {
        y += dir * 30;
        if (y > 3000 || y < 0) dir = -dir;
        v.scroll->DragTo({0, y});
        v.scroll->Step(1.0f / 60);
    }
    state.counters["items"] = double(state.range(0));
}

void BM_ScrollRectGlide(benchmark::State& state) {
    ScrollView v(state.range(0));
    v.scroll->setMovementType(bv::ScrollRect::MovementType::Unrestricted);
    for (auto _ : state) {
        if (v.scroll->velocity().sqrMagnitude() < 1) v.scroll->setVelocity({0, 3000});
        v.scroll->Step(1.0f / 60);
    }
    state.counters["items"] = double(state.range(0));
}

void BM_MoveContentByHand(benchmark::State& state) {
    ScrollView v(state.range(0));
    float y = 0, dir = 1;
    for (auto _ : state) {
        y += dir * 30;
        if (y > 3000 || y < 0) dir = -dir;
        v.column.group->setAnchoredPosition({0, y});
        benchmark::DoNotOptimize(v.column.group->localPosition());
    }
    state.counters["items"] = double(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_DirectArithmetic)->Apply(Sizes);
BENCHMARK(BM_LayoutRebuild)->Apply(Sizes);
BENCHMARK(BM_LayoutFrameWithoutChanges)->Apply(Sizes);
BENCHMARK(BM_MoveContentByHand)->Apply(Sizes);
BENCHMARK(BM_ScrollRectDrag)->Apply(Sizes);
BENCHMARK(BM_ScrollRectGlide)->Apply(Sizes);

}  // namespace

// Medians: layout per child beside the direct arithmetic of the same count; scroll-view steps per
// move beside moving the content by hand; growth from the smallest count (flat is ~1).
int main(int argc, char** argv) {
    bv::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    bv::bench::ItemMediansReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Layout figures per child; scroll steps per move.
    std::vector<bv::bench::ItemMediansReporter::Row> rows = reporter.rows();
    for (auto& r : rows)
        if (r.name.find("Scroll") == std::string::npos && r.name.find("ByHand") == std::string::npos)
            r.ns /= double(r.items);
    std::map<int64_t, double> direct, byHand;
    std::map<std::string, double> first;
    for (auto& r : rows) {
        if (r.name == "BM_DirectArithmetic") direct[r.items] = r.ns;
        if (r.name == "BM_MoveContentByHand") byHand[r.items] = r.ns;
        if (!first.count(r.name)) first[r.name] = r.ns;
    }
    std::printf("\nMedians; layout in ns per child (x direct arithmetic of the same count), scroll steps in ns\n"
                "per move (x moving the content by hand); growth = figure / figure at the smallest count:\n");
    for (auto& r : rows) {
        std::printf("  %-30s %7lld  %10.2f ns", r.name.c_str(), (long long)r.items, r.ns);
        bool scroll = r.name.find("Scroll") != std::string::npos;
        auto& base = scroll ? byHand : direct;
        if (base.count(r.items) && base[r.items] > 0 && r.name != "BM_DirectArithmetic" && r.name != "BM_MoveContentByHand")
            std::printf("  x%7.2f %s", r.ns / base[r.items], scroll ? "by hand" : "direct");
        std::printf("  growth %5.2f\n", r.ns / first[r.name]);
    }
    benchmark::Shutdown();
    return 0;
}
