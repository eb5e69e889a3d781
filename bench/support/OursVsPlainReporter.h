#pragma once
// Console output plus a table of ours / plain for every pair of benchmarks named Ours_X and
// <base>X (Plain_X by default), read from their "ns/op" counters. With repetitions only the means
// are compared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bv::bench {

class OursVsPlainReporter : public benchmark::ConsoleReporter {
public:
    explicit OursVsPlainReporter(std::vector<std::string> bases = {"Plain_"}) : m_Bases(std::move(bases)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (!r.aggregate_name.empty() && r.aggregate_name != "mean") continue;
            auto it = r.counters.find("ns/op");
            if (it != r.counters.end()) m_Ns[r.run_name.function_name] = it->second.value * 1e9;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %10s %10s %8s\n", "operation", "ours ns", "plain ns", "ratio");
        for (const auto& [name, ns] : m_Ns) {
            if (name.rfind("Ours_", 0) != 0) continue;
            std::string op = name.substr(5);
            for (const std::string& base : m_Bases) {
                auto p = m_Ns.find(base + op);
                if (p == m_Ns.end()) continue;
                std::printf("%-22s %10.1f %10.1f %8.2f", op.c_str(), ns, p->second, ns / p->second);
                if (m_Bases.size() > 1) std::printf("  (vs %s)", base.c_str());
                std::printf("\n");
            }
        }
    }

private:
    std::vector<std::string> m_Bases;
    std::map<std::string, double> m_Ns;
};

}  // namespace bv::bench
