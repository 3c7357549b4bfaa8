/*
 * Checks the story message helpers by their results. SplitMessage splits a raw line into speaker,
 * body and ending. RemoveMessageMarkers and LayoutVerticalText edit text in place,
 * IsMessageCommand matches command names, and the layout fills a qel::Makeup with one rect per
 * unit. Table cases run in loops under SCOPED_TRACE, so a failure names its input.
 */
#include "game/story/MessageText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogRecorder.h"

namespace avg {
namespace {

// The code at the end of the line decides the ending. %K%P or %K%p ends the page horizontally, a
// run of %K%N switches to vertical mode with one newline per %N and leaves the page open, and %K%O
// with digits ends the page vertically. With no code at all, the page still ends. Every copy of
// the deciding code leaves the body, as x%K%Py%K%P gives xy.
TEST(MessageText, EndCodesDecidePageAndDirection) {
    struct Case {
        std::u16string message;
        std::u16string key;  // "-" for no speaker
        std::u16string body;
        bool ends_page;
        bool vertical;
    } cases[] = {
        {u"【AB】Hello%K%P", u"AB", u"Hello", true, false},
        {u"Hi%K%p", u"-", u"Hi", true, false},
        {u"a%K%N%N%N", u"-", u"a\n\n\n", false, true},
        {u"a%K%N%N", u"-", u"a\n\n", false, true},
        {u"a%K%N", u"-", u"a\n", false, true},
        {u"a%K%O030", u"-", u"a", true, true},
        {u"a%K%O060", u"-", u"a", true, true},
        {u"plain %d text", u"-", u"plain %d text", true, false},
        {u"x%K%Py%K%P", u"-", u"xy", true, false},
        // Only the deciding code goes; the other stays visible text.
        {u"x%K%Ny%K%P", u"-", u"x%K%Ny", true, false},
        {u"【】body", u"", u"body", true, false},
        {u"", u"-", u"", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message.begin(), c.message.end()));
        MessageParts parts = SplitMessage(c.message);
        // The key "-" marks no speaker. The 【】body row expects a speaker with an empty key, so
        // empty brackets still count as one.
        EXPECT_EQ(parts.has_speaker, c.key != u"-");
        if (parts.has_speaker) {
            EXPECT_EQ(parts.speaker_key, c.key);
        }
        EXPECT_EQ(parts.body, c.body);
        EXPECT_EQ(parts.ends_page, c.ends_page);
        EXPECT_EQ(parts.vertical, c.vertical);
    }
}

TEST(MessageText, MissingClosingBracketIsLoggedAndLeavesNoBody) {
    qel::test::LogRecorder log;
    MessageParts parts = SplitMessage(u"【Name and more%K%P");
    EXPECT_TRUE(parts.has_speaker);
    // With no closing bracket, the whole rest of the line, end codes included, becomes the key and
    // the body stays empty.
    EXPECT_EQ(parts.speaker_key, u"Name and more%K%P");
    EXPECT_EQ(parts.body, u"");
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>{u"没有找到】符号,对话内容为\"【Name and more%K%P\""});
}

TEST(MessageText, MarkersAreRemovedAndCommandNamesMatchByPrefix) {
    std::u16string text = u"%B1Sa%B1E%B2Sb%B2E%B3S";
    RemoveMessageMarkers(text);
    // The paired %B1 and %B2 start and end markers are removed and their text is kept, while the
    // trailing %B3S survives.
    EXPECT_EQ(text, u"ab%B3S");

    struct Case {
        const char16_t* name;
        bool runs;
    } cases[] = {{u"MES", true},          {u"MES2", true},          {u"ME", false},
                 {u"ShowMessage", true},  {u"ShowMessageEx", true}, {u"ShowMessag", false},
                 {u"SetMessageColor", false}, {u"", false},         {nullptr, false}};
    // A name runs when it begins with MES or ShowMessage, so MES2 and ShowMessageEx run and ME and
    // ShowMessag do not. The streamed text labels the null case, which has no name to print.
    for (const Case& c : cases) EXPECT_EQ(IsMessageCommand(c.name), c.runs) << (c.name ? "" : "null");
}

struct Square {
    float x, y, w;
};

// Turns each rect into a square at its top-left corner and fails any rect that is not square. The
// zero rects left by line breaks pass.
std::vector<Square> Squares(const qel::Makeup& layout) {
    std::vector<Square> squares;
    for (int i = 0; i < layout.rects.GetCount(); ++i) {
        const qel::RectScope& r = *layout.rects.GetItem(i);
        EXPECT_EQ(r.Width, r.Height);
        squares.push_back({r.Left, r.Top, r.Width});
    }
    return squares;
}

bool operator==(const Square& a, const Square& b) { return a.x == b.x && a.y == b.y && a.w == b.w; }

// Squares of 10 in columns 15 apart; a column of 35 holds three.
TEST(MessageText, VerticalLayoutFillsColumnsFromRightToLeft) {
    // This is the square side in every case. In a column of 35, three squares take y 0, 10 and 20;
    // a fourth would end at 40, so it starts the next column at x -15.
    constexpr int h = 10;
    struct Case {
        std::u16string text;
        int column;
        std::vector<Square> squares;
        Square end;
        std::u16string replaced;
    } cases[] = {
        // The unit that does not fit starts the next column itself.
        {u"abcd", 35, {{0, 0, h}, {0, 10, h}, {0, 20, h}, {-15, 0, h}}, {-15, 10, h}, u"abcd"},
        {u"ab\ncd", 35, {{0, 0, h}, {0, 10, h}, {0, 0, 0}, {-15, 0, h}, {-15, 10, h}}, {-15, 20, h}, u"ab\ncd"},
        // "\r" ends the run at the column's bottom and keeps the height used.
        {u"ab\rc", 35, {{0, 15, h}, {0, 25, h}, {0, 0, 0}, {0, 0, h}}, {0, 10, h}, u"ab\rc"},
        {u"ab\rcd", 35, {{0, 15, h}, {0, 25, h}, {0, 0, 0}, {0, 0, h}, {-15, 0, h}}, {-15, 10, h}, u"ab\rcd"},
        {u"\u2026\u300C\u300D", 100, {{0, 0, h}, {0, 10, h}, {0, 20, h}}, {0, 30, h}, u"\uFE33\uFE41\uFE42"},
        // Quotes take the vertical forms of the brackets: single ones the symbol cells.
        {u"\u201Ca\u201D\u2018b\u2019", 100, {{0, 0, h}, {0, 10, h}, {0, 20, h}, {0, 30, h}, {0, 40, h}, {0, 50, h}},
         {0, 60, h}, u"\uFE43a\uFE44\uFE41b\uFE42"},
        // A column shorter than a square still takes one unit, so the layout ends.
        {u"abc", 5, {{0, 0, h}, {-15, 0, h}, {-30, 0, h}}, {-30, 10, h}, u"abc"},
        {u"\n", 35, {{0, 0, 0}}, {0, 0, 0}, u"\n"},
    };
    // In ab, a carriage return, then cd: a and b sit at the column's bottom (y 15 and 25) and c
    // restarts at the top. d would need 10 + 20 kept + 10 = 40 against 35, so it moves left.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()) + " in " + std::to_string(c.column));
        qel::Makeup layout;
        std::u16string text = c.text;
        // The text goes in as a writable buffer because some characters are swapped for their
        // vertical forms in place, and the replaced field checks that.
        LayoutVerticalText(layout, text.data(), int32_t(text.size()), c.column, h);
        EXPECT_EQ(Squares(layout), c.squares);
        EXPECT_EQ(layout.end.Left, c.end.x);
        EXPECT_EQ(layout.end.Top, c.end.y);
        EXPECT_EQ(layout.end.Width, c.end.w);
        EXPECT_EQ(text, c.replaced);
    }
}

// A column of 0 or below, a zero length, null text and a zero square each add nothing. The rect
// placed beforehand shows that the layout is not cleared.
TEST(MessageText, VerticalLayoutWithNothingToPlaceLeavesTheLayout) {
    qel::Makeup layout;
    layout.rects.Append(qel::RectScope(1, 2, 3, 4));
    std::u16string text = u"abc";
    LayoutVerticalText(layout, text.data(), 3, 0, 10);
    LayoutVerticalText(layout, text.data(), 3, -20, 10);
    LayoutVerticalText(layout, text.data(), 0, 35, 10);
    LayoutVerticalText(layout, nullptr, 3, 35, 10);
    LayoutVerticalText(layout, text.data(), 3, 35, 0);
    ASSERT_EQ(layout.rects.GetCount(), 1);
    EXPECT_EQ(layout.rects.GetItem(0)->Left, 1);

    PlaceColumnRun(layout, 0, 50, 50, 10);
    EXPECT_EQ(layout.rects.GetCount(), 1);
    EXPECT_EQ(layout.end.Width, 0);
}

}  // namespace
}  // namespace avg
