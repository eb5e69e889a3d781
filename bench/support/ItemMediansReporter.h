#pragma once
// Console output plus, kept in run order, the median wall time of every benchmark that sets an
// "items" counter (the single run without repetitions), so a main() can print each figure beside
// its baseline of the same size and its growth over the sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bv::bench {

class ItemMediansReporter : public benchmark::ConsoleReporter {
public:
    struct Row {
        std::string name;  // function name
        int64_t items;
        double ns;  // per iteration
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            bool single = r.repetitions <= 1 && r.run_type == Run::RT_Iteration;
            if (!single && !(r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")) continue;
            auto items = r.counters.find("items");
            if (items == r.counters.end() || items->second.value <= 0) continue;
            double ns = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
            m_Rows.push_back({r.run_name.function_name, int64_t(items->second.value), ns});
        }
    }

    const std::vector<Row>& rows() const { return m_Rows; }

private:
    std::vector<Row> m_Rows;
};

}  // namespace bv::bench
