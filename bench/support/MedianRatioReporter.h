#pragma once
// Console output plus, at the end, the median wall time of each benchmark and the ratio of
// chosen pairs (baseline median / ours median: above 1 means ours was faster). Run with
// repetitions (see MedianMain.h) so the medians mean something.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bv::bench {

struct RatioPair {
    std::string label;
    std::string ours;      // function_name/args of our benchmark
    std::string baseline;  // the same for the baseline
};

class MedianRatioReporter : public benchmark::ConsoleReporter {
public:
    explicit MedianRatioReporter(std::vector<RatioPair> pairs) : m_Pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            std::string key = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") m_Median[key] = r.GetAdjustedRealTime();
            } else if (!m_Median.count(key)) {
                m_Median[key] = r.GetAdjustedRealTime();  // no repetitions: the single run
            }
            m_Unit[key] = benchmark::GetTimeUnitString(r.time_unit);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nmedians and ratio baseline / ours (> 1: ours faster)\n");
        for (const RatioPair& p : m_Pairs) {
            auto o = m_Median.find(p.ours);
            auto b = m_Median.find(p.baseline);
            if (o == m_Median.end() || b == m_Median.end()) continue;
            std::printf("  %-58s ours %9.2f  base %9.2f %-2s  ratio %6.2f\n", p.label.c_str(), o->second, b->second,
                        m_Unit[p.ours].c_str(), b->second / o->second);
        }
    }

private:
    std::vector<RatioPair> m_Pairs;
    std::map<std::string, double> m_Median;
    std::map<std::string, std::string> m_Unit;
};

}  // namespace bv::bench
