// Loading a script's read-message file whose ids stand in random order (an edited or foreign
// file), for a few sizes; the time should grow as N log N, not as N squared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/MD5.h"
#include "game/story/MsgHistory.h"

namespace {

struct HistoryFolder {
    HistoryFolder() {
        root = std::filesystem::temp_directory_path() / ("kestrin-bench-history-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(root / "Larkwood" / "Kestrin" / "History");
        setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    ~HistoryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void WriteShuffled(int count) const {
        std::vector<avg::history::MsgIndex> ids(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) qel::GetMD5(&i, sizeof(i), ids[size_t(i)].bytes);
        std::shuffle(ids.begin(), ids.end(), std::mt19937(1));
        std::ofstream out(root / "Larkwood" / "Kestrin" / "History" / "bench.history", std::ios::binary);
        const char header[4] = {0, 0, 0, 0};
        out.write(header, 4);
        out.write(reinterpret_cast<const char*>(ids.data()), std::streamsize(ids.size() * 16));
    }
    std::filesystem::path root;
};

void BM_LoadShuffledHistory(benchmark::State& state) {
    HistoryFolder folder;
    folder.WriteShuffled(int(state.range(0)));
    for (auto _ : state) {
        avg::history::MsgHistory record(u"bench");
        benchmark::DoNotOptimize(record.GetReadCount());
        state.PauseTiming();
        // Nothing is collected, so the record must not write the file back on its way out.
        record.RemoveUnknownMessages();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadShuffledHistory)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

}  // namespace

BENCHMARK_MAIN();
