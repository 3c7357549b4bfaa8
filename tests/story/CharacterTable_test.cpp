/*
 * Tests the global character table, plus the helpers that build picture paths and use the picture
 * cache. SetCharacter adds or replaces an entry under its code, and keys stay sorted by code unit.
 * SetFace fills one face slot of an entry that already exists. GetCharacterIndex looks up the
 * first two units of a picture name and returns that entry's position, so inserting a code that
 * sorts earlier shifts later indexes. LoadCharacterTable runs the "Character.CPP" script from the
 * archive and creates the picture cache whether or not the script is found.
 */
#include "game/story/CharacterTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/story/GameData.h"
#include "story/StoryFixture.h"
#include "support/LogRecorder.h"

namespace story_test {
namespace {

using avg::data::CharacterTable;
using avg::data::GetCharacterIndex;
using avg::data::SetCharacter;
using avg::data::SetFace;
using qel::test::LogRecorder;
using Face = std::array<int32_t, 2>;

class CharacterTableTest : public StoryTest {
protected:
    static const avg::data::CharacterData* Entry(const char16_t* code) {
        // Find returns a negative index for a code that is absent, which maps to null here.
        int32_t index = CharacterTable.Find(qel::String(code));
        return index < 0 ? nullptr : CharacterTable.GetItem(index)->value;
    }
    static std::vector<std::u16string> Keys() {
        std::vector<std::u16string> keys;
        for (int32_t i = 0; i < CharacterTable.GetCount(); ++i) keys.push_back(Text(CharacterTable.GetItem(i)->key));
        return keys;
    }
};

TEST_F(CharacterTableTest, CodesStaySortedAndPictureNamesFindTheirPosition) {
    SetCharacter(u"MI", u"美", 2);
    SetCharacter(u"SE", u"星", 1);
    // Before "AI" is added, "SE" sits at position 1, after "MI".
    EXPECT_EQ(GetCharacterIndex(u"SE01a"), 1);
    SetCharacter(u"AI", u"爱", 3);  // sorts first: the later indexes shift
    // Keys compare by code unit, so 'I' (0x49) sorts before 'i' (0x69) and "Mi" is a key of its
    // own.
    SetCharacter(u"Mi", u"小", 0);  // ordinal order: upper case before lower case
    EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"AI", u"MI", u"Mi", u"SE"}));
    EXPECT_EQ(GetCharacterIndex(u"AI"), 0);
    // Only the first two units, "MI", are used; "02b" is ignored.
    EXPECT_EQ(GetCharacterIndex(u"MI02b"), 1);
    EXPECT_EQ(GetCharacterIndex(u"SE01a"), 3);
    EXPECT_EQ(GetCharacterIndex(u"XX01"), -1);
    // A one-unit name and an empty name both find nothing.
    EXPECT_EQ(GetCharacterIndex(u"A"), -1);
    EXPECT_EQ(GetCharacterIndex(u""), -1);
    EXPECT_EQ(std::u16string(Entry(u"AI")->code), u"AI");
    EXPECT_EQ(Text(Entry(u"AI")->display_name), u"爱");
}

TEST_F(CharacterTableTest, ASecondSetCharacterReplacesNameAndFaces) {
    SetCharacter(u"AI", u"First", 2);
    SetFace(u"AI", 1, 10, 20);
    SetCharacter(u"AI", u"Second", 3);
    ASSERT_EQ(CharacterTable.GetCount(), 1);
    const avg::data::CharacterData* entry = Entry(u"AI");
    EXPECT_EQ(Text(entry->display_name), u"Second");
    EXPECT_EQ(entry->face_count, 3);
    // Replacing an entry resets its faces to count slots of {-1, -1}, so the earlier SetFace is
    // gone.
    EXPECT_EQ(entry->faces, (std::vector<Face>(3, Face{-1, -1})));

    // A longer code keeps its key but stores only two units as its code.
    SetCharacter(u"ABC", u"Long", 0);
    // "ABC" is stored as a key, but its code keeps only "AB".
    EXPECT_EQ(std::u16string(Entry(u"ABC")->code), u"AB");
    // The lookup of "ABC" searches for "AB", which is not a key, so it returns -1.
    EXPECT_EQ(GetCharacterIndex(u"ABC"), -1);  // lookups use two units
}

TEST_F(CharacterTableTest, FacesStoreTheFourthArgumentFirstAndRefuseWhatIsOutside) {
    LogRecorder log;
    SetFace(u"AI", 1, 5, 6);  // before its SetCharacter
    // With no entry, an error is logged with the code, the slot number and the two values in
    // stored order, and nothing is created.
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u"没有找到人物数据<AI:1,6,5>"}));
    EXPECT_EQ(Entry(u"AI"), nullptr);

    SetCharacter(u"AI", u"爱", 2);
    SetFace(u"AI", 1, 5, 6);
    SetFace(u"AI", 2, 7, 8);
    // Slots are numbered from 1, and SetFace(code, n, a, b) stores {b, a} in slot n - 1.
    EXPECT_EQ(Entry(u"AI")->faces, (std::vector<Face>{{6, 5}, {8, 7}}));

    log.Clear();
    // Slot 0, one past the count, negatives and the int32 extremes are each logged as info and
    // leave the faces unchanged.
    for (int32_t n : {0, 3, -1, INT32_MIN, INT32_MAX}) SetFace(u"AI", n, 1, 1);
    EXPECT_EQ(log.Infos().size(), 5u);
    EXPECT_EQ(Entry(u"AI")->faces, (std::vector<Face>{{6, 5}, {8, 7}}));
}

TEST_F(CharacterTableTest, FaceCountsOutsideTheRangeAreCut) {
    struct Case {
        int32_t count;
        int32_t kept;
        bool logged;
    };
    // Counts are clamped into 0 to kMaxFaceCount. Each clamp logs one info, while 0 and the
    // maximum itself pass silently.
    const Case cases[] = {{0, 0, false},
                          {-1, 0, true},
                          {INT32_MIN, 0, true},
                          {avg::data::kMaxFaceCount, avg::data::kMaxFaceCount, false},
                          {avg::data::kMaxFaceCount + 1, avg::data::kMaxFaceCount, true},
                          {INT32_MAX, avg::data::kMaxFaceCount, true}};
    for (const Case& c : cases) {
        LogRecorder log;
        SetCharacter(u"AI", u"爱", c.count);
        const avg::data::CharacterData* entry = Entry(u"AI");
        EXPECT_EQ(entry->face_count, c.kept) << c.count;
        EXPECT_EQ(int32_t(entry->faces.size()), c.kept) << c.count;
        EXPECT_EQ(log.Infos().size(), c.logged ? 1u : 0u) << c.count;
        if (c.kept > 0) {
            // The last slot is numbered the same as the kept count, so a clamped count still has
            // every slot in reach.
            SetFace(u"AI", c.kept, 1, 2);  // the last pair is there
            EXPECT_EQ(entry->faces.back(), (Face{2, 1}));
        }
    }
}

TEST_F(CharacterTableTest, TheDataScriptFillsTheTableAndTheCacheExistsEitherWay) {
    OpenGame(ArchiveFiles().Script(u"Character.CPP",
                                   u"func main() {\n"
                                   u"    SetCharacter(\"SE\", \"星\", 2);\n"
                                   u"    SetCharacter(\"AI\", \"爱\", 1);\n"
                                   u"    SetFace(\"SE\", 2, 3, 4);\n"
                                   u"}\n"));
    EXPECT_TRUE(avg::data::LoadCharacterTable());
    ASSERT_NE(avg::data::CharacterPictureBuffer, nullptr);
    EXPECT_EQ(avg::data::CharacterPictureBuffer->GetMaxCount(), avg::data::kCharacterPictureCacheSize);
    EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"AI", u"SE"}));
    // "SE" has two slots: slot 2 holds {4, 3} and slot 1 keeps its default.
    EXPECT_EQ(Entry(u"SE")->faces, (std::vector<Face>{{-1, -1}, {4, 3}}));
    avg::data::FreeCharacterPictureBuffer();
    EXPECT_EQ(avg::data::CharacterPictureBuffer, nullptr);

    // Clearing drops the entries left by the script, so the count checked below comes only from
    // this second load.
    CharacterTable.Clear();
    OpenGame(ArchiveFiles());
    LogRecorder log;
    EXPECT_FALSE(avg::data::LoadCharacterTable());
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u" LoadCharacterTable() Error!"}));
    // The cache is created even though the script was not found.
    EXPECT_NE(avg::data::CharacterPictureBuffer, nullptr);
    EXPECT_EQ(CharacterTable.GetCount(), 0);
    EXPECT_EQ(avg::data::LoadCharacterPicture(u"AI01"), nullptr);
}

// The path is "Character\<first two units>\<name>.KPT"; a one-unit name uses its whole self as the
// folder.
TEST(CharacterPicturePathTest, TheCodePicksTheFolder) {
    EXPECT_EQ(Text(avg::data::CharacterPicturePath(u"AI01a")), u"Character\\AI\\AI01a.KPT");
    EXPECT_EQ(Text(avg::data::CharacterPicturePath(u"A")), u"Character\\A\\A.KPT");
    avg::data::FreeCharacterPictureBuffer();
    // With the cache freed, both load helpers give nothing.
    EXPECT_EQ(avg::data::LoadCharacterPicture(u"AI01a"), nullptr);  // no cache
    EXPECT_TRUE(avg::data::LoadCharacterPictureHeld(u"AI01a").IsEmpty());
}

}  // namespace
}  // namespace story_test
