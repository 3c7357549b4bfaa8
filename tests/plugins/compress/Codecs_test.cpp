/*
 * Runs every compression method's function table through one set of tests, and checks the KTN
 * image functions on their own. SetUp fills the table from the Method in use. Pack compresses into
 * a buffer of twice the input plus 1024 bytes and trims it to the returned size. Unpack
 * decompresses into a buffer whose size the caller chooses. The tests check round trips and that
 * wrong output sizes, cut or damaged input and null or empty arguments give 0 or exactly the
 * stated size. They also check that Compress never writes past its capacity and that KTN packs
 * smooth pictures smaller than zip.
 */
#include "plugins/compress/Codecs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Pairs the name that labels each test instance with the function that fills a
// CompressPlugInInterface table for that method.
struct Method {
    const char* name;
    void (*fill)(qel::CompressPlugInInterface&);
};

const Method kMethods[] = {
    {"Zip", qel::compress::FillZipInterface},   {"Bzip2", qel::compress::FillBzip2Interface},
    {"Lzma", qel::compress::FillLzmaInterface}, {"Lzo", qel::compress::FillLzoInterface},
    {"KTN", qel::compress::FillKtnInterface},
};

// The same seed always gives the same bytes. Each byte is the low 8 bits of one mt19937 output, so
// the data hardly compresses.
Bytes RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

Bytes StructuredBytes(size_t size) {
    std::string text;
    for (int line = 0; text.size() < size; ++line) {
        text += "line " + std::to_string(line) + ": the quick brown fox, " +
                std::to_string(line * 7 % 13) + "\r\n";
    }
    return Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
}

class CodecTest : public testing::TestWithParam<Method> {
protected:
    void SetUp() override { GetParam().fill(table_); }

    Bytes Pack(const Bytes& data) {
        // A capacity of twice the input plus 1024 leaves room for methods that expand data that
        // does not compress.
        Bytes packed(data.size() * 2 + 1024);
        int32_t size = table_.Compress(data.data(), static_cast<int32_t>(data.size()),
                                       packed.data(), static_cast<int32_t>(packed.size()), 0);
        EXPECT_GT(size, 0);
        // A failed Compress returns 0 or less. Clamping to 0 keeps a negative int32_t from turning
        // into a huge size_t in resize.
        packed.resize(size > 0 ? size : 0);
        return packed;
    }

    // The tests read 0 as a refusal and out.size() as success, so the caller must size out to the
    // expected length.
    int32_t Unpack(const Bytes& packed, Bytes& out) {
        return table_.Decompress(packed.data(), static_cast<int32_t>(packed.size()), out.data(),
                                 static_cast<int32_t>(out.size()));
    }

    // Value-initialized so that every member of the table starts zeroed before SetUp fills it.
    qel::CompressPlugInInterface table_{};
};

TEST_P(CodecTest, RoundTripsRandomAndStructuredData) {
    // The cases are a single byte, 70000 random bytes, 100000 bytes of text and 300000 copies of
    // one byte.
    for (const Bytes& data : {RandomBytes(1, 1), RandomBytes(70000, 2), StructuredBytes(100000),
                              Bytes(300000, 0x41)}) {
        Bytes packed = Pack(data);
        Bytes out(data.size());
        EXPECT_EQ(Unpack(packed, out), static_cast<int32_t>(data.size()));
        EXPECT_EQ(out, data);
    }
    // The text has to pack to less than half its 100000 bytes.
    EXPECT_LT(Pack(StructuredBytes(100000)).size(), 50000u);
}

TEST_P(CodecTest, RefusesOtherSizesDamageAndMissingBuffers) {
    Bytes data = StructuredBytes(20000);
    Bytes packed = Pack(data);
    Bytes smaller(data.size() - 1);
    Bytes larger(data.size() + 1);
    // Buffers one byte short or one byte long must both be refused, so Decompress succeeds only at
    // the exact original size.
    EXPECT_EQ(Unpack(packed, smaller), 0);
    EXPECT_EQ(Unpack(packed, larger), 0);

    Bytes truncated(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    Bytes out(data.size());
    EXPECT_EQ(Unpack(truncated, out), 0);

    // Damaged bytes either fail or give the stated size; never more (the sanitizers watch).
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        Bytes damaged = packed;
        // Each round flips one random bit at each of four random positions in a fresh copy. Seed 7
        // makes the rounds repeat from run to run.
        for (int i = 0; i < 4; ++i) damaged[random() % damaged.size()] ^= 1u << (random() % 8);
        int32_t result = Unpack(damaged, out);
        EXPECT_TRUE(result == 0 || result == static_cast<int32_t>(data.size()));
    }
    Bytes garbage = RandomBytes(5000, 9);
    int32_t result = Unpack(garbage, out);
    EXPECT_TRUE(result == 0 || result == static_cast<int32_t>(data.size()));

    uint8_t byte = 0;
    // A null source, a zero or negative length and a null destination must each return 0.
    EXPECT_EQ(table_.Compress(nullptr, 10, out.data(), 100, 0), 0);
    EXPECT_EQ(table_.Compress(data.data(), 0, out.data(), 100, 0), 0);
    EXPECT_EQ(table_.Compress(data.data(), 10, nullptr, 100, 0), 0);
    EXPECT_EQ(table_.Compress(data.data(), -5, out.data(), 100, 0), 0);
    EXPECT_EQ(table_.Decompress(packed.data(), static_cast<int32_t>(packed.size()), &byte, 0), 0);
    EXPECT_EQ(table_.Decompress(nullptr, 10, out.data(), 100), 0);
}

TEST_P(CodecTest, NeverWritesPastTheCapacity) {
    Bytes data = RandomBytes(4000, 3);  // does not shrink
    // Bytes at or past the capacity must still read 0xCD afterwards, or Compress has written out
    // of bounds.
    Bytes room(6000, 0xCD);
    // Capacity 4000 equals the input size, and Compress must still report no more than that.
    for (int32_t capacity : {1, 100, 3999, 4000}) {
        int32_t result = table_.Compress(data.data(), static_cast<int32_t>(data.size()),
                                         room.data(), capacity, 0);
        EXPECT_LE(result, capacity);
        for (size_t i = static_cast<size_t>(capacity); i < room.size(); ++i) {
            ASSERT_EQ(room[i], 0xCD) << GetParam().name << " wrote byte " << i;
        }
    }
}

// The lambda names each instance after its method, such as
// Methods/CodecTest.RoundTripsRandomAndStructuredData/Zip.
INSTANTIATE_TEST_SUITE_P(Methods, CodecTest, testing::ValuesIn(kMethods),
                         [](const auto& info) { return std::string(info.param.name); });

// A smooth picture of three channels: prediction from the left neighbour leaves small residuals.
Bytes Gradient(int width, int height, int channels) {
    Bytes pixels(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // The pixels are interleaved: index is (y * width + x) * channels + c. With width
                // 160 and 3 channels, x=2, y=1, c=1 is index (160 + 2) * 3 + 1 = 487, holding 2 *
                // 2 + 1 * 3 = 7.
                pixels[(static_cast<size_t>(y) * width + x) * channels + c] =
                    static_cast<uint8_t>(x * (c + 1) + y * 3);
            }
        }
    }
    return pixels;
}

TEST(KtnTest, RoundTripsPicturesAndPacksSmoothOnesBetterThanPlainDeflate) {
    for (int channels : {1, 3, 4}) {
        Bytes pixels = Gradient(160, 120, channels);
        // Seeded by the channel count, so each case gets different noise the same size as its
        // gradient.
        Bytes noisy = RandomBytes(pixels.size(), static_cast<uint32_t>(channels));
        for (const Bytes& image : {pixels, noisy}) {
            Bytes packed(image.size() * 2 + 1024);
            int32_t size = qel::compress::KtnCompressImage(packed.data(),
                                                           static_cast<int32_t>(packed.size()),
                                                           image.data(), 160, 120, channels, 0);
            ASSERT_GT(size, 0);
            Bytes out(image.size());
            EXPECT_EQ(qel::compress::KtnDecompressImage(out.data(), packed.data(), size, 160, 120,
                                                        channels),
                      static_cast<int32_t>(image.size()));
            EXPECT_EQ(out, image);
            // Other dimensions of the same byte count give other pixels or fail, never overrun.
            EXPECT_EQ(qel::compress::KtnDecompressImage(out.data(), packed.data(), size, 120, 160,
                                                        channels),
                      static_cast<int32_t>(image.size()));
        }
        Bytes zipped(pixels.size() * 2 + 1024);
        Bytes packed(pixels.size() * 2 + 1024);
        int32_t zip_size = qel::compress::ZipCompress(pixels.data(),
                                                      static_cast<int32_t>(pixels.size()),
                                                      zipped.data(),
                                                      static_cast<int32_t>(zipped.size()), 0);
        int32_t ktn_size = qel::compress::KtnCompressImage(
            packed.data(), static_cast<int32_t>(packed.size()), pixels.data(), 160, 120, channels,
            0x3F800000);  // the option word is ignored
        // For every channel count, KTN must pack the gradient smaller than ZipCompress does.
        EXPECT_LT(ktn_size, zip_size) << channels << " channels";
    }
}

TEST(KtnTest, RefusesBadDimensions) {
    uint8_t pixels[16] = {};
    uint8_t room[256] = {};
    struct Case {
        int32_t width, height, channels;
    };
    for (Case bad : {Case{0, 2, 3}, Case{2, 0, 3}, Case{2, 2, 0}, Case{-2, 2, 3},
                     Case{65536, 65536, 4}, Case{INT32_MAX, 1, 2}}) {
        EXPECT_EQ(qel::compress::KtnCompressImage(room, sizeof room, pixels, bad.width,
                                                  bad.height, bad.channels, 0),
                  0);
        EXPECT_EQ(qel::compress::KtnDecompressImage(pixels, room, sizeof room, bad.width,
                                                    bad.height, bad.channels),
                  0);
    }
}

}  // namespace
