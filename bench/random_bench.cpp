// Ten million outputs of the engine's generator against std::mt19937, the same algorithm.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/Random.h"

namespace {

// Ten million calls per iteration make the benchmark loop's own overhead negligible next to the
// generator calls.
constexpr int kCalls = 10'000'000;

void BM_GetRandom(benchmark::State& state) {
    // The seed is set once, before the loop, so later iterations continue the sequence rather than
    // restart it. It matches std::mt19937's default seed.
    qel::SetRandomSeed(5489u);
    for (auto _ : state) {
        // The unsigned sum wraps modulo 2^32. Passing it to DoNotOptimize keeps the calls from
        // being removed.
        uint32_t sum = 0;
        for (int i = 0; i < kCalls; ++i) sum += qel::GetRandom();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_StdMt19937(benchmark::State& state) {
    std::mt19937 generator(5489u);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int i = 0; i < kCalls; ++i) sum += static_cast<uint32_t>(generator());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

}  // namespace

BENCHMARK(BM_GetRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMt19937)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
