// Throughput of WebRequest against libcurl's multi interface in this process, both fetching the
// same files from nginx on loopback with the same number of transfers in flight and the same sink
// (bodies kept in memory, or streamed to their files and renamed into place). Every case runs
// with repetitions; the table at the end compares medians, and shows how 8 large transfers in
// flight fare against one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/LibcurlFetcher.h"
#include "bench/support/MedianMain.h"
#include "bench/support/MedianRatioReporter.h"
#include "engine/io/WebRequest.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// One group of equally sized files. The name serves as the folder on the server, the folder under
// the downloads and the start of the result label.
struct FileSet {
    const char* name;
    int count;
    size_t size;
};

// Benchmark arguments and main pick a set by its index here, so the order matters: main's 8
// against 1 rows write 1 for the large set. One pass moves 200 x 65,536 = 13,107,200 bytes for
// small and 83,886,080 for large.
constexpr FileSet kSets[] = {{"small", 200, 64 << 10}, {"large", 20, 4 << 20}};

// Started and filled on the first call, then shared by every case until the program exits. Jobs
// makes that call before the measured loop, so the setup stays out of the times.
bv::test::NginxServer& Server() {
    static bv::test::NginxServer server;
    static bool filled = false;
    if (!filled) {
        for (const auto& set : kSets)
            for (int i = 0; i < set.count; ++i) {
                std::string bytes(set.size, '\0');
                // Byte 0 equals i, and i stays below 200, so no two files of a set are alike. For
                // example, byte 10 of file 1 is (310 + 1) & 0xff = 55.
                for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<char>((b * 31 + i) & 0xff);
                server.writeFile(std::string(set.name) + "/" + std::to_string(i) + ".bin", bytes);
            }
        filled = true;
    }
    return server;
}

bv::test::TempDir& Downloads() {
    static bv::test::TempDir dir{"bv-bench-web"};
    return dir;
}

// range(0): set, range(1): transfers in flight, range(2): 1 = to files, 0 = in memory.
std::vector<bv::bench::FetchJob> Jobs(const benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    const bool toFiles = state.range(2) != 0;
    std::vector<bv::bench::FetchJob> jobs;
    for (int i = 0; i < set.count; ++i) {
        std::string name = std::string(set.name) + "/" + std::to_string(i) + ".bin";
        fs::path path = Downloads() / name;
        // Folders are made while the jobs are built, so creating them isn't part of a measured
        // run.
        if (toFiles) fs::create_directories(path.parent_path());
        // An empty path is what tells RunWebRequests to keep the body in memory.
        jobs.push_back({Server().url(name), toFiles ? path.string() : std::string(), {}});
    }
    return jobs;
}

// Keeps a sliding window of requests and returns the seconds from the first send to the last
// completion. inFlight must be at least 1, or nothing would ever start and the loop wouldn't end.
double RunWebRequests(const std::vector<bv::bench::FetchJob>& jobs, size_t inFlight, size_t expectedSize) {
    auto start = std::chrono::steady_clock::now();
    std::deque<std::unique_ptr<bv::WebRequest>> active;
    size_t next = 0;
    while (next < jobs.size() || !active.empty()) {
        // Tops the window up on each pass: with 20 jobs and 8 in flight, 8 start at once and the
        // ninth waits until one has finished.
        while (next < jobs.size() && active.size() < inFlight) {
            auto request = bv::WebRequest::Get(jobs[next].url);
            if (!jobs[next].path.empty()) {
                request->setDownloadFile(jobs[next].path);
                request->setDownloadDurable(false);  // the baseline does not fsync either
            }
            request->send();
            active.push_back(std::move(request));
            ++next;
        }
        bv::WebRequest::PollAll();
        for (auto it = active.begin(); it != active.end();) {
            if (!(*it)->isDone()) {
                ++it;
                continue;
            }
            // The size check also rejects a body of the wrong length from a request that reports
            // success, which would otherwise distort the throughput.
            if (!(*it)->succeeded() || (*it)->downloadedBytes() != expectedSize)
                throw std::runtime_error("download failed: " + (*it)->error());
            // erase returns the next element, so the iterator advances only in the unfinished
            // branch above.
            it = active.erase(it);
        }
        // With nothing active there is nothing to wait for: the loop either ends or starts the
        // next job straight away.
        if (!active.empty()) bv::WebRequest::WaitForActivity(10);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Finish(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    // Multiplied as double and converted once at the end.
    state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(set.size) * set.count * double(state.iterations())));
    state.SetLabel(std::string(set.name) + (state.range(2) ? " to files" : " in memory"));
}

void BM_Libcurl(benchmark::State& state) {
    auto jobs = Jobs(state);
    for (auto _ : state) state.SetIterationTime(bv::bench::LibcurlFetcher::Run(jobs, size_t(state.range(1))));
    Finish(state);
}

void BM_WebRequest(benchmark::State& state) {
    auto jobs = Jobs(state);
    const size_t size = kSets[state.range(0)].size;
    for (auto _ : state) state.SetIterationTime(RunWebRequests(jobs, size_t(state.range(1)), size));
    Finish(state);
}

// The argument order must agree with the range() reads above and with the case names main builds,
// such as 1/8/0 for large, 8 in flight, in memory.
void Matrix(benchmark::internal::Benchmark* b) {
    for (int set : {0, 1})
        for (int inFlight : {1, 8})
            for (int toFiles : {0, 1}) b->Args({set, inFlight, toFiles});
}

// Manual time makes the reported figure the seconds each run returns through SetIterationTime.
BENCHMARK(BM_Libcurl)->Apply(Matrix)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebRequest)->Apply(Matrix)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bv::bench::RatioPair> pairs;
    for (int set : {0, 1})
        for (int inFlight : {1, 8})
            for (int toFiles : {0, 1}) {
                std::string args = std::to_string(set) + "/" + std::to_string(inFlight) + "/" + std::to_string(toFiles);
                pairs.push_back({std::string(kSets[set].name) + ", " + std::to_string(inFlight) + " in flight, " +
                                     (toFiles ? "to files" : "in memory") + ": WebRequest vs libcurl",
                                 "BM_WebRequest/" + args + "", "BM_Libcurl/" + args + ""});
            }
    // These rows set WebRequest against itself, so the ratio shows the effect of the window size
    // alone.
    for (int toFiles : {0, 1}) {
        std::string sink = std::to_string(toFiles);
        pairs.push_back({std::string("large, WebRequest ") + (toFiles ? "to files" : "in memory") + ": 8 in flight vs 1",
                         "BM_WebRequest/1/8/" + sink + "", "BM_WebRequest/1/1/" + sink + ""});
    }
    bv::bench::MedianRatioReporter reporter(pairs);
    return bv::bench::RunWithMedians(argc, argv, &reporter);
}
