/*
 * Tests the chapter table that a "Chapter.CPP" data script fills through SetChapter calls when
 * game data starts. Script names are stored lower-cased, and a later entry for the same name
 * replaces the earlier one. A lookup that misses clears its output, and walking by index visits
 * the entries sorted by script name.
 */
#include "game/story/ChapterTable.h"

#include <gtest/gtest.h>

#include "StoryFixture.h"

namespace {

using namespace story_test;
using namespace avg::data;

class ChapterTableTest : public StoryTest {};

TEST_F(ChapterTableTest, TheDataScriptFillsTheTableAtStart) {
    OpenGame(ArchiveFiles().Script(u"Chapter.CPP",
                                   u"func main() {\n"
                                   u"  SetChapter(\"共通\", \"第二章\", \"Main01\");\n"
                                   u"  SetChapter(\"共通\", \"序章\", \"MAIN00\");\n"
                                   u"  SetChapter(\"A\", \"旧名\", \"aya01\");\n"
                                   u"  SetChapter(\"A线\", \"第一章\", \"AYA01\");\n"
                                   u"}\n"));
    avg::InitGameData();
    // Four SetChapter calls leave three entries, because "aya01" and "AYA01" become the same key
    // once lower-cased.
    ASSERT_EQ(GetChapterCount(), 3);

    // Starting non-empty lets the IsEmpty checks show that a lookup that misses clears its output.
    qel::String text(u"stale");
    EXPECT_TRUE(GetChapterName(u"main00", text));
    EXPECT_EQ(Text(text), u"序章");
    // The stored key is "main00", and the lookup itself does not fold case, so the upper-case name
    // misses.
    EXPECT_FALSE(GetChapterName(u"MAIN00", text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(GetChapterRoute(u"main99", text));
    EXPECT_TRUE(text.IsEmpty());
    // A later entry for the same script replaces the earlier one.
    EXPECT_TRUE(GetChapterRoute(u"aya01", text));
    EXPECT_EQ(Text(text), u"A线");

    std::vector<std::u16string> walked;
    qel::String script;
    for (int32_t i = 0; GetChapterByIndex(i, script, text); ++i) walked.push_back(Text(script) + u"=" + Text(text));
    EXPECT_EQ(walked, (std::vector<std::u16string>{u"aya01=第一章", u"main00=序章", u"main01=第二章"}));
    EXPECT_FALSE(GetChapterByIndex(-1, script, text));
}

TEST_F(ChapterTableTest, WithoutTheScriptTheTableStaysEmpty) {
    OpenGame(ArchiveFiles());
    // Without the script in the archive the load reports false and adds no entries.
    EXPECT_FALSE(LoadChapterTable());
    EXPECT_EQ(GetChapterCount(), 0);
    qel::String script, text;
    EXPECT_FALSE(GetChapterByIndex(0, script, text));
}

}  // namespace
