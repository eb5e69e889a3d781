// Clip animation per animated object per frame: Animation components stepping a looping clip
// with position and scale curves, beside a plain loop that evaluates the same curves and writes
// the same transforms. Each also counts heap allocations per frame (operator new is counted in
// this program), which the components must keep at zero once running.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/support/MedianMain.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace {
// Atomic because any thread may allocate. It is constant-initialised, so allocations made by other
// static initialisers are counted correctly too.
std::atomic<long long> g_Allocations{0};
}

// NOTE: g++ takes the replaced pair for a mismatch once it inlines them into callers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // Relaxed order is enough: the number is just a tally and guards no other data. The default
    // array form of new forwards here, so those allocations count as well.
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // return a non-null pointer even for size 0. Hence at least one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete must hand it to
// free. The sized form ignores the size because free does not need it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// One frame at 60 Hz; the two-second clip therefore loops every 120 steps.
constexpr float kStep = 1.0f / 60.0f;

// Builds the clip both benchmarks play: y goes 0, 1, 0 at 0, 1 and 2 s, while the scale is
// squashed to (1.2, 0.8, 1) at 0.5 s. First and last keys are equal, so the loop has no jump.
std::shared_ptr<bv::AnimationClip> Bob() {
    auto clip = std::make_shared<bv::AnimationClip>("Bob");
    clip->length = 2;
    clip->wrapMode = bv::WrapMode::Loop;
    bv::ClipCurve move;
    move.property = bv::AnimatedProperty::LocalPosition;
    move.keys = {{0, {0, 0, 0, 0}, {}}, {1, {0, 1, 0, 0}, {}}, {2, {0, 0, 0, 0}, {}}};
    bv::ClipCurve scale;
    scale.property = bv::AnimatedProperty::LocalScale;
    scale.keys = {{0, {1, 1, 1, 0}, {}}, {0.5f, {1.2f, 0.8f, 1, 0}, {}}, {2, {1, 1, 1, 0}, {}}};
    // The order matters: Plain_Clip reads curve 0 as the position and curve 1 as the scale.
    clip->curves = {move, scale};
    return clip;
}

// One iteration is one frame, so allocations divided by iterations gives the count per frame.
// Ratios reads both counters back by these exact names.
void Report(benchmark::State& state, long long allocations) {
    state.counters["objects"] = static_cast<double>(state.range(0));
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void Plain_Clip(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    bv::Engine world;
    auto clip = Bob();
    std::vector<bv::Transform*> transforms;
    for (size_t i = 0; i < n; ++i) transforms.push_back(bv::GameObject::Create("o")->transform());
    std::vector<float> time(n, 0.0f);
    // Read after the setup, so creating objects and growing the vectors is not counted.
    long long before = g_Allocations.load();
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            time[i] += kStep;
            // Does the looping by hand: 2.5 s wraps to 0.5 s, the time of the middle scale key.
            // Evaluate fills four floats, of which the transforms need the first three.
            float t = std::fmod(time[i], clip->length), p[4], s[4];
            clip->curves[0].Evaluate(t, p);
            clip->curves[1].Evaluate(t, s);
            transforms[i]->setLocalPosition({p[0], p[1], p[2]});
            transforms[i]->setLocalScale({s[0], s[1], s[2]});
        }
        // Makes the compiler treat the transform writes as seen, so it cannot drop them.
        benchmark::ClobberMemory();
    }
    // The difference is taken before Report runs, so strings allocated for the counters are left
    // out.
    Report(state, g_Allocations.load() - before);
}

void Ours_Clip(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    bv::Engine world;
    auto clip = Bob();
    std::vector<bv::Animation*> animations;
    for (size_t i = 0; i < n; ++i) {
        auto* a = bv::GameObject::Create("o")->AddComponent<bv::Animation>();
        a->AddClip(clip, "Bob");
        a->Play("Bob");
        animations.push_back(a);
    }
    for (auto* a : animations) a->Step(kStep);  // the first frame sizes each scratch list
    // Must come after the warm-up step above, or the allocations of that first frame would show up
    // in allocs/frame.
    long long before = g_Allocations.load();
    for (auto _ : state) {
        // Calls the component directly instead of stepping the engine, so the time is that of the
        // animation alone.
        for (auto* a : animations) a->Step(kStep);
        benchmark::ClobberMemory();
    }
    Report(state, g_Allocations.load() - before);
}

// Ratios depends on these registrations: the prefix tells the two sides apart, the rest of the
// name and the size pair them, and the microsecond unit is assumed in its conversion to ns.
BENCHMARK(Plain_Clip)->Name("Plain_Clip")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_Clip)->Name("Ours_Clip")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ns per object per frame, the ratio to the plain loop of the same size, and allocations.
class Ratios : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Lets single runs and medians through and drops the other aggregates, such as mean
            // and stddev. A median reported after the single runs overwrites their values under
            // the same key.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            auto objects = r.counters.find("objects");
            auto allocs = r.counters.find("allocs/frame");
            if (objects == r.counters.end()) continue;
            // The key is the name after its first underscore plus the size: "Ours_Clip" and
            // "Plain_Clip" at 1000 objects both give "Clip/1000" and so share an entry.
            Entry& e = m_Runs[r.run_name.function_name.substr(r.run_name.function_name.find('_') + 1) + "/" +
                              std::to_string(static_cast<long long>(objects->second.value))];
            bool ours = r.run_name.function_name.rfind("Ours_", 0) == 0;
            // For example, 50 µs per frame for 1000 objects is 50 * 1000 / 1000 = 50 ns per
            // object.
            double ns = r.GetAdjustedRealTime() * 1000.0 / objects->second.value;  // time unit is µs
            (ours ? e.ours : e.plain) = ns;
            if (ours && allocs != r.counters.end()) e.allocs = allocs->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nns per animated object per frame (medians)\n%-16s %9s %9s %7s %13s\n", "objects", "ours",
                    "plain", "ratio", "allocs/frame");
        // An entry with one side missing, for instance after a benchmark filter, has a zero there
        // and is left out, which also avoids dividing by zero.
        for (const auto& [name, e] : m_Runs)
            if (e.ours > 0 && e.plain > 0)
                std::printf("%-16s %9.1f %9.1f %7.2f %13.1f\n", name.c_str(), e.ours, e.plain, e.ours / e.plain, e.allocs);
    }

private:
    struct Entry {
        double ours = 0, plain = 0, allocs = 0;
    };
    std::map<std::string, Entry> m_Runs;
};

}  // namespace

int main(int argc, char** argv) {
    bv::Log::SetConsoleEnabled(false);
    Ratios reporter;
    return bv::bench::RunWithMedians(argc, argv, &reporter);
}
