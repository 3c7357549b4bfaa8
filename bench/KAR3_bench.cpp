// Reading a large stored KAR3 archive through qel::KAR3, against plain positioned reads of the same
// bytes from the same file; opening an archive of 20,000 entries and looking up 100,000 paths.
//
// Goals: LoadFile and OpenFile within 10 % of the plain reads ("vs_plain" below 1.10); opening
// under 20 ms. LoadFile hands out a new buffer for every file, so it is held against plain reads
// into new buffers; OpenFile against plain reads into one buffer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/KAR3.h"
#include "engine/platform/Utf8.h"
#include "tools/karpack/KarWriter.h"

namespace {

// Lookup cycles through the paths with i % kFiles.
constexpr int kFiles = 20000;

// The offset and size come from the archive's own index, so the plain reads touch the same stored
// bytes as the archive reads.
struct Entry {
    std::u16string path;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// A 200 MiB archive of 20,000 files: many small ones, a few of 512 KiB. Built once per run.
struct Fixture {
    Fixture() {
        std::mt19937 random(7);
        karpack::KarWriter writer;
        for (int i = 0; i < kFiles; ++i) {
            // Every hundredth file is 512 KiB (200 files, 100 MiB); the others are 1024 to 9215
            // bytes. Each file's bytes all equal its index cast to uint8_t.
            size_t size = i % 100 == 0 ? 512 * 1024 : 1024 + random() % 8192;
            // For example, i = 21 gives FolderB\file21, because 21 % 20 = 1.
            std::u16string path = u"Folder" + std::u16string(1, static_cast<char16_t>(u'A' + i % 20)) + u"\\file" +
                                  qel::platform::DecodeUtf8(std::to_string(i));
            writer.AddFile(path, std::vector<uint8_t>(size, static_cast<uint8_t>(i)));
            // Lower-cased names are kept for every later lookup and read.
            paths.push_back(karpack::LowerName(path));
        }
        writer.Sort();
        // The archive is written to the temp directory, and ~Fixture deletes it.
        path = std::filesystem::temp_directory_path() / "kestrin-bench.kar";
        writer.WriteFile(path.string());
        wide_path = qel::platform::DecodeUtf8(path.string());
        auto kar = qel::OpenKAR(wide_path.c_str());
        // The offsets and sizes are read back through the KAR3 reader's root index, not worked out
        // from the writer.
        const auto* reader = dynamic_cast<const qel::KAR3*>(kar.get());
        for (const std::u16string& entry_path : paths) {
            const qel::Kar3File* file = reader->GetRoot().FindFile(entry_path.c_str());
            entries.push_back({entry_path, file->offset, file->size});
            // bytes is the sum of every entry's size, the amount one pass reads. ReportAgainst
            // uses it for the byte rate.
            bytes += file->size;
        }
    }
    ~Fixture() { std::filesystem::remove(path); }

    std::filesystem::path path;
    std::u16string wide_path;
    std::vector<std::u16string> paths;
    std::vector<Entry> entries;
    int64_t bytes = 0;
};

// The archive is built on first use and removed when the static is destroyed at exit.
Fixture& GetFixture() {
    static Fixture fixture;
    return fixture;
}

// One pass of the plain reads, measured before the archive reads they are held against.
double plain_seconds = 0;
// Both stay 0 until their benchmark has run, and until then ReportAgainst leaves vs_plain out. The
// plain benchmarks must therefore be registered before LoadFile and OpenFile.
double plain_new_buffer_seconds = 0;

// vs_plain is the seconds per pass over the plain figure; for example, 0.21 s against 0.20 s gives
// 1.05. The plain benchmarks pass their own time and so report 1.
void ReportAgainst(benchmark::State& state, double seconds_per_pass, double plain) {
    state.SetBytesProcessed(state.iterations() * GetFixture().bytes);
    if (plain > 0) {
        state.counters["vs_plain"] = seconds_per_pass / plain;
    }
}

// Times each call of body with steady_clock and returns the mean seconds per pass, or 0 when no
// iterations ran.
template <class Body>
double TimePasses(benchmark::State& state, Body&& body) {
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
}

void BM_PlainPositionedReads(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    qel::FileStream file(fixture.wide_path.c_str(), qel::kFileOpenRead);
    // 512 KiB fits the largest entry, so every read reuses this one buffer.
    std::vector<uint8_t> buffer(512 * 1024);
    plain_seconds = TimePasses(state, [&] {
        for (const Entry& entry : fixture.entries) {
            benchmark::DoNotOptimize(file.ReadAt(entry.offset, buffer.data(), static_cast<int32_t>(entry.size)));
        }
    });
    ReportAgainst(state, plain_seconds, plain_seconds);
}

void BM_PlainPositionedReadsIntoNewBuffers(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    qel::FileStream file(fixture.wide_path.c_str(), qel::kFileOpenRead);
    plain_new_buffer_seconds = TimePasses(state, [&] {
        for (const Entry& entry : fixture.entries) {
            // Allocating and freeing each entry's buffer is inside the timed pass.
            std::unique_ptr<uint8_t[]> bytes(new uint8_t[entry.size]);
            benchmark::DoNotOptimize(file.ReadAt(entry.offset, bytes.get(), static_cast<int32_t>(entry.size)));
        }
    });
    ReportAgainst(state, plain_new_buffer_seconds, plain_new_buffer_seconds);
}

void BM_LoadFile(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    auto kar = qel::OpenKAR(fixture.wide_path.c_str());
    double seconds = TimePasses(state, [&] {
        std::unique_ptr<uint8_t[]> bytes;
        int32_t size = 0;
        for (const Entry& entry : fixture.entries) {
            benchmark::DoNotOptimize(kar->LoadFile(entry.path.c_str(), bytes, size));
        }
    });
    ReportAgainst(state, seconds, plain_new_buffer_seconds);
}

void BM_OpenFile(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    auto kar = qel::OpenKAR(fixture.wide_path.c_str());
    std::vector<uint8_t> buffer(512 * 1024);
    double seconds = TimePasses(state, [&] {
        for (const Entry& entry : fixture.entries) {
            // A new stream for each entry, read once for the entry's full size and released at the
            // end of the loop body.
            auto stream = kar->OpenFile(entry.path.c_str(), false);
            benchmark::DoNotOptimize(stream->Read(buffer.data(), static_cast<int32_t>(entry.size)));
        }
    });
    ReportAgainst(state, seconds, plain_seconds);
}

void BM_OpenArchive(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    for (auto _ : state) {
        auto kar = qel::OpenKAR(fixture.wide_path.c_str());
        benchmark::DoNotOptimize(kar.get());
        state.PauseTiming();
        kar.reset();  // the loader thread's end is not part of opening
        state.ResumeTiming();
    }
}

void BM_Lookup100000Paths(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    auto kar = qel::OpenKAR(fixture.wide_path.c_str());
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < 100000; ++i) {
            // The paths are lower-cased stored names, and 100,000 lookups cover every path five
            // times.
            found += kar->FindFile(fixture.paths[i % kFiles].c_str(), nullptr) != nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}

// Registered in this order so that both plain figures exist before LoadFile and OpenFile compare
// against them.
BENCHMARK(BM_PlainPositionedReads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainPositionedReadsIntoNewBuffers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenArchive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lookup100000Paths)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
