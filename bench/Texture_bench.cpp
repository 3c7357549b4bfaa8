// A 2048 x 2048 RGBA TEX picture, stored raw in a file that sits in the page cache, loaded and
// uploaded with qel::Texture2D::LoadFile (no mipmaps) in BM_LoadFile, against one plain
// glTexImage2D of the same pixels from memory in BM_PlainUpload; each side ends with glFinish.
// BM_LoadRatio runs both in each iteration and reports load_vs_upload = the load's time / the plain
// upload's (the goal is at most 1.3), with the spread. The split of the load: BM_TreeRead (the TDF
// tree from the file), BM_PixelCopy (the picture's pixels out of a read tree) and BM_Upload
// (qel::Texture2D::Create from pixels in memory).
//
// Run under a display, e.g. xvfb-run -a -s "-screen 0 1024x768x24" build/bench/bench_textures.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TDFNode.h"
#include "engine/graphics/GLLoaderView.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/TEXPicture.h"
#include "engine/graphics/Texture2D.h"
#include "engine/platform/GLWindow.h"

namespace {

constexpr int kSide = 2048;
constexpr std::size_t kBytes = std::size_t(kSide) * kSide * 4;

std::vector<std::uint8_t> MakePixels() {
    std::vector<std::uint8_t> pixels(kBytes);
    for (std::size_t i = 0; i < kBytes; ++i) pixels[i] = std::uint8_t(i * 31 / 7);
    return pixels;
}

const std::vector<std::uint8_t>& Pixels() {
    static const std::vector<std::uint8_t> pixels = MakePixels();
    return pixels;
}

// The picture file, written once into the temporary folder and read once, so that it is cached.
const std::u16string& PictureFile() {
    static const std::u16string path = [] {
        std::filesystem::path file = std::filesystem::temp_directory_path() / "kestrin-bench-2048.TEX";
        qel::TDFNode root;
        root.SetInt32(u"宽", kSide);
        root.SetInt32(u"高", kSide);
        root.SetInt8(u"色彩", qel::ColorTypeRGBA);
        root.SetData(u"象素数据", Pixels().data(), std::int32_t(kBytes));
        std::string text = file.string();
        std::u16string engine_path(text.begin(), text.end());
        std::replace(engine_path.begin(), engine_path.end(), u'/', u'\\');
        root.SaveToFile(engine_path.c_str());
        qel::TDFNode warm(engine_path.c_str());
        return engine_path;
    }();
    return path;
}

void LoadFile() {
    qel::Texture2D texture;
    texture.LoadFile(PictureFile().c_str(), 0, false);
    glFinish();
}

void PlainUpload() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, Pixels().data());
    glFinish();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
}

void BM_LoadFile(benchmark::State& state) {
    PictureFile();
    for (auto _ : state) LoadFile();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}

void BM_PlainUpload(benchmark::State& state) {
    for (auto _ : state) PlainUpload();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}

void BM_PictureFileRead(benchmark::State& state) {
    PictureFile();
    for (auto _ : state) {
        std::uint32_t internal = 0;
        std::int32_t width = 0, height = 0;
        qel::ColorType type = qel::ColorTypeNone;
        std::unique_ptr<std::uint8_t[]> pixels = qel::ReadPicture(PictureFile().c_str(), internal, width, height, type);
        benchmark::DoNotOptimize(pixels.get());
    }
}

void BM_TreeRead(benchmark::State& state) {
    PictureFile();
    for (auto _ : state) {
        qel::TDFNode root(PictureFile().c_str());
        benchmark::DoNotOptimize(root.GetChildCount());
    }
}

void BM_PixelCopy(benchmark::State& state) {
    qel::TDFNode root(PictureFile().c_str());
    for (auto _ : state) {
        std::uint32_t internal = 0;
        std::int32_t width = 0, height = 0;
        qel::ColorType type = qel::ColorTypeNone;
        std::unique_ptr<std::uint8_t[]> pixels = qel::ReadPicture(&root, internal, width, height, type);
        benchmark::DoNotOptimize(pixels.get());
    }
}

void BM_Upload(benchmark::State& state) {
    for (auto _ : state) {
        qel::Texture2D texture;
        texture.Create(Pixels().data(), kSide, kSide, GL_RGBA, GL_RGBA, false);
        glFinish();
    }
}

void BM_LoadRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    PictureFile();
    std::vector<double> ratios;
    double load_seconds = 0, upload_seconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        LoadFile();
        auto t1 = Clock::now();
        PlainUpload();
        auto t2 = Clock::now();
        double load = std::chrono::duration<double>(t1 - t0).count();
        double upload = std::chrono::duration<double>(t2 - t1).count();
        load_seconds += load;
        upload_seconds += upload;
        ratios.push_back(load / upload);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["load_vs_upload"] = load_seconds / upload_seconds;
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_max"] = ratios.back();
}

}  // namespace

BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Upload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRatio)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qel::platform::GLWindow window;
    if (!window.Open(u"Kestrin texture benchmark", 640, 480, qel::platform::WindowStyle{},
                     qel::platform::PixelFormatRequest{})) {
        std::fprintf(stderr, "no OpenGL window: run under a display (xvfb-run)\n");
        return 1;
    }
    if (qel::InitGLLoader() != GLEW_OK) {
        std::fprintf(stderr, "the extension loader did not start\n");
        return 1;
    }
    qel::SetWindowSize(640, 480);
    qel::SetCanvasSize(640, 480);
    qel::CheckOpenGLCaps();
    qel::ResetRenderState();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::string file(PictureFile().begin(), PictureFile().end());
    std::replace(file.begin(), file.end(), '\\', '/');
    std::filesystem::remove(file, ignored);
    return 0;
}
