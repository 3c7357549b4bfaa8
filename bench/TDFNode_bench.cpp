// Saving and loading a TDF tree of 100,000 nodes (a save game holds a few thousand), beside writing
// and reading the same bytes as one buffer. Each benchmark times the tree and reports the one-buffer
// time and the ratio between them as counters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/MemStream.h"
#include "engine/core/TDFNode.h"

namespace {

using Clock = std::chrono::steady_clock;

// Must match BuildTree's loops: 1 root + 100 sections + 100 × 999 entries = 100,001. Report
// divides by it for ns_per_node.
constexpr int kNodes = 100001;

// The root, 100 sections and 999 entries in each: 100,001 nodes with typed values.
void BuildTree(qel::TDFNode& root) {
    root.SetName(u"Save");
    // The longest name is "section99", 9 characters plus the terminator, well inside 16.
    char16_t name[16];
    for (int s = 0; s < 100; ++s) {
        qel::FormatStr(name, u"section%d", s);
        // The int32 section node that SetInt32 returns becomes the parent of its 999 entries, so
        // sections carry both a value and children.
        qel::TDFNode* section = root.SetInt32(name, s);
        for (int e = 0; e < 999; ++e) {
            qel::FormatStr(name, u"entry%d", e);
            // Entries 0, 3, …, 996 (333 per section) hold strings and the rest hold int32s, so
            // loading sees both kinds of value.
            if (e % 3 == 0) section->SetString(name, u"一段说明文字");
            else section->SetInt32(name, e);
        }
    }
}

// Widens each byte to one char16_t, which keeps the path unchanged only while it is ASCII.
std::u16string EnginePath(const std::filesystem::path& path) {
    std::string s = path.string();
    return std::u16string(s.begin(), s.end());
}

struct Fixture {
    // Saves the tree once into memory so that the one-buffer side writes and reads exactly the
    // bytes the tree produces.
    Fixture() {
        BuildTree(tree);
        qel::MemStream memory;
        tree.SaveToStream(&memory);
        bytes.resize(size_t(memory.GetSize()));
        // Rewinds so that the copy starts at the first saved byte.
        memory.SetPosition(0);
        memory.Read(bytes.data(), int(bytes.size()));
        file = std::filesystem::temp_directory_path() / "bench_tdf.TDF";
        path = EnginePath(file);
    }
    // Runs at static destruction, after every benchmark has used the file.
    ~Fixture() { std::filesystem::remove(file); }

    qel::TDFNode tree;
    std::vector<uint8_t> bytes;
    std::filesystem::path file;
    std::u16string path;
};

// Built on the first call, before any timed lambda, and shared by all four benchmarks, so building
// the tree is never timed.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void Report(benchmark::State& state, double tree_seconds, double buffer_seconds) {
    // Per-iteration mean; for example, 0.5 s of buffer time over 50 iterations gives 10 ms. The
    // ratio falls back to 0 when the buffer time is zero.
    state.counters["buffer_ms"] = buffer_seconds * 1000 / double(state.iterations());
    state.counters["ratio"] = buffer_seconds > 0 ? tree_seconds / buffer_seconds : 0;
    // For example, 2 s of tree time over 20 iterations is 0.1 s each, about 1,000 ns per node.
    state.counters["ns_per_node"] = tree_seconds * 1e9 / double(state.iterations()) / double(kNodes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Shared().bytes.size()));
}

template <class F>
double Time(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void SaveToFile(benchmark::State& state) {
    Fixture& f = Shared();
    double tree = 0, buffer = 0;
    for (auto _ : state) {
        // Only the tree's time feeds the manual iteration time; the buffer's time is summed apart
        // for the counters.
        double t = Time([&] { benchmark::DoNotOptimize(f.tree.SaveToFile(f.path.c_str())); });
        state.SetIterationTime(t);
        tree += t;
        buffer += Time([&] {
            qel::FileStream out;
            out.Open(f.path.c_str(), 1);
            benchmark::DoNotOptimize(out.Write(f.bytes.data(), int(f.bytes.size())));
            out.Flush();  // the tree's save also waits for the disk
        });
    }
    Report(state, tree, buffer);
}

void LoadFromFile(benchmark::State& state) {
    Fixture& f = Shared();
    // Writes the file here so that it exists even when SaveToFile did not run first.
    f.tree.SaveToFile(f.path.c_str());
    double tree = 0, buffer = 0;
    // Allocated once outside the loop, so no allocation falls in the timed read.
    std::vector<uint8_t> scratch(f.bytes.size());
    for (auto _ : state) {
        double t = Time([&] {
            // Built inside the lambda, so the node's construction and destruction count toward the
            // tree time.
            qel::TDFNode node;
            benchmark::DoNotOptimize(node.LoadFromFile(f.path.c_str()));
        });
        state.SetIterationTime(t);
        tree += t;
        buffer += Time([&] {
            qel::FileStream in;
            in.Open(f.path.c_str(), 2);
            benchmark::DoNotOptimize(in.Read(scratch.data(), int(scratch.size())));
        });
    }
    Report(state, tree, buffer);
}

void SaveToMemory(benchmark::State& state) {
    Fixture& f = Shared();
    double tree = 0, buffer = 0;
    for (auto _ : state) {
        double t = Time([&] {
            qel::MemStream out;
            benchmark::DoNotOptimize(f.tree.SaveToStream(&out));
        });
        state.SetIterationTime(t);
        tree += t;
        buffer += Time([&] {
            qel::MemStream out;
            benchmark::DoNotOptimize(out.Write(f.bytes.data(), int(f.bytes.size())));
        });
    }
    Report(state, tree, buffer);
}

void LoadFromMemory(benchmark::State& state) {
    Fixture& f = Shared();
    qel::MemStream source;
    source.Write(f.bytes.data(), int(f.bytes.size()));
    std::vector<uint8_t> scratch(f.bytes.size());
    double tree = 0, buffer = 0;
    for (auto _ : state) {
        double t = Time([&] {
            // Each pass reads the same source, so both sides rewind it inside their own timing.
            source.SetPosition(0);
            qel::TDFNode node;
            benchmark::DoNotOptimize(node.LoadFromStream(&source));
        });
        state.SetIterationTime(t);
        tree += t;
        buffer += Time([&] {
            source.SetPosition(0);
            benchmark::DoNotOptimize(source.Read(scratch.data(), int(scratch.size())));
        });
    }
    Report(state, tree, buffer);
}

// With manual time, the reported time is the tree's alone.
BENCHMARK(SaveToFile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFromFile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SaveToMemory)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFromMemory)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
