#pragma once
// The panel open/close benchmarks' ours/baseline pairs, for the shared main.
#include <vector>

#include "bench/support/MedianRatioReporter.h"

namespace bv::bench {

std::vector<RatioPair> PanelCyclePairs();

}  // namespace bv::bench
