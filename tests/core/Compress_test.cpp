/*
 * Tests how compression algorithm names map to ids and how the bridge loads compression plug-ins
 * and calls them. The fixture serves, from one temporary folder, links to the build's Compress.*
 * libraries and to misbehaving fixture libraries. A log recorder checks which lines the bridge
 * writes: one set per failed load, none on later calls, and none for rejected arguments or unknown
 * names. The last test round-trips real data through each working plug-in in plain and image form.
 */
#include "engine/core/Compress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"
#include "support/LogRecorder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Counts lines of any kind whose text equals the given text exactly.
int CountLines(const qel::test::LogRecorder& log, const std::u16string& text) {
    int count = 0;
    for (const auto& line : log.Lines()) count += line.text == text ? 1 : 0;
    return count;
}

// Every third byte comes from a generator with a fixed seed, and the rest step up once every 64
// positions. For example, byte 130 is 130/64 = 2. The result mixes runs with noise and is the same
// on every run.
Bytes MixedBytes(size_t size) {
    std::mt19937 random(5);
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = i % 3 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i / 64);
    }
    return bytes;
}

// The name lookup needs an exact, case-sensitive match. "bzip2", "" and "Zip " with a trailing
// space all give 0, and ids 0, 10 and -1 all give the same fallback name.
TEST(CompressAlgorithmTest, IdsAndNamesFollowTheTableExactly) {
    struct Case {
        const char16_t* name;
        int32_t id;
    };
    for (Case c : {Case{u"Bzip2", 1}, Case{u"bzip2", 0}, Case{u"", 0}, Case{u"Lzo", 2},
                   Case{u"Lzma", 3}, Case{u"Zip", 4}, Case{u"RLE", 5}, Case{u"KTN", 6},
                   Case{u"PLX", 7}, Case{u"Jpeg2000", 8}, Case{u"VSRLE", 9}, Case{u"Zip ", 0}}) {
        EXPECT_EQ(qel::GetCompressAlgorithmID(c.name), c.id) << qel::String(c.name).GetLength();
    }
    EXPECT_TRUE(qel::GetCompressAlgorithmName(0) == u"未知算法");
    EXPECT_TRUE(qel::GetCompressAlgorithmName(10) == u"未知算法");
    EXPECT_TRUE(qel::GetCompressAlgorithmName(-1) == u"未知算法");
    EXPECT_TRUE(qel::GetCompressAlgorithmName(6) == u"KTN");
    // Every id from 1 up to the count minus one must survive a name round trip.
    for (int32_t id = 1; id < qel::kCompressAlgorithmCount; ++id) {
        EXPECT_EQ(qel::GetCompressAlgorithmID(qel::GetCompressAlgorithmName(id)), id);
    }
}

// Serves our plug-ins and the misbehaving fixtures from one temporary Plug-Ins folder.
class CompressBridgeTest : public testing::Test {
protected:
    void SetUp() override {
        // The folder name uses gtest's random seed and the fixture's address, so that fixtures
        // running at the same time get different folders.
        folder_ = fs::temp_directory_path() /
                  ("kestrin-compress-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(folder_);
        for (const char* source : {KESTRIN_PLUGIN_DIR, KESTRIN_COMPRESS_FIXTURE_DIR}) {
            for (const auto& entry : fs::directory_iterator(source)) {
                std::string name = entry.path().filename().string();
                // Only files starting with "Compress." are linked. Other plug-ins are not present
                // in this folder.
                if (name.rfind("Compress.", 0) == 0) {
                    fs::create_symlink(entry.path(), folder_ / name);
                }
            }
        }
        std::u16string path;
        for (char c : folder_.string()) path += static_cast<char16_t>(c);
        qel::SetSystemString(6, path.c_str());
        // Cached interfaces are dropped, so each test starts with nothing loaded through the
        // bridge.
        qel::ClearCompressInterfaces();
    }

    void TearDown() override {
        // The cached interfaces are cleared before the libraries are unloaded, so no cached
        // interface outlives its library.
        qel::ClearCompressInterfaces();
        qel::UnloadAllPlugIns();
        fs::remove_all(folder_);
    }

    fs::path folder_;
};

TEST_F(CompressBridgeTest, AMissingMethodLogsOnceAndIsThenAnsweredAtOnce) {
    qel::test::LogRecorder log;
    Bytes source(64, 1);
    Bytes out(64);
    EXPECT_EQ(qel::Decompress(u"RLE", source.data(), 64, out.data(), 64), 0);
    // No library: the host's line of the missing file, not a version line.
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_EQ(log.Errors().front().rfind(u"加载模块<", 0), 0u);
    EXPECT_EQ(CountLines(log, u"插件<RLE>的版本太低！"), 0);
    EXPECT_EQ(CountLines(log, u"加载插件<RLE>失败!"), 1);
    // The first failure is remembered. The second call returns 0 again without trying to load, so
    // the log does not grow.
    size_t lines = log.Count();
    EXPECT_EQ(qel::Decompress(u"RLE", source.data(), 64, out.data(), 64), 0);
    EXPECT_EQ(qel::GetCompressInterface(u"RLE"), nullptr);
    EXPECT_EQ(log.Count(), lines);
}

// A zero size or room, or a null buffer, fails with 0 before any library is looked up, so nothing
// is logged.
TEST_F(CompressBridgeTest, EmptyArgumentsFailWithoutLoadingAnything) {
    qel::test::LogRecorder log;
    Bytes source(64, 1);
    Bytes out(64);
    EXPECT_EQ(qel::Decompress(u"Zip", source.data(), 64, out.data(), 0), 0);
    EXPECT_EQ(qel::Decompress(u"Zip", nullptr, 64, out.data(), 64), 0);
    EXPECT_EQ(qel::Decompress(u"Zip", source.data(), 0, out.data(), 64), 0);
    EXPECT_EQ(qel::Compress(u"Zip", source.data(), 64, nullptr, 64, 0), 0);
    EXPECT_EQ(qel::CompressImage(u"Zip", out.data(), 0, source.data(), 4, 4, 4, 0), 0);
    EXPECT_EQ(qel::DecompressImage(u"Zip", nullptr, source.data(), 64, 4, 4, 4), 0);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(CompressBridgeTest, RefusesOldAndUnwillingPlugIns) {
    qel::test::LogRecorder log;
    EXPECT_EQ(qel::GetCompressInterface(u"PLX"), nullptr);  // version 2
    EXPECT_EQ(CountLines(log, u"插件<PLX>的版本太低！"), 1);
    EXPECT_EQ(CountLines(log, u"加载插件<PLX>失败!"), 1);
    EXPECT_EQ(qel::GetCompressInterface(u"VSRLE"), nullptr);  // refuses version 3
    EXPECT_EQ(CountLines(log, u"获取插件<VSRLE>接口<ver:3>失败!"), 1);
    EXPECT_EQ(CountLines(log, u"加载插件<VSRLE>失败!"), 1);
    EXPECT_EQ(CountLines(log, u"插件<VSRLE>的版本太低！"), 0);
}

TEST_F(CompressBridgeTest, NamesOutsideTheTableNeverLoadALibrary) {
    // A library under such a name would be found if the name were used: the folder has one.
    fs::create_symlink(folder_ / "Compress.Zip.DLL", folder_ / "Compress.zip.DLL");
    qel::test::LogRecorder log;
    Bytes source(64, 1);
    Bytes out(64);
    for (const char16_t* name : {u"zip", u"..\\..\\evil", u"/tmp/evil", u"Zip\\..\\Zip"}) {
        EXPECT_EQ(qel::Decompress(name, source.data(), 64, out.data(), 64), 0);
        EXPECT_EQ(qel::GetCompressInterface(name), nullptr);
    }
    // One line per name, and none of the host's loading lines.
    EXPECT_EQ(log.Count(), 4u);
    EXPECT_EQ(CountLines(log, u"未知的压缩算法<zip>!"), 1);
}

// This fixture returns one more than the room it was given. For example, 64 bytes of room gives
// 65, and the bridge turns that into 0.
TEST_F(CompressBridgeTest, ResultsBeyondTheGivenRoomAreFailures) {
    qel::test::LogRecorder log;
    Bytes source(64, 1);
    Bytes out(64);
    ASSERT_NE(qel::GetCompressInterface(u"Jpeg2000"), nullptr);
    EXPECT_EQ(qel::Compress(u"Jpeg2000", source.data(), 64, out.data(), 64, 0), 0);
    EXPECT_EQ(qel::Decompress(u"Jpeg2000", source.data(), 64, out.data(), 64), 0);
    EXPECT_EQ(qel::CompressImage(u"Jpeg2000", out.data(), 64, source.data(), 4, 4, 4, 0), 0);
    EXPECT_EQ(qel::DecompressImage(u"Jpeg2000", out.data(), source.data(), 64, 4, 4, 4), 0);
}

TEST_F(CompressBridgeTest, OurPlugInsRoundTripPlainAndImageForms) {
    qel::test::LogRecorder log;
    // 33 × 17 × 3 = 1683 bytes. The packed buffer allows twice that plus 1024, which is 4390
    // bytes.
    const int32_t width = 33, height = 17, channels = 3;
    const int32_t size = width * height * channels;
    Bytes data = MixedBytes(static_cast<size_t>(size));
    for (const char16_t* method : {u"Zip", u"Bzip2", u"Lzma", u"Lzo", u"KTN"}) {
        SCOPED_TRACE(qel::GetCompressAlgorithmID(method));
        ASSERT_NE(qel::GetCompressInterface(method), nullptr);
        Bytes packed(static_cast<size_t>(size) * 2 + 1024);
        Bytes out(static_cast<size_t>(size));
        int32_t packed_size = qel::Compress(method, data.data(), size, packed.data(),
                                            static_cast<int32_t>(packed.size()), 0);
        ASSERT_GT(packed_size, 0);
        EXPECT_EQ(qel::Decompress(method, packed.data(), packed_size, out.data(), size), size);
        EXPECT_EQ(out, data);
        // With room of 1682, one byte short of the original, decompression must fail with 0
        // instead of writing a partial result.
        EXPECT_EQ(qel::Decompress(method, packed.data(), packed_size, out.data(), size - 1), 0);

        packed_size = qel::CompressImage(method, packed.data(), static_cast<int32_t>(packed.size()),
                                         data.data(), width, height, channels, 0x3F800000);
        ASSERT_GT(packed_size, 0);
        std::fill(out.begin(), out.end(), 0);
        EXPECT_EQ(qel::DecompressImage(method, out.data(), packed.data(), packed_size, width,
                                       height, channels),
                  size);
        EXPECT_EQ(out, data);
    }
    // Zip offers only the plain entries: its image form is the plain packing of all the pixels.
    Bytes packed(static_cast<size_t>(size) * 2 + 1024);
    Bytes out(static_cast<size_t>(size));
    // A Zip image packing read back with plain Decompress gives the original pixels.
    int32_t packed_size = qel::CompressImage(u"Zip", packed.data(),
                                             static_cast<int32_t>(packed.size()), data.data(),
                                             width, height, channels, 0);
    EXPECT_EQ(qel::Decompress(u"Zip", packed.data(), packed_size, out.data(), size), size);
    EXPECT_EQ(out, data);
    EXPECT_EQ(log.Errors().size(), 0u);
}

}  // namespace
