// Compiles a generated 100,000-line story script (lines per second), and runs a loop of 10
// million host calls in Vexa and, in the same run, the same loop in Lua (the ratio is printed at
// the end; the goal is a ratio of at most 1).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/script/VexaEngine.h"

#if KESTRIN_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

constexpr int story_lines = 100000;
constexpr int loop_count = 10000000;

// Tick and Count share this counter. TimeLoop resets it to zero before each run.
int32_t counter = 0;
int32_t shown = 0;
void Tick() { ++counter; }
int32_t Count() { return counter; }
void Show(int32_t n, const char16_t*) { shown += n; }

// These hold the fastest single run of each loop, which main reads after all benchmarks finish. A
// value of zero means that loop never ran, for example when the Lua benchmark is not built.
double best_vexa = 0;
double best_lua = 0;

// Functions of 50 lines: labels, host calls with string arguments, ifs and jumps.
const std::u16string& StoryScript()
{
    static const std::u16string script = [] {
        std::string text;
        int line = 0;
        // Each function is one header line, 12 blocks of 4 lines and a closing brace, 50 lines in
        // all. So 2000 functions make exactly 100,000 lines.
        for (int f = 0; line < story_lines; ++f) {
            text += "func scene" + std::to_string(f) + "() {\n";
            ++line;
            for (int i = 0; i < 12 && line < story_lines; ++i, line += 4) {
                std::string n = std::to_string(i);
                text += "L" + n + ":\n";
                // The doubled backslash puts a literal backslash-t into the script, so the
                // script's lexer has an escape to process.
                text += "    Show(" + n + ", \"第" + n + "句台词，\\t带一个转义\");\n";
                text += "    if (X == " + n + ") { goto L" + n + "; } else { Show(-1, \"\"); }\n";
                text += "    // a comment line\n";
            }
            text += "}\n";
            ++line;
        }
        std::u16string wide;
        // This handles only one-byte and three-byte UTF-8 sequences. For a three-byte sequence,
        // the lead byte's low 4 bits give bits 12 to 15, and each continuation byte gives 6 more
        // bits.
        for (size_t i = 0; i < text.size();) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                wide.push_back(c);
                i += 1;
            } else {  // three-byte UTF-8 (the Chinese text above)
                wide.push_back(char16_t((c & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F)));
                i += 3;
            }
        }
        return wide;
    }();
    return script;
}

std::unique_ptr<qel::VexaEngine> NewEngine()
{
    return std::unique_ptr<qel::VexaEngine>(static_cast<qel::VexaEngine*>(qel::CreateVexaEngine()));
}

void BM_CompileStory(benchmark::State& state)
{
    // X is static so its address stays valid for the binding. Its value does not matter, because
    // the script is only compiled, never run.
    static int32_t x = -1;
    const std::u16string& script = StoryScript();
    for (auto _ : state) {
        // A fresh engine is made in each iteration, so engine creation and binding are timed
        // together with compilation.
        auto engine = NewEngine();
        engine->MapFunction(u"void Show(int,string)", &Show);
        engine->MapProperty(u"int X", &x);
        if (!engine->AddScript(script.c_str(), int(script.size()))) state.SkipWithError("compile failed");
    }
    // The story_lines-times-iterations total is divided by the elapsed time through kIsRate.
    state.counters["lines_per_second"] =
        benchmark::Counter(double(story_lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileStory)->Unit(benchmark::kMillisecond);

template <class Run>
void TimeLoop(benchmark::State& state, double& best, Run&& run)
{
    for (auto _ : state) {
        counter = 0;
        // A separate clock records each single run, so the best time can be kept for main's ratio.
        auto start = std::chrono::steady_clock::now();
        run();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (counter != loop_count) state.SkipWithError("the loop did not run to its end");
        best = best == 0 ? seconds : std::min(best, seconds);
    }
    // The factor 2.0 counts two host calls, Tick and Count, on every pass of the loop.
    state.counters["calls_per_second"] =
        benchmark::Counter(2.0 * loop_count * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_HostCallLoopVexa(benchmark::State& state)
{
    auto engine = NewEngine();
    engine->MapFunction(u"void Tick()", &Tick);
    engine->MapFunction(u"int Count()", &Count);
    // The literal must equal loop_count, because TimeLoop checks that counter reaches loop_count.
    std::u16string script = u"func main() { Top: Tick(); if (Count() < 10000000) { goto Top; } }";
    if (!engine->AddScript(script.c_str(), -1)) state.SkipWithError("compile failed");
    TimeLoop(state, best_vexa, [&] { engine->Run(u"main"); });
}
// Three fixed iterations give TimeLoop three runs to take the best of.
BENCHMARK(BM_HostCallLoopVexa)->Unit(benchmark::kMillisecond)->Iterations(3);

#if KESTRIN_BENCH_LUA
void BM_HostCallLoopLua(benchmark::State& state)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    // Captureless lambdas convert to lua_CFunction, which lua_register needs.
    lua_register(lua, "Tick", [](lua_State*) -> int { Tick(); return 0; });
    lua_register(lua, "Count", [](lua_State* l) -> int { lua_pushinteger(l, Count()); return 1; });
    if (luaL_loadstring(lua, "::top:: Tick() if Count() < 10000000 then goto top end") != LUA_OK)
        state.SkipWithError("lua compile failed");
    // luaL_ref pops the compiled chunk off the stack and stores it in the registry. Because
    // lua_pcall consumes the function it calls, each run pushes the chunk again with lua_rawgeti.
    int chunk = luaL_ref(lua, LUA_REGISTRYINDEX);
    TimeLoop(state, best_lua, [&] {
        lua_rawgeti(lua, LUA_REGISTRYINDEX, chunk);
        lua_pcall(lua, 0, 0, 0);
    });
    lua_close(lua);
}
BENCHMARK(BM_HostCallLoopLua)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratio is printed only when both loops ran, so a build without KESTRIN_BENCH_LUA prints
    // nothing here.
    if (best_vexa > 0 && best_lua > 0)
        std::printf("host-call loop, Vexa time / Lua time: %.2f (goal: at most 1)\n", best_vexa / best_lua);
    return 0;
}
