// The player's progress file with N seen pictures: reading it at the start, and saving it (which
// reads and merges the file first); and a picture of N layers, each found by its name, read as
// layers and as a base with variants. Each should grow about linearly with N, never as N squared.
// Compare the Complexity lines of a run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "engine/core/StringList.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/KPT.h"
#include "engine/graphics/KPTSame.h"
#include "game/story/SystemFlag.h"

namespace {

struct UserFolder {
    UserFolder() {
        root = std::filesystem::temp_directory_path() / ("kestrin-bench-userdata-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(root / "Larkwood" / "Kestrin");
        setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    ~UserFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

// N seen pictures, saved once.
void FillSeenPictures(int count) {
    avg::EventSeenList.Clear();
    for (int i = 0; i < count; ++i) avg::SetReadyCG((u"ev" + std::u16string(qel::String(i).GetText())).c_str());
    avg::SaveSystemFlag();
}

void BM_LoadSeenLists(benchmark::State& state) {
    UserFolder folder;
    FillSeenPictures(int(state.range(0)));
    for (auto _ : state) {
        avg::LoadSystemFlag();
        benchmark::DoNotOptimize(avg::EventSeenList.GetCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadSeenLists)->RangeMultiplier(4)->Range(1 << 8, 1 << 15)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SaveSeenLists(benchmark::State& state) {
    UserFolder folder;
    FillSeenPictures(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(avg::SaveSystemFlag());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SaveSeenLists)->RangeMultiplier(4)->Range(1 << 8, 1 << 15)->Unit(benchmark::kMillisecond)->Complexity();

// A picture tree of count layers, each filled by fill.
template <class Fill>
void FillLayers(qel::TDFNode& root, int count, Fill fill) {
    root.SetInt32(u"宽", 4);
    root.SetInt32(u"高", 4);
    root.SetInt32(u"层次", count);
    for (int i = 0; i < count; ++i) {
        qel::String name;
        name.Format(u"第%d层", i);
        fill(*root.AddChild(name));
    }
}

// Layers without pixels: what is timed is finding them, not making textures.
void BM_FindPictureLayers(benchmark::State& state) {
    const int count = int(state.range(0));
    qel::TDFNode root;
    FillLayers(root, count, [](qel::TDFNode& layer) { layer.SetBool(u"显示", false); });
    for (auto _ : state) {
        qel::KPT picture;
        benchmark::DoNotOptimize(picture.LoadNode(&root, 0, false));
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_FindPictureLayers)->RangeMultiplier(4)->Range(1 << 8, 1 << 15)->Unit(benchmark::kMillisecond)->Complexity();

// A figure with N variants of one pixel each, read as a base with variants (no textures are made).
void BM_FindVariantLayers(benchmark::State& state) {
    const int count = int(state.range(0));
    qel::TDFNode root;
    FillLayers(root, count, [](qel::TDFNode& layer) {
        const uint8_t pixel[4] = {1, 2, 3, 255};
        layer.SetInt32(u"宽", 1);
        layer.SetInt32(u"高", 1);
        layer.SetInt8(u"色彩", 4);
        layer.SetData(u"象素数据", pixel, 4);
    });
    for (auto _ : state) {
        qel::KPTSame picture;
        benchmark::DoNotOptimize(picture.LoadNode(&root, 0, false));
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_FindVariantLayers)->RangeMultiplier(4)->Range(1 << 8, 1 << 15)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
