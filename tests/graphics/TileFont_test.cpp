#include "engine/graphics/TileFont.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "support/GLContext.h"
#include "support/GLRecorder.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

using test::GLRecorder;
using test::LogRecorder;

constexpr int kHeight = 16;
constexpr int kGap = 2;
constexpr int kLine = kHeight + kGap;

// A tile font whose glyphs are set up in code: every character has a solid glyph filling its
// tile, advancing 8 below 256 and 16 from 256 on, unless listed as inkless or given another
// advance. It records what it was asked.
class CodeFont : public TileFont {
public:
    explicit CodeFont(int32_t cache_size, int32_t atlas_tiles = -1)
        : TileFont(std::make_unique<TileData>(kHeight, kHeight, atlas_tiles < 0 ? cache_size : atlas_tiles, GL_ALPHA),
                   cache_size) {
        SetCharWidth(kHeight);
        SetCharHeight(kHeight);
        SetLineGap(kGap);
    }

    void GetCharBitmap(char16_t c, std::unique_ptr<uint8_t[]>& pixels, uint32_t& format, int32_t& advance,
                       int32_t& left, int32_t& top) override {
        asked.push_back(c);
        auto given = advances.find(c);
        advance = given != advances.end() ? given->second : (c < 256 ? 8 : 16);
        if (c == u' ' || c == u'\n' || c == 0x3000 || inkless.find(c) != std::u16string::npos) return;
        pixels = std::make_unique<uint8_t[]>(kHeight * kHeight);
        std::fill(pixels.get(), pixels.get() + kHeight * kHeight, uint8_t{255});
        format = GL_ALPHA;
        left = 1;
        top = 2;
    }

    std::u16string asked;
    std::u16string inkless;
    std::map<char16_t, int32_t> advances;
};

class TileFontTest : public test::GLTest {};

TEST_F(TileFontTest, AdvancesOfCharactersWithAndWithoutGlyphs) {
    CodeFont font(8);
    font.inkless = u"x字";
    font.advances[u'A'] = 9;
    font.advances[u'x'] = 3;  // ignored: a character without a glyph advances by the height rules
    struct Case {
        char16_t c;
        float advance;
        bool tile;
    } cases[] = {
        {u' ', 8, false},  {0x3000, 16, false}, {u'x', 8, false},      {u'字', 16, false},
        {0xFFFF, 16, false}, {u'A', 9, true},   {u'中', 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.c));
        EXPECT_EQ(font.GetCharTile(c.c) != nullptr, c.tile);
        const char16_t text[] = {c.c, 0};
        EXPECT_EQ(font.GetStringWidth(text, -1), c.advance);
        EXPECT_EQ(font.DrawChar(0, 0, c.c), c.advance);
    }
    EXPECT_EQ(font.asked.find(0xFFFF), std::u16string::npos) << "U+FFFF has no entry to ask for";
    EXPECT_EQ(font.CharHeight.Get(), kHeight);
    EXPECT_EQ(font.LineGap.Get(), kGap);
}

TEST_F(TileFontTest, MeasuringCountsAndScales) {
    CodeFont font(8);
    EXPECT_EQ(font.GetStringWidth(u"AB中", 2), 16);
    EXPECT_EQ(font.GetStringWidth(u"AB中", -1), 32);
    EXPECT_EQ(font.GetStringWidth(u"A\nB", -1), 24) << "a line feed counts with its advance";
    EXPECT_EQ(font.GetStringWidth(u"AB", 0), 0);
    EXPECT_EQ(font.GetStringWidth(nullptr, -1), 0);
    font.scale_x = 1.5f;
    EXPECT_EQ(font.GetStringWidth(u"AB", -1), 24);
}

TEST_F(TileFontTest, DrawStringStartsLineFeedsBelowAtX) {
    CodeFont font(8);
    font.scale_y = 2;
    GLRecorder calls;
    float width = font.DrawString(100, 50, u"AB\nC", -1);
    EXPECT_EQ(width, 8) << "the advance of C";
    std::vector<test::GLCall> moves = calls.Calls("glTranslatef");
    ASSERT_EQ(moves.size(), 3u);
    // Each glyph sits at its pen plus its left and top offsets, scaled.
    EXPECT_EQ(moves[0], test::Call("glTranslatef", 101, 54, 0));
    EXPECT_EQ(moves[1], test::Call("glTranslatef", 109, 54, 0));
    EXPECT_EQ(moves[2], test::Call("glTranslatef", 101, 50 + kLine * 2 + 4, 0));
    EXPECT_EQ(font.DrawString(0, 0, u"ABC", 2), 16);
    EXPECT_EQ(font.DrawString(0, 0, nullptr, -1), 0);
}

TEST_F(TileFontTest, StringBoundsCoverTheTilesDrawn) {
    CodeFont font(8);
    font.inkless = u"x";
    struct Case {
        const char16_t* text;
        float x, y, scale_y;
        bool any;
        RectScope bounds;
    } cases[] = {
        // Tiles of 16 x 16 at the pen plus (1, 2), scaled; a line feed goes one line down at x.
        {u"AB", 10, 20, 1, true, RectScope(11, 22, 24, 16)},
        {u"AB\nC", 100, 50, 2, true, RectScope(101, 54, 24, 36 + 32)},
        {u"xA", 0, 0, 1, true, RectScope(9, 2, 16, 16)},
        {u"x x", 0, 0, 1, false, RectScope()},
        {nullptr, 0, 0, 1, false, RectScope()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? int(c.text[0]) : -1);
        font.scale_y = c.scale_y;
        RectScope bounds(-1, -1, -1, -1);
        EXPECT_EQ(font.GetStringBounds(c.x, c.y, c.text, -1, &bounds), c.any);
        const RectScope expected = c.any ? c.bounds : RectScope(-1, -1, -1, -1);
        EXPECT_EQ(bounds.Left, expected.Left);
        EXPECT_EQ(bounds.Top, expected.Top);
        EXPECT_EQ(bounds.Width, expected.Width);
        EXPECT_EQ(bounds.Height, expected.Height);
    }
    // What DrawString draws lies inside, up to the edges.
    font.scale_y = 1;
    glClear(GL_COLOR_BUFFER_BIT);
    font.DrawString(10, 20, u"AB", -1);
    EXPECT_NE(test::ReadCanvasPixel(11, 22)[3], 0);
    EXPECT_NE(test::ReadCanvasPixel(34, 37)[3], 0);
    EXPECT_EQ(test::ReadCanvasPixel(10, 22)[3], 0);
    EXPECT_EQ(test::ReadCanvasPixel(35, 37)[3], 0);
    EXPECT_EQ(test::ReadCanvasPixel(20, 38)[3], 0);
}

TEST_F(TileFontTest, DrawStringLimitedStopsBeforeTheGlyphPastTheLimit) {
    CodeFont font(8);
    font.inkless = u"x";
    GLRecorder calls;
    font.DrawStringLimited(0, 0, u"AxBC", 20);  // A ends at 8, x has no tile, B at 24 > 20
    EXPECT_EQ(calls.Calls("glDrawArrays").size(), 1u);
    calls.Clear();
    font.DrawStringLimited(0, 0, u"AxBC", 0);
    EXPECT_EQ(calls.Calls("glDrawArrays").size(), 3u);
}

TEST_F(TileFontTest, LeastRecentlyUsedTilesAreRefilled) {
    CodeFont font(3);
    TileObject* a = font.GetCharTile(u'a');
    TileObject* b = font.GetCharTile(u'b');
    font.GetCharTile(u'c');
    TileObject* d = font.GetCharTile(u'd');
    EXPECT_EQ(d, a) << "d takes the tile that a had";
    EXPECT_EQ(font.GetCharTile(u'a'), b) << "a comes back into b's tile, then the least recent";
    // Measuring a character out of the atlas leaves the tiles as they are.
    qel::RectScope bounds;
    EXPECT_TRUE(font.GetStringBounds(0, 0, u"b", -1, &bounds));
    EXPECT_GT(font.GetStringWidth(u"bb", -1), 0);
    EXPECT_EQ(font.GetCharTile(u'd'), a) << "d kept its tile";
    EXPECT_EQ(font.asked, u"abcd") << "a's glyph is not asked for again";
    EXPECT_EQ(font.GetCount(), 3);
    EXPECT_EQ(font.GetAtlas()->GetUsedCount(), 3);
    // The refilled tiles draw: c was used last before d and a, so b is next.
    EXPECT_EQ(font.GetCharTile(u'b'), font.GetAtlas()->GetTile(font.GetCharTile(u'b')->index));
    EXPECT_EQ(font.asked, u"abcd");
}

TEST_F(TileFontTest, CharactersWithoutATileAreNotCached) {
    CodeFont font(6, 4);  // the cache would take more tiles than the atlas has
    ASSERT_EQ(font.GetAtlas()->GetCapacity(), 4);
    LogRecorder log;
    for (char16_t c : std::u16string(u"abcd")) ASSERT_NE(font.GetCharTile(c), nullptr);
    EXPECT_EQ(font.GetCharTile(u'e'), nullptr);
    EXPECT_EQ(font.GetCharTile(u'e'), nullptr);
    EXPECT_EQ(font.GetStringWidth(u"e", -1), 8);
    EXPECT_EQ(font.GetCount(), 4);
    EXPECT_EQ(font.asked, u"abcde") << "the glyph is kept, only the tile is missing";
    EXPECT_EQ(log.Infos().size(), 2u) << "each drawing lookup tries again, and logs; measuring places no tile";
}

TEST_F(TileFontTest, TheTableHoldsOnlyThePagesOfCharactersLookedUp) {
    CodeFont font(8);
    EXPECT_EQ(font.GetTablePageCount(), 0);
    // U+00FF and U+0100 lie on two pages; U+FFFE on the last; U+FFFF has no entry at all.
    for (char16_t c : {u'a', u'b', u'\u00FF', u'\u0100', u'\uFFFE', u'\uFFFF'}) font.GetStringWidth(&c, 1);
    EXPECT_EQ(font.GetTablePageCount(), 3);
    // Entries on the same pages keep their glyphs: nothing is asked twice.
    EXPECT_NE(font.GetCharTile(u'a'), nullptr);
    EXPECT_NE(font.GetCharTile(u'\uFFFE'), nullptr);
    EXPECT_EQ(font.asked, u"ab\u00FF\u0100\uFFFE");
}

// The line (by its top) of each unit of a layout.
std::vector<int> Lines(const Makeup& layout) {
    std::vector<int> lines;
    for (int i = 0; i < layout.rects.GetCount(); ++i) {
        const RectScope& r = *layout.rects.GetItem(i);
        lines.push_back(r.Width == 0 && r.Height == 0 ? -1 : static_cast<int>(r.Top) / kLine);
    }
    return lines;
}

TEST_F(TileFontTest, UnwrappedLayout) {
    CodeFont font(8);
    Makeup layout;
    font.Layout(layout, u"ab\ncde", -1);
    ASSERT_EQ(layout.rects.GetCount(), 6);
    EXPECT_EQ(Lines(layout), (std::vector<int>{0, 0, -1, 1, 1, 1}));
    const RectScope& feed = *layout.rects.GetItem(2);
    EXPECT_EQ(feed.Left, 16);
    EXPECT_EQ(feed.Width, 0);
    EXPECT_EQ(layout.rects.GetItem(5)->Left, 16);
    EXPECT_EQ(layout.width, 24);
    EXPECT_EQ(layout.height, kLine + kHeight);
    EXPECT_EQ(layout.end.Left, 24);
    EXPECT_EQ(layout.end.Top, kLine);
    EXPECT_EQ(layout.end.Width, kHeight / 2);

    font.Layout(layout, u"abc", 2);
    EXPECT_EQ(layout.rects.GetCount(), 2);
    font.Layout(layout, u"", -1);
    EXPECT_EQ(layout.rects.GetCount(), 0);
    EXPECT_EQ(layout.height, kHeight) << "an empty text is one line high";
    EXPECT_EQ(layout.end.Width, kHeight / 2);
}

TEST_F(TileFontTest, WrappedLinesFollowTheBreakRules) {
    CodeFont font(16);
    struct Case {
        const char16_t* text;
        int width;
        std::vector<int> lines;  // -1: a line feed
    } cases[] = {
        {u"你好，世界", 32, {0, 1, 1, 2, 2}},          // ， may not start a line
        {u"我说「你好」", 48, {0, 0, 1, 1, 2, 2}},     // 「 may not end one, 」 not start one
        {u"你好\n世", 48, {0, 0, -1, 1}},
        {u"「「「「", 32, {0, 0, 1, 1}},               // every break barred: break where it overflows
        {u"中国", 10, {0, 1}},                         // a unit wider than the line stands alone
        {u"ab\n", 48, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        Makeup layout;
        font.LayoutWrapped(layout, c.text, c.width, 1);
        EXPECT_EQ(Lines(layout), c.lines);
        EXPECT_EQ(layout.width, c.width);
    }
}

TEST_F(TileFontTest, WrappedEndAndHeight) {
    CodeFont font(8);
    Makeup layout;
    font.LayoutWrapped(layout, u"你好世", 32, 1);
    EXPECT_EQ(layout.height, kLine + kHeight);
    EXPECT_EQ(layout.end.Left, 16);
    EXPECT_EQ(layout.end.Top, kLine);
    // A trailing line feed ends with a zero rectangle at the origin.
    font.LayoutWrapped(layout, u"ab\n", 32, 1);
    const RectScope& last = *layout.rects.GetItem(layout.rects.GetCount() - 1);
    EXPECT_EQ(last.Left + last.Top + last.Width + last.Height, 0);
}

TEST_F(TileFontTest, AlignmentsOffsetTheLine) {
    CodeFont font(8);
    // "ab" is 16 wide: 10 narrower than the width.
    struct Case {
        int alignment;
        float left;
    } cases[] = {{1, 0}, {2, 5}, {3, 10}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        Makeup layout;
        font.LayoutWrapped(layout, u"ab", 26, c.alignment);
        ASSERT_EQ(layout.rects.GetCount(), 2);
        EXPECT_EQ(layout.rects.GetItem(0)->Left, c.left);
        EXPECT_EQ(layout.rects.GetItem(1)->Left, c.left + 8);
    }
}

TEST_F(TileFontTest, InvalidWrapArgumentsLeaveTheRectangles) {
    CodeFont font(8);
    struct Case {
        const char16_t* text;
        int width, alignment;
    } cases[] = {{u"ab", 26, 5}, {u"ab", 26, 0}, {u"ab", 0, 1}, {u"ab", -3, 1}, {u"", 26, 1}, {nullptr, 26, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 10 + c.alignment);
        Makeup layout;
        layout.rects.Add(RectScope(1, 2, 3, 4));
        layout.height = 99;
        font.LayoutWrapped(layout, c.text, c.width, c.alignment);
        EXPECT_EQ(layout.rects.GetCount(), 1);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, 0);
    }
}

using Pixel = std::array<uint8_t, 4>;

TEST_F(TileFontTest, DrawLayoutTakesOneColourPerDrawnCharacter) {
    CodeFont font(8);
    Makeup layout;
    font.Layout(layout, u"a\nbc\n", -1);
    layout.offset_x = 10;
    layout.offset_y = 20;
    layout.use_colors = true;
    layout.colors.Add(Color4f(1, 0, 0, 1));
    layout.colors.Add(Color4f(0, 1, 0, 1));
    layout.colors.Add(Color4f(0, 0, 1, 1));
    {
        GLRecorder calls;
        font.DrawLayout(0, 0, layout, u"a\nbc\n", -1);
        EXPECT_EQ(calls.Calls("glDrawArrays").size(), 3u) << "line feeds are skipped";
    }
    // Glyphs sit one pixel right and two down of their rectangles.
    EXPECT_EQ(test::ReadCanvasPixel(12, 24), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(test::ReadCanvasPixel(12, 24 + kLine), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(test::ReadCanvasPixel(20, 24 + kLine), (Pixel{0, 0, 255, 255}));

    // A short colour list: the characters past its end keep the last colour.
    layout.colors.SetCount(1);
    glClear(GL_COLOR_BUFFER_BIT);
    font.DrawLayout(0, 0, layout, u"a\nbc\n", -1);
    EXPECT_EQ(test::ReadCanvasPixel(20, 24 + kLine), (Pixel{255, 0, 0, 255}));

    // A count limits the units drawn.
    GLRecorder calls;
    font.DrawLayout(0, 0, layout, u"a\nbc\n", 3);
    EXPECT_EQ(calls.Calls("glDrawArrays").size(), 2u);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

}  // namespace
}  // namespace qel
