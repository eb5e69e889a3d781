// Reading every entry of a package of 1k, 10k and 100k small assets, beside one pread per entry
// of the same bytes from a plain file (the same reads a package must do, without its format),
// and one flat read of the whole plain file for scale. The package reader also checks each
// entry's checksum, so the pread baseline hashes each entry the same way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>

#include "bench/support/MedianMain.h"
#include "engine/content/PackageChecksum.h"
#include "engine/content/PackageReader.h"
#include "engine/content/PackageWriter.h"
#include "engine/io/FileStream.h"

namespace {

struct Fixture {
    std::filesystem::path dir;
    std::string package, plain;
    std::vector<std::pair<off_t, size_t>> spans;  // each entry's bytes in the plain file
    size_t totalBytes = 0;

    explicit Fixture(int count) {
        dir = std::filesystem::temp_directory_path() /
              ("bv-bench-content-" + std::to_string(::getpid()) + "-" + std::to_string(count));
        std::filesystem::create_directories(dir);
        package = (dir / "assets.unity3d").string();
        plain = (dir / "assets.bin").string();
        std::mt19937 rng(4);
        bv::FileStream out(package, bv::FileMode::Create, bv::FileAccess::ReadWrite);
        bv::FileStream flat(plain, bv::FileMode::Create, bv::FileAccess::Write);
        bv::PackageWriter writer(out);
        for (int i = 0; i < count; ++i) {
            std::vector<uint8_t> bytes(128 + rng() % 512);
            for (auto& b : bytes) b = static_cast<uint8_t>(rng());
            writer.Add("asset_" + std::to_string(i) + ".bytes", "TextAsset", bytes);
            flat.Write(bytes.data(), 0, bytes.size());
            spans.emplace_back(off_t(totalBytes), bytes.size());
            totalBytes += bytes.size();
        }
        writer.Finish();
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture& Files(int count) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& f = fixtures[count];
    if (!f) f = std::make_unique<Fixture>(count);
    return *f;
}

void Report(benchmark::State& state, const Fixture& f) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.totalBytes));
    state.counters["ns_per_entry"] = benchmark::Counter(double(state.iterations()) * double(f.spans.size()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Open the package, read and check every entry.
void BM_PackageReadEveryEntry(benchmark::State& state) {
    auto& f = Files(int(state.range(0)));
    for (auto _ : state) {
        auto reader = bv::PackageReader::Open(std::shared_ptr<bv::Stream>(bv::FileStream::OpenRead(f.package)));
        size_t sum = 0;
        for (const auto& e : reader->entries()) sum += reader->ReadEntry(e).size();
        benchmark::DoNotOptimize(sum);
    }
    Report(state, f);
}

// Open the plain file, pread each entry's bytes into its own buffer and hash them.
void BM_PreadPerEntry(benchmark::State& state) {
    auto& f = Files(int(state.range(0)));
    for (auto _ : state) {
        int fd = ::open(f.plain.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the plain file");
            return;
        }
        uint64_t sum = 0;
        for (auto [offset, size] : f.spans) {
            std::vector<uint8_t> bytes(size);
            if (::pread(fd, bytes.data(), size, offset) != ssize_t(size)) {
                state.SkipWithError("short pread");
                break;
            }
            sum += bv::PackageChecksum(bytes);
        }
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
    Report(state, f);
}

// One read of the whole plain file: the floor, not a like-for-like baseline.
void BM_OneFlatRead(benchmark::State& state) {
    auto& f = Files(int(state.range(0)));
    std::vector<uint8_t> flat(f.totalBytes);
    for (auto _ : state) {
        auto plain = bv::FileStream::OpenRead(f.plain);
        plain->ReadExactly(flat.data(), flat.size());
        benchmark::DoNotOptimize(flat[0]);
    }
    Report(state, f);
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond); }

BENCHMARK(BM_PackageReadEveryEntry)->Apply(Sizes);
BENCHMARK(BM_PreadPerEntry)->Apply(Sizes);
BENCHMARK(BM_OneFlatRead)->Apply(Sizes);

// Console output plus, from the medians, package time / pread-per-entry time for each size.
class Ratios : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            bool single = r.repetitions <= 1 && r.run_type == Run::RT_Iteration;
            if (!single && !(r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")) continue;
            m_Times[r.run_name.function_name][r.run_name.args] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto& ours = m_Times["BM_PackageReadEveryEntry"];
        const auto& pread = m_Times["BM_PreadPerEntry"];
        std::printf("\nMedians: package read / one pread per entry (same bytes, same hashing):\n");
        for (const auto& [args, t] : ours)
            if (auto p = pread.find(args); p != pread.end() && p->second > 0)
                std::printf("  %8s entries  x%.2f\n", args.c_str(), t / p->second);
    }

private:
    std::map<std::string, std::map<std::string, double>> m_Times;
};

}  // namespace

int main(int argc, char** argv) {
    Ratios reporter;
    return bv::bench::RunWithMedians(argc, argv, &reporter);
}
