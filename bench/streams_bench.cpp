// File stream reads against a plain unbuffered read loop over the same file (the ratio is printed
// at the end; the goal is within 5 %), string forms read from a memory stream, index lookups, and
// memory streams and lists grown a little at a time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/IndexData.h"
#include "engine/core/List.h"
#include "engine/core/MemStream.h"
#include "engine/core/String.h"

namespace {

constexpr int kFileBytes = 64 << 20;
constexpr int kChunk = 64 << 10;

const std::filesystem::path& BenchFile() {
    static const std::filesystem::path path = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() / "kestrin-bench-64m.bin";
        std::vector<unsigned char> chunk(kChunk);
        for (int i = 0; i < kChunk; ++i) chunk[i] = static_cast<unsigned char>(i * 31);
        std::FILE* out = std::fopen(p.c_str(), "wb");
        for (int done = 0; out != nullptr && done < kFileBytes; done += kChunk) std::fwrite(chunk.data(), 1, kChunk, out);
        if (out != nullptr) std::fclose(out);
        return p;
    }();
    return path;
}

void BM_PlainReadLoop(benchmark::State& state) {
    std::vector<unsigned char> buffer(kChunk);
    for (auto _ : state) {
        std::FILE* file = std::fopen(BenchFile().c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("cannot open the bench file");
            return;
        }
        std::setvbuf(file, nullptr, _IONBF, 0);  // every fread is one read of the host
        size_t total = 0, got;
        while ((got = std::fread(buffer.data(), 1, kChunk, file)) > 0) total += got;
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_PlainReadLoop)->Unit(benchmark::kMillisecond);

void BM_FileStreamRead(benchmark::State& state) {
    std::vector<unsigned char> buffer(kChunk);
    std::string host = BenchFile().string();
    std::u16string path(host.begin(), host.end());
    for (auto _ : state) {
        qel::FileStream file(path.c_str(), qel::kFileOpenRead);
        int64_t total = 0;
        int32_t got;
        while ((got = file.Read(buffer.data(), kChunk)) > 0) total += got;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_FileStreamRead)->Unit(benchmark::kMillisecond);

void BM_ReadStrings(benchmark::State& state) {
    qel::MemStream stream;
    for (int i = 0; i < 100000; ++i) {
        qel::String text;
        text.Format(u"字符串%d-%s", i, u"abcdefgh");
        stream.WriteString(text);
    }
    for (auto _ : state) {
        stream.Position = 0;
        qel::String text;
        int total = 0;
        for (int i = 0; i < 100000; ++i) total += stream.ReadString(text);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_ReadStrings)->Unit(benchmark::kMillisecond);

void BM_IndexLookup(benchmark::State& state) {
    qel::IndexData<qel::String, int> index;
    std::vector<qel::String> keys(10000);
    for (int i = 0; i < 10000; ++i) {
        keys[i].Format(u"Key_%05d", (i * 7919) % 10000);
        index.Set(keys[i], i);
    }
    for (auto _ : state) {
        int found = 0;
        for (const qel::String& key : keys) found += index.Find(key) >= 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_IndexLookup)->Unit(benchmark::kMicrosecond);

// N small writes into a growing memory stream (a tree saved into memory), and N additions to a
// list: both should grow about linearly with N, whether or not the allocator can grow a block in
// place (under the address sanitizer it never does).
void BM_MemStreamSmallWrites(benchmark::State& state) {
    const int count = int(state.range(0));
    const unsigned char bytes[16] = {};
    for (auto _ : state) {
        qel::MemStream stream;
        for (int i = 0; i < count; ++i) stream.Write(bytes, 16);
        benchmark::DoNotOptimize(stream.GetBuffer());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_MemStreamSmallWrites)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

void BM_ListAdd(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        qel::List<int> list;
        for (int i = 0; i < count; ++i) list.Add(i);
        benchmark::DoNotOptimize(list.GetData());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_ListAdd)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

// Prints the file stream's time per run against the plain loop's once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto plain = times_.find("BM_PlainReadLoop"), stream = times_.find("BM_FileStreamRead");
        if (plain != times_.end() && stream != times_.end() && plain->second > 0) {
            std::printf("FileStream / plain read loop: %.3f (goal: at most 1.05)\n", stream->second / plain->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::filesystem::remove(BenchFile());
    benchmark::Shutdown();
    return 0;
}
