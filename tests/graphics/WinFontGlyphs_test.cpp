/*
 * Tests WinFontGlyphs, which serves each character's glyph tile, advance and offsets from a low
 * and a main font unit, with glyphs supplied by FakeGlyphSource. The units are shared and
 * reference-counted in FontUnitList, and TearDown clears them so no test sees another's units. The
 * tests cover metrics from the main unit, characters without glyphs, which unit draws which
 * character, clipping to the tile, the default font for null descriptions, one host-font check,
 * and the tile edge and count helpers.
 */
#include "engine/graphics/WinFontGlyphs.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/Font.h"
#include "graphics/FakeGlyphSource.h"

using qel::Font;
using qel::FontUnitList;
using qel::WinFontGlyphs;
using qel::test::FakeGlyphSource;

namespace {

// What the glyph source gave for one character; -7 marks an output that was not set.
struct Tile {
    // The -7 and 7 sentinels show whether GetCharBitmap wrote each output at all.
    std::unique_ptr<uint8_t[]> pixels;
    uint32_t format = 7;
    int32_t advance = -7, left = -7, top = -7;
};

Tile GetTile(WinFontGlyphs& glyphs, char16_t c, int tile_width, int tile_height) {
    Tile tile;
    // Every output is passed by reference, so any output the call skips keeps its sentinel.
    glyphs.GetCharBitmap(c, tile_width, tile_height, tile.pixels, tile.format, tile.advance, tile.left, tile.top);
    return tile;
}

class WinFontGlyphsTest : public ::testing::Test {
protected:
    void TearDown() override { qel::ClearFontUnits(); }

    FakeGlyphSource source;
    // The low unit is 12 pixels and the main unit 24, so advances and heights show which unit
    // answered.
    Font low{u"Tahoma", 0, 12, false, false};
    Font main{u"黑体", 0, 24, false, false};
};

}  // namespace

TEST_F(WinFontGlyphsTest, MetricsComeFromTheMainUnit) {
    WinFontGlyphs glyphs(&low, &main);
    // Line gap 4 and the 24-pixel height both come from the main unit, not the 12-pixel low one.
    EXPECT_EQ(glyphs.GetCharWidth(), 24) << "a width of 0 gives the height";
    EXPECT_EQ(glyphs.GetCharHeight(), 24);
    EXPECT_EQ(glyphs.GetLineGap(), 4);
    EXPECT_EQ(glyphs.GetLowUnit()->GetFace(), u"Tahoma");
    EXPECT_EQ(glyphs.GetMainUnit()->GetFace(), u"黑体");

    Font narrow(u"黑体", 10, 24, false, false);
    WinFontGlyphs narrow_glyphs(&low, &narrow);
    EXPECT_EQ(narrow_glyphs.GetCharWidth(), 10);
}

TEST_F(WinFontGlyphsTest, FontsShareUnitsAndReleaseThem) {
    {
        WinFontGlyphs first(&low, &main);
        WinFontGlyphs second(&low, &main);
        EXPECT_EQ(first.GetMainUnit(), second.GetMainUnit());
        // Two WinFontGlyphs over the same descriptions share one main unit with a count of 2, and
        // the list holds 2 units, low and main. Both are gone once the objects are destroyed.
        EXPECT_EQ(first.GetMainUnit()->GetReferenceCount(), 2);
        EXPECT_EQ(FontUnitList.GetCount(), 2);
    }
    EXPECT_EQ(FontUnitList.GetCount(), 0);
}

TEST_F(WinFontGlyphsTest, CharactersWithoutAGlyph) {
    WinFontGlyphs glyphs(&low, &main);
    struct Case {
        char16_t c;
        int advance;
    } cases[] = {
        {u' ', 12},       // half the character height
        {u'\u3000', 24},  // the full height
        {u'\n', 12},
        {u'x', 12},       // below 256, no glyph from the source
        {u'字', 24},      // from 256 on
    };
    // Without a glyph, the pixels stay null and the offsets are 0. The advance is 12 for a space,
    // a newline or any code below 256, and the full 24 for the ideographic space or code 256 and
    // above.
    for (const Case& c : cases) {
        Tile tile = GetTile(glyphs, c.c, 28, 28);
        EXPECT_EQ(tile.pixels, nullptr) << int(c.c);
        EXPECT_EQ(tile.advance, c.advance) << int(c.c);
        EXPECT_EQ(tile.left, 0);
        EXPECT_EQ(tile.top, 0);
    }
    Tile nothing = GetTile(glyphs, 0, 28, 28);
    EXPECT_EQ(nothing.advance, -7) << "the character 0 sets no output";
    EXPECT_EQ(nothing.format, 7u);
}

TEST_F(WinFontGlyphsTest, LowAndMainUnitsServeTheirCharacters) {
    // The same characters in both faces, so that the tile shows which unit drew it.
    for (const char16_t* face : {u"Tahoma", u"黑体"}) {
        bool is_low = face[0] == u'T';
        // Both faces get A and 中 with different advances and pixel values, so the results show
        // that A is served by the low unit (advance 7) and 中 by the main one (advance 24, pixel
        // 128).
        source.AddGlyph(u'A', 2, 2, 1, 9, is_low ? 7 : 13, is_low ? 16 : 32, face);
        source.AddGlyph(u'中', 2, 2, 1, 20, is_low ? 11 : 24, is_low ? 16 : 32, face);
    }
    WinFontGlyphs glyphs(&low, &main);
    Tile a = GetTile(glyphs, u'A', 4, 3);
    ASSERT_NE(a.pixels, nullptr);
    EXPECT_EQ(a.format, static_cast<uint32_t>(GL_ALPHA));
    EXPECT_EQ(a.advance, 7);
    EXPECT_EQ(a.left, 1);
    EXPECT_EQ(a.top, 12 - 9 - 2);
    // A 4 x 3 tile is 12 alpha bytes; the 2 x 2 glyph fills its top-left corner and the rest stays
    // 0.
    EXPECT_EQ(std::vector<uint8_t>(a.pixels.get(), a.pixels.get() + 12),
              (std::vector<uint8_t>{64, 64, 0, 0, 64, 64, 0, 0, 0, 0, 0, 0}))
        << "the glyph at the top-left of a cleared tile";

    Tile zhong = GetTile(glyphs, u'中', 4, 3);
    ASSERT_NE(zhong.pixels, nullptr);
    EXPECT_EQ(zhong.advance, 24);
    EXPECT_EQ(zhong.top, 24 - 20 - 4);
    EXPECT_EQ(zhong.pixels[0], 128);
}

// A 6 x 5 glyph in a 4 x 4 tile is cut to the tile, so all 16 bytes are 255, while the negative
// left offset is reported unchanged.
TEST_F(WinFontGlyphsTest, GlyphWiderThanTheTileIsCut) {
    source.AddGlyph(u'W', 6, 5, -1, 12, 30);
    WinFontGlyphs glyphs(&low, &main);
    Tile tile = GetTile(glyphs, u'W', 4, 4);
    ASSERT_NE(tile.pixels, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(tile.pixels.get(), tile.pixels.get() + 16), std::vector<uint8_t>(16, 255));
    EXPECT_EQ(tile.advance, 30) << "the advance is still the source's";
    EXPECT_EQ(tile.left, -1);
}

// Null descriptions take the font set by SetDefaultFont, so both units are the same 16-pixel one.
TEST_F(WinFontGlyphsTest, NullDescriptionsAreTheDefault) {
    Font start(u"黑体", 0, 16, false, false);
    qel::SetDefaultFont(&start);
    {
        WinFontGlyphs glyphs(nullptr, nullptr);
        EXPECT_EQ(glyphs.GetCharHeight(), 16);
        EXPECT_EQ(glyphs.GetLowUnit(), glyphs.GetMainUnit());
    }
    // The default is reset to an empty description so later tests do not inherit the 16-pixel
    // font.
    Font empty(qel::String(), 0, 0, false, false);
    qel::SetDefaultFont(&empty);
}

// The host's CJK face at 14 pixels: the descender of g stays inside a 16-pixel tile.
// Units of the host's source are let go, fontconfig included, whatever the test's outcome.
class WinFontGlyphsHost : public ::testing::Test {
protected:
    void TearDown() override { qel::ClearFontUnits(); }
};

TEST_F(WinFontGlyphsHost, DescendersFitTheTile) {
    Font face(u"黑体", 0, 14, false, false);
    WinFontGlyphs glyphs(&face, &face);
    Tile g = GetTile(glyphs, u'g', 16, 16);
    ASSERT_NE(g.pixels, nullptr) << "黑体 must find a CJK face; install fonts-wqy-microhei";
    const qel::CharBitmap* glyph = glyphs.GetLowUnit()->GetCharBitmap(u'g');
    // The glyph's top offset plus its height must not pass the tile's 16 rows.
    EXPECT_LE(g.top + glyph->height, 16);
    int ink = 0;
    for (int i = 0; i < 16 * 16; ++i) ink += g.pixels[i];
    EXPECT_GT(ink, 0);
}

// The edge starts from the larger height and grows for a bold or italic font, then rounds up to a
// multiple of 4: 25 gives 28, 1 gives 4, and 0 stays 0.
TEST(TileFontSize, EdgeFollowsTheFonts) {
    struct Case {
        int main_height, low_height;
        bool bold, italic;  // of the low font
        int edge;
    } cases[] = {
        {24, 16, false, false, 24}, {16, 24, false, false, 24}, {24, 16, true, false, 32},
        {25, 25, false, false, 28}, {22, 22, false, true, 28},  {1, 1, false, false, 4},
        {0, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        Font main(u"黑体", 0, c.main_height, false, false);
        Font low(u"黑体", 0, c.low_height, c.bold, c.italic);
        EXPECT_EQ(qel::GetTileFontEdge(main, low), c.edge) << c.main_height << "/" << c.low_height;
    }
    Font bold_main(u"黑体", 0, 22, true, false);
    Font low(u"黑体", 0, 16, false, false);
    EXPECT_EQ(qel::GetTileFontEdge(bold_main, low), 28) << "the main font's style counts as well";
}

// The count is rounded up per axis: 800 / 24 = 33.3 gives 34 and 600 / 24 = 25 exactly, so 34 x
// 25. A zero edge or canvas gives 0.
TEST(TileFontSize, CountCoversTheCanvas) {
    EXPECT_EQ(qel::GetTileFontCount(24, 800, 600), 34 * 25);
    EXPECT_EQ(qel::GetTileFontCount(20, 800, 600), 40 * 30) << "exact fits add no cut tile";
    EXPECT_EQ(qel::GetTileFontCount(0, 800, 600), 0);
    EXPECT_EQ(qel::GetTileFontCount(24, 0, 600), 0);
}
