// Per-frame cost of behaviours with an update and of frame tasks that wait one frame, each beside
// a plain loop calling one virtual function on the same number of heap objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/task/Task.h"

namespace {

constexpr int kObjects = 10000;

struct Plain {
    virtual ~Plain() = default;
    virtual void Update() = 0;
};
struct PlainCounter : Plain {
    int ticks = 0;
    void Update() override { benchmark::DoNotOptimize(++ticks); }
};

class Counter : public bv::Behaviour {
public:
    Counter() : Behaviour(kUpdate) {}
    void Update() override { benchmark::DoNotOptimize(++ticks); }
    int ticks = 0;
};

void PerObject(benchmark::State& state) {
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(std::make_unique<PlainCounter>());
    for (auto _ : state)
        for (auto& o : objects) o->Update();
    PerObject(state);
}
BENCHMARK(BM_PlainVirtualLoop);

void BM_FrameWithUpdatingBehaviours(benchmark::State& state) {
    bv::Engine engine;
    for (int i = 0; i < kObjects; ++i) bv::GameObject::Create("o")->AddComponent<Counter>();
    engine.step();  // Start runs in the first frame
    for (auto _ : state) engine.step();
    PerObject(state);
}
BENCHMARK(BM_FrameWithUpdatingBehaviours);

bv::Task WaitForever() {
    while (true) co_await bv::NextFrame{};
}

class Host : public bv::Behaviour {};

void BM_FrameWithTasksWaitingOneFrame(benchmark::State& state) {
    bv::Engine engine;
    Host* host = bv::GameObject::Create("host")->AddComponent<Host>();
    for (int i = 0; i < kObjects; ++i) bv::StartTask(host, WaitForever());
    engine.step();
    for (auto _ : state) engine.step();
    PerObject(state);
}
BENCHMARK(BM_FrameWithTasksWaitingOneFrame);

}  // namespace

// Prints each engine figure as a ratio of the plain virtual loop measured in the same run.
int main(int argc, char** argv) {
    bv::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    struct Ratios : benchmark::ConsoleReporter {
        double baseline = 0;
        std::vector<std::pair<std::string, double>> rows;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs) {
                // With repetitions only the medians are compared.
                if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
                double ns = r.GetAdjustedRealTime() / kObjects;
                if (r.benchmark_name().find("Plain") != std::string::npos) baseline = ns;
                rows.emplace_back(r.benchmark_name(), ns);
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.baseline > 0) {
        std::printf("\nns per object per frame, and ratio to the plain virtual loop:\n");
        for (auto& [name, ns] : reporter.rows)
            std::printf("  %-40s %8.2f ns  x%.2f\n", name.c_str(), ns, ns / reporter.baseline);
    }
    benchmark::Shutdown();
    return 0;
}
