// One frame's update of N live particles by a ParticleSystem beside bare loops doing the same
// arithmetic (exact constant-acceleration step, age, death check) on the same data: one over an
// array of structs, as a particle class per particle would lay it out, and one over plain
// arrays per attribute. 5 repetitions by default; the medians and their ratios are printed.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/MedianMain.h"
#include "bench/support/MedianRatioReporter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kGravity = -9.81f;

void PerParticle(benchmark::State& state) {
    state.counters["ns/particle"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Ours_Update(benchmark::State& state) {
    const int n = int(state.range(0));
    bv::Log::SetConsoleEnabled(false);
    bv::Engine engine;
    auto* go = bv::GameObject::Create("fx");
    go->SetActive(false);
    auto* ps = go->AddComponent<bv::ParticleSystem>();
    ps->main.duration = 1e6f;
    ps->main.startLifetime = 1e9f;
    ps->main.startSpeed = {1.0f, 3.0f};
    ps->main.gravityModifier = 1.0f;
    ps->main.simulationSpace = bv::ParticleSystemSimulationSpace::World;
    ps->main.maxParticles = n;
    ps->emission.rateOverTime = 0;
    ps->shape.shapeType = bv::ParticleSystemShapeType::Sphere;
    go->SetActive(true);
    ps->Emit(n);
    for (auto _ : state) {
        ps->Step(kStep);
        benchmark::ClobberMemory();
    }
    if (ps->particleCount() != n) state.SkipWithError("particles died during the run");
    PerParticle(state);
}

struct Particle {
    float px, py, pz, vx, vy, vz, age, lifetime, size, rotation;
    uint32_t color, seed;
};

void Plain_AoS(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<Particle> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) p[size_t(i)] = {0, 0, 0, 1.0f + float(i % 7) * 0.3f, 0.5f, 0.2f, 0, 1e9f, 1, 0, ~0u, uint32_t(i)};
    // Known only at run time, as ours: the compiler may not drop the zero axes.
    const float zero = state.range(0) < 0 ? 1.0f : 0.0f;
    const float ax = zero, ay = kGravity, az = zero;
    const float hx = 0.5f * ax * kStep * kStep, hy = 0.5f * ay * kStep * kStep, hz = 0.5f * az * kStep * kStep;
    for (auto _ : state) {
        for (Particle& q : p) {
            q.px += q.vx * kStep + hx;
            q.py += q.vy * kStep + hy;
            q.pz += q.vz * kStep + hz;
            q.vx += ax * kStep;
            q.vy += ay * kStep;
            q.vz += az * kStep;
            q.age += kStep;
        }
        // Swap-with-last removal of the dead, as ours does.
        for (size_t i = p.size(); i-- > 0;)
            if (p[i].age >= p[i].lifetime) {
                p[i] = p.back();
                p.pop_back();
            }
        benchmark::ClobberMemory();
    }
    PerParticle(state);
}

// The same integration over every axis as ours (a general acceleration), on plain arrays.
void Plain_SoA(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    std::vector<float> px(n, 0), py(n, 0), pz(n, 0), vx(n), vy(n, 0.5f), vz(n, 0.2f), age(n, 0), life(n, 1e9f);
    for (size_t i = 0; i < n; ++i) vx[i] = 1.0f + float(i % 7) * 0.3f;
    const float zero = state.range(0) < 0 ? 1.0f : 0.0f;
    const float ax = zero, ay = kGravity, az = zero;
    const float hx = 0.5f * ax * kStep * kStep, hy = 0.5f * ay * kStep * kStep, hz = 0.5f * az * kStep * kStep;
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            px[i] += vx[i] * kStep + hx;
            py[i] += vy[i] * kStep + hy;
            pz[i] += vz[i] * kStep + hz;
            vx[i] += ax * kStep;
            vy[i] += ay * kStep;
            vz[i] += az * kStep;
            age[i] += kStep;
        }
        size_t count = n;
        for (size_t i = count; i-- > 0;)
            if (age[i] >= life[i]) --count;  // none die; the check is the work
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    PerParticle(state);
}

}  // namespace

BENCHMARK(Ours_Update)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Plain_AoS)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Plain_SoA)->Arg(1000)->Arg(10000)->Arg(100000);

int main(int argc, char** argv) {
    std::vector<bv::bench::RatioPair> pairs;
    for (const char* n : {"1000", "10000", "100000"}) {
        pairs.push_back({std::string("update of ") + n + " particles vs an array of structs", std::string("Ours_Update/") + n,
                         std::string("Plain_AoS/") + n});
        pairs.push_back({std::string("update of ") + n + " particles vs bare arrays", std::string("Ours_Update/") + n,
                         std::string("Plain_SoA/") + n});
    }
    bv::bench::MedianRatioReporter reporter(pairs);
    return bv::bench::RunWithMedians(argc, argv, &reporter);
}
