/*
 * Checks KarWriter byte for byte against archives assembled by hand with little-endian helpers,
 * and checks the order Sort leaves and the paths AddFile refuses. In the expected layout, an
 * 8-byte header comes first. The file data follows in directory record order. Then comes the
 * directory: each folder's name, its sub-folder count, its sub-folders, its file count and its
 * file records. A final 32-bit value gives the offset where the directory begins. Sort must run
 * before Build for the data to come out in that order.
 */
#include "tools/karpack/KarWriter.h"

#include <gtest/gtest.h>

namespace karpack {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Little-endian helpers for the expected layout.
void U32(std::vector<uint8_t>& out, uint32_t v) {
    // Writes the low byte first.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// A name is a 32-bit count of UTF-16 units followed by each unit, low byte first; an empty name is
// just four zero bytes.
void Name(std::vector<uint8_t>& out, std::u16string_view name) {
    U32(out, static_cast<uint32_t>(name.size()));
    for (char16_t c : name) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
}
// A file record holds the name, the method (empty when stored), the unpacked size, the packed
// size, 16 zero bytes and the data's offset in the archive.
void FileRecord(std::vector<uint8_t>& out, std::u16string_view name, std::u16string_view method, uint32_t size,
                uint32_t packed, uint32_t offset) {
    Name(out, name);
    Name(out, method);
    U32(out, size);
    U32(out, packed);
    out.insert(out.end(), 16, 0);
    U32(out, offset);
}

TEST(KarWriter, LaysOutHeaderDataDirectoryAndOffset) {
    KarWriter writer;
    ASSERT_TRUE(writer.AddFile(u"a", Bytes("xy")));
    ASSERT_TRUE(writer.AddFile(u"D\\f", Bytes("z")));
    // A packed file keeps its data as given; 40 is the size it declares, while the record's packed
    // size is the 2 bytes of data.
    ASSERT_TRUE(writer.AddPackedFile(u"p", u"Zip", Bytes("PK"), 40));
    writer.Sort();
    std::vector<uint8_t> archive;
    ASSERT_TRUE(writer.Build(archive));

    // Data follows the record order: the sub-folder's files, then the root's files (p, then a).
    std::vector<uint8_t> expected = {'K', 'A', 'R', '-', '3', 0x1A, 0, 0, 'z', 'P', 'K', 'x', 'y'};
    // Data starts after the 8 header bytes: z at 8, PK at 9 and xy at 11, so the directory begins
    // at 8 + 1 + 2 + 2 = 13, the value written last. The root folder's name is empty.
    Name(expected, u"");
    U32(expected, 1);
    // The sub-folder D has no sub-folders of its own and one file, f, stored under its last path
    // part.
    Name(expected, u"D");
    U32(expected, 0);
    U32(expected, 1);
    FileRecord(expected, u"f", u"", 1, 1, 8);
    U32(expected, 2);
    FileRecord(expected, u"p", u"Zip", 40, 2, 9);
    FileRecord(expected, u"a", u"", 2, 2, 11);
    U32(expected, 13);
    EXPECT_EQ(archive, expected);
}

TEST(KarWriter, SortsDescendingByLowerCaseNameWithPrefixesLast) {
    KarWriter writer;
    // Files with no data are accepted.
    for (const char16_t* name : {u"alpha", u"ab", u"Zeta", u"abc", u"beta", u"[", u"_"}) {
        ASSERT_TRUE(writer.AddFile(name, {}));
    }
    ASSERT_TRUE(writer.AddFile(u"Sub\\x", {}));
    ASSERT_TRUE(writer.AddFile(u"art\\x", {}));
    writer.Sort();
    std::vector<std::u16string> names;
    for (const PackFile& file : writer.Root().files) names.push_back(file.name);
    // Lower-cased "zeta" sorts above "_" (0x5F) and "[" (0x5B) only once Z became z.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Zeta", u"beta", u"alpha", u"abc", u"ab", u"_", u"["}));
    ASSERT_EQ(writer.Root().folders.size(), 2u);
    EXPECT_EQ(writer.Root().folders[0].name, u"Sub");
    // Folders sort the same way: sub sorts above art.
    EXPECT_EQ(writer.Root().folders[1].name, u"art");
}

TEST(KarWriter, RefusesPathsThatAreNotPlainNames) {
    // Refused: an empty path, a leading or trailing separator, . and .. parts, a forward slash,
    // and an empty part between two separators.
    for (const char16_t* path : {u"", u"a\\", u"\\a", u"..\\x", u"a\\..", u".", u"x/y", u"a\\\\b"}) {
        KarWriter writer;
        EXPECT_FALSE(writer.AddFile(path, {})) << std::string(path, path + std::char_traits<char16_t>::length(path));
    }
    KarWriter writer;
    ASSERT_TRUE(writer.AddFile(u"Dir\\Name", {}));
    EXPECT_FALSE(writer.AddFile(u"dir\\NAME", {})) << "names differing only in case would collide";
    // Folder names also match regardless of case, so DIR joins the existing Dir folder and the
    // folder count stays 1.
    EXPECT_TRUE(writer.AddFile(u"DIR\\other", {}));
    EXPECT_EQ(writer.Root().folders.size(), 1u);
}

}  // namespace
}  // namespace karpack
