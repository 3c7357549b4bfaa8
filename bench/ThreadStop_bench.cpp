// How long stopping a waiting worker takes: a thread asleep in a long Sleep, and an archive's
// loader thread waiting for work right after the archive was opened (a mapped folder).
//
// Goals: each well under a millisecond; the waits themselves are a second (the loader's) and
// longer, so a stop that waited them out would show here at once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>

#include "engine/core/KAR.h"
#include "engine/core/Thread.h"
#include "engine/platform/Utf8.h"

namespace {

class Sleeper : public qel::Thread {
public:
    ~Sleeper() override { Terminate(); }
    void Execute() override { Sleep(UINT32_MAX); }
};

void BM_TerminateASleepingThread(benchmark::State& state) {
    for (auto _ : state) {
        Sleeper sleeper;
        sleeper.Start();
        sleeper.Terminate();
    }
}
BENCHMARK(BM_TerminateASleepingThread)->Unit(benchmark::kMicrosecond);

void BM_DeleteAnArchiveRightAfterOpening(benchmark::State& state) {
    const std::u16string folder = qel::platform::DecodeUtf8(std::filesystem::temp_directory_path().string());
    for (auto _ : state) {
        auto kar = qel::OpenKAR(folder.c_str());
        kar.reset();
    }
}
BENCHMARK(BM_DeleteAnArchiveRightAfterOpening)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
