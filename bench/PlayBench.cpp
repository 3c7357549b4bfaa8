// The kestrin program as a player runs it, beside a bare SDL2 program that opens the same 800 x 600
// window (bench_bare_loop). Run by bench/play under xvfb-run; each program runs as a child process
// and is measured from outside. On the sample game (build/game):
//   first_frame_ms  process start until it has swapped one frame and ended again (it quits after
//                   the first frame): an upper bound of the time to its first frame;
//   logo_ms         process start until the window first shows a picture, the logo's;
//   title_ms        process start until the title screen shows (its version text);
//   title_idle_cpu_s  CPU time over 10 s on the title screen, where only its particles and the
//                   pulsing press-any-key line move;
//   first_message_idle_cpu_s  CPU time over 10 s on the story's first message, which waits over
//                   a looping frame animation;
//   first_message_menu_idle_cpu_s  CPU time over 10 s with the in-game menu left open over
//                   that message (its focused entry's cursors bob, the animation beneath);
//   first_message_save_idle_cpu_s  CPU time over 10 s with the save screen opened from that
//                   menu, over it.
// On the small scene (build/bench-game: a background, one character, twenty lines, a choice):
//   start_to_story_ms  START pressed on the title until the title is gone (the story's first
//                   frame shows);
//   start_to_message_ms  START pressed on the title until the first message's first characters
//                   show in full white (after the message box's fade-in);
//   peak_rss_mib    the peak resident memory once that message waits, typed out (bare: after two
//                   seconds of frames);
//   idle_cpu_s      CPU time (user + system) over 10 s idle on that message, where only the wait
//                   mark moves (bare: 10 s of frames);
//   menu_idle_cpu_s CPU time over 10 s with the in-game menu left open over that message (its
//                   focused entry's cursors bob, the wait mark beneath);
//   save_idle_cpu_s CPU time over 10 s with the save screen opened from that menu, over it;
//   skip20_cpu_s    CPU time from Ctrl pressed on that message until the choice after the
//                   twentieth line shows;
//   idle_cpu_ratio  its idle CPU over the bare program's in the same run.
// Goals: first frame within the bare program's + 30 ms; START to the first message under 100 ms;
// peak memory within the bare program's + 40 MiB; idle CPU on a waiting message at most the bare
// program's, on the title, on the first message and with the menu or a screen over it left
// standing at most twice the bare program's.
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "tests/sample/GameDriver.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using kestrin_test::GameDriver;
using kestrin_test::Pause;

constexpr auto kIdle = 10s;

double Milliseconds(Clock::duration time) { return std::chrono::duration<double, std::milli>(time).count(); }

// User + system CPU seconds of a running process (from /proc).
double CpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index)
        if (index == 14 || index == 15) ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The peak resident memory of a running process in MiB (VmHWM).
double PeakResidentMiB(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// CPU time over kIdle of a running process.
double IdleCpuSeconds(int pid) {
    const double before = CpuSeconds(pid);
    Pause(kIdle);
    return CpuSeconds(pid) - before;
}

int SpawnBare(bool quit_after_first_frame) {
    std::vector<std::string> texts;
    for (char** entry = environ; *entry != nullptr; ++entry) texts.emplace_back(*entry);
    texts.emplace_back("KESTRIN_BARE_SIZE=800x600");
    if (quit_after_first_frame) texts.emplace_back("KESTRIN_QUIT_AFTER_FRAMES=1");
    std::vector<char*> env;
    for (std::string& text : texts) env.push_back(text.data());
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(KESTRIN_BARE_LOOP), nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, KESTRIN_BARE_LOOP, nullptr, nullptr, argv, env.data()) == 0 ? pid : -1;
}

struct BareFigures {
    bool ok = false;
    double first_frame_ms = 0;
    double peak_rss_mib = 0;
    double idle_cpu_s = 0;
};

BareFigures MeasureBare() {
    BareFigures figures;
    const auto start = Clock::now();
    int pid = SpawnBare(true);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return figures;
    figures.first_frame_ms = Milliseconds(Clock::now() - start);
    pid = SpawnBare(false);
    if (pid < 0) return figures;
    Pause(2s);
    figures.peak_rss_mib = PeakResidentMiB(pid);
    figures.idle_cpu_s = IdleCpuSeconds(pid);
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    figures.ok = true;
    return figures;
}

// The program's first frame: started to quit after it, timed until it has ended.
bool KestrinFirstFrame(double* milliseconds) {
    kestrin_test::TempFolder folder;
    GameDriver driver(KESTRIN_BIN_DIR, KESTRIN_GAME_DIR, folder.Path());
    driver.SetEnvironment("KESTRIN_QUIT_AFTER_FRAMES", "1");
    driver.Start(10s);  // the window may be gone before it is seen
    const bool ended = driver.WaitForExit(20s) == 0;
    *milliseconds = Milliseconds(Clock::now() - driver.StartTime());
    return ended;
}

// Waits until the title screen shows (its version text); the time since the program started, or
// -1. logo_ms, when given, gets the time of the first picture that is not black.
double WaitForTitle(GameDriver& driver, double* logo_ms) {
    const auto deadline = driver.StartTime() + 30s;
    while (Clock::now() < deadline && driver.IsRunning()) {
        if (logo_ms != nullptr && *logo_ms < 0 && driver.CountPixelsNear(0, 0, 800, 600, 0x000000, 8) < 800 * 600)
            *logo_ms = Milliseconds(Clock::now() - driver.StartTime());
        if (driver.CountPixelsNear(0, 560, 80, 600, 0x166BC4, 40) >= 20)
            return Milliseconds(Clock::now() - driver.StartTime());
        Pause(5ms);
    }
    return -1;
}

// The first characters of the message box's first line: white strokes where the title screen
// shows only the dark tree.
bool MessageShown(const std::vector<unsigned long>& pixels, int width, int height) {
    return GameDriver::CountPixelsNear(pixels, width, height, 40, 490, 300, 520, 0xFFFFFF, 24) >= 40;
}
// The title's version text at the bottom left.
bool TitleShown(const std::vector<unsigned long>& pixels, int width, int height) {
    return GameDriver::CountPixelsNear(pixels, width, height, 0, 560, 80, 600, 0x166BC4, 40) >= 20;
}

// The in-game menu opened over the story's waiting message, then the save screen (the menu's
// second entry) over the menu; each is taken to show once the window changes (within 10 s),
// settles for two seconds and is left standing for the CPU time over 10 s. Both are closed again
// afterwards (Esc twice).
// Gives what did not show, or empty.
std::string MeasureMenuAndSave(GameDriver& driver, double* menu_idle_cpu_s, double* save_idle_cpu_s) {
    std::vector<unsigned long> before, after;
    int width = 0, height = 0;
    const auto changes = [&](const std::function<void()>& action) {
        if (!driver.ReadPixels(before, width, height)) return false;
        action();
        for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline && driver.IsRunning();) {
            Pause(100ms);
            if (driver.ReadPixels(after, width, height) && after != before) {
                Pause(2s);
                return true;
            }
        }
        return false;
    };
    if (!changes([&] { driver.Tap(XK_Escape); })) return "the in-game menu did not open";
    *menu_idle_cpu_s = IdleCpuSeconds(driver.Pid());
    if (!changes([&] {
            driver.Tap(XK_Down);
            Pause(200ms);
            driver.Tap(XK_Return);
        }))
        return "the save screen did not open";
    *save_idle_cpu_s = IdleCpuSeconds(driver.Pid());
    for (int i = 0; i < 2; ++i) {
        driver.Tap(XK_Escape);
        Pause(800ms);
    }
    return {};
}

struct SceneFigures {
    bool ok = false;
    std::string error;
    double start_to_story_ms = -1;
    double start_to_message_ms = 0;
    double peak_rss_mib = 0;
    double idle_cpu_s = 0;
    double menu_idle_cpu_s = 0;
    double save_idle_cpu_s = 0;
    double skip20_cpu_s = 0;
};

// The small scene: START on the title, the first message, 10 s idle on it, the menu and the save
// screen over it, then Ctrl held until the choice after the twentieth line shows.
SceneFigures MeasureScene() {
    SceneFigures figures;
    kestrin_test::TempFolder folder;
    GameDriver driver(KESTRIN_BIN_DIR, KESTRIN_BENCH_GAME_DIR, folder.Path());
    if (!driver.Start()) {
        figures.error = driver.Error();
        return figures;
    }
    if (WaitForTitle(driver, nullptr) < 0) {
        figures.error = "the title screen did not show";
        return figures;
    }
    driver.Tap(XK_Shift_L);
    Pause(800ms);
    driver.KeyDown(XK_Return);
    const auto start = Clock::now();
    driver.KeyUp(XK_Return);
    // One read of the window a poll, so that the polling takes little from the program.
    std::vector<unsigned long> pixels;
    int width = 0, height = 0;
    for (;;) {
        if (Clock::now() - start > 20s || !driver.IsRunning()) {
            figures.error = "the first message did not show";
            return figures;
        }
        if (driver.ReadPixels(pixels, width, height)) {
            const double now = Milliseconds(Clock::now() - start);
            if (figures.start_to_story_ms < 0 && !TitleShown(pixels, width, height)) figures.start_to_story_ms = now;
            if (MessageShown(pixels, width, height)) {
                figures.start_to_message_ms = now;
                break;
            }
        }
        Pause(2ms);
    }
    // Typed out, and the chapter title that the story shows at its start (8 s) faded away: only
    // the wait mark moves.
    Pause(9s);
    figures.peak_rss_mib = PeakResidentMiB(driver.Pid());
    figures.idle_cpu_s = IdleCpuSeconds(driver.Pid());
    figures.error = MeasureMenuAndSave(driver, &figures.menu_idle_cpu_s, &figures.save_idle_cpu_s);
    if (!figures.error.empty()) return figures;
    // Skipping stops at the choice, whose first line is white text over the character's face.
    const double skip_start = CpuSeconds(driver.Pid());
    driver.KeyDown(XK_Control_L);
    const auto skip_deadline = Clock::now() + 20s;
    bool chosen = false;
    while (!chosen && Clock::now() < skip_deadline && driver.IsRunning()) {
        Pause(20ms);
        chosen = driver.CountPixelsNear(300, 262, 500, 300, 0xFFFFFF, 24) >= 150;
    }
    figures.skip20_cpu_s = CpuSeconds(driver.Pid()) - skip_start;
    driver.KeyUp(XK_Control_L);
    driver.Kill();
    if (!chosen) {
        figures.error = "skipping did not reach the choice";
        return figures;
    }
    figures.ok = true;
    return figures;
}

void SampleGame(benchmark::State& state) {
    for (auto _ : state) {
        double first_frame_ms = 0;
        KestrinFirstFrame(&first_frame_ms);  // warms the caches (fonts, libraries, the game's files)
        if (!KestrinFirstFrame(&first_frame_ms)) {
            state.SkipWithError("the program did not end after its first frame");
            return;
        }
        kestrin_test::TempFolder folder;
        GameDriver driver(KESTRIN_BIN_DIR, KESTRIN_GAME_DIR, folder.Path());
        if (!driver.Start()) {
            state.SkipWithError(driver.Error().c_str());
            return;
        }
        double logo_ms = -1;
        const double title_ms = WaitForTitle(driver, &logo_ms);
        if (title_ms < 0) {
            driver.Kill();
            state.SkipWithError("the title screen did not show");
            return;
        }
        Pause(1s);
        const double title_idle_cpu_s = IdleCpuSeconds(driver.Pid());
        // Any key, then START: the first message shows over its animation once typed out.
        driver.Tap(XK_Shift_L);
        Pause(800ms);
        driver.Tap(XK_Return);
        Pause(8s);
        const double first_message_idle_cpu_s = IdleCpuSeconds(driver.Pid());
        double first_message_menu_idle_cpu_s = 0, first_message_save_idle_cpu_s = 0;
        const std::string missing =
            MeasureMenuAndSave(driver, &first_message_menu_idle_cpu_s, &first_message_save_idle_cpu_s);
        if (!missing.empty()) {
            driver.Kill();
            state.SkipWithError((missing + " over the first message").c_str());
            return;
        }
        driver.Kill();
        const SceneFigures scene = MeasureScene();
        if (!scene.ok) {
            state.SkipWithError(scene.error.c_str());
            return;
        }
        const BareFigures bare = MeasureBare();
        if (!bare.ok) {
            state.SkipWithError("the bare program did not run");
            return;
        }
        state.SetIterationTime(title_ms / 1000.0);
        state.counters["first_frame_ms"] = first_frame_ms;
        state.counters["logo_ms"] = logo_ms;
        state.counters["title_ms"] = title_ms;
        state.counters["title_idle_cpu_s"] = title_idle_cpu_s;
        state.counters["first_message_idle_cpu_s"] = first_message_idle_cpu_s;
        state.counters["first_message_menu_idle_cpu_s"] = first_message_menu_idle_cpu_s;
        state.counters["first_message_save_idle_cpu_s"] = first_message_save_idle_cpu_s;
        state.counters["menu_idle_cpu_s"] = scene.menu_idle_cpu_s;
        state.counters["save_idle_cpu_s"] = scene.save_idle_cpu_s;
        state.counters["start_to_story_ms"] = scene.start_to_story_ms;
        state.counters["start_to_message_ms"] = scene.start_to_message_ms;
        state.counters["peak_rss_mib"] = scene.peak_rss_mib;
        state.counters["idle_cpu_s"] = scene.idle_cpu_s;
        state.counters["skip20_cpu_s"] = scene.skip20_cpu_s;
        state.counters["bare_first_frame_ms"] = bare.first_frame_ms;
        state.counters["bare_peak_rss_mib"] = bare.peak_rss_mib;
        state.counters["bare_idle_cpu_s"] = bare.idle_cpu_s;
        state.counters["idle_cpu_ratio"] = bare.idle_cpu_s > 0 ? scene.idle_cpu_s / bare.idle_cpu_s : 0;
    }
}

BENCHMARK(SampleGame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
