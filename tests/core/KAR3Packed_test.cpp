// Packed entries, unpacked through the compression bridge and the Zip plug-in of the Plug-Ins folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/ArchiveFixtures.h"
#include "engine/core/Compress.h"
#include "engine/core/KAR3.h"
#include "engine/core/Stream.h"
#include "engine/core/SystemPaths.h"
#include "support/LogRecorder.h"
#include "support/PeakMemory.h"

namespace qel {
namespace {

using test::TextBytes;

// Compresses into a buffer 1024 bytes larger than the input; a result of zero or less gives an
// empty vector, which callers assert against.
std::vector<uint8_t> Pack(const char16_t* method, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> packed(data.size() + 1024);
    int32_t size = Compress(method, data.data(), static_cast<int32_t>(data.size()), packed.data(),
                            static_cast<int32_t>(packed.size()), 0);
    packed.resize(size > 0 ? size : 0);
    return packed;
}

std::vector<uint8_t> Zip(const std::vector<uint8_t>& data) { return Pack(u"Zip", data); }

// Repeats one sentence and cuts it to the exact size, so the data is repetitive enough for Zip to
// pack it smaller.
std::vector<uint8_t> Text(size_t size) {
    std::vector<uint8_t> bytes;
    while (bytes.size() < size) {
        for (char c : std::string("the story goes on, line after line; ")) bytes.push_back(static_cast<uint8_t>(c));
    }
    bytes.resize(size);
    return bytes;
}

class KAR3PackedTest : public ::testing::Test {
protected:
    // Runs once for the suite and points PlugInsFolder at Plug-Ins under KESTRIN_BIN_DIR, or under
    // the current folder when that variable is unset, so Compress and the reader can reach the
    // plug-ins.
    static void SetUpTestSuite() {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        SetSystemString(PlugInsFolder, (platform::DecodeUtf8(bin != nullptr ? bin : ".") + u"/Plug-Ins").c_str());
    }
    // Sorts the writer's entries before the archive is built, writes it into the temporary folder,
    // and opens it with OpenKAR.
    std::unique_ptr<KAR> Open(karpack::KarWriter& writer) {
        writer.Sort();
        test::WriteHostFile(folder.Path() / "packed.kar", test::BuildArchive(writer));
        return OpenKAR(folder.Wide("packed.kar").c_str());
    }

    test::TempFolder folder;
    test::LogRecorder log;
};

TEST_F(KAR3PackedTest, PackedEntriesReadAlikeInMemoryOrAsStreams) {
    std::vector<uint8_t> data = Text(5000);
    std::vector<uint8_t> packed = Zip(data);
    ASSERT_FALSE(packed.empty());
    ASSERT_LT(packed.size(), data.size());
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddPackedFile(u"Story\\Data", u"Zip", packed, 5000));
    auto kar = Open(writer);
    ASSERT_NE(kar, nullptr);

    for (bool into_memory : {true, false}) {
        // Reading into memory and reading as a stream must both start at position 0 and give the
        // same bytes.
        auto stream = kar->OpenFile(u"Story\\Data", into_memory);
        ASSERT_NE(stream, nullptr) << into_memory;
        EXPECT_EQ(stream->GetPosition(), 0);
        EXPECT_EQ(test::ReadStream(*stream), data) << into_memory;
    }
    std::unique_ptr<uint8_t[]> buffer;
    int32_t size = 0;
    // The name is given here in other letter case, and the lookup still finds the entry.
    ASSERT_TRUE(kar->LoadFile(u"story\\data", buffer, size));
    EXPECT_EQ(std::vector<uint8_t>(buffer.get(), buffer.get() + size), data);

    KarFileHandle file = kar->FindFile(u"story\\data", &size);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(size, 5000);
    std::vector<uint8_t> whole(5000);
    // The pair 0, 0 reads the whole entry; a real part, at offset 0 or 1, is refused for a packed
    // entry and logged with the name and the pair.
    ASSERT_TRUE(kar->ReadFilePart(file, 0, 0, whole.data()));
    EXPECT_EQ(whole, data);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_FALSE(kar->ReadFilePart(file, 0, 4999, whole.data()));
    EXPECT_FALSE(kar->ReadFilePart(file, 1, 4999, whole.data()));
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u"压缩的文件不能只读取一部分<data>,<0,4999>",
                                                         u"压缩的文件不能只读取一部分<data>,<1,4999>"}));
}

TEST_F(KAR3PackedTest, EntriesThatCannotBeUnpackedFailCleanly) {
    std::vector<uint8_t> packed = Zip(Text(3000));
    std::vector<uint8_t> damaged = packed;
    // Keeping only the first half of the packed bytes makes unpacking fail.
    damaged.resize(damaged.size() / 2);
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddPackedFile(u"picture", u"Jpeg2000", packed, 3000));  // no such plug-in
    ASSERT_TRUE(writer.AddPackedFile(u"cut", u"Zip", damaged, 3000));
    ASSERT_TRUE(writer.AddPackedFile(u"long", u"Zip", packed, 3001));  // unpacks one byte short
    ASSERT_TRUE(writer.AddPackedFile(u"stored", u"NoMethod", TextBytes("as it is"), 8));
    auto kar = Open(writer);
    ASSERT_NE(kar, nullptr);

    // Each bad entry must fail both ways of opening and through LoadFile, leaving the buffer null
    // and logging a line that names the entry and its method.
    for (const char16_t* name : {u"picture", u"cut", u"long"}) {
        log.Clear();
        std::unique_ptr<uint8_t[]> buffer;
        int32_t size = -1;
        EXPECT_EQ(kar->OpenFile(name, true), nullptr);
        EXPECT_EQ(kar->OpenFile(name, false), nullptr);
        EXPECT_FALSE(kar->LoadFile(name, buffer, size));
        EXPECT_EQ(buffer, nullptr);
        std::u16string method = name == std::u16string(u"picture") ? u"Jpeg2000" : u"Zip";
        std::u16string line = u"解压文件<" + std::u16string(name) + u">失败，使用的是<" + method + u">压缩算法！";
        EXPECT_TRUE(log.Has(line)) << "line for entry " << (name == std::u16string(u"picture") ? "picture" : "zip");
    }
    // An unknown method name is read as stored bytes instead of failing.
    auto stored = kar->OpenFile(u"stored", true);
    ASSERT_NE(stored, nullptr) << "an unknown method reads as stored";
    EXPECT_EQ(test::ReadStream(*stored), TextBytes("as it is"));
}

// An entry whose declared size is far beyond what its packed bytes can give by its method is
// refused before its memory is taken; one that packs as tightly as the method allows still reads.
TEST_F(KAR3PackedTest, DeclaredSizesAreBoundedByWhatThePackedBytesCanGive) {
    // Four MiB of zeros pack very tightly; the one-byte "bomb" states a size of 0x7FFFFFFF.
    std::vector<uint8_t> zeros(4 << 20, 0);
    std::vector<uint8_t> tight = Zip(zeros);
    ASSERT_FALSE(tight.empty());
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddPackedFile(u"bomb", u"Zip", Zip(TextBytes("x")), 0x7FFFFFFFu));
    ASSERT_TRUE(writer.AddPackedFile(u"zeros", u"Zip", tight, static_cast<uint32_t>(zeros.size())));
    auto kar = Open(writer);
    ASSERT_NE(kar, nullptr);

    int64_t before = kestrin_test::PeakResidentBytes();
    std::unique_ptr<uint8_t[]> buffer;
    int32_t size = -1;
    EXPECT_EQ(kar->OpenFile(u"bomb", true), nullptr);
    EXPECT_FALSE(kar->LoadFile(u"bomb", buffer, size));
    // Peak memory grows by less than 64 MiB, so the stated size was refused before any buffer for
    // it was taken.
    EXPECT_LT(kestrin_test::PeakResidentBytes() - before, int64_t(64) << 20);
    // One error line comes from OpenFile and one from LoadFile.
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>(2, u"解压文件<bomb>失败，使用的是<Zip>压缩算法！"));

    ASSERT_TRUE(kar->LoadFile(u"zeros", buffer, size));
    EXPECT_EQ(std::vector<uint8_t>(buffer.get(), buffer.get() + size), zeros);
}

// Packed entries are unpacked whole in memory, so their stated size is bounded by the reader
// whatever their method could give: a Bzip2 entry of a few hundred bytes that unpacks to more is
// refused before its memory is taken, one at the bound still reads.
TEST_F(KAR3PackedTest, PackedEntriesAboveTheUnpackedBoundAreRefused) {
    // One byte over the bound, all zeros, still packs with Bzip2 to under 1000 bytes; dropping the
    // last byte gives data exactly at the bound.
    std::vector<uint8_t> zeros(KAR3::kMaxUnpackedBytes + 1, 0);
    const std::vector<uint8_t> over = Pack(u"Bzip2", zeros);
    zeros.pop_back();
    const std::vector<uint8_t> at = Pack(u"Bzip2", zeros);
    ASSERT_FALSE(over.empty());
    ASSERT_LT(over.size(), 1000u);
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddPackedFile(u"over", u"Bzip2", over, KAR3::kMaxUnpackedBytes + 1));
    ASSERT_TRUE(writer.AddPackedFile(u"at", u"Bzip2", at, KAR3::kMaxUnpackedBytes));
    auto kar = Open(writer);
    ASSERT_NE(kar, nullptr);
    std::unique_ptr<uint8_t[]> buffer;
    int32_t size = -1;
    EXPECT_EQ(kar->OpenFile(u"over", true), nullptr);
    EXPECT_FALSE(kar->LoadFile(u"over", buffer, size));
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>(2, u"解压文件<over>失败，使用的是<Bzip2>压缩算法！"));
    ASSERT_TRUE(kar->LoadFile(u"at", buffer, size));
    EXPECT_EQ(size, int32_t(KAR3::kMaxUnpackedBytes));
    // Every byte read back is zero, so the entry at the bound unpacked in full.
    EXPECT_EQ(std::count(buffer.get(), buffer.get() + size, 0), size);
}

}  // namespace
}  // namespace qel
