/*
 * Checks how a TDF node stores pictures. SetCompressedImage packs the pixel bytes with the named
 * method's plug-in and records the method name on the root, or stores them raw when no plug-in is
 * found. GetCompressedImage reverses this into a caller's buffer of width × height × channels
 * bytes. A LogRecorder counts the errors logged for data that cannot fill the picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/SystemPaths.h"
#include "engine/core/TDFNode.h"
#include "support/ProgramPlugIns.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

using test::LogRecorder;
using Bytes = std::vector<uint8_t>;

TEST(TDFPackedImage, ImagesWithoutAPlugInAreStoredRaw) {
    const uint8_t pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    TDFNode root;
    // No plug-ins are loaded here, so the unknown method leaves the 2 × 2 × 3 = 12 bytes as they
    // were and writes no method name; GetString then fails and empties its output.
    ASSERT_TRUE(root.SetCompressedImage(u"pixels", pixels, 2, 2, 3, u"NoSuchMethod", 0));
    String method(u"x");
    EXPECT_FALSE(root.GetString(kTDFCompressMethodName, method));
    EXPECT_EQ(method.GetLength(), 0);
    EXPECT_EQ(root.FindChild(u"pixels")->GetValueSize(), 12);

    uint8_t out[12] = {};
    EXPECT_EQ(root.GetCompressedImage(u"pixels", out, 2, 2, 3), 12);
    EXPECT_EQ(std::memcmp(out, pixels, 12), 0);
    uint8_t data[16] = {};
    EXPECT_EQ(root.GetCompressedData(u"pixels", data, sizeof data), 12);
    // An absent child gives -1, unlike the 0 returned when data is present but cannot be used.
    EXPECT_EQ(root.GetCompressedImage(u"missing", out, 2, 2, 3), -1);
}

TEST(TDFPackedImage, ImagesPackWithTheirPlugIn) {
    test::UseProgramPlugIns();
    LogRecorder log;
    const int32_t n = 64 * 64 * 4;
    Bytes pixels(n);
    // 64 × 64 × 4 = 16384 bytes in 64 runs of 256 equal values, so the Zip plug-in must shrink
    // them.
    for (int32_t i = 0; i < n; ++i) pixels[size_t(i)] = uint8_t(i / 256);
    TDFNode root;
    ASSERT_TRUE(root.SetCompressedImage(u"pixels", pixels.data(), 64, 64, 4, u"Zip", 0));
    String method;
    EXPECT_TRUE(root.GetString(kTDFCompressMethodName, method));
    EXPECT_EQ(method, String(u"Zip"));
    const int packed = root.FindChild(u"pixels")->GetValueSize();
    EXPECT_LT(packed, n);

    Bytes out(n);
    EXPECT_EQ(root.GetCompressedImage(u"pixels", out.data(), 64, 64, 4), n);
    EXPECT_EQ(out, pixels);
    EXPECT_TRUE(log.Errors().empty());

    // Packed data cut short does not unpack to the whole picture.
    root.SetData(u"pixels", root.FindChild(u"pixels")->GetValueBytes(), packed / 2);
    EXPECT_EQ(root.FindChild(u"pixels")->GetValueSize(), packed / 2);
    // Unpacking the half fails with 0, zero-fills the whole output and logs one error.
    EXPECT_EQ(root.GetCompressedImage(u"pixels", out.data(), 64, 64, 4), 0);
    EXPECT_EQ(out, Bytes(n, 0));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(TDFPackedImage, ImagesThatDoNotFillThePictureFail) {
    LogRecorder log;
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    TDFNode root;
    root.SetString(kTDFCompressMethodName, String());
    root.SetData(u"pixels", pixels, 6);
    uint8_t out[12];
    std::memset(out, 0xEE, sizeof out);
    // Six raw bytes cannot fill 2 × 2 × 3 = 12, so the call returns 0 and clears the output.
    EXPECT_EQ(root.GetCompressedImage(u"pixels", out, 2, 2, 3), 0);
    EXPECT_EQ(out[0], 0);  // no stale bytes handed out as a picture
    EXPECT_EQ(out[11], 0);
    EXPECT_EQ(root.GetCompressedImage(u"pixels", out, 0, 2, 3), 0);
    // 65536 × 65536 × 4 is 2^34, beyond a 32-bit size; this, the zero width and the short data
    // each log an error, three in all.
    EXPECT_EQ(root.GetCompressedImage(u"pixels", out, 65536, 65536, 4), 0);
    EXPECT_EQ(log.Errors().size(), 3u);
}

}  // namespace
}  // namespace qel
