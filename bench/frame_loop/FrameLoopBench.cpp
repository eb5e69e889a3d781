// Per-item cost of the frame loop at 1k, 10k and 100k items: behaviours with an update and frame
// tasks that wait one frame, beside a plain loop calling one virtual function on as many heap
// objects and a minimal coroutine resume loop over as many coroutines; then the costs that must
// stay flat as the count grows: tasks awaiting other tasks, stopping tasks, destroying objects
// that run a task, and destroying siblings under one parent (by pointer, first child each time, and
// deferred), and script tasks that end together.
#include <benchmark/benchmark.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "bench/support/ItemMediansReporter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/lua/LuaRunner.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTaskRunner.h"
#include "engine/task/Task.h"

namespace {

using Clock = std::chrono::steady_clock;

void PerItem(benchmark::State& state, int64_t items) {
    state.counters["items"] = double(items);
    state.counters["ns_per_item"] = benchmark::Counter(double(state.iterations()) * double(items),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// --- Baselines

struct Plain {
    virtual ~Plain() = default;
    virtual void Update() = 0;
};
struct PlainCounter : Plain {
    int ticks = 0;
    void Update() override { benchmark::DoNotOptimize(++ticks); }
};

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> objects;
    for (int64_t i = 0; i < state.range(0); ++i) objects.push_back(std::make_unique<PlainCounter>());
    for (auto _ : state)
        for (auto& o : objects) o->Update();
    PerItem(state, state.range(0));
}

// The least a coroutine-per-task design can cost: resume every handle once per frame.
struct BareCoroutine {
    struct promise_type {
        BareCoroutine get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

BareCoroutine BareLoop(int* ticks) {
    while (true) {
        benchmark::DoNotOptimize(++*ticks);
        co_await std::suspend_always{};
    }
}

void BM_CoroutineResumeLoop(benchmark::State& state) {
    std::vector<int> ticks(size_t(state.range(0)));
    std::vector<std::coroutine_handle<BareCoroutine::promise_type>> handles;
    for (auto& t : ticks) handles.push_back(BareLoop(&t).handle);
    for (auto _ : state)
        for (auto h : handles) h.resume();
    for (auto h : handles) h.destroy();
    PerItem(state, state.range(0));
}

// --- The engine's frame loop

class Counter : public bv::Behaviour {
public:
    Counter() : Behaviour(kUpdate) {}
    void Update() override { benchmark::DoNotOptimize(++ticks); }
    int ticks = 0;
};

class Host : public bv::Behaviour {};

bv::Task WaitForever() {
    while (true) co_await bv::NextFrame{};
}

bv::Task SleepLong() { co_await bv::WaitSeconds{1e9f}; }

bv::Task AwaitPartner(bv::TaskHandle partner) { co_await partner; }

void BM_FrameWithUpdatingBehaviours(benchmark::State& state) {
    bv::Engine engine;
    for (int64_t i = 0; i < state.range(0); ++i) bv::GameObject::Create("o")->AddComponent<Counter>();
    engine.step();  // Start runs in the first frame
    for (auto _ : state) engine.step();
    PerItem(state, state.range(0));
}

void BM_FrameWithTasksWaitingOneFrame(benchmark::State& state) {
    bv::Engine engine;
    Host* host = bv::GameObject::Create("host")->AddComponent<Host>();
    for (int64_t i = 0; i < state.range(0); ++i) bv::StartTask(host, WaitForever());
    engine.step();
    for (auto _ : state) engine.step();
    PerItem(state, state.range(0));
}

// N tasks each awaiting its own partner task (N more, asleep): per frame, per awaiting task.
void BM_FrameWithTasksAwaitingATask(benchmark::State& state) {
    bv::Engine engine;
    Host* host = bv::GameObject::Create("host")->AddComponent<Host>();
    std::vector<bv::TaskHandle> partners;
    for (int64_t i = 0; i < state.range(0); ++i) partners.push_back(bv::StartTask(host, SleepLong()));
    for (auto& p : partners) bv::StartTask(host, AwaitPartner(p));
    engine.step();
    for (auto _ : state) engine.step();
    PerItem(state, state.range(0));
}

// Stopping N running tasks one by one (timed: the stops only).
void BM_StopTasks(benchmark::State& state) {
    bv::Engine engine;
    Host* host = bv::GameObject::Create("host")->AddComponent<Host>();
    for (auto _ : state) {
        std::vector<bv::TaskHandle> tasks;
        for (int64_t i = 0; i < state.range(0); ++i) tasks.push_back(bv::StartTask(host, WaitForever()));
        auto t0 = Clock::now();
        for (auto& t : tasks) bv::StopTask(t);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    PerItem(state, state.range(0));
}

// Destroying N objects that each run one task (timed: the destroys only).
void BM_DestroyObjectsWithATaskEach(benchmark::State& state) {
    bv::Engine engine;
    for (auto _ : state) {
        std::vector<bv::GameObject*> objects;
        for (int64_t i = 0; i < state.range(0); ++i) {
            bv::GameObject* go = bv::GameObject::Create("o");
            bv::StartTask(go->AddComponent<Host>(), WaitForever());
            objects.push_back(go);
        }
        auto t0 = Clock::now();
        for (bv::GameObject* go : objects) bv::Object::DestroyImmediate(go);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    PerItem(state, state.range(0));
}

// Destroying N siblings under one parent, first child first (timed: the destroys only).
void BM_DestroySiblings(benchmark::State& state) {
    bv::Engine engine;
    for (auto _ : state) {
        bv::GameObject* parent = bv::GameObject::Create("parent");
        std::vector<bv::GameObject*> children;
        for (int64_t i = 0; i < state.range(0); ++i) children.push_back(bv::GameObject::Create("c", parent->transform()));
        auto t0 = Clock::now();
        for (bv::GameObject* go : children) bv::Object::DestroyImmediate(go);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        bv::Object::DestroyImmediate(parent);
    }
    PerItem(state, state.range(0));
}

// The same by asking for the first child each time, as scripts that clear a list often do.
void BM_DestroyFirstChildRepeatedly(benchmark::State& state) {
    bv::Engine engine;
    for (auto _ : state) {
        bv::GameObject* parent = bv::GameObject::Create("parent");
        for (int64_t i = 0; i < state.range(0); ++i) bv::GameObject::Create("c", parent->transform());
        auto t0 = Clock::now();
        while (parent->childCount() > 0) bv::Object::DestroyImmediate(parent->child(0));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        bv::Object::DestroyImmediate(parent);
    }
    PerItem(state, state.range(0));
}

// The same through the deferred Destroy, flushed at the end of one frame.
void BM_DestroySiblingsDeferred(benchmark::State& state) {
    bv::Engine engine;
    for (auto _ : state) {
        bv::GameObject* parent = bv::GameObject::Create("parent");
        std::vector<bv::GameObject*> children;
        for (int64_t i = 0; i < state.range(0); ++i) children.push_back(bv::GameObject::Create("c", parent->transform()));
        engine.step();
        auto t0 = Clock::now();
        for (bv::GameObject* go : children) bv::Object::Destroy(go);
        engine.step();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        bv::Object::DestroyImmediate(parent);
    }
    PerItem(state, state.range(0));
}

// N script tasks started together, three in four of them ending in the same frame (timed: that
// frame's tick, which resumes all N and drops the ended ones).
void BM_ScriptTasksEndingTogether(benchmark::State& state) {
    bv::LuaState lua;
    if (!bv::LuaSetUpVm(lua)) {
        state.SkipWithError("no Lua VM");
        return;
    }
    bv::LuaTaskRunner runner(lua);
    lua.doString("function startTasks(n)\n"
                 "  for i = 1, n do FrameTask.Start(function()\n"
                 "    FrameTask.WaitNextFrame()\n"
                 "    if i % 4 ~= 0 then return end\n"
                 "    while true do FrameTask.WaitNextFrame() end\n"
                 "  end) end\n"
                 "end",
                 "=bench");
    for (auto _ : state) {
        lua.call("startTasks", static_cast<double>(state.range(0)));
        auto t0 = Clock::now();
        runner.tick(0.02f, 0.02f);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        runner.stopAll();
        lua_gc(lua.L(), LUA_GCCOLLECT, 0);
    }
    PerItem(state, state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(5)->ReportAggregatesOnly(true);
}
void ManualSizes(benchmark::internal::Benchmark* b) {
    Sizes(b);
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_PlainVirtualLoop)->Apply(Sizes);
BENCHMARK(BM_CoroutineResumeLoop)->Apply(Sizes);
BENCHMARK(BM_FrameWithUpdatingBehaviours)->Apply(Sizes);
BENCHMARK(BM_FrameWithTasksWaitingOneFrame)->Apply(Sizes);
BENCHMARK(BM_FrameWithTasksAwaitingATask)->Apply(Sizes);
BENCHMARK(BM_StopTasks)->Apply(ManualSizes);
BENCHMARK(BM_DestroyObjectsWithATaskEach)->Apply(ManualSizes);
BENCHMARK(BM_DestroySiblings)->Apply(ManualSizes);
BENCHMARK(BM_DestroyFirstChildRepeatedly)->Apply(ManualSizes);
BENCHMARK(BM_DestroySiblingsDeferred)->Apply(ManualSizes);
BENCHMARK(BM_ScriptTasksEndingTogether)->Apply(ManualSizes);

}  // namespace

// Prints, from the medians, each figure per item beside the two baselines of the same size, and
// how the per-item cost grows from the smallest size (flat is ~1).
int main(int argc, char** argv) {
    bv::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    bv::bench::ItemMediansReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<bv::bench::ItemMediansReporter::Row> rows = reporter.rows();
    for (auto& r : rows) r.ns /= double(r.items);
    std::map<int64_t, double> plain, coroutine;
    std::map<std::string, double> first;
    for (auto& r : rows) {
        if (r.name == "BM_PlainVirtualLoop") plain[r.items] = r.ns;
        if (r.name == "BM_CoroutineResumeLoop") coroutine[r.items] = r.ns;
        if (!first.count(r.name)) first[r.name] = r.ns;
    }
    std::printf("\nMedians, ns per item; x plain virtual call and x bare coroutine resume of the same count;\n"
                "growth = ns per item / ns per item at the smallest count:\n");
    for (auto& r : rows) {
        std::printf("  %-34s %7lld  %10.2f ns", r.name.c_str(), (long long)r.items, r.ns);
        // The baselines compare per-frame work; stops and destroys are one-off and stand alone.
        const bool perFrame = r.name.find("Frame") != std::string::npos || r.name.find("Loop") != std::string::npos;
        if (perFrame && plain.count(r.items) && plain[r.items] > 0) std::printf("  x%7.2f plain", r.ns / plain[r.items]);
        if (perFrame && coroutine.count(r.items) && coroutine[r.items] > 0)
            std::printf("  x%7.2f coroutine", r.ns / coroutine[r.items]);
        std::printf("  growth %5.2f\n", r.ns / first[r.name]);
    }
    benchmark::Shutdown();
    return 0;
}
