// A 400-character CJK page (20 lines of 20 ideographs at 14 pixels), every glyph already in the
// atlas, drawn through the tile font (BM_TileFontPage: one four-vertex draw per character) and as
// one glDrawArrays of the same 400 textured quads out of the same atlas (BM_OneDrawPage); both end
// with glFinish. BM_PageRatio times both in each iteration and reports font_vs_one_draw = the
// font's time / the single draw's (the goal is at most 1.3), with the spread over the iterations.
// Run under an X server (xvfb-run); the software rasteriser is noisy, so it runs many iterations.
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/RatioCounters.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontUnit.h"
#include "engine/graphics/GLLoaderView.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/Projection.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/WinFont.h"
#include "engine/platform/GLWindow.h"

namespace {

constexpr int kHeight = 14;
constexpr int kColumns = 20;
constexpr int kRows = 20;
constexpr int kCanvas = 400;

// 400 different ideographs, a line feed after every 20.
std::u16string Page() {
    std::u16string page;
    for (int i = 0; i < kColumns * kRows; ++i) {
        page.push_back(static_cast<char16_t>(0x4E00 + i * 7));
        if (i % kColumns == kColumns - 1) page.push_back(u'\n');
    }
    return page;
}

// The window, the font with the page cached, and the page's quads in one client array.
struct Scene {
    qel::platform::GLWindow window;
    std::unique_ptr<qel::TileFont> font;
    std::u16string page = Page();
    std::vector<float> vertices;
    std::vector<float> tex_coords;
    bool ready = false;

    Scene() {
        qel::platform::PixelFormatRequest request;
        if (!window.Open(u"bench", kCanvas, kCanvas, qel::platform::WindowStyle{}, request)) return;
        if (qel::InitGLLoader() != GLEW_OK) return;
        qel::SetWindowSize(kCanvas, kCanvas);
        qel::CheckOpenGLCaps();
        qel::ResetRenderState();
        glViewport(0, 0, kCanvas, kCanvas);
        qel::SetOrtho2D(kCanvas, kCanvas);
        static const qel::Font face(u"黑体", 0, kHeight, false, false);
        font = qel::CreateTileFont(&face, &face, kColumns * kRows);
        font->DrawString(0, 0, page.c_str(), -1);
        glFinish();
        BuildQuads();
        ready = font->GetAtlas()->GetUsedCount() > 0;
    }
    ~Scene() {
        font.reset();
        qel::ClearFontUnits();
    }

    // The quads the font draws: each glyph's tile at its pen, in the atlas's texture coordinates.
    void BuildQuads() {
        float y = 0, pen = 0;
        for (char16_t c : page) {
            if (c == u'\n') {
                y += static_cast<float>(font->GetCharHeight() + font->GetLineGap());
                pen = 0;
                continue;
            }
            qel::TileObject* tile = font->GetCharTile(c);
            float advance = font->GetStringWidth(&c, 1);
            if (tile != nullptr) {
                float x0 = pen, y0 = y, x1 = pen + tile->width, y1 = y + tile->height;
                float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
                vertices.insert(vertices.end(), corners, corners + 8);
                for (const qel::Vertex2f& corner : tile->corners) {
                    tex_coords.push_back(corner.x);
                    tex_coords.push_back(corner.y);
                }
            }
            pen += advance;
        }
    }

    void DrawThroughFont() {
        font->DrawString(0, 0, page.c_str(), -1);
        glFinish();
    }

    void DrawAtOnce() {
        font->GetAtlas()->GetTexture()->Use();
        qel::UnbindArrayBuffer();
        qel::EnableClientArray(1);
        qel::EnableClientArray(2);
        glVertexPointer(2, GL_FLOAT, 0, vertices.data());
        glTexCoordPointer(2, GL_FLOAT, 0, tex_coords.data());
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices.size() / 2));
        glFinish();
    }
};

Scene& GetScene() {
    static Scene scene;
    return scene;
}

void BM_TileFontPage(benchmark::State& state) {
    Scene& scene = GetScene();
    if (!scene.ready) return state.SkipWithError("no OpenGL window or no CJK face");
    for (auto _ : state) scene.DrawThroughFont();
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

void BM_OneDrawPage(benchmark::State& state) {
    Scene& scene = GetScene();
    if (!scene.ready) return state.SkipWithError("no OpenGL window or no CJK face");
    for (auto _ : state) scene.DrawAtOnce();
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

void BM_PageRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Scene& scene = GetScene();
    if (!scene.ready) return state.SkipWithError("no OpenGL window or no CJK face");
    std::vector<double> ratios;
    double font_seconds = 0, one_seconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        scene.DrawThroughFont();
        auto t1 = Clock::now();
        scene.DrawAtOnce();
        auto t2 = Clock::now();
        double font = std::chrono::duration<double>(t1 - t0).count();
        double one = std::chrono::duration<double>(t2 - t1).count();
        font_seconds += font;
        one_seconds += one;
        ratios.push_back(font / one);
    }
    bench::ReportRatios(state, "font_vs_one_draw", font_seconds, one_seconds, std::move(ratios));
}

}  // namespace

BENCHMARK(BM_TileFontPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneDrawPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageRatio)->Unit(benchmark::kMicrosecond)->Iterations(500);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
