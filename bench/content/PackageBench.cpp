// Reading every one of 1,000 small assets from one package beside reading the same bytes from
// one plain file (ratio_vs_plain = plain time / package time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "engine/content/PackageReader.h"
#include "engine/content/PackageWriter.h"
#include "engine/io/FileStream.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Fixture {
    std::filesystem::path dir;
    std::string package, plain;
    size_t totalBytes = 0;

    Fixture() {
        dir = std::filesystem::temp_directory_path() / ("bv-bench-content-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        package = (dir / "assets.unity3d").string();
        plain = (dir / "assets.bin").string();
        std::mt19937 rng(4);
        bv::FileStream out(package, bv::FileMode::Create, bv::FileAccess::ReadWrite);
        bv::FileStream flat(plain, bv::FileMode::Create, bv::FileAccess::Write);
        bv::PackageWriter writer(out);
        for (int i = 0; i < 1000; ++i) {
            std::vector<uint8_t> bytes(512 + rng() % 1536);
            for (auto& b : bytes) b = static_cast<uint8_t>(rng());
            writer.Add("asset_" + std::to_string(i) + ".bytes", "TextAsset", bytes);
            flat.Write(bytes.data(), 0, bytes.size());
            totalBytes += bytes.size();
        }
        writer.Finish();
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture& Files() {
    static Fixture f;
    return f;
}

void BM_PackageReadAll1000(benchmark::State& state) {
    auto& f = Files();
    double ours = 0, plainT = 0;
    std::vector<uint8_t> flat(f.totalBytes);
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto reader = bv::PackageReader::Open(std::shared_ptr<bv::Stream>(bv::FileStream::OpenRead(f.package)));
        size_t sum = 0;
        for (const auto& e : reader->entries()) sum += reader->ReadEntry(e).size();
        benchmark::DoNotOptimize(sum);
        auto t1 = Clock::now();
        auto plain = bv::FileStream::OpenRead(f.plain);
        plain->ReadExactly(flat.data(), flat.size());
        benchmark::DoNotOptimize(flat[0]);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        plainT += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.totalBytes));
    state.counters["ratio_vs_plain"] = plainT / ours;
}
BENCHMARK(BM_PackageReadAll1000)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
