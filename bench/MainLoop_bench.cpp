// The main loop's cost: the kestrin program and a bare SDL2 program that clears, swaps and sleeps
// the same way, each run as a child process. Two measures per program:
//   idle frames:  600 frames at 60 fps (10 s), reported as CPU time (user + system) per frame;
//   first frame:  the wall time from starting the process until it has swapped one frame and
//                 exited again, an upper bound of the time to its first frame.
// Needs a display: run under xvfb-run like the tests. Goals: kestrin's CPU per idle frame at most
// 1.25 times the bare program's; its first frame under 100 ms with a warm font cache.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ChildRun {
    bool ok = false;
    double cpu_seconds = 0;
    double wall_seconds = 0;
};

ChildRun RunChild(const char* program, int frames) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("KESTRIN_QUIT_AFTER_FRAMES=", 0) != 0) env_text.emplace_back(*e);
    env_text.push_back("KESTRIN_QUIT_AFTER_FRAMES=" + std::to_string(frames));
    std::vector<char*> env;
    for (std::string& s : env_text) env.push_back(s.data());
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};

    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, env.data()) != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void IdleFrames(benchmark::State& state, const char* program) {
    constexpr int kFrames = 600;
    for (auto _ : state) {
        const ChildRun run = RunChild(program, kFrames);
        if (!run.ok) {
            state.SkipWithError("the program did not run to its end");
            return;
        }
        state.SetIterationTime(run.wall_seconds);
        state.counters["cpu_us_per_frame"] = run.cpu_seconds / kFrames * 1e6;
    }
}

void FirstFrame(benchmark::State& state, const char* program) {
    RunChild(program, 1);  // warms the caches (fonts, libraries)
    for (auto _ : state) {
        const ChildRun run = RunChild(program, 1);
        if (!run.ok) {
            state.SkipWithError("the program did not run to its end");
            return;
        }
        state.SetIterationTime(run.wall_seconds);
    }
}

BENCHMARK_CAPTURE(IdleFrames, kestrin, KESTRIN_PROGRAM)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleFrames, bare_sdl2, KESTRIN_BARE_LOOP)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstFrame, kestrin, KESTRIN_PROGRAM)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstFrame, bare_sdl2, KESTRIN_BARE_LOOP)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
