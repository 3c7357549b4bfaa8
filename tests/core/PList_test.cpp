/*
 * Tests PList, a list of key and value pairs read from lines of text. AddLine splits one line into
 * a pair. SaveToFile writes the entries as UTF-16LE with a byte order mark, in descending key
 * order. LoadFromFile and LoadFromKAR read UTF-16LE or UTF-8 files and append to whatever the list
 * already holds. The Read helper flattens a list into std::u16string pairs so that whole lists
 * compare in one expectation.
 */
#include "engine/core/PList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/KarMapping.h"
#include "support/TempFolder.h"

namespace qel {
namespace {

using Bytes = std::vector<uint8_t>;
using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

// A String with no text reads as empty instead of being built from a null pointer.
std::u16string Text(const String& s) { return s.GetText() ? std::u16string(s.GetText()) : std::u16string(); }

Entries Read(const PList& list) {
    Entries out;
    for (int i = 0; i < list.GetCount(); ++i) {
        String key, value;
        EXPECT_TRUE(list.Get(i, key, value));
        out.emplace_back(Text(key), Text(value));
    }
    return out;
}

TEST(PList, SplitsALineAtItsFirstSeparator) {
    struct Case {
        std::u16string line;
        bool added;
        std::u16string key, value;
    };
    // A tab wins over an earlier space, and a space wins over '='. Separators right after the
    // split are skipped but trailing ones are kept, and a line with no separator is refused, as
    // the rows show.
    const Case cases[] = {
        {u"key\tvalue", true, u"key", u"value"},
        {u"key = value", true, u"key", u"value"},
        {u"a=b c", true, u"a=b", u"c"},
        {u"a=b", true, u"a", u"b"},
        {u"a==b", true, u"a", u"b"},
        {u"a b\tc", true, u"a b", u"c"},
        {u"\tvalue", true, u"", u"value"},
        {u"key\t", true, u"key", u""},
        {u"k\t v ", true, u"k", u"v "},
        {u"a", false, u"", u""},
        {u"ab", false, u"", u""},
    };
    for (const Case& c : cases) {
        PList list;
        EXPECT_EQ(list.AddLine(String(c.line.c_str())), c.added) << std::string(c.line.begin(), c.line.end());
        if (c.added) EXPECT_EQ(Read(list), (Entries{{c.key, c.value}}));
        else EXPECT_EQ(list.GetCount(), 0);
    }
}

class PListFile : public ::testing::Test {
protected:
    std::u16string Path(const std::string& name) const { return folder.EnginePath(name); }
    void WriteBytes(const std::string& name, const Bytes& bytes) const { folder.WriteBytes(name, bytes); }
    Bytes ReadBytes(const std::string& name) const { return folder.ReadBytes(name); }

    kestrin_test::TempFolder folder;
};

TEST_F(PListFile, SavesInDescendingOrderAndLoadsBack) {
    PList list;
    list.AddLine(u"b\t2");
    list.AddLine(u"a\t1");
    list.AddLine(u"c\t中");
    ASSERT_TRUE(list.SaveToFile(Path("System.list").c_str()));
    // Each line is key, tab, value and newline in UTF-16LE after the FF FE mark; 0x2D 0x4E are the
    // low and high bytes of the last value's character.
    const Bytes expected = {0xFF, 0xFE, 'c', 0, '\t', 0, 0x2D, 0x4E, '\n', 0, 'b', 0, '\t', 0, '2', 0, '\n', 0,
                            'a', 0, '\t', 0, '1', 0, '\n', 0};
    EXPECT_EQ(ReadBytes("System.list"), expected);

    PList back;
    ASSERT_TRUE(back.LoadFromFile(Path("System.list").c_str()));
    EXPECT_EQ(Read(back), Read(list));
    String value;
    EXPECT_TRUE(back.Get(String(u"c"), value));
    EXPECT_EQ(Text(value), u"中");

    // Saving into a folder that does not exist fails.
    EXPECT_FALSE(list.SaveToFile(Path("no/such/folder/System.list").c_str()));
}

TEST_F(PListFile, EncodingsAndLineEndsGiveTheSameEntries) {
    // This file has CRLF line ends and no final newline, while the UTF-8 file has its BOM and a
    // trailing newline.
    WriteBytes("crlf.list", {0xFF, 0xFE, 'k', 0, ' ', 0, 'v', 0, '\r', 0, '\n', 0, 'x', 0, '=', 0, 'y', 0});
    WriteBytes("utf8.list", {0xEF, 0xBB, 0xBF, 'k', ' ', 'v', '\n', 'x', '=', 'y', '\n'});
    PList crlf, utf8;
    ASSERT_TRUE(crlf.LoadFromFile(Path("crlf.list").c_str()));
    ASSERT_TRUE(utf8.LoadFromFile(Path("utf8.list").c_str()));
    EXPECT_EQ(Read(crlf), (Entries{{u"k", u"v"}, {u"x", u"y"}}));
    EXPECT_EQ(Read(utf8), Read(crlf));

    // Loading adds: every entry is there twice after a second load.
    ASSERT_TRUE(crlf.LoadFromFile(Path("crlf.list").c_str()));
    EXPECT_EQ(Read(crlf), (Entries{{u"k", u"v"}, {u"k", u"v"}, {u"x", u"y"}, {u"x", u"y"}}));
    // A failed load leaves the four entries in place.
    EXPECT_FALSE(crlf.LoadFromFile(Path("missing.list").c_str()));
    EXPECT_EQ(crlf.GetCount(), 4);

    // A KarMapping over the temporary folder lets LoadFromKAR read the same file as an archive
    // entry.
    auto archive = std::make_unique<KarMapping>(folder.EnginePath().c_str());
    ASSERT_NE(archive, nullptr);
    PList names;
    EXPECT_TRUE(names.LoadFromKAR(archive.get(), u"utf8.list"));
    EXPECT_EQ(Read(names), Read(utf8));
    EXPECT_FALSE(names.LoadFromKAR(archive.get(), u"missing.list"));
    EXPECT_EQ(names.GetCount(), 2);
}

}  // namespace
}  // namespace qel
