// Cost per tween per frame of the tween engine beside a bare loop that advances the same times,
// evaluates the same ease and writes the same floats. Run with --benchmark_repetitions=N to
// compare medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tweening/Tweens.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kLength = 1.0e6f;  // long enough that no tween ends during a run

// Ratios divides by this counter, and a benchmark that lacks it is left out of the final table.
void PerTween(benchmark::State& state) {
    state.counters["tweens"] = static_cast<double>(state.range(0));
}

// What a hand-written animation loop does: advance, ease, write.
template <bv::Ease E>
void Plain_Floats(benchmark::State& state) {
    // E is a template argument, so the compiler knows the curve and can fold its selection out of
    // the loop.
    const auto n = static_cast<size_t>(state.range(0));
    // Start 1 and change 2 describe the same path as in Ours_Floats, where the floats begin at 1
    // and head for 3.
    std::vector<float> time(n, 0.0f), start(n, 1.0f), change(n, 2.0f), out(n, 0.0f);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            time[i] += kStep;
            out[i] = start[i] + change[i] * bv::Evaluate(E, time[i], kLength, bv::kDefaultOvershoot, 0.0f);
        }
        // A barrier for the compiler: writes to memory are to be carried out before the next frame
        // begins.
        benchmark::ClobberMemory();
    }
    PerTween(state);
}

// The same loop when the ease is data, as in any loop that serves more than one curve: the
// compiler can no longer vectorise it.
template <bv::Ease E>
void PlainIds_Floats(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<float> time(n, 0.0f), start(n, 1.0f), change(n, 2.0f), out(n, 0.0f);
    // The ids are all E, yet they are read from memory for each element, so this loop has to
    // select the curve every time.
    std::vector<bv::Ease> ease(n, E);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            time[i] += kStep;
            out[i] = start[i] + change[i] * bv::Evaluate(ease[i], time[i], kLength, bv::kDefaultOvershoot, 0.0f);
        }
        benchmark::ClobberMemory();
    }
    PerTween(state);
}

// Uses a TweenEngine of its own with no world around it, so a frame here is one Update over n
// tweens and nothing else.
template <bv::Ease E>
void Ours_Floats(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    bv::TweenEngine engine;
    std::vector<float> out(n, 1.0f);
    // The tweens keep the addresses of these floats, so `out` must not be resized once this loop
    // has begun.
    for (size_t i = 0; i < n; ++i) bv::Tweens::To(&out[i], 3.0f, kLength, nullptr, &engine).SetEase(E);
    engine.Update(kStep, kStep);  // start-up happens once, outside the measured frames
    for (auto _ : state) {
        engine.Update(kStep, kStep);
        benchmark::ClobberMemory();
    }
    PerTween(state);
}

// Baseline for moving objects: the same ease, with the result written through the setter of a real
// Transform, so the cost of setLocalPosition is part of the bare figure.
void Plain_LocalMove(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    bv::Engine world;
    std::vector<bv::Transform*> transforms;
    // The objects are made and their transforms collected before the measured loop. They need the
    // engine, so `world` is constructed first.
    for (size_t i = 0; i < n; ++i) transforms.push_back(bv::GameObject::Create("o")->transform());
    std::vector<float> time(n, 0.0f);
    const bv::Vector3 start{0, 0, 0}, change{1, 2, 3};
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            time[i] += kStep;
            // One evaluation serves the three axes: a factor of 0.5 gives the position (0.5, 1,
            // 1.5).
            float f = bv::Evaluate(bv::Ease::OutQuad, time[i], kLength, bv::kDefaultOvershoot, 0.0f);
            transforms[i]->setLocalPosition(start + change * f);
        }
        benchmark::ClobberMemory();
    }
    PerTween(state);
}

void Ours_LocalMove(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    bv::Engine world;
    // Takes the world's own tween engine, because LocalMove is not handed one. The loop updates
    // that engine alone and does not step the world, so other per-frame work stays out of the
    // figure.
    bv::TweenEngine& engine = world.extension<bv::TweenEngine>();
    for (size_t i = 0; i < n; ++i)
        bv::Tweens::LocalMove(bv::GameObject::Create("o")->transform(), {1, 2, 3}, kLength);
    // As in Ours_Floats, the first update is made before the measured frames, so the start-up of
    // the tweens is not counted.
    engine.Update(kStep, kStep);
    for (auto _ : state) {
        engine.Update(kStep, kStep);
        benchmark::ClobberMemory();
    }
    PerTween(state);
}

// The templates are given plain names because Ratios finds partners by text: Ours_Linear belongs
// with Plain_Linear and PlainIds_Linear at the same size. A size registered for one of them alone
// gets no comparison.
BENCHMARK(Plain_Floats<bv::Ease::Linear>)->Name("Plain_Linear")->Arg(10000)->Arg(100000);
BENCHMARK(PlainIds_Floats<bv::Ease::Linear>)->Name("PlainIds_Linear")->Arg(10000)->Arg(100000);
BENCHMARK(PlainIds_Floats<bv::Ease::OutQuad>)->Name("PlainIds_OutQuad")->Arg(10000)->Arg(100000);
BENCHMARK(PlainIds_Floats<bv::Ease::OutElastic>)->Name("PlainIds_OutElastic")->Arg(10000)->Arg(100000);
BENCHMARK(Ours_Floats<bv::Ease::Linear>)->Name("Ours_Linear")->Arg(10000)->Arg(100000);
BENCHMARK(Plain_Floats<bv::Ease::OutQuad>)->Name("Plain_OutQuad")->Arg(10000)->Arg(100000);
BENCHMARK(Ours_Floats<bv::Ease::OutQuad>)->Name("Ours_OutQuad")->Arg(10000)->Arg(100000);
BENCHMARK(Plain_Floats<bv::Ease::OutElastic>)->Name("Plain_OutElastic")->Arg(10000)->Arg(100000);
BENCHMARK(Ours_Floats<bv::Ease::OutElastic>)->Name("Ours_OutElastic")->Arg(10000)->Arg(100000);
// There is no PlainIds version of this pair, so its row ends after the first ratio.
BENCHMARK(Plain_LocalMove)->Name("Plain_LocalMove")->Arg(10000);
BENCHMARK(Ours_LocalMove)->Name("Ours_LocalMove")->Arg(10000);

// Prints ns per tween per frame and the ratio to the bare loop of the same name and size, from
// the medians when run with repetitions.
class Ratios : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Single runs pass as well, which makes the table work without repetitions. With
            // repetitions the median is reported after them and replaces what they stored under
            // the same name.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            auto tweens = r.counters.find("tweens");
            if (tweens == r.counters.end()) continue;
            // The adjusted time is in the unit of the benchmark and is not converted here, so the
            // registrations must keep the default of nanoseconds. 150,000 ns per frame over 10,000
            // tweens is 15 ns each.
            double ns = r.GetAdjustedRealTime() / tweens->second.value;
            // "Ours_Linear/10000" or "Ours_Linear/10000_median"
            std::string name = r.run_name.function_name + "/" + r.run_name.args;
            // The key leaves out the aggregate's name, so a median and a single run share one
            // entry.
            m_Ns[name] = ns;
        }
    }
    // Printed after the last benchmark, since a baseline may be registered after the benchmark it
    // is compared with, as Plain_OutQuad's partner order shows for other curves.
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nns per tween per frame; bare: the loop with the ease fixed at compile time,\n"
                    "bare ids: the same loop reading the ease id per element\n");
        std::printf("%-22s %9s %9s %7s %9s %7s\n", "tweens", "ours", "bare", "ratio", "bare ids", "ratio");
        for (const auto& [name, ns] : m_Ns) {
            if (name.rfind("Ours_", 0) != 0) continue;
            // Cuts the five characters of "Ours_": "Ours_Linear/10000" leaves "Linear/10000", and
            // the baseline is looked up as "Plain_Linear/10000".
            std::string op = name.substr(5);
            auto plain = m_Ns.find("Plain_" + op);
            auto ids = m_Ns.find("PlainIds_" + op);
            // A filter on the command line can leave the baseline out; the row is then skipped,
            // not printed without a ratio.
            if (plain == m_Ns.end()) continue;
            // Ours divided by bare, so above 1 means the tween engine costs more: 15 ns against 5
            // ns prints 3.00.
            std::printf("%-22s %9.2f %9.2f %7.2f", op.c_str(), ns, plain->second, ns / plain->second);
            if (ids != m_Ns.end()) std::printf(" %9.2f %7.2f", ids->second, ns / ids->second);
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> m_Ns;
};

}  // namespace

int main(int argc, char** argv) {
    bv::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
