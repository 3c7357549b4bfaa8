// The extras lists: ending rows reached and masked, the completion rows and their values, and the
// scene list's progress, over archives, flags, seen lists and message records made in code.
#include "game/screens/Ending.h"

#include <string>

#include "engine/gui/Label.h"
#include "engine/gui/ScrollBox.h"
#include "game/screens/KSButton.h"
#include "game/screens/KSForm.h"
#include "game/story/ChapterTable.h"
#include "game/story/SystemFlag.h"
#include "screens/ScreenFixture.h"

namespace {

using namespace screen_test;
using story_test::Text;

// kF is the menu font's height, from which the row spacing and the completion rows' sizes below
// are derived.
constexpr int32_t kF = qel::test::kFontHeight;

// A message record of the script: the stored total, then count ids.
void WriteRecord(const kestrin_test::TempFolder& folder, const std::string& script, int32_t total, int32_t ids) {
    // The total goes first as four little-endian bytes, so 2147483647 is written as FF FF FF 7F.
    Bytes bytes = {uint8_t(total), uint8_t(total >> 8), uint8_t(total >> 16), uint8_t(total >> 24)};
    for (int32_t i = 0; i < ids; ++i)
        for (int32_t b = 0; b < 16; ++b) bytes.push_back(uint8_t(i * 16 + b + 1));
    folder.WriteBytes("appdata/Larkwood/Kestrin/History/" + script + ".history", bytes);
}

class ListsTest : public ScreenTest {
protected:
    // Writes into the fixture's temporary folder, under the script's name.
    void Record(const std::string& script, int32_t total, int32_t ids) { WriteRecord(folder_, script, total, ids); }
    // Reads the text of the value label of completion row k.
    static std::u16string Value(const avg::ClearList& list, int k) { return Text(list.values[k]->Text.Get()); }
};

const std::u16string kEndings =
    u"func main() {\n"
    u"  SetEnd(\"end_a\", \"真%N结局\");\n"
    u"  SetEnd(\"end_b\", \"abcdef\");\n"
    u"  SetEnd(\"end_c\", \"012345678901234567890123456789\");\n"
    u"}\n";

// end_a's flag is 1 and end_c's is 0, while end_b's is never set; only end_a counts as reached,
// with its %N dropped, and each masked title becomes one '?' per character at a quarter alpha.
TEST_F(ListsTest, EndingRowsShowReachedTitlesAndMaskTheOthers) {
    OpenGame(ArchiveFiles().Script(u"Ending.CPP", kEndings));
    avg::SetSystemFlag(u"end_a", 1);
    avg::SetSystemFlag(u"end_c", 0);
    avg::Ending list;
    ASSERT_EQ(list.rows.size(), 3u);
    struct Row {
        std::u16string text;
        float alpha;
    } rows[] = {
        {u"01.真结局", 1.0f},
        {u"02.??????", 0.25f},
        {u"03." + std::u16string(30, u'?'), 0.25f},
    };
    // Each row's top is the previous top plus kF*1.1, cut to an integer; a height of 16 gives tops
    // 0, 17 and 34.
    int32_t y = 0;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        avg::KSListButton* row = list.rows[i];
        EXPECT_EQ(Text(row->GetLeftText()), rows[i].text);
        EXPECT_TRUE(row->GetRightText().IsEmpty());
        EXPECT_EQ(row->Alpha, rows[i].alpha);
        EXPECT_EQ(row->GetTop(), float(y));
        // Rows are 16 narrower than the scroll box, and that difference is cut to a whole pixel.
        EXPECT_EQ(row->GetWidth(), float(int32_t(list.scroll_box->GetWidth() - 16)));
        EXPECT_EQ(row->IsFocused(), i == 0);
        y = int32_t(float(y) + float(kF) * 1.1f);
    }
}

// With no Ending script and no chapter table, every count is zero, but the select row still shows
// a total of 124.
TEST_F(ListsTest, WithoutEndingScriptOrChaptersTheListsAreEmptyAndZeroOfZero) {
    OpenGame(ArchiveFiles());
    avg::Ending endings;
    EXPECT_TRUE(endings.rows.empty());
    avg::SceneTitle scenes;
    EXPECT_TRUE(scenes.rows.empty());
    avg::ClearList list;
    EXPECT_EQ(Value(list, avg::ClearList::EndRow), u"0/0");
    EXPECT_EQ(Value(list, avg::ClearList::SceneRow), u"0/0");
    EXPECT_EQ(Value(list, avg::ClearList::SelectRow), u"0/124");
    EXPECT_EQ(Value(list, avg::ClearList::MessageRow), u"0/0");
}

// end_b's flag of 3 counts as reached while end_a and end_c stay unset, which gives 1 of 3
// endings.
TEST_F(ListsTest, CompletionRowsCountAndArePlaced) {
    OpenGame(ArchiveFiles()
                 .Script(u"Ending.CPP", kEndings)
                 .Add(u"ClearList.TEX", SolidTex(64, 40, {255, 255, 255, 255}))
                 .Add(u"System.list", story_test::Utf16(u"EndPos\t结局\nMsgPos\t文本\n")));
    avg::SetSystemFlag(u"end_b", 3);
    avg::data::SetChapter(u"r", u"一", u"a01");
    avg::data::SetChapter(u"r", u"二", u"b01");
    avg::SetChapterSeen(u"a01");
    // The scene row counts only chapters that are both in the table and seen, so a01 counts and zz
    // does not, which gives 1/2.
    avg::SetChapterSeen(u"zz");  // seen but not in the table
    // A single chosen select gives 1 against the fixed 124.
    avg::AddChosenSelect(u"x:main:1");
    // Both totals at the largest int: the sum needs 64 bits.
    Record("a01", 2147483647, 1);
    // The read sum is 1+2 = 3 ids, and the totals add to 2147483647*2 = 4294967294.
    Record("b01", 2147483647, 2);
    avg::ClearList list;
    EXPECT_EQ(list.ending_count, 3);
    EXPECT_EQ(list.reached_count, 1);
    EXPECT_EQ(Value(list, avg::ClearList::EndRow), u"1/3");
    EXPECT_EQ(Value(list, avg::ClearList::SceneRow), u"1/2");
    EXPECT_EQ(Value(list, avg::ClearList::SelectRow), u"1/124");
    EXPECT_EQ(Value(list, avg::ClearList::MessageRow), u"3/4294967294");
    // The row names come from System.list. EndPos maps to 结局, and the scene row has no entry
    // there, so its name stays empty.
    EXPECT_EQ(Text(list.names[avg::ClearList::EndRow]->Text.Get()), u"结局");
    EXPECT_TRUE(list.names[avg::ClearList::SceneRow]->Text.Get().IsEmpty());

    // The rows are kF*2.5 high, cut to an integer, and m centres one font-high line in them; kF =
    // 16 gives a height of 40 and m = 12.
    const int32_t height = int32_t(kF * 2.5f);
    const int32_t m = (height - kF) / 2;
    for (int k = 0; k < avg::ClearList::RowCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(list.rows[k]->GetLeft(), 16);
        // The 40 matches the height of ClearList.TEX. Rows begin 16 below it and step by 3*kF.
        EXPECT_EQ(list.rows[k]->GetTop(), float(40 + 16 + k * 3 * kF));
        // That is the 800-pixel width less a 16-pixel margin on each side.
        EXPECT_EQ(list.rows[k]->GetWidth(), 800 - 32);
        EXPECT_EQ(list.rows[k]->GetHeight(), float(height));
        EXPECT_EQ(list.names[k]->GetLeft(), float(m));
        EXPECT_EQ(list.values[k]->GetTop(), float(m));
        // Values end m short of the row's right edge, the same inset the names keep on the left.
        EXPECT_EQ(list.values[k]->GetRight(), float(800 - 32 - m));
    }

    // A chapter without a record leaves the read sum alone.
    avg::data::SetChapter(u"r", u"三", u"c01");
    // c01 has no record, so the total is unknown and shown as "?", while the read count stays at
    // 3.
    avg::ClearList partial;
    EXPECT_EQ(Value(partial, avg::ClearList::MessageRow), u"3/?");
}

TEST_F(ListsTest, SceneRowsShowProgressOfSeenChapters) {
    OpenGame(ArchiveFiles());
    const char16_t* names[] = {u"第一章", u"第二章", u"第三章", u"很长的章节名字很长的章节名字很长的章节名字很长"};
    const char16_t* scripts[] = {u"a01", u"b01", u"c01", u"d01"};
    for (int i = 0; i < 4; ++i) avg::data::SetChapter(u"r", names[i], scripts[i]);
    avg::SetChapterSeen(u"a01");
    avg::SetChapterSeen(u"b01");
    avg::SetChapterSeen(u"c01");
    Record("a01", 4, 3);
    Record("c01", 0, 3);  // a total edited to zero
    Record("d01", 4, 4);  // not seen: no progress shown
    avg::SceneTitle list;
    ASSERT_EQ(list.rows.size(), 4u);
    struct Row {
        std::u16string left, right;
        float alpha;
    } rows[] = {
        {u"001.第一章", u"3/4 ( 75.00%)", 1.0f},
        {u"002.第二章", u"", 1.0f},
        {u"003.第三章", u"3/0", 1.0f},
        {u"004." + std::u16string(23, u'?'), u"", 0.25f},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(list.rows[i]->GetLeftText()), rows[i].left);
        EXPECT_EQ(Text(list.rows[i]->GetRightText()), rows[i].right);
        EXPECT_EQ(list.rows[i]->Alpha, rows[i].alpha);
    }
    EXPECT_TRUE(list.rows[0]->IsFocused());
}

TEST_F(ListsTest, TheBackgroundFillsTheCanvasAndAMissingOneDrawsNothing) {
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "present" : "missing");
        ArchiveFiles data;
        if (present) data.Add(u"System\\ListBackground.KPT", story_test::SolidPicture(4, 4, {{0, 255, 0, 255}}));
        OpenGame(ArchiveFiles(), data);
        ClearCanvas();
        avg::SceneTitle list;
        list.Draw();
        const std::array<uint8_t, 4> expected = present ? std::array<uint8_t, 4>{0, 255, 0, 255} : std::array<uint8_t, 4>{0, 0, 0, 0};
        EXPECT_EQ(qel::test::ReadCanvasPixel(1, 1), expected);
        EXPECT_EQ(qel::test::ReadCanvasPixel(798, 598), expected);
    }
}

}  // namespace
