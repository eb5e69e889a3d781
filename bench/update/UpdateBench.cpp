// The update pipeline against baselines doing the same work, measured in the same run:
//  - downloading a patch from nginx on loopback beside in-process libcurl with the same number of
//    transfers in flight, writing every body to its file, hashing it with MD5 as it arrives and
//    renaming it into place (what the pipeline does with each download);
//  - the comparison of an up-to-date update directory, hashing every file, beside `md5sum` of the
//    same files (and the warm case, where the records of written files spare the hashing);
//  - the real-time case: 1,000 x 16 KiB at 30 frames per second beside one `curl` process
//    fetching the same files into files.
// Every case runs with repetitions; the table at the end compares medians.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/LibcurlFetcher.h"
#include "bench/support/MedianMain.h"
#include "bench/support/MedianRatioReporter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/WebRequest.h"
#include "engine/io/ZipArchive.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/Util.h"
#include "framework/update/AssetFileIndex.h"
#include "framework/update/UpdateManager.h"
#include "framework/update/WrittenFileRecords.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebZipFixture.h"

namespace {

namespace fs = std::filesystem;
using bv::fw::AppConst;
using bv::fw::AssetFileIndex;
using bv::fw::AssetInfo;

struct FileSet {
    const char* name;
    int count;
    size_t size;
};

constexpr FileSet kSets[] = {{"small", 200, 64 << 10}, {"large", 20, 4 << 20}, {"realtime", 1000, 16 << 10}};
constexpr int kRealtime = 2;

std::string FileName(const FileSet& set, int i) { return std::string(set.name) + "/" + std::to_string(i) + ".bin"; }

std::string FileBytes(int i, size_t size) {
    std::string bytes(size, '\0');
    for (size_t b = 0; b < size; ++b) bytes[b] = static_cast<char>((b * 31 + i * 7) & 0xff);
    return bytes;
}

double TotalBytes(const FileSet& set) { return static_cast<double>(set.size) * set.count; }

// nginx serving bris-<set>/Android/files.txt and bris-<set>/Android/42/<set>/<i>.bin, plus an app
// package whose shipped index lists nothing.
struct World {
    bv::test::NginxServer server;
    bv::test::TempDir dir{"bv-bench-update"};
    std::map<std::string, std::unique_ptr<AssetFileIndex>> remote;

    World() {
        bv::test::MakeZip((dir / "app.apk").string(), {{"assets/files.txt", "41\n"}});
        for (const auto& set : kSets) {
            auto index = std::make_unique<AssetFileIndex>(42);
            for (int i = 0; i < set.count; ++i) {
                std::string bytes = FileBytes(i, set.size);
                server.writeFile(std::string("bris-") + set.name + "/Android/42/" + FileName(set, i), bytes);
                index->MutableAssetInfos().add(
                    AssetInfo{FileName(set, i), bv::fw::Util::md5(bytes), 2, static_cast<int>(bytes.size()), 0});
            }
            server.writeFile(std::string("bris-") + set.name + "/Android/files.txt", index->ToText());
            remote[set.name] = std::move(index);
        }
    }
    std::string updateServer(const FileSet& set) const { return server.url(std::string("bris-") + set.name + "/"); }
    std::string url(const FileSet& set, int i) const {
        return server.url(std::string("bris-") + set.name + "/Android/42/" + FileName(set, i));
    }
    fs::path dataRoot(const FileSet& set) const { return dir / (std::string("data-") + set.name); }
    fs::path baselineDir(const FileSet& set) const { return dir / (std::string("baseline-") + set.name); }
};

World& TheWorld() {
    static World world;
    return world;
}

struct PipelineRun {
    double seconds = 0;
    int frames = 0;
};

// One boot's update step on a fresh engine: simulated frames as fast as the work allows, or the
// real clock at 30 frames per second.
PipelineRun RunPipeline(const FileSet& set, bool realtime = false) {
    World& world = TheWorld();
    bv::Log::SetConsoleEnabled(false);
    AppConst::ResetToDefaults();
    AppConst::BundleMode = true;
    AppConst::UpdateServer = world.updateServer(set);
    bv::fw::UpdateManager::ResetUnpackMode();
    bv::fw::Util::ResetPathCache();
    bv::fw::App::Reset();
    bv::EngineOptions options;
    options.dataPath = (world.dir / "app.apk").string();
    options.persistentDataPath = world.dataRoot(set).string();
    if (realtime) options.clock = bv::ClockMode::Real;
    PipelineRun run;
    {
        bv::Engine engine(options);
        if (realtime) engine.targetFrameRate = 30;
        bv::GameObject::Create("Global");
        auto start = std::chrono::steady_clock::now();
        bv::fw::App::Instance().AddManager<bv::fw::UpdateManager>("UpdateManager");
        auto* manager = bv::fw::App::updateManager();
        manager->StartUpdate(nullptr);
        while (!manager->IsCompleted()) {
            if (engine.quitRequested()) throw std::runtime_error("the update quit");
            engine.step();
            ++run.frames;
            if (!realtime && bv::WebRequest::ActiveCount() > 0) bv::WebRequest::WaitForActivity(5);
        }
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (manager->FailedTasks() > 0) throw std::runtime_error("the update failed transfers");
        bv::fw::App::Reset();
    }
    AppConst::CurrentBundleVersionSource = nullptr;
    return run;
}

double RunTool(std::vector<std::string> argv) {
    auto start = std::chrono::steady_clock::now();
    if (bv::test::RunProgram(argv, "/dev/null") != 0) throw std::runtime_error(argv[0] + " failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The pipeline's own window, so both sides keep the same number of transfers in flight.
size_t PipelineInFlight() { return static_cast<size_t>(bv::fw::UpdateManager::TransferLimits{}.inFlight); }

double RunLibcurl(const FileSet& set) {
    World& world = TheWorld();
    std::vector<bv::bench::FetchJob> jobs;
    for (int i = 0; i < set.count; ++i) {
        fs::path path = world.baselineDir(set) / FileName(set, i);
        fs::create_directories(path.parent_path());
        jobs.push_back({world.url(set, i), path.string(), world.remote[set.name]->AssetInfos().find(FileName(set, i))->hash});
    }
    return bv::bench::LibcurlFetcher::Run(jobs, PipelineInFlight());
}

double RunCurlProcess(const FileSet& set) {
    World& world = TheWorld();
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-f", "--create-dirs"};
    for (int i = 0; i < set.count; ++i)
        argv.insert(argv.end(), {"-o", (world.baselineDir(set) / FileName(set, i)).string(), world.url(set, i)});
    return RunTool(argv);
}

double RunMd5sum(const FileSet& set) {
    std::vector<std::string> argv = {"/usr/bin/md5sum"};
    for (int i = 0; i < set.count; ++i) argv.push_back((TheWorld().dataRoot(set) / "assets" / FileName(set, i)).string());
    return RunTool(argv);
}

void ClearUpdateDir(const FileSet& set) { fs::remove_all(TheWorld().dataRoot(set) / "assets"); }
void ClearBaselineDir(const FileSet& set) { fs::remove_all(TheWorld().baselineDir(set)); }

void Finish(benchmark::State& state, const FileSet& set) {
    state.SetBytesProcessed(static_cast<int64_t>(TotalBytes(set) * static_cast<double>(state.iterations())));
    state.SetLabel(set.name);
}

void BM_Libcurl(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        ClearBaselineDir(set);
        state.ResumeTiming();
        state.SetIterationTime(RunLibcurl(set));
    }
    Finish(state, set);
}

void BM_Pipeline(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        ClearUpdateDir(set);
        state.ResumeTiming();
        state.SetIterationTime(RunPipeline(set).seconds);
    }
    if (!fs::exists(TheWorld().dataRoot(set) / "assets" / FileName(set, set.count - 1)))
        state.SkipWithError("the pipeline did not download the files");
    Finish(state, set);
}

// Both compare an update directory that is already current (the remote index equals the updated one).
void EnsureCurrent(const FileSet& set) {
    if (!fs::exists(TheWorld().dataRoot(set) / "assets" / "files.txt")) RunPipeline(set);
}

void BM_Md5sum(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    EnsureCurrent(set);
    for (auto _ : state) state.SetIterationTime(RunMd5sum(set));
    Finish(state, set);
}

// range(1): 0 = without records (every file hashed, the work md5sum does), 1 = with them.
void BM_PipelineCompare(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    const bool records = state.range(1) != 0;
    EnsureCurrent(set);
    const fs::path recordsFile = TheWorld().dataRoot(set) / "assets" / bv::fw::WrittenFileRecords::kFileName;
    for (auto _ : state) {
        state.PauseTiming();
        if (!records) fs::remove(recordsFile);
        state.ResumeTiming();
        state.SetIterationTime(RunPipeline(set).seconds);
    }
    Finish(state, set);
}

void BM_CurlProcess(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        ClearBaselineDir(set);
        state.ResumeTiming();
        state.SetIterationTime(RunCurlProcess(set));
    }
    Finish(state, set);
}

void BM_PipelineRealtime(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearUpdateDir(set);
        state.ResumeTiming();
        PipelineRun run = RunPipeline(set, true);
        frames = run.frames;
        state.SetIterationTime(run.seconds);
    }
    state.counters["frames"] = frames;
    Finish(state, set);
}

// Manual time: only the transfers are measured, not making or clearing folders between them.
#define BV_CASE(fn) BENCHMARK(fn)->UseManualTime()->Unit(benchmark::kMillisecond)
BV_CASE(BM_Libcurl)->Arg(0)->Arg(1);
BV_CASE(BM_Pipeline)->Arg(0)->Arg(1);
BV_CASE(BM_Md5sum)->Arg(0)->Arg(1);
BV_CASE(BM_PipelineCompare)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
BV_CASE(BM_CurlProcess)->Arg(kRealtime)->Iterations(1);
BV_CASE(BM_PipelineRealtime)->Arg(kRealtime)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    bv::bench::MedianRatioReporter reporter({
        {"download 200 x 64 KiB vs libcurl (8 in flight, written, MD5)", "BM_Pipeline/0",
         "BM_Libcurl/0"},
        {"download 20 x 4 MiB vs libcurl (8 in flight, written, MD5)", "BM_Pipeline/1",
         "BM_Libcurl/1"},
        {"compare 200 x 64 KiB, hashing, vs md5sum", "BM_PipelineCompare/0/0", "BM_Md5sum/0"},
        {"compare 20 x 4 MiB, hashing, vs md5sum", "BM_PipelineCompare/1/0", "BM_Md5sum/1"},
        {"compare 200 x 64 KiB, records, vs md5sum", "BM_PipelineCompare/0/1", "BM_Md5sum/0"},
        {"compare 20 x 4 MiB, records, vs md5sum", "BM_PipelineCompare/1/1", "BM_Md5sum/1"},
        {"1,000 x 16 KiB at 30 fps vs one curl process", "BM_PipelineRealtime/2",
         "BM_CurlProcess/2"},
    });
    return bv::bench::RunWithMedians(argc, argv, &reporter);
}
