// Unpacks 64 MiB of mixed text and picture data packed by the Zip method, once through the
// compression bridge and the "Compress.Zip" plug-in and once by calling zlib's uncompress()
// directly. BM_BridgeOverDirect times both on the same buffer in each pass and reports
// bridge / direct as "ratio" (the goal is within 3 %, a ratio below 1.03).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Compress.h"
#include "engine/core/SystemPaths.h"

namespace {

// 64 << 20 = 67,108,864 bytes. Every out buffer is sized to the unpacked data, so a full unpack
// must fill exactly this many bytes.
constexpr size_t kDataSize = size_t{64} << 20;

// Keeps the original bytes next to their zlib stream, so that Prepare can compare a round trip
// against data.
struct Packed {
    std::vector<uint8_t> data;
    std::vector<uint8_t> packed;
};

// Half script-like text, half smooth picture rows with some noise, in 1 MiB slices.
std::vector<uint8_t> MakeMixedData() {
    std::vector<uint8_t> data;
    data.reserve(kDataSize);
    std::mt19937 random(2024);
    int line = 0;
    while (data.size() < kDataSize) {
        size_t slice_end = std::min(kDataSize, data.size() + (size_t{1} << 20));
        // Slices 0, 2, 4 and so on hold text rows and odd slices hold picture bytes, which gives
        // 32 MiB of each.
        bool text = (data.size() >> 20) % 2 == 0;
        while (data.size() < slice_end) {
            if (text) {
                std::string row = "SetBackground(" + std::to_string(line % 97) +
                                  ", \"BG\\\\scene" + std::to_string(line % 31) + "\");\r\n";
                for (char c : row) data.push_back(static_cast<uint8_t>(c));
            } else {
                // A ramp that rises by one every 4 bytes (wrapping at 256 through the uint8_t
                // cast) plus 0 to 7 of noise. The generator has a fixed seed, so every run builds
                // the same bytes.
                uint8_t value = static_cast<uint8_t>(data.size() / 4 + (random() & 7));
                data.push_back(value);
            }
            // line also counts picture bytes, so the numbers in a text slice carry on from where
            // the previous picture slice stopped.
            ++line;
        }
        // A text row can run past slice_end. Cutting it here keeps each slice at exactly 1 MiB and
        // the total at exactly kDataSize.
        data.resize(slice_end);
    }
    return data;
}

const Packed& GetPacked() {
    // The data is built and packed once per process, on the first call, so this work is outside
    // every timed loop.
    static Packed packed = [] {
        Packed result;
        result.data = MakeMixedData();
        // compressBound gives the worst-case packed size. The buffer is then shrunk to the size
        // that compress2 writes back through size.
        uLongf size = compressBound(static_cast<uLong>(result.data.size()));
        result.packed.resize(size);
        compress2(result.packed.data(), &size, result.data.data(),
                  static_cast<uLong>(result.data.size()), Z_DEFAULT_COMPRESSION);
        result.packed.resize(size);
        return result;
    }();
    return packed;
}

// Prepare counts a result equal to the unpacked size as success.
int32_t UnpackThroughBridge(const Packed& packed, std::vector<uint8_t>& out) {
    return qel::Decompress(u"Zip", packed.packed.data(), static_cast<int32_t>(packed.packed.size()),
                           out.data(), static_cast<int32_t>(out.size()));
}

int32_t UnpackDirectly(const Packed& packed, std::vector<uint8_t>& out) {
    uLongf size = static_cast<uLongf>(out.size());
    int result = uncompress(out.data(), &size, packed.packed.data(),
                            static_cast<uLong>(packed.packed.size()));
    // Returns the same kind of byte count as the bridge: the unpacked size on Z_OK, otherwise 0.
    return result == Z_OK ? static_cast<int32_t>(size) : 0;
}

// Runs once before timing. It sets system string 6 to the plug-in folder and unpacks once through
// the bridge. The benchmark is skipped unless the size and every byte match.
void Prepare(benchmark::State& state, const Packed& packed) {
    qel::SetSystemString(6, u"" KESTRIN_PLUGIN_DIR);
    std::vector<uint8_t> out(packed.data.size());
    if (UnpackThroughBridge(packed, out) != static_cast<int32_t>(out.size()) ||
        out != packed.data) {
        state.SkipWithError("the Zip plug-in did not unpack the data");
    }
}

void BM_DirectUncompress(benchmark::State& state) {
    const Packed& packed = GetPacked();
    std::vector<uint8_t> out(packed.data.size());
    for (auto _ : state) benchmark::DoNotOptimize(UnpackDirectly(packed, out));
    // Counts unpacked bytes, so the rate is output throughput; for example, 10 iterations count
    // 640 MiB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void BM_BridgeDecompress(benchmark::State& state) {
    const Packed& packed = GetPacked();
    Prepare(state, packed);
    std::vector<uint8_t> out(packed.data.size());
    for (auto _ : state) benchmark::DoNotOptimize(UnpackThroughBridge(packed, out));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void BM_BridgeOverDirect(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Packed& packed = GetPacked();
    Prepare(state, packed);
    std::vector<uint8_t> out(packed.data.size());
    double bridge_seconds = 0;
    double direct_seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // Bridge then direct, one after the other in each iteration, so a change in machine load
        // during the run falls on both sums alike.
        benchmark::DoNotOptimize(UnpackThroughBridge(packed, out));
        auto middle = Clock::now();
        benchmark::DoNotOptimize(UnpackDirectly(packed, out));
        auto end = Clock::now();
        bridge_seconds += std::chrono::duration<double>(middle - start).count();
        direct_seconds += std::chrono::duration<double>(end - middle).count();
        // With UseManualTime the iteration time reported is the sum of both halves.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    // The ratio is total bridge time over total direct time; for example, 1.02 s / 1.00 s = 1.02.
    // The guard leaves the counter out when no direct time was recorded.
    if (direct_seconds > 0) state.counters["ratio"] = bridge_seconds / direct_seconds;
}

}  // namespace

BENCHMARK(BM_DirectUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeDecompress)->Unit(benchmark::kMillisecond);
// At least two seconds of manual time, so many bridge/direct pairs go into the two sums.
BENCHMARK(BM_BridgeOverDirect)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

BENCHMARK_MAIN();
