// Strings are passed and stored by value everywhere, so a copy must stay a pointer copy and an
// increment; log lines are formatted on the stack.
#include <benchmark/benchmark.h>

#include "engine/core/Format.h"
#include "engine/core/String.h"

static void CopyString(benchmark::State& state) {
    qel::String text(u"Data\\Script\\Chapter01.vxs");
    for (auto _ : state) {
        qel::String copy = text;
        benchmark::DoNotOptimize(copy.GetText());
    }
}
BENCHMARK(CopyString);

static void FormatLine(benchmark::State& state) {
    char16_t line[1024];
    qel::String name(u"bgm27.ogg");
    for (auto _ : state) {
        qel::FormatStr(line, u"归档<%s>中的文件<%s>超出文件范围 %d", u"Data.KAR", name, 1234567);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(FormatLine);

static void CompareStrings(benchmark::State& state) {
    qel::String a(u"Data\\Script\\Chapter01.vxs");
    qel::String b(u"Data\\Script\\Chapter02.vxs");
    for (auto _ : state) benchmark::DoNotOptimize(a.Compare(b));
}
BENCHMARK(CompareStrings);
