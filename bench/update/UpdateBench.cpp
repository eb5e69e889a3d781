// The update pipeline against command-line baselines measured in the same run: downloading a patch
// from nginx on loopback beside `curl` fetching the same URLs one after another in one process, and
// the size-and-MD5 comparison of an up-to-date update directory beside `md5sum` of the same files.
// ratio_vs_curl / ratio_vs_md5sum > 1 means the pipeline was faster than the tool.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

constexpr FileSet kSets[] = {{"small", 200, 64 << 10}, {"large", 20, 4 << 20}};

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
    std::vector<std::string> urls(const FileSet& set) const {
        std::vector<std::string> out;
        for (int i = 0; i < set.count; ++i)
            out.push_back(server.url(std::string("bris-") + set.name + "/Android/42/" + FileName(set, i)));
        return out;
    }
    fs::path dataRoot(const FileSet& set) const { return dir / (std::string("data-") + set.name); }
};

World& TheWorld() {
    static World world;
    return world;
}

// One boot's update step on a fresh engine; returns its wall-clock seconds.
double RunPipeline(const FileSet& set) {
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
    auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    {
        bv::Engine engine(options);
        bv::GameObject::Create("Global");
        bv::fw::App::Instance().AddManager<bv::fw::UpdateManager>("UpdateManager");
        auto* manager = bv::fw::App::updateManager();
        manager->StartUpdate(nullptr);
        while (!manager->IsCompleted()) {
            if (engine.quitRequested()) throw std::runtime_error("the update quit");
            engine.step();
            if (bv::WebRequest::ActiveCount() > 0) bv::WebRequest::WaitForActivity(5);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bv::fw::App::Reset();
    }
    AppConst::CurrentBundleVersionSource = nullptr;
    return seconds;
}

std::map<std::string, double>& Baseline() {
    static std::map<std::string, double> values;
    return values;
}

double RunTool(std::vector<std::string> argv) {
    auto start = std::chrono::steady_clock::now();
    if (bv::test::RunProgram(argv, "/dev/null") != 0) throw std::runtime_error(argv[0] + " failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RunCurl(const FileSet& set) {
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-f"};
    for (const auto& url : TheWorld().urls(set)) argv.insert(argv.end(), {"-o", "/dev/null", url});
    return RunTool(argv);
}

double RunMd5sum(const FileSet& set) {
    std::vector<std::string> argv = {"/usr/bin/md5sum"};
    for (int i = 0; i < set.count; ++i) argv.push_back((TheWorld().dataRoot(set) / "assets" / FileName(set, i)).string());
    return RunTool(argv);
}

void ClearUpdateDir(const FileSet& set) { fs::remove_all(TheWorld().dataRoot(set) / "assets"); }

void BM_CurlSequential(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    double seconds = 0;
    for (auto _ : state) {
        double t = RunCurl(set);
        state.SetIterationTime(t);
        seconds += t;
    }
    Baseline()[std::string("curl-") + set.name] = TotalBytes(set) * static_cast<double>(state.iterations()) / seconds;
    state.SetBytesProcessed(static_cast<int64_t>(TotalBytes(set) * static_cast<double>(state.iterations())));
    state.SetLabel(set.name);
}

void BM_PipelineDownload(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    const std::string key = std::string("curl-") + set.name;
    if (!Baseline().count(key)) Baseline()[key] = TotalBytes(set) / RunCurl(set);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearUpdateDir(set);
        state.ResumeTiming();
        double t = RunPipeline(set);
        state.SetIterationTime(t);
        seconds += t;
    }
    if (!fs::exists(TheWorld().dataRoot(set) / "assets" / FileName(set, set.count - 1)))
        state.SkipWithError("the pipeline did not download the files");
    double throughput = TotalBytes(set) * static_cast<double>(state.iterations()) / seconds;
    state.counters["ratio_vs_curl"] = throughput / Baseline()[key];
    state.SetBytesProcessed(static_cast<int64_t>(TotalBytes(set) * static_cast<double>(state.iterations())));
    state.SetLabel(set.name);
}

// Both compare an update directory that is already current (the remote index equals the updated one).
void EnsureCurrent(const FileSet& set) {
    if (!fs::exists(TheWorld().dataRoot(set) / "assets" / "files.txt")) RunPipeline(set);
}

void BM_Md5sum(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    EnsureCurrent(set);
    double seconds = 0;
    for (auto _ : state) {
        double t = RunMd5sum(set);
        state.SetIterationTime(t);
        seconds += t;
    }
    Baseline()[std::string("md5sum-") + set.name] = TotalBytes(set) * static_cast<double>(state.iterations()) / seconds;
    state.SetBytesProcessed(static_cast<int64_t>(TotalBytes(set) * static_cast<double>(state.iterations())));
    state.SetLabel(set.name);
}

void BM_PipelineCompare(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    EnsureCurrent(set);
    const std::string key = std::string("md5sum-") + set.name;
    if (!Baseline().count(key)) Baseline()[key] = TotalBytes(set) / RunMd5sum(set);
    double seconds = 0;
    for (auto _ : state) {
        double t = RunPipeline(set);
        state.SetIterationTime(t);
        seconds += t;
    }
    double throughput = TotalBytes(set) * static_cast<double>(state.iterations()) / seconds;
    state.counters["ratio_vs_md5sum"] = throughput / Baseline()[key];
    state.SetBytesProcessed(static_cast<int64_t>(TotalBytes(set) * static_cast<double>(state.iterations())));
    state.SetLabel(set.name);
}

// Times are measured around the transfers themselves (manual time), so making the patch folder
// and clearing the update directory between iterations are not counted.
BENCHMARK(BM_CurlSequential)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineDownload)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5sum)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PipelineCompare)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
