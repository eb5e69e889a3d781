// Throughput of WebRequest against the curl command line, both fetching the same files from nginx on
// loopback in the same run. The WebRequest cases report ratio_vs_curl (> 1: faster than curl).
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/io/WebRequest.h"
#include "tests/support/NginxServer.h"

namespace {

struct FileSet {
    const char* name;
    int count;
    size_t size;
};

constexpr FileSet kSets[] = {{"small", 200, 64 << 10}, {"large", 20, 4 << 20}};
constexpr size_t kInFlight = 8;

bv::test::NginxServer& Server() {
    static bv::test::NginxServer server = [] {
        return bv::test::NginxServer();
    }();
    static bool filled = false;
    if (!filled) {
        for (const auto& set : kSets)
            for (int i = 0; i < set.count; ++i) {
                std::string bytes(set.size, '\0');
                for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<char>((b * 31 + i) & 0xff);
                server.writeFile(std::string(set.name) + "/" + std::to_string(i) + ".bin", bytes);
            }
        filled = true;
    }
    return server;
}

std::vector<std::string> Urls(const FileSet& set) {
    std::vector<std::string> urls;
    for (int i = 0; i < set.count; ++i) urls.push_back(Server().url(std::string(set.name) + "/" + std::to_string(i) + ".bin"));
    return urls;
}

double TotalBytes(const FileSet& set) { return static_cast<double>(set.size) * set.count; }

// Bytes per second of the last curl run of each set, the baseline of the WebRequest cases.
std::map<std::string, double>& CurlThroughput() {
    static std::map<std::string, double> values;
    return values;
}

double RunCurl(const std::vector<std::string>& urls) {
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-f"};
    for (const auto& url : urls) {
        argv.push_back("-o");
        argv.push_back("/dev/null");
        argv.push_back(url);
    }
    auto start = std::chrono::steady_clock::now();
    if (bv::test::RunProgram(argv, "/dev/null") != 0) throw std::runtime_error("curl failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double RunWebRequests(const std::vector<std::string>& urls, size_t expectedSize) {
    auto start = std::chrono::steady_clock::now();
    std::deque<std::unique_ptr<bv::WebRequest>> inFlight;
    size_t next = 0;
    while (next < urls.size() || !inFlight.empty()) {
        while (next < urls.size() && inFlight.size() < kInFlight) {
            inFlight.push_back(bv::WebRequest::Get(urls[next++]));
            inFlight.back()->send();
        }
        bv::WebRequest::PollAll();
        for (auto it = inFlight.begin(); it != inFlight.end();) {
            if (!(*it)->isDone()) {
                ++it;
                continue;
            }
            if (!(*it)->succeeded() || (*it)->text().size() != expectedSize)
                throw std::runtime_error("download failed: " + (*it)->error());
            it = inFlight.erase(it);
        }
        if (!inFlight.empty()) bv::WebRequest::WaitForActivity(10);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CurlCommandLine(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    auto urls = Urls(set);
    double seconds = 0;
    for (auto _ : state) seconds += RunCurl(urls);
    CurlThroughput()[set.name] = TotalBytes(set) * static_cast<double>(state.iterations()) / seconds;
    state.SetBytesProcessed(static_cast<int64_t>(TotalBytes(set) * static_cast<double>(state.iterations())));
    state.SetLabel(set.name);
}

void BM_WebRequest(benchmark::State& state) {
    const FileSet& set = kSets[state.range(0)];
    auto urls = Urls(set);
    // Baseline when the curl case was filtered out of this run.
    if (!CurlThroughput().count(set.name)) CurlThroughput()[set.name] = TotalBytes(set) / RunCurl(urls);
    double seconds = 0;
    for (auto _ : state) seconds += RunWebRequests(urls, set.size);
    double throughput = TotalBytes(set) * static_cast<double>(state.iterations()) / seconds;
    state.counters["ratio_vs_curl"] = throughput / CurlThroughput()[set.name];
    state.SetBytesProcessed(static_cast<int64_t>(TotalBytes(set) * static_cast<double>(state.iterations())));
    state.SetLabel(set.name);
}

BENCHMARK(BM_CurlCommandLine)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebRequest)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
