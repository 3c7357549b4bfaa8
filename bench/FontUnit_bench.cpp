// First-time rendering of a 400-character CJK page at 14 pixels, into 16 x 16 alpha tiles as the
// tile font asks for them: through a fresh font unit (BM_FontUnitFirstRender) and through FreeType
// directly on the same face file (BM_FreeTypeFirstRender). Opening the fonts is outside the timing.
// BM_FirstRenderRatio times both in each iteration and reports unit_vs_freetype = the unit's time /
// FreeType's (the goal is at most 1.5), with the spread over the iterations.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/RatioCounters.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/FontUnit.h"
#include "engine/graphics/WinFontGlyphs.h"

namespace {

// The same pixel height goes to qel::Font and to FT_Set_Pixel_Sizes, so both paths rasterise at
// one size.
constexpr int kHeight = 14;
// Every glyph goes into a 16 x 16 tile. The ink sample is byte 16 * 16 / 2 = 128, which is row 8,
// column 0.
constexpr int kTile = 16;
constexpr int kPage = 400;

// 400 different ideographs: every glyph is rendered for the first time.
std::u16string Page() {
    std::u16string page;
    // Code points 0x4E00, 0x4E07, ... up to 0x4E00 + 399 * 7 = 0x58E9, all different because the
    // step is fixed.
    for (int i = 0; i < kPage; ++i) page.push_back(static_cast<char16_t>(0x4E00 + i * 7));
    return page;
}

// The file that the font unit's request finds.
struct FaceFile {
    std::string path;
    int index = 0;
};

// Returns the file and face index of fontconfig's match. When nothing matches, path stays empty
// and index stays 0.
FaceFile FindFace() {
    FaceFile file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("黑体:lang=zh-cn:weight=80:slant=0"));
    // The substitutions fill in the pattern's missing fields before matching, as fontconfig does
    // for an ordinary request.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcChar8* text = nullptr;
    if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &text) == FcResultMatch) {
        file.path = reinterpret_cast<const char*>(text);
        FcPatternGetInteger(found, FC_INDEX, 0, &file.index);
    }
    // found and pattern are destroyed on both paths. The path text is copied into a std::string
    // first because it points into found.
    if (found != nullptr) FcPatternDestroy(found);
    FcPatternDestroy(pattern);
    return file;
}

// One page through a new unit pair; returns the ink, so that nothing is optimised away.
double RenderThroughUnit(const std::u16string& page, qel::WinFontGlyphs& glyphs) {
    double ink = 0;
    for (char16_t c : page) {
        std::unique_ptr<uint8_t[]> pixels;
        uint32_t format = 0;
        int32_t advance = 0, left = 0, top = 0;
        // Each character is requested as a 16 x 16 tile. pixels owns the bitmap and frees it at
        // the end of the loop body.
        glyphs.GetCharBitmap(c, kTile, kTile, pixels, format, advance, left, top);
        // Only characters that returned a bitmap add ink.
        if (pixels != nullptr) ink += pixels[kTile * kTile / 2];
    }
    return ink;
}

double RenderThroughFreeType(const std::u16string& page, FT_Face face) {
    double ink = 0;
    std::vector<uint8_t> tile(kTile * kTile);
    for (char16_t c : page) {
        // Characters that fail to load or render are skipped and add nothing to ink.
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        std::fill(tile.begin(), tile.end(), 0);
        // Bitmaps larger than a tile are cropped to 16 x 16, and the rest of the tile stays zero
        // from the fill.
        int rows = std::min<int>(bitmap.rows, kTile);
        int columns = std::min<int>(bitmap.width, kTile);
        // Copies row by row, stepping through the source by bitmap.pitch, which can differ from
        // the width.
        for (int y = 0; y < rows; ++y) std::memcpy(&tile[y * kTile], bitmap.buffer + y * bitmap.pitch, columns);
        ink += tile[kTile * kTile / 2];
    }
    return ink;
}

struct DirectFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Sets the pixel size only when the face opened. A failed open leaves face null, and both
    // callers check for that before rendering.
    explicit DirectFace(const FaceFile& file) {
        FT_Init_FreeType(&library);
        if (FT_New_Face(library, file.path.c_str(), file.index, &face) == 0) FT_Set_Pixel_Sizes(face, 0, kHeight);
        else face = nullptr;
    }
    ~DirectFace() {
        if (face != nullptr) FT_Done_Face(face);
        // The library is released even when no face opened.
        FT_Done_FreeType(library);
    }
};

const qel::Font& PageFont() {
    // One Font for the whole run, passed as both arguments to every WinFontGlyphs, so only the
    // glyph object is new in each iteration.
    static const qel::Font font(u"黑体", 0, kHeight, false, false);
    return font;
}

void BM_FontUnitFirstRender(benchmark::State& state) {
    const std::u16string page = Page();
    for (auto _ : state) {
        // Creating and destroying the glyph object are paused out, so only rendering the page is
        // timed.
        state.PauseTiming();
        auto glyphs = std::make_unique<qel::WinFontGlyphs>(&PageFont(), &PageFont());
        state.ResumeTiming();
        benchmark::DoNotOptimize(RenderThroughUnit(page, *glyphs));
        state.PauseTiming();
        glyphs.reset();
        state.ResumeTiming();
    }
    // 400 glyphs per iteration.
    state.SetItemsProcessed(state.iterations() * kPage);
}

void BM_FreeTypeFirstRender(benchmark::State& state) {
    const std::u16string page = Page();
    const FaceFile file = FindFace();
    for (auto _ : state) {
        state.PauseTiming();
        auto face = std::make_unique<DirectFace>(file);
        if (face->face == nullptr) {
            state.SkipWithError("the CJK face does not open");
            break;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(RenderThroughFreeType(page, face->face));
        state.PauseTiming();
        face.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPage);
}

void BM_FirstRenderRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::u16string page = Page();
    const FaceFile file = FindFace();
    std::vector<double> ratios;
    double unit_seconds = 0, freetype_seconds = 0;
    for (auto _ : state) {
        // Construction here falls inside the benchmark's own iteration time. The ratio uses only
        // the steady_clock stamps around the two renders.
        auto glyphs = std::make_unique<qel::WinFontGlyphs>(&PageFont(), &PageFont());
        DirectFace face(file);
        if (face.face == nullptr) {
            state.SkipWithError("the CJK face does not open");
            break;
        }
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(RenderThroughUnit(page, *glyphs));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(RenderThroughFreeType(page, face.face));
        auto t2 = Clock::now();
        double unit = std::chrono::duration<double>(t1 - t0).count();
        double direct = std::chrono::duration<double>(t2 - t1).count();
        unit_seconds += unit;
        freetype_seconds += direct;
        // For example, 30 ms / 24 ms gives 1.25.
        ratios.push_back(unit / direct);
    }
    // Both totals and the per-iteration ratios go to ReportRatios.
    bench::ReportRatios(state, "unit_vs_freetype", unit_seconds, freetype_seconds, std::move(ratios));
}

}  // namespace

BENCHMARK(BM_FontUnitFirstRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeFirstRender)->Unit(benchmark::kMillisecond);
// A fixed 50 iterations gives 50 ratios for the spread.
BENCHMARK(BM_FirstRenderRatio)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Called only after RunSpecifiedBenchmarks has returned, when no benchmark is still rendering.
    qel::ClearFontUnits();  // also lets fontconfig go
    return 0;
}
