/*
 * Tests the KAR3 archive reader against archives built in memory with karpack::KarWriter, written
 * into a temporary folder and opened through OpenKAR. Both fixture Open overloads lead to the byte
 * overload. That overload writes test.kar, sets path and opens it, so any expected log line that
 * names the archive must be built after Open. The tests cover how lookups depend on sort order,
 * lower-cased names, partial reads, index bounds, reads from a file cut short after opening,
 * damaged or inflated directories, and deleting an archive just after opening it. The LogRecorder
 * collects the lines that the assertions look for.
 */
#include "engine/core/KAR3.h"

#include <gtest/gtest.h>


#include "core/ArchiveFixtures.h"
#include "engine/core/Stream.h"
#include "support/LogRecorder.h"
#include "support/PeakMemory.h"

namespace qel {
namespace {

using test::TextBytes;
using test::Pattern;

class KAR3Test : public ::testing::Test {
protected:
    // Writes the archive into the temporary folder and opens it.
    std::unique_ptr<KAR> Open(const std::vector<uint8_t>& bytes) {
        // Every archive in a test goes to the same test.kar name, so each call overwrites the file
        // from the call before.
        test::WriteHostFile(folder.Path() / "test.kar", bytes);
        path = folder.Wide("test.kar");
        // Returns nullptr when the archive is refused, which is what the damaged-directory cases
        // check.
        return OpenKAR(path.c_str());
    }
    std::unique_ptr<KAR> Open(karpack::KarWriter& writer, bool sort = true) {
        // Sorting is the default; passing false keeps insertion order, and the first test shows
        // that at least one lookup then misses.
        if (sort) writer.Sort();
        return Open(test::BuildArchive(writer));
    }


    test::TempFolder folder;
    // Holds the wide path of the last archive opened, which the expected log lines embed.
    std::u16string path;
    test::LogRecorder log;
};

// The sorted archive must find all three names. With the same names left in ascending insertion
// order, the reader need only miss one, so the check is found < 3 rather than an exact count.
TEST_F(KAR3Test, DescendingOrderDecidesLookups) {
    karpack::KarWriter writer;
    for (const char16_t* name : {u"alpha", u"beta", u"zeta"}) ASSERT_TRUE(writer.AddFile(name, TextBytes("x")));
    auto sorted = Open(writer);
    ASSERT_NE(sorted, nullptr);
    for (const char16_t* name : {u"alpha", u"beta", u"zeta"}) EXPECT_TRUE(sorted->FileExists(name));

    karpack::KarWriter ascending;
    for (const char16_t* name : {u"alpha", u"beta", u"zeta"}) ASSERT_TRUE(ascending.AddFile(name, TextBytes("x")));
    auto unsorted = Open(ascending, false);
    ASSERT_NE(unsorted, nullptr);
    int found = 0;
    for (const char16_t* name : {u"alpha", u"beta", u"zeta"}) found += unsorted->FileExists(name) ? 1 : 0;
    EXPECT_LT(found, 3);
}

// Stored names are lower-cased. OpenFile, FileExists and LoadFile accept any case, but FindFile
// and FindFileInFolder match only the lower-case spelling, so the mixed-case query returns
// nullptr.
TEST_F(KAR3Test, LowerCasingOperationsAndExactLookups) {
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddFile(u"Script\\MAIN00", TextBytes("main script")));
    ASSERT_TRUE(writer.AddFile(u"Script\\Sub\\abc", TextBytes("abc")));
    ASSERT_TRUE(writer.AddFile(u"Script\\Sub\\ab", TextBytes("ab")));
    auto kar = Open(writer);
    ASSERT_NE(kar, nullptr);

    auto stream = kar->OpenFile(u"Script\\MAIN00", false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(test::ReadStream(*stream), TextBytes("main script"));
    stream.reset();

    // The -5 shows that a failed FindFile still writes 0 through the size pointer; the later hit
    // writes 11, the length of "main script".
    int32_t size = -5;
    EXPECT_EQ(kar->FindFile(u"Script\\MAIN00", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_NE(kar->FindFile(u"script\\main00", &size), nullptr);
    EXPECT_EQ(size, 11);
    EXPECT_NE(kar->FindFile(u"script\\sub\\ab", nullptr), nullptr);
    EXPECT_TRUE(kar->FileExists(u"SCRIPT\\SUB\\ABC"));
    // A prefix of stored names, next to both ab and abc, is not a match.
    EXPECT_FALSE(kar->FileExists(u"Script\\Sub\\a"));

    EXPECT_NE(kar->GetFolder(u""), nullptr);
    // An empty path and nullptr both resolve to the root folder handle.
    EXPECT_EQ(kar->GetFolder(nullptr), kar->GetFolder(u""));
    KarFolderHandle script = kar->GetFolder(u"Script");
    ASSERT_NE(script, nullptr);
    // A trailing separator is not trimmed, so the lookup fails.
    EXPECT_EQ(kar->GetFolder(u"Script\\"), nullptr);
    EXPECT_EQ(kar->GetFileCount(script), 1) << "sub-folders are not counted";
    EXPECT_TRUE(kar->FileExistsInFolder(script, u"MAIN00"));
    EXPECT_NE(kar->FindFileInFolder(script, u"main00", nullptr), nullptr);

    std::unique_ptr<uint8_t[]> buffer;
    EXPECT_FALSE(kar->LoadFile(u"Script\\missing", buffer, size));
    // The logged name appears in lower case even though the request was mixed case.
    EXPECT_TRUE(log.Has(u"没有查到所需的文件<script\\missing>"));
    // A name of 1100 units is refused with nullptr.
    EXPECT_EQ(kar->OpenFile(std::u16string(1100, u'a').c_str(), true), nullptr);
}

TEST_F(KAR3Test, ReadFilePartOfStoredFile) {
    karpack::KarWriter writer;
    std::vector<uint8_t> data = Pattern(100);
    ASSERT_TRUE(writer.AddFile(u"data", data));
    auto kar = Open(writer);
    ASSERT_NE(kar, nullptr);
    KarFileHandle file = kar->FindFile(u"data", nullptr);
    ASSERT_NE(file, nullptr);

    // Each case gives an offset, a size, the expected result and, on success, the first source
    // byte and count to compare. Offset 0 with size 0 reads the whole file, so {0,0} compares all
    // 100 bytes. {100,0} is an empty read at the end and succeeds. {90,11} ends at 101 and fails,
    // as do a negative offset or size.
    struct Case { int32_t offset, size; bool ok; size_t first, count; };
    for (const Case& c : {Case{90, 10, true, 90, 10}, Case{90, 11, false, 0, 0}, Case{0, 0, true, 0, 100},
                          Case{100, 0, true, 0, 0}, Case{-1, 2, false, 0, 0}, Case{2, -1, false, 0, 0}}) {
        // Refilled every round, so bytes from an earlier case cannot satisfy a later comparison.
        std::vector<uint8_t> buffer(100, 0xEE);
        EXPECT_EQ(kar->ReadFilePart(file, c.offset, c.size, buffer.data()), c.ok) << c.offset << "," << c.size;
        if (c.ok) {
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + c.count, data.begin() + c.first));
        }
    }
    uint8_t byte = 0;
    // A null handle or a null buffer fails even for a zero-length read.
    EXPECT_FALSE(kar->ReadFilePart(nullptr, 0, 0, &byte));
    EXPECT_FALSE(kar->ReadFilePart(file, 0, 0, nullptr));
}

// The root holds one file, so the indexes -1 and 1 are both out of range and leave name and size
// untouched; index 0 then yields the lower-cased name and 4 bytes.
TEST_F(KAR3Test, GetFileInfoBoundsLeaveOutputsAlone) {
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddFile(u"Only", TextBytes("1234")));
    auto kar = Open(writer);
    ASSERT_NE(kar, nullptr);
    String name(u"untouched");
    int32_t size = 77;
    EXPECT_FALSE(kar->GetFileInfo(nullptr, -1, name, size));
    EXPECT_FALSE(kar->GetFileInfo(nullptr, 1, name, size));
    EXPECT_TRUE(name == u"untouched");
    EXPECT_EQ(size, 77);
    ASSERT_TRUE(kar->GetFileInfo(nullptr, 0, name, size));
    EXPECT_TRUE(name == u"only");
    EXPECT_EQ(size, 4);
}

TEST_F(KAR3Test, ShortReadOfATruncatedArchiveFails) {
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddFile(u"big", Pattern(4000)));
    auto kar = Open(writer);
    ASSERT_NE(kar, nullptr);
    // Cut to 1000 bytes after opening, shorter than the 4000-byte entry, so the read from disk
    // comes up short.
    std::filesystem::resize_file(folder.Path() / "test.kar", 1000);
    std::unique_ptr<uint8_t[]> buffer;
    int32_t size = -1;
    // On failure LoadFile resets buffer to null and size to 0, and the log line names both the
    // archive and the file.
    EXPECT_FALSE(kar->LoadFile(u"big", buffer, size));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(kar->OpenFile(u"big", true), nullptr);
    EXPECT_TRUE(log.Has(u"从KAR包<" + path + u">读取文件<big>失败！"));
}

// Damaged directories: each archive is refused as a whole, with the archive's line.
TEST_F(KAR3Test, DamagedDirectoriesFailToOpen) {
    // Writes value little-endian at byte offset at.
    auto patch32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    // The tests treat the archive's last four bytes as the little-endian directory offset; the
    // first two cases patch that slot directly.
    auto directory_of = [](const std::vector<uint8_t>& bytes) {
        size_t end = bytes.size() - 4;
        return static_cast<size_t>(bytes[end] | (bytes[end + 1] << 8) | (bytes[end + 2] << 16) | (bytes[end + 3] << 24));
    };
    auto simple = [] {
        karpack::KarWriter writer;
        writer.AddFile(u"file", TextBytes("content"));
        return test::BuildArchive(writer);
    };
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;

    auto past_end = simple();
    patch32(past_end, past_end.size() - 4, static_cast<uint32_t>(past_end.size() + 100));
    cases.push_back({"directory offset past the end", past_end});
    auto in_header = simple();
    patch32(in_header, in_header.size() - 4, 2);
    cases.push_back({"directory offset inside the header", in_header});
    auto folders = simple();
    // The cases patch the directory's leading fields: +0 is the name count, +4 the folder count
    // and +8 the file count, as the case labels name them.
    patch32(folders, directory_of(folders) + 4, 0xFFFFFFFF);
    cases.push_back({"folder count 0xFFFFFFFF", folders});
    auto files = simple();
    patch32(files, directory_of(files) + 8, 0xFFFFFFFF);
    cases.push_back({"file count 0xFFFFFFFF", files});
    auto name = simple();
    patch32(name, directory_of(name), 0x7FFFFFFF);
    cases.push_back({"name count 0x7FFFFFFF", name});
    auto truncated = simple();
    // Drops the four bytes just before the trailing offset, so the directory is shorter while the
    // offset stays last.
    truncated.erase(truncated.end() - 8, truncated.end() - 4);
    cases.push_back({"directory cut short", truncated});
    {
        karpack::KarWriter writer;
        writer.AddPackedFile(u"file", std::u16string(40, u'M'), TextBytes("x"), 1);
        cases.push_back({"40-unit method name", test::BuildArchive(writer)});
    }
    {
        karpack::KarWriter writer;
        std::u16string deep;
        for (int i = 0; i < 600; ++i) deep += u"d\\";
        writer.AddFile(deep + u"file", TextBytes("x"));
        cases.push_back({"600 nested folders", test::BuildArchive(writer)});
    }
    {
        karpack::KarWriter writer;
        writer.AddFile(u"file", TextBytes("x"));
        // A size of 5000 for a one-byte entry runs its data past the start of the directory; the
        // same writer is rebuilt with 0x80000000, which is negative as an int32_t.
        writer.Root().files[0].size = 5000;
        cases.push_back({"data past the directory", test::BuildArchive(writer)});
        writer.Root().files[0].size = 0x80000000u;
        cases.push_back({"size of 2 GiB", test::BuildArchive(writer)});
    }
    // The eight header bytes alone, with no directory and no offset.
    cases.push_back({"header alone", TextBytes(std::string("KAR-3\x1A\0\0", 8))});

    for (const Case& c : cases) {
        // Cleared each round so the expected line must come from this case's archive.
        log.Clear();
        EXPECT_EQ(Open(c.bytes), nullptr) << c.what;
        EXPECT_TRUE(log.Has(u"无法支持或已损坏的KAR文件<" + path + u">")) << c.what;
    }
}

// A chain of folders in which each claims as many sub-folders as the rest of the directory could
// hold, then a megabyte of zero bytes (each 12 of them an empty folder record): every count passes
// the check against the bytes left, yet the directory holds one tree's worth of records. The
// archive is refused, and the memory it took stays a small multiple of its size.
TEST_F(KAR3Test, ClaimedFoldersCostNothingUntilTheyAreRead) {
    const int depth = 300;
    const size_t padding = 1 << 20;
    // The chain takes 8 bytes for the root (name count 0 plus folder count) and 10 for each of the
    // 300 levels (name count, one UTF-16 unit, folder count): 8 + 3000 + 1048576 = 1051584 bytes.
    const size_t directory = 8 + 10 * size_t(depth) + padding;
    std::vector<uint8_t> bytes = TextBytes(std::string("KAR-3\x1A\0\0", 8));
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (int level = 0; level <= depth; ++level) {
        if (level == 0) {
            put32(0);  // the root's empty name
        } else {
            put32(1);
            bytes.push_back('d');
            bytes.push_back(0);
        }
        // Bytes of the directory consumed once this count is read. At level 0, bytes.size() is 12,
        // so read = 8 and the claim is (1051584 - 8) / 12 = 87631 folders.
        size_t read = bytes.size() + 4 - 8;
        // The deepest level claims 1048576 / 12 = 87381 folders, which the zero padding supplies.
        put32(level < depth ? static_cast<uint32_t>((directory - read) / 12) : static_cast<uint32_t>(padding / 12));
        if (level == depth) break;
    }
    bytes.resize(bytes.size() + padding, 0);
    // Confirms the layout: 8 header bytes followed by exactly the directory.
    ASSERT_EQ(bytes.size(), 8 + directory);
    // The trailing offset 8 places the directory right after the header.
    put32(8);

    int64_t before = kestrin_test::PeakResidentBytes();
    EXPECT_EQ(Open(bytes), nullptr);
    // Peak growth must stay under 64 MiB (67108864 bytes) for an archive of about 1 MiB.
    EXPECT_LT(kestrin_test::PeakResidentBytes() - before, int64_t(64) << 20);
    EXPECT_TRUE(log.Has(u"无法支持或已损坏的KAR文件<" + path + u">"));
}

// Five open-and-delete rounds; each reset must return without waiting for the loader thread.
TEST_F(KAR3Test, DeletingRightAfterOpeningIsImmediate) {
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddFile(u"a", TextBytes("a")));
    for (int round = 0; round < 5; ++round) {
        auto kar = Open(writer);
        ASSERT_NE(kar, nullptr);
        // Its loader thread is stopped, not waited out (KarLoadThread.StopsAtOnce shows the wake).
        kar.reset();
    }
}

}  // namespace
}  // namespace qel
