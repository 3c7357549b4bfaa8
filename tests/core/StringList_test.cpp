/*
 * Tests StringList text loading by byte-order mark, its count-prefixed stream form, Find from the
 * last line, and loading from files and KAR archives. Lists are turned into vectors of
 * std::u16string, keeping each line's length, for comparison. LoadText seeds each list with a
 * "stale" line, so the expected results show that LoadText replaces the list while LoadFromStream
 * appends to it.
 */
#include "engine/core/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/KarMapping.h"
#include "engine/core/MemStream.h"
#include "support/TempFolder.h"

namespace qel {
namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::u16string>;

Lines Read(const StringList& list) {
    Lines out;
    for (int i = 0; i < list.GetCount(); ++i) {
        const String* line = list.GetItem(i);
        // Copies by length so embedded zeros survive; a line with null text becomes "".
        out.emplace_back(line->GetText() ? line->GetText() : u"", size_t(line->GetLength()));
    }
    return out;
}

void Fill(MemStream& stream, const Bytes& bytes) {
    if (!bytes.empty()) stream.Write(bytes.data(), int(bytes.size()));
    stream.SetPosition(0);
}

Lines LoadText(const Bytes& bytes) {
    MemStream stream;
    Fill(stream, bytes);
    StringList list;
    // Cases that expect no lines show this line is dropped, so LoadText clears the list first.
    list.Add(u"stale");
    list.LoadText(&stream, 0);
    return Read(list);
}

Bytes UTF16LE(const std::u16string& text) {
    // Prepends the FF FE mark and stores each unit low byte first.
    Bytes out = {0xFF, 0xFE};
    for (char16_t c : text) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    return out;
}

struct TextCase {
    const char* what;
    Bytes bytes;
    Lines lines;
};

// CR LF and LF LF each end one line while CR CR and LF CR leave an empty line between; a zero unit
// ends the text; an odd last byte is dropped; UTF-8 sequences above 16 bits are dropped, stray
// continuation bytes skipped, and a cut sequence ends the text; text with no mark is read as GBK.
TEST(StringList, LoadsTextByItsMark) {
    const TextCase cases[] = {
        {"CR LF ends one line", UTF16LE(u"a\r\nb\r\n"), {u"a", u"b"}},
        {"LF LF ends one line", UTF16LE(u"a\n\nb"), {u"a", u"b"}},
        {"CR CR ends two", UTF16LE(u"a\r\rb"), {u"a", u"", u"b"}},
        {"LF CR ends two", UTF16LE(u"a\n\rb"), {u"a", u"", u"b"}},
        {"a zero ends the text", UTF16LE(std::u16string(u"a\nb\0c", 5)), {u"a", u"b"}},
        {"mark only", {0xFF, 0xFE}, {}},
        {"empty", {}, {}},
        {"odd last byte dropped", {0xFF, 0xFE, 'x', 0, 'y'}, {u"x"}},
        {"UTF-16BE", {0xFE, 0xFF, 0x4E, 0x2D, 0, '\n', 0, 'z'}, {u"中", u"z"}},
        {"UTF-8", {0xEF, 0xBB, 0xBF, 0xE4, 0xB8, 0xAD, '\r', '\n', 'b'}, {u"中", u"b"}},
        {"UTF-8 beyond 16 bits dropped", {0xEF, 0xBB, 0xBF, 0xF0, 0x9F, 0x98, 0x80, 'x'}, {u"x"}},
        {"UTF-8 stray continuation skipped", {0xEF, 0xBB, 0xBF, 0x80, 'x', 0xC3, 0xA9}, {u"xé"}},
        {"UTF-8 cut sequence ends the text", {0xEF, 0xBB, 0xBF, 'x', 0xE4, 0xB8}, {u"x"}},
        {"GBK without a mark", {0xD6, 0xD0, '\r', '\n', 0xCE, 0xC4, 'A'}, {u"中", u"文A"}},
    };
    for (const TextCase& c : cases) EXPECT_EQ(LoadText(c.bytes), c.lines) << c.what;
}

TEST(StringList, UnmappableGBKBytesDoNotEndTheText) {
    // 0xAA 0xA1 lies in a user-defined range of the page.
    Lines lines = LoadText({'A', 0xAA, 0xA1, 'B', '\n', 'C'});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].front(), u'A');
    EXPECT_EQ(lines[0].back(), u'B');
    EXPECT_NE(lines[0].find(u'\uFFFD'), std::u16string::npos);
    EXPECT_EQ(lines[1], u"C");
}

TEST(StringList, StreamFormKeepsEmptyLinesAndAppends) {
    StringList list;
    list.Add(u"first");
    list.Add(u"");
    list.Add(u"last");
    MemStream stream;
    ASSERT_TRUE(list.SaveToStream(&stream));
    // A 4-byte line count, then per line a 4-byte count and 2 bytes per unit: 4 + 14 + 4 + 12 =
    // 34.
    EXPECT_EQ(stream.GetSize(), 4 + (4 + 10) + 4 + (4 + 8));

    StringList back;
    back.Add(u"kept");
    stream.SetPosition(0);
    EXPECT_TRUE(back.LoadFromStream(&stream));
    EXPECT_EQ(Read(back), (Lines{u"kept", u"first", u"", u"last"}));

    // A count larger than the lines there: false, the lines read so far stay.
    MemStream cut;
    // Line count 3, then one line "a" and the end: the load fails and keeps "a".
    Fill(cut, {3, 0, 0, 0, 1, 0, 0, 0, 'a', 0});
    StringList partial;
    EXPECT_FALSE(partial.LoadFromStream(&cut));
    EXPECT_EQ(Read(partial), Lines{u"a"});
}

TEST(StringList, FindSearchesFromTheLastLine) {
    StringList list;
    list.Add(u"x");
    list.Add(u"y");
    list.Add(u"x");
    // The last "x" is at 2; matching is case-sensitive; an index past the end gives null.
    EXPECT_EQ(list.Find(u"x"), 2);
    EXPECT_EQ(list.Find(u"X"), -1);
    EXPECT_EQ(list.GetItem(3), nullptr);
}

// Find answers as a comparison of each line with Compare would, before and after its index is
// made, through lines added later, a stream load and a Clear.
TEST(StringList, FindAgreesWithCompareAsLinesComeAndGo) {
    // Texts hold duplicates, an empty string and embedded zeros; probes differ only after a zero
    // or only in case, so Find must compare whole lengths.
    const String texts[] = {String(u"a"), String(u"b"), String(u"a"), String(), String(u"a\0x", 3),
                            String(u"\0y", 2), String(u"A"), String(u"ab")};
    const String probes[] = {String(u"a"), String(u"a\0z", 3), String(), String(u"\0", 1), String(u"A"),
                             String(u"ab"), String(u"abc"), String(u"b")};
    auto by_compare = [](const StringList& list, const String& probe) {
        // Scans from the last line, as Find does, so duplicates resolve to the later index.
        for (int i = list.GetCount() - 1; i >= 0; --i)
            if (list.GetItem(i)->Compare(probe) == 0) return i;
        return -1;
    };
    auto check = [&](const StringList& list) {
        for (const String& probe : probes) EXPECT_EQ(list.Find(probe), by_compare(list, probe)) << list.GetCount();
    };
    StringList list;
    check(list);
    for (const String& text : texts) {
        list.Add(text);
        check(list);
    }
    MemStream stream;
    ASSERT_TRUE(list.SaveToStream(&stream));
    stream.SetPosition(0);
    // LoadFromStream appends, doubling the list to 16 lines; Find must then answer with the later
    // copies.
    ASSERT_TRUE(list.LoadFromStream(&stream));
    check(list);
    list.Clear();
    check(list);
    list.Add(u"b");
    check(list);
}

TEST(StringList, LoadsFilesAndArchiveEntries) {
    kestrin_test::TempFolder folder;
    folder.WriteFile("BGM/files.list", "bgm01\r\nbgm02");
    StringList list;
    list.Add(u"kept");
    // A missing file and a null archive both fail and keep "kept"; a file that loads replaces it.
    EXPECT_FALSE(list.LoadTextFile(folder.EnginePath("BGM/none.list").c_str(), 0));
    EXPECT_FALSE(list.LoadTextFromKAR(nullptr, u"BGM\\files.list", 0));
    EXPECT_EQ(Read(list), Lines{u"kept"});

    EXPECT_TRUE(list.LoadTextFile(folder.EnginePath("BGM/files.list").c_str(), 0));
    EXPECT_EQ(Read(list), (Lines{u"bgm01", u"bgm02"}));
    auto archive = std::make_unique<KarMapping>(folder.EnginePath().c_str());
    ASSERT_NE(archive, nullptr);
    StringList from_archive;
    EXPECT_TRUE(from_archive.LoadTextFromKAR(archive.get(), u"BGM\\files.list", 0));
    EXPECT_EQ(Read(from_archive), Read(list));
    // A missing entry fails and leaves the two lines already loaded.
    EXPECT_FALSE(from_archive.LoadTextFromKAR(archive.get(), u"BGM\\none.list", 0));
    EXPECT_EQ(from_archive.GetCount(), 2);
}

}  // namespace
}  // namespace qel
