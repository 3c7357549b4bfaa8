// Plays a 640 x 360 movie of 300 frames, encoded when the benchmark starts, once through the movie
// plug-in (every frame decoded and converted to RGB) and once by libtheora's decoder alone on the
// same bytes. BM_PlugInOverDecode times both in each pass and reports plug-in / decode alone as
// "ratio" (the goal: the conversion adds at most 25 %, a ratio up to 1.25).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "plugins/cinevra/CinevraHost.h"
#include "plugins/cinevra/MovieFixtures.h"
#include "plugins/cinevra/YUVConvert.h"

namespace {

using cinevra_test::Bytes;

constexpr int kFrames = 300;

const Bytes& GetMovie() {
    static const Bytes movie = cinevra_test::EncodeMovie(cinevra_test::SizedMovie(640, 360, kFrames));
    return movie;
}

cinevra_test::CinevraHost& GetHost() {
    static cinevra_test::CinevraHost host(KESTRIN_PLUGIN_DIR);
    return host;
}

double ReadClock(void* user) { return *static_cast<const double*>(user); }

// Every frame through the plug-in, on a clock that moves on by each frame's time; the frame count.
int PlayThroughPlugIn(const Bytes& movie, std::vector<uint8_t>& rgb) {
    cinevra_test::CinevraHost& host = GetHost();
    cinevra_test::MemoryStream stream;
    stream.bytes = &movie;
    void* handle = host.table.OpenMovie(&stream, &cinevra_test::MemoryStream::Seek, &cinevra_test::MemoryStream::IsEnd,
                                        &cinevra_test::MemoryStream::Read);
    double clock = 0;
    host.set_clock(handle, &ReadClock, &clock);
    int frames = 0;
    for (double wait; (wait = host.table.UpdateMovie(handle)) >= 0; clock += wait, ++frames)
        host.table.GetMovieFrameRGB(handle, rgb.data());
    host.table.CloseMovie(handle);
    return frames;
}

int DecodeAlone(const Bytes& movie) { return cinevra_test::DecodeMovie(movie, {}); }

bool Prepare(benchmark::State& state, std::vector<uint8_t>& rgb) {
    rgb.assign(size_t(640 * 360 * 3), 0);
    if (!GetHost().loaded) {
        state.SkipWithError("the movie plug-in did not load");
        return false;
    }
    if (PlayThroughPlugIn(GetMovie(), rgb) != kFrames || DecodeAlone(GetMovie()) != kFrames) {
        state.SkipWithError("the movie did not decode whole");
        return false;
    }
    return true;
}

void BM_DecodeAlone(benchmark::State& state) {
    std::vector<uint8_t> rgb;
    if (!Prepare(state, rgb)) return;
    for (auto _ : state) benchmark::DoNotOptimize(DecodeAlone(GetMovie()));
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_PlugInDecodeAndConvert(benchmark::State& state) {
    std::vector<uint8_t> rgb;
    if (!Prepare(state, rgb)) return;
    for (auto _ : state) benchmark::DoNotOptimize(PlayThroughPlugIn(GetMovie(), rgb));
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// The conversion of one frame alone, on the first frame's planes.
void BM_ConvertFrame(benchmark::State& state) {
    std::vector<Bytes> planes(3);
    th_img_plane frame[3];
    cinevra_test::DecodeMovie(GetMovie(), [&](const th_img_plane* decoded, const th_info&) {
        if (!planes[0].empty()) return;
        for (int p = 0; p < 3; ++p) {
            planes[size_t(p)].assign(decoded[p].data, decoded[p].data + decoded[p].stride * decoded[p].height);
            frame[p] = decoded[p];
            frame[p].data = planes[size_t(p)].data();
        }
    });
    cinevra::InitYUVTables();
    std::vector<uint8_t> rgb(size_t(640 * 360 * 3));
    for (auto _ : state) {
        cinevra::ConvertYUV420ToRGB(frame, 0, 0, 640, 360, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlugInOverDecode(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> rgb;
    if (!Prepare(state, rgb)) return;
    double plug_in_seconds = 0;
    double alone_seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(PlayThroughPlugIn(GetMovie(), rgb));
        auto middle = Clock::now();
        benchmark::DoNotOptimize(DecodeAlone(GetMovie()));
        auto end = Clock::now();
        plug_in_seconds += std::chrono::duration<double>(middle - start).count();
        alone_seconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    if (alone_seconds > 0) state.counters["ratio"] = plug_in_seconds / alone_seconds;
}

}  // namespace

BENCHMARK(BM_DecodeAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlugInDecodeAndConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlugInOverDecode)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

BENCHMARK_MAIN();
