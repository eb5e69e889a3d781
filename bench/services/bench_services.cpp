// Analytics events fanned out to the four local services (each a JSON-lines record) beside a
// loop that builds the same four JSON lines per event and writes them to four files itself, in
// the same run. ratio = baseline time / ours (1.0: no cost beyond the lines themselves).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/LocalServices.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/services/AnalyticsManager.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The process id keeps two runs at once out of each other's directory. Whatever an earlier round
// left under the same name is removed first, so the files start empty.
fs::path TempRoot(const char* name) {
    fs::path p = fs::temp_directory_path() / (std::string("bv-bench-services-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// The lines the four services write for one TrackParams call with two parameters.
void BaselineEvent(std::string* buffers, std::FILE** files, uint64_t& seq, int i) {
    // Read once per event, so the four lines carry the same time.
    auto ts = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The first line stores the level as a number and the other three as text, so the conversion
    // is done once here.
    std::string level = std::to_string(i);
    nlohmann::ordered_json props = {{"level", i}, {"hero", "ann"}};
    // ordered_json keeps the keys in the order written. Braced lists are evaluated left to right,
    // so event 0 takes seq 1 to 4 and event 1 takes 5 to 8.
    nlohmann::ordered_json lines[4] = {
        {{"seq", ++seq}, {"ts", ts}, {"op", "track"}, {"event", "battle_end"}, {"properties", props}, {"appId", "bench"}},
        {{"seq", ++seq}, {"ts", ts}, {"op", "sendEvent"}, {"event", "battle_end"}, {"values", {{"level", level}, {"hero", "ann"}}}},
        {{"seq", ++seq}, {"ts", ts}, {"op", "logEvent"}, {"event", "battle_end"}, {"values", {{"level", level}, {"hero", "ann"}}}},
        {{"seq", ++seq}, {"ts", ts}, {"op", "logEvent"}, {"name", "battle_end"},
         {"parameters", {{{"name", "level"}, {"value", level}}, {{"name", "hero"}, {"value", "ann"}}}}}};
    for (int s = 0; s < 4; ++s) {
        buffers[s] += lines[s].dump();
        buffers[s] += '\n';
        // Checked after the append, so a buffer passes 65,536 bytes by less than one line before
        // it is written out and emptied.
        if (buffers[s].size() >= 64 * 1024) {
            std::fwrite(buffers[s].data(), 1, buffers[s].size(), files[s]);
            buffers[s].clear();
        }
    }
}

void BM_AnalyticsFanOut(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    bv::Log::SetConsoleEnabled(false);
    bv::fw::AppConst::AuthType = bv::fw::AppConst::AuthTypeEnum::Global;
    bv::fw::AppConst::AppId = "bench";
    // Seconds summed over the iterations with our own clock, because the time the library measures
    // also covers the setup, the cleanup and both sides together.
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        fs::path root = TempRoot("ours");
        {
            // The inner scope ends the engine's life before the services are reset and their
            // directory is deleted.
            bv::Engine engine;
            bv::fw::App::Reset();
            bv::GameObject::Create(bv::fw::App::m_MainName);
            // The services are pointed at the temporary directory before the manager that uses
            // them is added.
            bv::LocalServices::Configure(root.string(), nullptr);
            bv::fw::App::Instance().AddManager<bv::fw::AnalyticsManager>("AnalyticsManager");
            // Two frames pass before the clock starts, so start-up work done in them is not
            // counted.
            engine.runFrames(2);
            auto* analytics = bv::fw::App::analyticsManager();
            auto t0 = Clock::now();
            for (int i = 0; i < events; ++i) analytics->TrackParams("battle_end", {{"level", i}, {"hero", "ann"}});
            // Inside the timed part, so lines still held in memory are paid for, as in the
            // baseline's last fwrite and fflush.
            bv::LocalServices::Current()->flush();
            ours += std::chrono::duration<double>(Clock::now() - t0).count();
            bv::fw::App::Reset();
        }
        bv::LocalServices::Reset();
        fs::remove_all(root);

        fs::path base = TempRoot("baseline");
        std::FILE* files[4];
        std::string buffers[4];
        for (int s = 0; s < 4; ++s) files[s] = std::fopen((base / ("s" + std::to_string(s) + ".jsonl")).c_str(), "ab");
        uint64_t seq = 0;
        auto t0 = Clock::now();
        for (int i = 0; i < events; ++i) BaselineEvent(buffers, files, seq, i);
        // Writes out what stayed below the 64 KiB limit; with few events that may be the whole
        // output.
        for (int s = 0; s < 4; ++s) {
            std::fwrite(buffers[s].data(), 1, buffers[s].size(), files[s]);
            std::fflush(files[s]);
        }
        baseline += std::chrono::duration<double>(Clock::now() - t0).count();
        for (auto* f : files) std::fclose(f);
        fs::remove_all(base);
    }
    // Events over the whole run: 3 iterations of 1,000 events make 3,000, so 0.006 s in total is 2
    // us per event.
    double n = double(state.iterations()) * events;
    state.counters["us_per_event"] = ours / n * 1e6;
    state.counters["baseline_us_per_event"] = baseline / n * 1e6;
    // Falls below 1 when ours takes longer: 2 us against a baseline of 1 us gives 0.5.
    state.counters["ratio"] = baseline / ours;
}
// The iteration count is fixed because one iteration sets up an engine and two directories. The
// library's own time column includes that work, so the counters hold the figures to compare.
BENCHMARK(BM_AnalyticsFanOut)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
