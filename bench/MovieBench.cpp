// The movie player's cost per displayed frame: a 640 x 360, 30 fps movie of 300 frames (encoded at
// start) played in an 800 x 600 window by a 60 fps loop, once on the fragment-program path and
// once on the RGB path. Thread CPU time is taken from /proc for every thread of the process:
// the main thread inside the movie's Update and Draw, the decode thread (the threads that are
// neither the main thread nor the driver's), and the driver's own threads ("llvmpipe-N"). Beside
// it, the frame dump tool decodes the same file with --first 300 (every frame decoded, none
// written); its CPU per frame comes from the child's rusage. "ratio" is the player's cost per
// displayed frame (decode thread + Update + Draw) over the tool's per frame.
//
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/bench_movie
// With KESTRIN_BENCH_THREADS set, each thread's CPU time is written to standard error.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "engine/core/KAR.h"
#include "engine/core/SystemPaths.h"
#include "engine/graphics/GLLoaderView.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "engine/gui/MovieFrameTextures.h"
#include "engine/gui/TheoraMovie.h"
#include "engine/platform/GLWindow.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/Utf8.h"
#include "plugins/cinevra/MovieFixtures.h"

extern char** environ;

namespace {

constexpr int kFrames = 300;

std::filesystem::path MovieFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("kestrin-movie-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        auto bytes = cinevra_test::EncodeMovie(cinevra_test::SizedMovie(640, 360, kFrames));
        std::ofstream(path / "m.ogv", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 std::streamsize(bytes.size()));
        return path;
    }();
    return folder;
}

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU seconds of every thread of the process by id, with the thread's name.
struct ThreadTime {
    std::string name;
    double seconds = 0;
};
std::map<int, ThreadTime> ReadThreadTimes() {
    std::map<int, ThreadTime> times;
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return times;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        ThreadTime time;
        time.name = text.substr(open + 1, close - open - 1);
        // After the name: state, then fields 4.. ; utime and stime are fields 14 and 15.
        const char* rest = text.c_str() + close + 2;
        unsigned long utime = 0, stime = 0;
        std::sscanf(rest, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
        time.seconds = double(utime + stime) / ticks;
        times[std::atoi(entry->d_name)] = time;
    }
    closedir(tasks);
    return times;
}

qel::platform::GLWindow* GetWindow() {
    static qel::platform::GLWindow* window = [] {
        auto* opened = new qel::platform::GLWindow;
        qel::platform::PixelFormatRequest request;
        request.depth_bits = 24;
        if (!opened->Open(u"Kestrin movie benchmark", 800, 600, qel::platform::WindowStyle{}, request) ||
            qel::InitGLLoader() != GLEW_OK) {
            delete opened;
            return static_cast<qel::platform::GLWindow*>(nullptr);
        }
        qel::SetWindowSize(800, 600);
        qel::SetCanvasSize(800, 600);
        qel::CheckOpenGLCaps();
        qel::ResetRenderState();
        qel::SetSystemString(qel::PlugInsFolder, qel::platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
        return opened;
    }();
    return window;
}

// The tool's CPU seconds for decoding the whole movie.
double RunMovieDump() {
    std::string movie = (MovieFolder() / "m.ogv").string();
    std::string out = (MovieFolder() / "dump").string();
    std::string first = std::to_string(kFrames);
    char* argv[] = {const_cast<char*>(KESTRIN_MOVIEDUMP), movie.data(), out.data(), const_cast<char*>("--first"),
                    first.data(), nullptr};
    pid_t child = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawn(&child, KESTRIN_MOVIEDUMP, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return -1;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void PlayMovie(benchmark::State& state, bool shader_path) {
    qel::platform::GLWindow* window = GetWindow();
    if (window == nullptr) {
        state.SkipWithError("no OpenGL window: run under xvfb-run");
        return;
    }
    auto saved = qel::OpenGLCaps;
    if (!shader_path) qel::OpenGLCaps.glsl = false;
    auto archive = qel::OpenKAR(qel::platform::DecodeUtf8(MovieFolder().string()).c_str());
    double main_seconds = 0, loop_seconds = 0, decode_seconds = 0, driver_seconds = 0, dump_seconds = 0;
    int64_t displayed = 0, loops = 0;
    bool shader_used = false;
    const int main_id = int(gettid());
    for (auto _ : state) {
        auto before = ReadThreadTimes();
        // The decode thread leaves /proc when it ends: its time is the last one seen.
        std::map<int, ThreadTime> last = before;
        double sampling = 0;
        double loop_start = ThreadSeconds();
        {
            qel::TheoraMovie movie(archive.get(), u"m", false, false);
            shader_used = movie.GetFrames() != nullptr && movie.GetFrames()->HasShader();
            auto next = std::chrono::steady_clock::now();
            while (movie.GetFlowState() == qel::FlowObject::fosNone) {
                double start = ThreadSeconds();
                movie.UpdateObject();
                movie.DrawObject();
                main_seconds += ThreadSeconds() - start;
                window->SwapBuffers();
                ++loops;
                double sample_start = ThreadSeconds();
                for (const auto& [id, time] : ReadThreadTimes()) last[id] = time;
                sampling += ThreadSeconds() - sample_start;
                next += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(next);
            }
            if (movie.GetFrames() != nullptr) displayed += movie.GetFrames()->GetUploadCount();
            for (const auto& [id, time] : ReadThreadTimes()) last[id] = time;
            for (const auto& [id, time] : last) {
                double spent = time.seconds - (before.count(id) != 0 ? before[id].seconds : 0.0);
                if (std::getenv("KESTRIN_BENCH_THREADS") != nullptr)
                    std::fprintf(stderr, "thread %d %s %.3f s\n", id, time.name.c_str(), spent);
                if (id == main_id) continue;
                if (time.name.rfind("llvmpipe", 0) == 0) driver_seconds += spent;
                else decode_seconds += spent;
            }
        }
        loop_seconds += ThreadSeconds() - loop_start - sampling;
        dump_seconds += RunMovieDump();
    }
    qel::OpenGLCaps = saved;
    double iterations = double(state.iterations());
    double per_frame = displayed > 0 ? (decode_seconds + main_seconds) / double(displayed) : 0;
    double dump_per_frame = dump_seconds / (iterations * kFrames);
    state.counters["frames_displayed"] = double(displayed) / iterations;
    state.counters["player_ms_per_frame"] = per_frame * 1e3;
    state.counters["decode_thread_ms_per_frame"] = displayed > 0 ? decode_seconds / double(displayed) * 1e3 : 0;
    state.counters["update_draw_ms_per_frame"] = displayed > 0 ? main_seconds / double(displayed) * 1e3 : 0;
    state.counters["other_main_ms_per_frame"] = displayed > 0 ? (loop_seconds - main_seconds) / double(displayed) * 1e3 : 0;
    state.counters["llvmpipe_ms_per_frame"] = displayed > 0 ? driver_seconds / double(displayed) * 1e3 : 0;
    state.counters["moviedump_ms_per_frame"] = dump_per_frame * 1e3;
    state.counters["ratio"] = dump_per_frame > 0 ? per_frame / dump_per_frame : 0;
    state.counters["shader_path"] = shader_used ? 1 : 0;
}

void BM_MovieShaderPath(benchmark::State& state) { PlayMovie(state, true); }
void BM_MovieRGBPath(benchmark::State& state) { PlayMovie(state, false); }

BENCHMARK(BM_MovieShaderPath)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MovieRGBPath)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
