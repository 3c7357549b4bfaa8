// The script engine's speeds: compiling a generated 100,000-line story script (lines per
// second), and a loop of 10 million host calls, `Top: Tick(); if (Count() < N) { goto Top; }`,
// side by side with the same loop in Lua 5.4 with both functions bound as C functions. The
// time ratio is printed at the end; the goal is Vexa at most as slow as Lua.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/script/VexaEngine.h"

#if KESTRIN_BENCH_LUA
#include <lua.hpp>
#endif

namespace {

using namespace qel;

constexpr int story_lines = 100000;
constexpr int loop_count = 10000000;

std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// A story of scenes of 903 lines each: labels, messages, pictures, sounds, ifs with and without
// braces, comments, waits and jumps; "main" calls every scene in turn and fills up the count.
std::u16string MakeStory()
{
    constexpr int steps = 90;
    constexpr int scene_lines = 3 + steps * 10;
    std::string text;
    std::string calls;
    int lines = 0;
    auto add = [&](const std::string& line) {
        text += line;
        text += '\n';
        ++lines;
    };
    for (int scene = 0; lines + scene_lines + (scene + 1) + 3 <= story_lines; ++scene) {
        std::string name = "scene_" + std::to_string(scene);
        calls += "  " + name + "();\n";
        add("func " + name + "()");
        add("{");
        for (int step = 0; step < steps; ++step) {
            std::string n = std::to_string(step);
            add("L" + n + ":");
            add("  SetBackground(" + n + ", \"bg/scene_" + n + ".png\");");
            add("  MES(\"Line " + n + " of the story, with a few more words in it.\");");
            add("  if (Flag == 1) { PlaySound(\"se_" + n + ".ogg\", 1); } else { MES(\"no\"); }");
            add("  if (Count() < 5)");
            add("    ShowChar(2, \"chara_" + n + ".png\", 0.5f);");
            add("  // the next beat");
            add("  Wait(300);");
            add("  goto N" + n + ";");
            add("N" + n + ":");
        }
        add("}");
    }
    add("func main()");
    add("{");
    text += calls;
    for (char c : calls) lines += c == '\n';
    while (lines < story_lines - 1) add("  // the end draws near");
    add("}");
    return Widen(text);
}

void NoText(const char16_t*) {}
void NoNumber(int32_t) {}
void TextNumber(const char16_t*, int32_t) {}
void NumberText(int32_t, const char16_t*) {}
void NumberTextFloat(int32_t, const char16_t*, float) {}
int32_t Zero() { return 0; }

int CountLines(const std::u16string& text)
{
    int lines = 0;
    for (char16_t unit : text) lines += unit == u'\n';
    return lines;
}

void BM_CompileStory(benchmark::State& state)
{
    static const std::u16string story = MakeStory();
    std::unique_ptr<VexaEngine> engine(static_cast<VexaEngine*>(CreateVexaEngine()));
    int32_t flag = 0;
    bool bound = engine->MapFunction(u"void SetBackground(int,string)", &NumberText) &&
                 engine->MapFunction(u"void MES(string)", &NoText) &&
                 engine->MapFunction(u"void PlaySound(string,int)", &TextNumber) &&
                 engine->MapFunction(u"void ShowChar(int,string,float)", &NumberTextFloat) &&
                 engine->MapFunction(u"void Wait(int)", &NoNumber) &&
                 engine->MapFunction(u"int Count()", &Zero) &&
                 engine->MapProperty(u"int Flag", &flag);
    if (!bound) {
        state.SkipWithError("binding failed");
        return;
    }
    for (auto _ : state) {
        // "main" comes last: a story cut short by a stray token would lack it.
        if (!engine->AddScript(story.c_str(), int(story.size())) ||
            engine->FindScriptFunc(u"main") == nullptr) {
            state.SkipWithError("the story did not compile");
            return;
        }
        state.PauseTiming();
        engine->Clear();
        state.ResumeTiming();
    }
    state.counters["lines"] = CountLines(story);
    state.counters["lines/s"] = benchmark::Counter(double(CountLines(story)),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileStory)->Unit(benchmark::kMillisecond);

int32_t ticks = 0;

void Tick() { ++ticks; }
int32_t Count() { return ticks; }

void BM_VexaHostCallLoop(benchmark::State& state)
{
    std::unique_ptr<VexaVM> engine(CreateVexaEngine());
    std::u16string script = u"func main()\n{\nTop:\n  Tick();\n  if (Count() < " +
                            Widen(std::to_string(loop_count)) + u") { goto Top; }\n}\n";
    if (!engine->MapFunction(u"void Tick()", &Tick) ||
        !engine->MapFunction(u"int Count()", &Count) ||
        !engine->AddScript(script.c_str(), -1)) {
        state.SkipWithError("the loop script did not compile");
        return;
    }
    for (auto _ : state) {
        ticks = 0;
        if (!engine->Run(u"main") || ticks != loop_count) {
            state.SkipWithError("the loop did not run its count");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * loop_count);
}
BENCHMARK(BM_VexaHostCallLoop)->Unit(benchmark::kMillisecond);

#if KESTRIN_BENCH_LUA
int LuaTick(lua_State*)
{
    ++ticks;
    return 0;
}

int LuaCount(lua_State* lua)
{
    lua_pushinteger(lua, ticks);
    return 1;
}

void BM_LuaHostCallLoop(benchmark::State& state)
{
    lua_State* lua = luaL_newstate();
    lua_register(lua, "Tick", &LuaTick);
    lua_register(lua, "Count", &LuaCount);
    std::string chunk = "::top::\nTick()\nif Count() < " + std::to_string(loop_count) +
                        " then goto top end\n";
    if (luaL_loadstring(lua, chunk.c_str()) != LUA_OK) {
        state.SkipWithError("the Lua loop did not compile");
        lua_close(lua);
        return;
    }
    for (auto _ : state) {
        ticks = 0;
        lua_pushvalue(lua, -1);  // the compiled chunk stays for the next run
        if (lua_pcall(lua, 0, 0, 0) != LUA_OK || ticks != loop_count) {
            state.SkipWithError("the Lua loop did not run its count");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * loop_count);
    lua_close(lua);
}
BENCHMARK(BM_LuaHostCallLoop)->Unit(benchmark::kMillisecond);
#endif

// Prints the Vexa loop's time per run against the Lua loop's once both have run.
class LoopRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto vexa = times.find("BM_VexaHostCallLoop"), lua = times.find("BM_LuaHostCallLoop");
        if (vexa != times.end() && lua != times.end() && lua->second > 0)
            std::printf("Vexa / Lua host-call loop time: %.3f (goal: at most 1)\n",
                        vexa->second / lua->second);
    }

private:
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    LoopRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
