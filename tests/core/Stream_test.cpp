/*
 * Tests the Stream interface and its memory, file and windowed forms. One parameterized suite runs
 * the same seek, read and string checks on each kind over 100 counting bytes. The Window kind
 * keeps its backing memory stream in the fixture's parent slot, so that stream outlives the
 * PartStream over it. Further tests fix MemStream growth and clamping, the count-prefixed
 * memory-block and string forms, PartStream bounds, FileStream open modes and reads from two
 * threads. StreamFolder gives each test a fresh temporary folder, removes it in TearDown, and
 * turns host paths into char16_t paths.
 */
#include "engine/core/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/MemStream.h"
#include "engine/core/PartStream.h"
#include "engine/core/String.h"
#include "support/LogRecorder.h"
#include "support/TextPrinters.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Narrows each int to one byte, so tests can list bytes as plain numbers; values above 255 wrap.
std::vector<unsigned char> ByteValues(std::initializer_list<int> values) {
    std::vector<unsigned char> out;
    for (int v : values) out.push_back(static_cast<unsigned char>(v));
    return out;
}

// Byte i holds i mod 256, so in a 100-byte stream the byte read at offset k equals k, and the
// tests check positions through the values read.
std::vector<unsigned char> Counting(int count) {
    std::vector<unsigned char> out(count);
    for (int i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(i);
    return out;
}

// A memory stream holding bytes, positioned at 0.
std::unique_ptr<MemStream> MemoryWith(const std::vector<unsigned char>& bytes) {
    auto stream = std::make_unique<MemStream>();
    // An empty vector writes nothing, and the stream keeps position -1 even after SetPosition(0),
    // as the "at the end" ReadString case expects.
    if (!bytes.empty()) stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream->SetPosition(0);
    return stream;
}

std::vector<unsigned char> Contents(const MemStream& stream) {
    auto* data = static_cast<const unsigned char*>(stream.GetBuffer());
    // GetBuffer is null for a stream with no data (for example after loading a zero count), so
    // that case yields an empty vector instead of building one from a null range.
    return data != nullptr ? std::vector<unsigned char>(data, data + stream.GetSize()) : std::vector<unsigned char>();
}

class StreamFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Joining the random seed and the test name gives each test its own folder; remove_all
        // first clears anything left by an earlier run with the same seed.
        folder = fs::temp_directory_path() /
                 ("kestrin-stream-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

public:
    std::u16string PathOf(const std::string& name) const {
        // Each byte of the host path becomes one char16_t unit.
        std::string host = (folder / name).string();
        return std::u16string(host.begin(), host.end());
    }
    std::u16string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) const {
        // Binary mode writes the bytes exactly as given; the wide path is returned for the stream
        // constructors.
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return PathOf(name);
    }

    fs::path folder;
};

// ---- the same behaviour of every stream over 100 bytes --------------------------------------------

struct StreamKind {
    const char* name;
    // Receives the fixture (for file paths) and a slot where a kind can park a parent stream that
    // must live as long as the stream it returns.
    std::function<std::unique_ptr<Stream>(StreamFolder&, std::unique_ptr<Stream>&)> make;
};

class EveryStream : public StreamFolder, public ::testing::WithParamInterface<StreamKind> {
protected:
    std::unique_ptr<Stream> Make() { return GetParam().make(*this, parent); }
    // A fixture member, so it is destroyed with the fixture, after the test body has released the
    // stream made from it.
    std::unique_ptr<Stream> parent;
};

// Trace: Seek(-4, End) lands on 96 and a 16-byte read gets only the 4 bytes left; at the end a
// read gives 0. From 10, Seek(+5) reaches 15 and three bytes 15..17 leave the position at 18.
// ReadAt reads at 50 without moving it, clips to 1 byte at 99, gives 0 at Size, and a negative
// count gives -1.
TEST_P(EveryStream, SeeksReadsAndStopsAtTheEnd) {
    std::unique_ptr<Stream> stream = Make();
    ASSERT_EQ(stream->Size, 100);
    EXPECT_EQ(stream->Seek(-4, SeekOrigin::End), 96);
    unsigned char buffer[16];
    EXPECT_EQ(stream->Read(buffer, 16), 4);
    EXPECT_EQ(buffer[0], 96);
    EXPECT_EQ(stream->Read(buffer, 16), 0);
    stream->Position = 10;
    EXPECT_EQ(stream->Position, 10);
    EXPECT_EQ(stream->Seek(5, SeekOrigin::Current), 15);
    EXPECT_EQ(stream->Read(buffer, 3), 3);
    EXPECT_EQ(buffer[2], 17);
    EXPECT_EQ(stream->ReadAt(50, buffer, 2), 2);
    EXPECT_EQ(buffer[1], 51);
    EXPECT_EQ(stream->GetPosition(), 18);
    EXPECT_EQ(stream->ReadAt(99, buffer, 8), 1);
    EXPECT_EQ(stream->ReadAt(100, buffer, 8), 0);
    EXPECT_EQ(stream->Read(buffer, -1), -1);
}

TEST_P(EveryStream, StringFormsRoundTripAndRefuseBadCounts) {
    std::unique_ptr<Stream> stream = Make();
    stream->SetPosition(0);
    // A one-byte probe tells writable kinds from read-only ones; the probe byte is overwritten by
    // the string that follows.
    if (stream->Write("x", 1) != 1) GTEST_SKIP() << "read-only";
    stream->SetPosition(0);
    // WriteString stores a 4-byte count and then the UTF-16 units; WriteText(nullptr) stores a
    // zero count, which reads back as 0 with an empty string.
    ASSERT_TRUE(stream->WriteString(String(u"中文ab")));
    ASSERT_TRUE(stream->WriteText(nullptr));
    stream->SetPosition(0);
    String text(u"old");
    // The result is the number of units read: two CJK characters plus "ab" make 4.
    EXPECT_EQ(stream->ReadString(text), 4);
    EXPECT_EQ(text, String(u"中文ab"));
    EXPECT_EQ(stream->ReadString(text), 0);
    EXPECT_TRUE(text.IsEmpty());

    // At the end: -1, the string and the position stay.
    stream->Seek(0, SeekOrigin::End);
    text = u"kept";
    // At the end ReadString fails without touching the string or the position.
    EXPECT_EQ(stream->ReadString(text), -1);
    EXPECT_EQ(text, String(u"kept"));
    EXPECT_EQ(stream->Position, stream->Size);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryStream,
    ::testing::Values(
        StreamKind{"Memory", [](StreamFolder&, std::unique_ptr<Stream>&) -> std::unique_ptr<Stream> { return MemoryWith(Counting(100)); }},
        StreamKind{"File",
             [](StreamFolder& t, std::unique_ptr<Stream>&) -> std::unique_ptr<Stream> {
                 // The file is created with the counting bytes and opened read-write, so it also
                 // runs the string test.
                 return std::make_unique<FileStream>(t.WriteFile("f", Counting(100)).c_str(), kFileOpenReadWrite);
             }},
        StreamKind{"Window",
             [](StreamFolder&, std::unique_ptr<Stream>& parent) -> std::unique_ptr<Stream> {
                 // Seven 0xEE bytes before and nine after the counting bytes, so a window read
                 // that strays past either edge would see 0xEE; the window starts at 7, holds 100
                 // bytes, and false makes it writable.
                 std::vector<unsigned char> bytes(7, 0xEE);
                 for (unsigned char b : Counting(100)) bytes.push_back(b);
                 bytes.insert(bytes.end(), 9, 0xEE);
                 parent = MemoryWith(bytes);
                 return std::make_unique<PartStream>(parent.get(), 7, 100, false);
             }}),
    [](const ::testing::TestParamInfo<StreamKind>& info) { return std::string(info.param.name); });

// ---- memory streams ------------------------------------------------------------------------------

TEST(MemStream, FixedStreamsCutWritesAndGrowableOnesGrowExactly) {
    // A fixed 10-byte stream: 20 bytes written at 4 keep only 6, a write at the end takes 0, and
    // SetSize(30) is ignored.
    MemStream fixed(10, true);
    fixed.SetPosition(4);
    std::vector<unsigned char> twenty(20, 0xAB);
    EXPECT_EQ(fixed.Write(twenty.data(), 20), 6);
    EXPECT_EQ(fixed.GetSize(), 10);
    EXPECT_EQ(fixed.Write(twenty.data(), 1), 0);
    fixed.SetSize(30);
    EXPECT_EQ(fixed.GetSize(), 10);

    std::unique_ptr<MemStream> growable = MemoryWith(Counting(10));
    growable->SetPosition(8);
    // At 8 in a 10-byte stream, 5 bytes overwrite 8 and 9 and append 3, so size and position
    // become exactly 13 and byte 7 is untouched.
    EXPECT_EQ(growable->Write(twenty.data(), 5), 5);
    EXPECT_EQ(growable->GetSize(), 13);
    EXPECT_EQ(growable->GetPosition(), 13);
    EXPECT_EQ(Contents(*growable)[7], 7);
    EXPECT_EQ(Contents(*growable)[8], 0xAB);

    MemStream empty;
    // A new stream reports position -1 until its first write, which sets both size and position to
    // 3.
    EXPECT_EQ(empty.GetPosition(), -1);
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.Write(twenty.data(), 3), 3);
    EXPECT_EQ(empty.GetSize(), 3);
    EXPECT_EQ(empty.GetPosition(), 3);
}

// Many small writes (a tree or a list saved into memory) reallocate the buffer about log2(size)
// times; the size, the contents and the memory-block form stay those of the bytes written.
TEST(MemStream, SmallWritesGrowTheBufferGeometrically) {
    // 40000 writes of 3 bytes make 120000 bytes; the bound of 19 allows about two growth steps
    // beyond the log2 figure.
    constexpr int kWrites = 40000;  // 120,000 bytes, log2: 16.9
    MemStream stream;
    int reallocations = 0;
    for (int i = 0; i < kWrites; ++i) {
        const unsigned char three[3] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 0xEE};
        const int64_t before = stream.GetCapacity();
        ASSERT_EQ(stream.Write(three, 3), 3);
        // Each change of capacity counts as one reallocation.
        reallocations += stream.GetCapacity() != before;
        ASSERT_EQ(stream.GetSize(), 3 * (i + 1));
    }
    EXPECT_LE(reallocations, 19);
    EXPECT_GE(stream.GetCapacity(), stream.GetSize());
    EXPECT_EQ(stream.GetPosition(), 3 * kWrites);
    std::vector<unsigned char> bytes = Contents(stream);
    ASSERT_EQ(bytes.size(), size_t(3 * kWrites));
    // Write 513 stored 513 & 0xFF = 1 and 513 >> 8 = 2 at offset 3 * 513.
    EXPECT_EQ(bytes[3 * 513], 1);
    EXPECT_EQ(bytes[3 * 513 + 1], 2);
    EXPECT_EQ(bytes.back(), 0xEE);
    stream.SetPosition(stream.GetSize());
    EXPECT_EQ(stream.Read(bytes.data(), 1), 0);  // nothing past the size

    MemStream block;
    ASSERT_TRUE(stream.SaveToStream(&block));
    // The memory-block form is a 4-byte count followed by the data.
    EXPECT_EQ(block.GetSize(), 4 + 3 * kWrites);
    // A size set, a write over the end after it, and a clear: the buffer as the size asks.
    stream.SetSize(10);
    // SetSize trims the capacity to exactly 10; growing to 12 zero-fills; 3 bytes written at 11
    // make 14; Clear releases the buffer; a fixed stream's capacity is its fixed size.
    EXPECT_EQ(stream.GetCapacity(), 10);
    stream.SetSize(12);
    EXPECT_EQ(Contents(stream)[11], 0);
    stream.SetPosition(11);
    ASSERT_EQ(stream.Write("xyz", 3), 3);
    EXPECT_EQ(stream.GetSize(), 14);
    EXPECT_EQ(Contents(stream)[13], 'z');
    stream.Clear();
    EXPECT_EQ(stream.GetCapacity(), 0);
    MemStream fixed(8, true);
    EXPECT_EQ(fixed.GetCapacity(), 8);
}

TEST(MemStream, PositionAndSizeClamp) {
    std::unique_ptr<MemStream> stream = MemoryWith(Counting(10));
    stream->SetPosition(2);
    // Origin 7 is none of the known ones, so it counts from position 2: 2 + 5 = 7.
    EXPECT_EQ(stream->Seek(5, static_cast<SeekOrigin>(7)), 7);  // an unknown origin counts from the position
    stream->SetPosition(-5);
    // SetPosition clamps into [0, size]: -5 becomes 0 and 50 becomes 10.
    EXPECT_EQ(stream->GetPosition(), 0);
    stream->SetPosition(50);
    EXPECT_EQ(stream->GetPosition(), 10);
    stream->SetSize(4);
    EXPECT_EQ(stream->GetSize(), 4);
    // Shrinking the size pulls the position back to it; growing to 6 zero-fills bytes 4 and 5; a
    // negative size is ignored, and Create refuses a negative size.
    EXPECT_EQ(stream->GetPosition(), 4);
    stream->SetSize(6);
    EXPECT_EQ(Contents(*stream), ByteValues({0, 1, 2, 3, 0, 0}));
    stream->SetSize(-1);
    EXPECT_EQ(stream->GetSize(), 6);
    EXPECT_FALSE(MemStream().Create(-1, false));
}

TEST(MemStream, MemoryBlockForm) {
    MemStream target;
    ASSERT_TRUE(MemoryWith(Counting(5))->SaveToStream(&target));
    // The count 5 comes first as four little-endian bytes, then the five data bytes.
    EXPECT_EQ(Contents(target), ByteValues({5, 0, 0, 0, 0, 1, 2, 3, 4}));
    target.SetPosition(0);
    MemStream copy;
    ASSERT_TRUE(copy.LoadFromStream(&target));
    EXPECT_EQ(Contents(copy), Counting(5));

    // A zero count loads with success and leaves no buffer at all.
    EXPECT_TRUE(copy.LoadFromStream(MemoryWith(ByteValues({0, 0, 0, 0})).get()));
    EXPECT_EQ(copy.GetBuffer(), nullptr);
    EXPECT_EQ(copy.GetSize(), 0);

    // A size beyond what the source holds is refused without allocating it.
    test::LogRecorder log;
    // The count claims 0x7FFFFFFF bytes but two follow: the load fails with no buffer, the source
    // ends at 6, and one info line is logged. A 2-byte count and a null source also fail.
    std::unique_ptr<MemStream> lying = MemoryWith(ByteValues({0xFF, 0xFF, 0xFF, 0x7F, 1, 2}));
    EXPECT_FALSE(copy.LoadFromStream(lying.get()));
    EXPECT_EQ(copy.GetBuffer(), nullptr);
    EXPECT_EQ(lying->GetPosition(), 6);
    EXPECT_EQ(log.Infos().size(), 1u);
    EXPECT_FALSE(copy.LoadFromStream(MemoryWith(ByteValues({1, 0})).get()));
    EXPECT_FALSE(copy.LoadFromStream(nullptr));
}

// ---- string forms ---------------------------------------------------------------------------------

TEST(StringForm, BytesAreLittleEndianAndTheEmptyStringIsItsCount) {
    MemStream stream;
    ASSERT_TRUE(stream.WriteString(String()));
    ASSERT_TRUE(stream.WriteText(u"A中"));
    // The empty string is just a zero count; "A中" is count 2 and then each unit low byte first.
    EXPECT_EQ(Contents(stream), ByteValues({0, 0, 0, 0, 2, 0, 0, 0, 0x41, 0, 0x2D, 0x4E}));
}

TEST(StringForm, ReadStringFailuresLeaveTheStringAsItWas) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int64_t position_after;
    };
    // position_after is how far each failing ReadString read: nothing on an empty stream, the 2
    // bytes of a short count, the whole 8 bytes when units run out, and the count (plus what
    // follows it) for counts too large.
    const Case cases[] = {
        {"at the end", {}, -1},
        {"count cut short", {3, 0}, 2},
        {"count beyond the data", {3, 0, 0, 0, 0x41, 0, 0x42, 0}, 8},
        {"count of 2^31", {0, 0, 0, 0x80, 0x41, 0}, 6},
        {"huge count", {0xFF, 0xFF, 0xFF, 0x7F}, 4},
    };
    test::LogRecorder log;
    for (const Case& c : cases) {
        std::unique_ptr<MemStream> stream = MemoryWith(c.bytes);
        String text(u"kept");
        EXPECT_EQ(stream->ReadString(text), -1) << c.name;
        EXPECT_EQ(text, String(u"kept")) << c.name;
        EXPECT_EQ(stream->GetPosition(), c.position_after) << c.name;
    }
    // At the end of the data is where every reader stops: that is no error worth a line.
    EXPECT_EQ(log.Infos().size(), 3u);
}

TEST(StringForm, ReadTextNeverWritesPastItsBuffer) {
    std::vector<unsigned char> bytes = {3, 0, 0, 0, 0x41, 0, 0x42, 0, 0x43, 0};
    char16_t buffer[8];
    // The size given includes the terminator: 3 units plus a zero fit in 4.
    EXPECT_EQ(MemoryWith(bytes)->ReadText(buffer, 4), 3);
    EXPECT_EQ(std::u16string(buffer), u"ABC");

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    std::unique_ptr<MemStream> small = MemoryWith(bytes);
    // One unit too small: the call fails, writes only a terminator at buffer[0] and leaves the
    // rest alone.
    EXPECT_EQ(small->ReadText(buffer, 3), -1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], u'#');

    EXPECT_EQ(MemoryWith(ByteValues({0, 0, 0, 0}))->ReadText(buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
    // 0xFFFFFFFE read as a signed count is -2 and is refused, as is a count of 5 with one unit
    // present, and a null buffer.
    EXPECT_EQ(MemoryWith(ByteValues({0xFE, 0xFF, 0xFF, 0xFF}))->ReadText(buffer, 8), -1);  // "negative" counts
    EXPECT_EQ(MemoryWith(ByteValues({5, 0, 0, 0, 0x41, 0}))->ReadText(buffer, 8), -1);
    EXPECT_EQ(MemoryWith(bytes)->ReadText(nullptr, 8), -1);
}

// A stream that takes limit bytes and then refuses: the write paths must report it.
class FailingStream : public MemStream {
public:
    explicit FailingStream(int32_t limit_in) : limit(limit_in) {}
    // Clamps each write to what is left of limit and returns -1 once nothing is left, so a write
    // can be cut short part way.
    int32_t Write(const void* buffer, int32_t count) override {
        if (count > limit) count = limit;
        limit -= count;
        return count > 0 ? MemStream::Write(buffer, count) : -1;
    }
    int32_t limit;
};

TEST(StringForm, WritesReportAStreamThatStopsTakingBytes) {
    // "abcd" needs 4 + 8 = 12 bytes and the block of 4 bytes needs 8; each limit here stops during
    // the count or the data, so both writers must fail, while exactly 12 is enough.
    for (int32_t limit : {0, 3, 4, 7}) {
        FailingStream stream(limit);
        EXPECT_FALSE(stream.WriteString(String(u"abcd"))) << limit;
        FailingStream block(limit);
        EXPECT_FALSE(MemoryWith(Counting(4))->SaveToStream(&block)) << limit;
    }
    FailingStream exact(12);
    EXPECT_TRUE(exact.WriteString(String(u"abcd")));
}

// ---- windows --------------------------------------------------------------------------------------

TEST(PartStream, ReadsOnlyItsWindowAndLeavesTheParentAlone) {
    std::unique_ptr<MemStream> parent = MemoryWith(Counting(200));
    parent->SetPosition(3);
    // A read-only window over parent bytes 100..109: reads of 4, then 6, then 0, with the parent's
    // own position still 3 afterwards; writes are refused and the position clamps into [0, 10].
    PartStream window(parent.get(), 100, 10, true);
    unsigned char buffer[32];
    EXPECT_EQ(window.Read(buffer, 4), 4);
    EXPECT_EQ(buffer[0], 100);
    EXPECT_EQ(window.Read(buffer, 32), 6);
    EXPECT_EQ(buffer[5], 109);
    EXPECT_EQ(window.Read(buffer, 32), 0);
    EXPECT_EQ(parent->GetPosition(), 3);
    EXPECT_EQ(window.Write(buffer, 1), -1);
    window.SetPosition(-3);
    EXPECT_EQ(window.GetPosition(), 0);
    window.SetPosition(11);
    EXPECT_EQ(window.GetPosition(), 10);

    PartStream writable(parent.get(), 100, 10, false);
    writable.SetPosition(8);
    unsigned char ones[4] = {1, 1, 1, 1};
    // At 8 in a 10-byte window only 2 of 4 bytes fit; they land on parent bytes 108 and 109, and
    // 110 keeps its value.
    EXPECT_EQ(writable.Write(ones, 4), 2);
    EXPECT_EQ(Contents(*parent)[109], 1);
    EXPECT_EQ(Contents(*parent)[110], 110);
}

// ---- files ----------------------------------------------------------------------------------------

using FileStreamTest = StreamFolder;

TEST_F(FileStreamTest, OpenModes) {
    std::u16string path = PathOf("modes.bin");
    test::LogRecorder log;
    FileStream file;
    // The failed open logs one info line naming the mode, the path and error code 2; an unknown
    // mode logs an error instead and leaves the file closed.
    EXPECT_FALSE(file.Open(path.c_str(), 2));  // must exist
    ASSERT_EQ(log.Infos().size(), 1u);
    EXPECT_EQ(log.Infos()[0], u"打开文件<2><" + path + u">失败！Windows错误代码:2");

    EXPECT_FALSE(file.Open(path.c_str(), 3));
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>{u"打开文件<" + path + u">使用了未知的打开方式:3"});
    EXPECT_FALSE(file.IsOpen());

    ASSERT_TRUE(file.Open(path.c_str(), 4));  // created
    EXPECT_EQ(file.Write("abcdef", 6), 6);
    ASSERT_TRUE(file.Open(path.c_str(), 6));  // kept
    EXPECT_EQ(file.GetSize(), 6);
    // Seeking before the start fails and leaves the position at 0, and SetSize(2) leaves the file
    // at 6 bytes.
    EXPECT_EQ(file.Seek(-2, SeekOrigin::Current), -1);
    EXPECT_EQ(file.GetPosition(), 0);
    file.SetSize(2);
    EXPECT_EQ(file.GetSize(), 6);
    ASSERT_TRUE(file.Open(path.c_str(), 2));
    char read[8];
    EXPECT_EQ(file.Write("x", 1), -1);  // read-only
    EXPECT_EQ(file.Read(read, 8), 6);
    // Create empties the existing file; after Close, Read, GetSize and Seek each return -1.
    // PathOf("") names the folder itself, which cannot be opened.
    ASSERT_TRUE(file.Create(path.c_str()));  // truncated
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_TRUE(file.Flush());
    file.Close();
    EXPECT_EQ(file.Read(read, 1), -1);
    EXPECT_EQ(file.GetSize(), -1);
    EXPECT_EQ(file.Seek(0, SeekOrigin::Begin), -1);
    EXPECT_FALSE(file.Open(PathOf("").c_str(), 2));  // a folder
}

TEST_F(FileStreamTest, LoadFromFileTakesTheWholeFile) {
    MemStream memory;
    // The whole 300-byte file is loaded; an empty file loads as size 0; a missing file fails and
    // leaves no buffer, with its log caught by the recorder.
    ASSERT_TRUE(memory.LoadFromFile(WriteFile("whole.bin", Counting(300)).c_str()));
    EXPECT_EQ(Contents(memory), Counting(300));
    EXPECT_TRUE(memory.LoadFromFile(WriteFile("empty.bin", {}).c_str()));
    EXPECT_EQ(memory.GetSize(), 0);
    test::LogRecorder log;
    EXPECT_FALSE(memory.LoadFromFile(PathOf("missing.bin").c_str()));
    EXPECT_EQ(memory.GetBuffer(), nullptr);
}

// Windows of one file read from two threads at once each see their own bytes.
TEST_F(FileStreamTest, WindowsOfOneFileReadFromTwoThreads) {
    const int kSize = 1 << 20;
    std::vector<unsigned char> bytes(kSize);
    // i * 7 + i / 256 makes the two halves differ, so a window reading the wrong half fails the
    // check.
    for (int i = 0; i < kSize; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    FileStream file(WriteFile("shared.bin", bytes).c_str(), kFileOpenRead);
    ASSERT_TRUE(file.IsOpen());
    // Each thread builds its own PartStream over the shared FileStream and reads its half 20 times
    // in 4096-byte pieces; a mismatch clears only that thread's flag, checked after both joins.
    auto read_window = [&](uint64_t start, bool* same) {
        PartStream window(&file, start, kSize / 2, true);
        std::vector<unsigned char> got(kSize / 2);
        for (int round = 0; round < 20; ++round) {
            window.SetPosition(0);
            for (int done = 0; done < kSize / 2; done += 4096) window.Read(got.data() + done, 4096);
            if (!std::equal(got.begin(), got.end(), bytes.begin() + start)) *same = false;
        }
    };
    bool first = true, second = true;
    std::thread a(read_window, 0, &first);
    std::thread b(read_window, kSize / 2, &second);
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

}  // namespace
}  // namespace qel
