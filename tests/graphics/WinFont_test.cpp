/*
 * Tests TileFont objects that CreateTileFont builds from a main and a low description inside a GL
 * context, with glyphs from FakeGlyphSource. The tests cover the atlas tile edge and capacity, the
 * canvas-covering count, which unit measures which character, where a drawn glyph lands on the
 * canvas, and one check against the host's fonts. TearDown clears the font units after each test.
 */
#include "engine/graphics/WinFont.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "graphics/FakeGlyphSource.h"
#include "support/GLContext.h"

namespace qel {
namespace {

using test::FakeGlyphSource;

class WinFontTest : public test::GLTest {
protected:
    void TearDown() override { ClearFontUnits(); }

    FakeGlyphSource source;
};

TEST_F(WinFontTest, TileEdgeFollowsTheFonts) {
    struct Case {
        int main_height, low_height;
        bool bold, italic;
        int edge;
    } cases[] = {
        {24, 16, false, false, 24},
        {24, 16, true, false, 32},   // 30, raised to a multiple of 4
        {25, 16, false, false, 28},
        {22, 12, false, true, 28},   // 27
        {16, 24, false, false, 24},  // the larger of the two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        Font main(u"黑体", 0, c.main_height, c.bold, c.italic);
        Font low(u"Tahoma", 0, c.low_height, false, false);
        // The last argument is the requested tile count; the font's maximum count must equal
        // whatever capacity the atlas ends up with.
        std::unique_ptr<TileFont> font = CreateTileFont(&main, &low, 8);
        EXPECT_EQ(font->GetAtlas()->GetTileWidth(), c.edge);
        EXPECT_EQ(font->GetAtlas()->GetTileHeight(), c.edge);
        EXPECT_EQ(font->GetMaxCount(), font->GetAtlas()->GetCapacity());
        // CharHeight comes from the main font.
        EXPECT_EQ(font->CharHeight.Get(), c.main_height);
    }
}

TEST_F(WinFontTest, TileCountCoversTheCanvas) {
    ASSERT_EQ(GetCanvasWidth(), 800);
    ASSERT_EQ(GetCanvasHeight(), 600);
    Font face(u"黑体", 0, 24, false, false);
    std::unique_ptr<TileFont> font = CreateTileFont(&face, &face, -1);
    // A count of -1 asks for tiles to cover the canvas, 34 x 25 of 24 x 24; an atlas of powers of
    // two holds exactly that many (4096 x 128, or 2048 x 256 where textures are smaller).
    EXPECT_EQ(font->GetAtlas()->GetCapacity(), 34 * 25);
    EXPECT_EQ(font->GetMaxCount(), 34 * 25);
    EXPECT_EQ(font->GetAtlas()->GetTexture()->GetMinFilter(), static_cast<GLenum>(GL_LINEAR));
}

TEST_F(WinFontTest, UnitsServeTheirCharactersAndAreReleased) {
    source.AddGlyph(u'A', 5, 8, 0, 8, 7, 64, u"Tahoma");
    source.AddGlyph(u'A', 9, 9, 0, 9, 11, 64, u"黑体");
    source.AddGlyph(u'中', 12, 12, 1, 12, 24, 64, u"黑体");
    Font main(u"黑体", 0, 24, false, false);
    Font low(u"Tahoma", 0, 12, false, false);
    {
        std::unique_ptr<TileFont> font = CreateTileFont(&main, &low, 8);
        EXPECT_EQ(FontUnitList.GetCount(), 2);
        // String widths add the advances: 7 from the low unit's A, and 24 for each character the
        // main unit serves or that has no glyph at 256 and above. A space gives half the height,
        // 12.
        EXPECT_EQ(font->GetStringWidth(u"A中", -1), 7 + 24) << "A from the low font, 中 from the main one";
        EXPECT_EQ(font->GetStringWidth(u" \u3000字", -1), 12 + 24 + 24);
        EXPECT_EQ(font->CharWidth.Get(), 24);
        EXPECT_EQ(font->LineGap.Get(), 4);
    }
    EXPECT_EQ(FontUnitList.GetCount(), 0);
}

TEST_F(WinFontTest, GlyphsDrawAtTheirOffsets) {
    // At 14 pixels the em is 18 and the offset 2: a glyph whose origin is 12 up starts on row 0.
    source.AddGlyph(u'中', 12, 14, 1, 12, 14);
    Font face(u"黑体", 0, 14, false, false);
    std::unique_ptr<TileFont> font = CreateTileFont(&face, &face, 8);
    // Blending is off, so the canvas holds the drawn glyph values as written.
    DisableBlend();
    // DrawString returns the advance, 14 here.
    EXPECT_EQ(font->DrawString(0, 0, u"中", -1), 14);
    using Pixel = std::array<uint8_t, 4>;
    EXPECT_EQ(test::ReadCanvasPixel(1, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(test::ReadCanvasPixel(12, 13), (Pixel{255, 255, 255, 255}));
    // Pixel (0, 0) lies left of the glyph's left offset of 1, (13, 5) lies right of x 12, and (5,
    // 14) lies below its 14 rows.
    EXPECT_EQ(test::ReadCanvasPixel(0, 0)[0], 0);
    EXPECT_EQ(test::ReadCanvasPixel(13, 5)[0], 0);
    EXPECT_EQ(test::ReadCanvasPixel(5, 14)[0], 0);
}

// The host's fonts, as the game's descriptions find them.
class WinFontHost : public test::GLTest {
protected:
    void TearDown() override { ClearFontUnits(); }
};

TEST_F(WinFontHost, MeasuredIdeographs) {
    Font face(u"黑体", 0, 14, false, false);
    std::unique_ptr<TileFont> font = CreateTileFont(&face, &face, 16);
    ASSERT_NE(font->GetCharTile(u'中'), nullptr) << "黑体 must find a CJK face; install fonts-wqy-microhei";
    // Each of the five full-width characters, the comma included, advances 14.
    EXPECT_EQ(font->GetStringWidth(u"你好，世界", -1), 5 * 14);
    EXPECT_EQ(font->GetAtlas()->GetTileWidth(), 16);
}

}  // namespace
}  // namespace qel
