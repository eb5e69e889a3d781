#pragma once
// main() for benchmark programs that report medians: unless the command line says otherwise,
// every benchmark runs 5 repetitions and only the aggregates (median among them) are printed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bv::bench {

inline int RunWithMedians(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
    std::vector<char*> args(argv, argv + argc);
    static std::string repetitions = "--benchmark_repetitions=5";
    static std::string aggregates = "--benchmark_report_aggregates_only=true";
    // Defaults go first so that flags given on the command line override them.
    args.insert(args.begin() + 1, {repetitions.data(), aggregates.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bv::bench
