#pragma once
// The counters of a benchmark that times two ways of doing the same work in each iteration: the
// ratio of their total times under name, and the spread of the per-iteration ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

inline void ReportRatios(benchmark::State& state, const std::string& name, double first_seconds,
                         double second_seconds, std::vector<double> ratios) {
    if (ratios.empty() || second_seconds <= 0) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters[name] = first_seconds / second_seconds;
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_max"] = ratios.back();
}

}  // namespace bench
