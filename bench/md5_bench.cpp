// MD5 of a 256 MiB buffer, ours and OpenSSL's one-shot digest over the same bytes. BM_MD5Ratio
// times both in each iteration and reports ours_vs_openssl = OpenSSL's time / ours (1.0 = as fast;
// the goal is at least 0.9).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/core/MD5.h"

namespace {

// 256 << 20 is 268,435,456 bytes (256 MiB). Ours passes the size as int32_t, so kBytes must stay
// below 2^31 for the cast to keep the value.
constexpr size_t kBytes = size_t{256} << 20;

const std::vector<uint8_t>& Buffer() {
    // The buffer is a function-local static, built on the first call and shared by all three
    // benchmarks. Each benchmark calls Buffer() before its loop, so filling 256 MiB is never
    // timed.
    static const std::vector<uint8_t> buffer = [] {
        std::vector<uint8_t> b(kBytes);
        uint32_t x = 12345;
        for (auto& v : b) {
            // A linear congruential step with a fixed starting value gives the same bytes on every
            // run, so both digests hash identical input every time.
            x = x * 1664525u + 1013904223u;
            // Only the top byte is kept, because the high bits of this power-of-two-modulus
            // generator vary far more than the low ones.
            v = static_cast<uint8_t>(x >> 24);
        }
        return b;
    }();
    return buffer;
}

void Ours(const std::vector<uint8_t>& b, uint8_t digest[16]) {
    qel::GetMD5(b.data(), static_cast<int32_t>(b.size()), digest);
}

void OpenSSL(const std::vector<uint8_t>& b, uint8_t digest[16]) {
    MD5(b.data(), b.size(), digest);
}

void BM_GetMD5(benchmark::State& state) {
    const auto& b = Buffer();
    uint8_t digest[16];
    for (auto _ : state) {
        Ours(b, digest);
        benchmark::DoNotOptimize(digest);
    }
    // The byte count is iterations times kBytes, so with 3 iterations it is 805,306,368 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_OpenSSLMD5(benchmark::State& state) {
    const auto& b = Buffer();
    uint8_t digest[16];
    for (auto _ : state) {
        OpenSSL(b, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// Both hashes run back to back in each iteration, so they see the same machine conditions.
// Example: ours takes 0.50 s and OpenSSL 0.45 s, which reports 0.9.
void BM_MD5Ratio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto& b = Buffer();
    uint8_t ours[16];
    uint8_t theirs[16];
    double ours_seconds = 0;
    double theirs_seconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        Ours(b, ours);
        auto t1 = Clock::now();
        OpenSSL(b, theirs);
        auto t2 = Clock::now();
        ours_seconds += std::chrono::duration<double>(t1 - t0).count();
        theirs_seconds += std::chrono::duration<double>(t2 - t1).count();
        // The two digests are compared on every iteration, so the reported ratio only counts when
        // the results agree.
        if (std::memcmp(ours, theirs, 16) != 0) state.SkipWithError("digests differ");
    }
    state.counters["ours_vs_openssl"] = theirs_seconds / ours_seconds;
}

}  // namespace

BENCHMARK(BM_GetMD5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSSLMD5)->Unit(benchmark::kMillisecond);
// A fixed 5 iterations hash 512 MiB each (ours plus OpenSSL's), which bounds the run's length.
BENCHMARK(BM_MD5Ratio)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
