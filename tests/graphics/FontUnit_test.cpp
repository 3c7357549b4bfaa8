/*
 * Checks the font units against glyphs set up in a fake source that the fixture installs, and, in
 * a second fixture, against the host's own fonts. FontUnit::Acquire shares one unit per
 * description and counts references on it. Each unit opens its face once through the source.
 * GetCharBitmap asks that face for a glyph's bits, scales the levels and keeps the bitmap in pages
 * of a table; RenderChar copies a glyph into a caller's bitmap. Every test ends with
 * ClearFontUnits, so no unit carries over into the next test.
 */
#include "engine/graphics/FontUnit.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "engine/graphics/Font.h"
#include "graphics/FakeGlyphSource.h"
#include "support/LogRecorder.h"

using qel::CharBitmap;
using qel::FontUnit;
using qel::FontUnitList;
using qel::String;
using qel::test::FakeGlyphSource;

namespace {

class FontUnitTest : public ::testing::Test {
protected:
    // TearDown runs before the member source is destroyed, so ClearFontUnits still reaches the
    // fake and its shutdown is counted; only afterwards does the fake's destructor put the
    // previous source back.
    void TearDown() override { qel::ClearFontUnits(); }

    // Built before each test body, so every face the test's units open comes from this fake.
    FakeGlyphSource source;
};

// Reads width times height bytes back to back, with no row padding. The coverage test gets six
// values for a 3 x 2 glyph whose source rows are padded, which shows the padding is gone.
std::vector<uint8_t> Pixels(const CharBitmap& glyph) {
    return std::vector<uint8_t>(glyph.pixels.get(), glyph.pixels.get() + glyph.width * glyph.height);
}

}  // namespace

TEST_F(FontUnitTest, SameDescriptionsShareOneUnit) {
    // Acquiring by name, width, height and flags, and acquiring from a Font with the same values,
    // must return the same unit and raise its count to 2.
    FontUnit* unit = FontUnit::Acquire(u"黑体", 0, 24, false, false);
    EXPECT_EQ(FontUnit::Acquire(qel::Font(u"黑体", 0, 24, false, false)), unit);
    EXPECT_EQ(unit->GetReferenceCount(), 2);

    struct Case {
        const char16_t* face;
        int width, height;
        bool bold, italic;
    } others[] = {
        {u"黑體", 0, 24, false, false},   // another face
        {u"Tahoma", 0, 24, false, false},
        {u"tahoma", 0, 24, false, false},  // faces differing only in case are two faces
        {u"黑体", 12, 24, false, false},
        {u"黑体", 0, 25, false, false},
        {u"黑体", 0, 24, true, false},
        {u"黑体", 0, 24, false, true},
    };
    // Each case differs from the first description in exactly one value, so each gets a new unit
    // with a count of 1; with the first unit that makes 8.
    for (size_t i = 0; i < std::size(others); ++i) {
        const Case& c = others[i];
        FontUnit* other = FontUnit::Acquire(c.face, c.width, c.height, c.bold, c.italic);
        EXPECT_NE(other, unit) << "case " << i;
        EXPECT_EQ(other->GetReferenceCount(), 1);
    }
    EXPECT_EQ(FontUnitList.GetCount(), 8);
    // Requests follow the order of the acquires: index 0 is the first unit, index 4 the width-12
    // case (others[3]), and 6 and 7 the bold and italic cases.
    ASSERT_EQ(source.requests.size(), 8u) << "each unit opens its face once";
    EXPECT_EQ(source.requests[0].face, u"黑体");
    EXPECT_EQ(source.requests[4].width, 12);
    EXPECT_TRUE(source.requests[6].bold);
    EXPECT_TRUE(source.requests[7].italic);
}

TEST_F(FontUnitTest, ReleaseCountsDownAndDeletesAtZero) {
    FontUnit* unit = FontUnit::Acquire(u"黑体", 0, 24, false, false);
    FontUnit::Acquire(u"黑体", 0, 24, false, false);
    FontUnit* keeper = FontUnit::Acquire(u"宋体", 0, 16, false, false);

    // Releasing null does nothing, so both units stay.
    FontUnit::Release(nullptr);
    EXPECT_EQ(FontUnitList.GetCount(), 2);
    // The first Release only counts 2 down to 1; the second deletes the unit and removes it from
    // the list, which leaves keeper at index 0.
    FontUnit::Release(unit);
    EXPECT_EQ(unit->GetReferenceCount(), 1);
    FontUnit::Release(unit);
    EXPECT_EQ(FontUnitList.GetCount(), 1);
    EXPECT_EQ(FontUnitList.GetObject(0), keeper);
    FontUnit::Release(unit);  // no longer in the list: left alone
    EXPECT_EQ(FontUnitList.GetCount(), 1);
    EXPECT_EQ(keeper->GetReferenceCount(), 1);
}

TEST_F(FontUnitTest, ClearDeletesEveryUnitAndShutsTheSourceDown) {
    // The two identical acquires make one unit with a count of 2. ClearFontUnits must delete it
    // regardless of that count, delete the other unit too, and shut the source down once.
    FontUnit::Acquire(u"黑体", 0, 24, false, false);
    FontUnit::Acquire(u"黑体", 0, 24, false, false);
    FontUnit::Acquire(u"宋体", 0, 16, false, false);
    qel::ClearFontUnits();
    EXPECT_EQ(FontUnitList.GetCount(), 0);
    EXPECT_EQ(source.shutdowns, 1);
}

TEST_F(FontUnitTest, EmHeightAndVerticalOffset) {
    struct Case {
        int height, em, offset;
    } cases[] = {{14, 18, 2}, {16, 21, 2}, {24, 32, 4}, {25, 33, 4}, {1, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        FontUnit* unit = FontUnit::Acquire(u"黑体", 0, c.height, false, false);
        EXPECT_EQ(unit->GetEmHeight(), c.em) << c.height;
        EXPECT_EQ(unit->GetVerticalOffset(), c.offset) << c.height;
    }
}

TEST_F(FontUnitTest, CoverageLevelsAndMeasures) {
    // Two rows of three pixels: the source pads each row to four bytes.
    source.AddGlyph(u'A', 3, 2, 1, 10, 9);
    // Levels run from 0 to 64, and the expected pixels are four times the level with 64 held at
    // 255: 63 becomes 252, 32 becomes 128 and 1 becomes 4.
    source.SetLevels(u'A', {64, 63, 1, 0, 32, 64});
    FontUnit* unit = FontUnit::Acquire(u"黑体", 0, 14, false, false);
    const CharBitmap* glyph = unit->GetCharBitmap(u'A');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(Pixels(*glyph), (std::vector<uint8_t>{255, 252, 4, 0, 128, 255}));
    EXPECT_EQ(glyph->width, 3);
    EXPECT_EQ(glyph->height, 2);
    EXPECT_EQ(glyph->left, 1);
    EXPECT_EQ(glyph->top, 14 - 10 - 2) << "height - origin y - vertical offset";
    EXPECT_EQ(glyph->advance_x, 9);
    EXPECT_EQ(glyph->advance_y, 0);

    // A glyph standing above the cell has a negative top.
    source.AddGlyph(u'Å', 10, 13, 0, 13, 10);
    // This glyph is added after the unit exists and is still found, because the fake face looks
    // glyphs up on every GetGlyph. With origin y 13 and the offset of 2 for height 14, top is 14 -
    // 13 - 2 = -1.
    EXPECT_EQ(unit->GetCharBitmap(u'Å')->top, -1);
}

TEST_F(FontUnitTest, GlyphsAreRenderedOnceAndMissingOnesAskedAgain) {
    source.AddGlyph(u'中', 12, 14, 1, 12, 14);
    FontUnit* unit = FontUnit::Acquire(u"黑体", 0, 14, false, false);
    const CharBitmap* glyph = unit->GetCharBitmap(u'中');
    // The second call returns the stored bitmap, so the source renders the bits only once.
    EXPECT_EQ(unit->GetCharBitmap(u'中'), glyph);
    EXPECT_EQ(source.renders, 1);

    int before = source.questions;
    // NUL, newline, space and the ideographic space give null without a call to the source, so the
    // question count stays put.
    for (char16_t c : {u'\0', u'\n', u' ', u'\u3000'}) EXPECT_EQ(unit->GetCharBitmap(c), nullptr) << int(c);
    EXPECT_EQ(source.questions, before) << "characters without a glyph are not asked for";

    // The source has no glyph for 'x' and answers with size 0. Nothing is stored for it, so the
    // second call asks the source again.
    EXPECT_EQ(unit->GetCharBitmap(u'x'), nullptr);
    EXPECT_EQ(unit->GetCharBitmap(u'x'), nullptr);
    EXPECT_EQ(source.questions, before + 2) << "nothing is stored for a character without bits";
}

TEST_F(FontUnitTest, TheGlyphTableHoldsOnlyPagesWithGlyphs) {
    source.AddGlyph(u'中', 12, 14, 1, 12, 14);
    source.AddGlyph(u'A', 6, 10, 1, 10, 8);
    FontUnit* unit = FontUnit::Acquire(u"黑体", 0, 14, false, false);
    EXPECT_EQ(unit->GetTablePageCount(), 0);
    EXPECT_EQ(unit->GetCharBitmap(u'x'), nullptr);
    EXPECT_EQ(unit->GetTablePageCount(), 0) << "a character without bits makes no page";
    const CharBitmap* wide = unit->GetCharBitmap(u'中');
    const CharBitmap* latin = unit->GetCharBitmap(u'A');
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(latin, nullptr);
    // The CJK and the Latin character land on two pages. Fetching them again finds the stored
    // bitmaps, and renders stays at 2.
    EXPECT_EQ(unit->GetTablePageCount(), 2);
    EXPECT_EQ(unit->GetCharBitmap(u'中'), wide);
    EXPECT_EQ(unit->GetCharBitmap(u'A'), latin);
    EXPECT_EQ(source.renders, 2);
}

TEST_F(FontUnitTest, GlyphsLargerThanTheScratchBuffer) {
    // The scratch buffer starts at height x height bytes.
    source.AddGlyph(u'W', 30, 20, 0, 4, 31, 40);
    // At height 4 the scratch buffer starts at 16 bytes, while the 30 x 20 glyph needs at least
    // 600, so the unit has to fetch the bits into a larger buffer than it starts with. Level 40
    // comes out as 160 in every pixel.
    FontUnit* unit = FontUnit::Acquire(u"黑体", 0, 4, false, false);
    const CharBitmap* glyph = unit->GetCharBitmap(u'W');
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(Pixels(*glyph), std::vector<uint8_t>(30 * 20, 160));
}

TEST_F(FontUnitTest, SizesThatDoNotHoldTheBitmapAreRefused) {
    source.AddGlyph(u'A', 5, 5, 0, 5, 6);
    // Five pixels pad to rows of 8 bytes, so the bitmap needs 8 * 5 = 40 bytes. A claimed size of
    // 39 holds only four whole rows, and the unit must refuse the glyph.
    source.ClaimSize(u'A', 8 * 5 - 1);
    FontUnit* unit = FontUnit::Acquire(u"黑体", 0, 14, false, false);
    EXPECT_EQ(unit->GetCharBitmap(u'A'), nullptr);
}

TEST_F(FontUnitTest, RenderCharClipsToTheBitmap) {
    source.AddGlyph(u'M', 6, 3, 0, 3, 7);
    source.SetLevels(u'M', {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    FontUnit* unit = FontUnit::Acquire(u"黑体", 0, 14, false, false);

    // Four columns and two rows of a bitmap whose rows lie 5 bytes apart.
    std::vector<uint8_t> bitmap(5 * 3, 0xEE);
    // The target is 4 wide and 2 high with rows 5 bytes apart. Only levels 1 to 4 of the first row
    // and 7 to 10 of the second are copied, each times four: 4, 8, 12, 16 and then 28, 32, 36, 40.
    // The fifth byte of each row and the whole third row keep 0xEE.
    EXPECT_TRUE(unit->RenderChar(bitmap.data(), 4, 2, 5, u'M'));
    EXPECT_EQ(bitmap, (std::vector<uint8_t>{4, 8, 12, 16, 0xEE, 28, 32, 36, 40, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));

    std::vector<uint8_t> untouched(4, 0xEE);
    // The result tells whether the character has a glyph, not whether anything was written: a
    // width of 0 writes nothing yet returns true, and the space, which has no glyph, returns
    // false.
    EXPECT_TRUE(unit->RenderChar(untouched.data(), 0, 1, 4, u'M')) << "a glyph, but no room for it";
    EXPECT_FALSE(unit->RenderChar(untouched.data(), 4, 1, 4, u' '));
    EXPECT_EQ(untouched, std::vector<uint8_t>(4, 0xEE));
}

TEST_F(FontUnitTest, UnitWithoutAFace) {
    // Height 0 makes the fake's OpenFace return null, so the unit has no face and every lookup
    // gives null.
    FontUnit* unit = FontUnit::Acquire(u"黑体", 0, 0, false, false);
    EXPECT_EQ(unit->GetCharBitmap(u'A'), nullptr);
}

TEST_F(FontUnitTest, AFacePassedOverForWantOfChineseGlyphsIsLoggedOnce) {
    // 黑体 is answered with a face that has Chinese glyphs. 宋体 is answered while no face has any,
    // which the second, longer line reports.
    source.Substitute(u"黑体", u"WenQuanYi Micro Hei", u"DejaVu Sans", true);
    source.Substitute(u"宋体", u"DejaVu Sans", u"DejaVu Math TeX Gyre", false);
    qel::test::LogRecorder log;
    // Tahoma has no substitution, so acquiring it writes no line.
    FontUnit* plain = FontUnit::Acquire(u"Tahoma", 0, 14, false, false);
    FontUnit* fallback = FontUnit::Acquire(u"黑体", 0, 14, false, false);
    FontUnit::Acquire(u"黑体", 0, 14, false, false);  // the same unit: no second line
    FontUnit* none = FontUnit::Acquire(u"宋体", 0, 14, false, false);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(fallback, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{
                               u"字体<黑体>匹配到的<DejaVu Sans>没有中文字形，改用<WenQuanYi Micro Hei>",
                               u"字体<宋体>匹配到的<DejaVu Math TeX Gyre>没有中文字形，也没有安装有中文字形的字体，"
                               u"改用<DejaVu Sans>：中文无法显示"}));
}

// The host's fonts, as the game's descriptions find them. The units are let go, fontconfig
// included, whatever the test's outcome.
class FontUnitHost : public ::testing::Test {
protected:
    void TearDown() override { qel::ClearFontUnits(); }
};

TEST_F(FontUnitHost, MeasuredGlyphs) {
    FontUnit* unit = FontUnit::Acquire(u"黑体", 0, 14, false, false);
    const CharBitmap* zhong = unit->GetCharBitmap(u'中');
    ASSERT_NE(zhong, nullptr) << "黑体 must find a CJK face; install fonts-wqy-microhei";
    EXPECT_EQ(zhong->width, 12);
    EXPECT_EQ(zhong->height, 14);
    EXPECT_EQ(zhong->left, 1);
    EXPECT_EQ(zhong->top, 0);
    EXPECT_EQ(zhong->advance_x, 14);

    // The descender of g ends inside a 16-pixel tile.
    const CharBitmap* g = unit->GetCharBitmap(u'g');
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->top + g->height, 15);

    FontUnit* latin = FontUnit::Acquire(u"DejaVu Sans", 0, 14, false, false);
    const CharBitmap* ring = latin->GetCharBitmap(u'Å');
    ASSERT_NE(ring, nullptr);
    // As with the fake glyph, Å rises one pixel above the cell on the host's Latin face.
    EXPECT_EQ(ring->top, -1);
}
