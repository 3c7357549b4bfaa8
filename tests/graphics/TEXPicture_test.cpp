/*
 * Exercises ReadPicture, which turns a picture tree of width, height, colour-type and pixel-data
 * children into a pixel buffer, an internal format, a size and a colour type. MakePicture builds
 * such trees with raw pixels, and TreeBytes serialises them for the stream, file and archive
 * forms. Read wraps a single call and seeds the internal format so that a caller's choice can be
 * given. The cases cover colour-key expansion to an alpha channel, the order in which the internal
 * format is chosen, raw versus packed pixel data, and the refusal of damaged trees, which must log
 * information lines rather than picture error lines. The fixture at the end reuses one keyed
 * picture across streams, files, archive entries and VSBitmap loading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/KAR.h"
#include "engine/core/MemStream.h"
#include "engine/core/SystemPaths.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/TEXPicture.h"
#include "engine/graphics/VSBitmap.h"
#include "support/ProgramPlugIns.h"
#include "support/LogRecorder.h"
#include "support/TempFolder.h"
#include "tools/karpack/KarWriter.h"

namespace qel {
namespace {

using test::LogRecorder;
using Bytes = std::vector<uint8_t>;

// A picture tree with the required children; pixels are stored raw.
std::unique_ptr<TDFNode> MakePicture(int32_t width, int32_t height, int8_t type, const Bytes& pixels) {
    // The pixel data length is passed unchanged, so callers can store fewer or more bytes than
    // width times height times bytes per pixel, or none at all, to reach the reader's length
    // rules.
    auto root = std::make_unique<TDFNode>();
    root->SetInt32(u"宽", width);
    root->SetInt32(u"高", height);
    root->SetInt8(u"色彩", type);
    root->SetData(u"象素数据", pixels.data(), int32_t(pixels.size()));
    return root;
}

Bytes TreeBytes(const TDFNode& root) {
    // Rewinds before copying so that the copy starts at the first byte written, whatever position
    // saving left behind.
    MemStream stream;
    EXPECT_TRUE(root.SaveToStream(&stream));
    Bytes bytes(size_t(stream.GetSize()));
    stream.SetPosition(0);
    stream.Read(bytes.data(), int32_t(bytes.size()));
    return bytes;
}

// What one read gave.
struct Picture {
    // Owns the buffer that ReadPicture returns, and is null when the read was refused.
    std::unique_ptr<uint8_t[]> pixels;
    // Read seeds this field with the caller's format, and ReadPicture then overwrites it through
    // its reference argument.
    uint32_t internal_format = 0;
    int32_t width = 0, height = 0;
    ColorType type = ColorTypeNone;

    // Copies width * height * ColorTypeBytes[type] bytes, so only the part that the returned size
    // and type cover is compared; for example, a 2x1 RGBA result gives 8 bytes.
    Bytes PixelBytes() const {
        // A refused read compares as an empty vector instead of dereferencing a null buffer.
        if (!pixels) return {};
        return Bytes(pixels.get(), pixels.get() + size_t(width) * height * ColorTypeBytes[type]);
    }
};

// A format of 0 leaves the choice to the tree or the colour type, while a nonzero format wins over
// both, as CallersInternalFormatComesFirst shows.
Picture Read(const TDFNode& root, uint32_t internal_format = 0) {
    Picture p;
    p.internal_format = internal_format;
    p.pixels = ReadPicture(&root, p.internal_format, p.width, p.height, p.type);
    return p;
}

using test::UseProgramPlugIns;

// Keying turns RGB into RGBA and Lum into LumAlpha: each pixel equal to the key gets alpha 0, and
// each other pixel gets alpha 255.
TEST(TEXPicture, ColourKeyAddsAlphaToLuminanceAndRGB) {
    std::unique_ptr<TDFNode> rgb = MakePicture(2, 1, ColorTypeRGB, {255, 0, 255, 1, 2, 3});
    const uint8_t key[3] = {255, 0, 255};
    rgb->SetData(u"透明色", key, 3);
    Picture p = Read(*rgb);
    ASSERT_TRUE(p.pixels);
    EXPECT_EQ(p.type, ColorTypeRGBA);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 1);
    // Tracing the values: (255, 0, 255) equals the key and becomes 255, 0, 255, 0, while (1, 2, 3)
    // differs and becomes 1, 2, 3, 255.
    EXPECT_EQ(p.PixelBytes(), (Bytes{255, 0, 255, 0, 1, 2, 3, 255}));
    EXPECT_EQ(p.internal_format, uint32_t(GL_RGBA));

    std::unique_ptr<TDFNode> lum = MakePicture(3, 1, ColorTypeLum, {0, 9, 0});
    const uint8_t black = 0;
    lum->SetData(u"透明色", &black, 1);  // a short key: the rest counts as 0
    p = Read(*lum);
    EXPECT_EQ(p.type, ColorTypeLumAlpha);
    // With key 0, each luminance-0 pixel becomes (0, 0) and the 9 becomes (9, 255), so three
    // pixels give six bytes.
    EXPECT_EQ(p.PixelBytes(), (Bytes{0, 0, 9, 255, 0, 0}));
    EXPECT_EQ(p.internal_format, uint32_t(GL_LUMINANCE_ALPHA));

    // A short key on RGB: (7, 0, 0) matches only the pixel whose green and blue are 0.
    std::unique_ptr<TDFNode> short_key = MakePicture(2, 1, ColorTypeRGB, {7, 0, 0, 7, 0, 1});
    const uint8_t seven = 7;
    short_key->SetData(u"透明色", &seven, 1);
    // The one-byte key acts as (7, 0, 0): the first pixel matches and gets alpha 0, while the
    // second differs in blue and gets 255.
    EXPECT_EQ(Read(*short_key).PixelBytes(), (Bytes{7, 0, 0, 0, 7, 0, 1, 255}));
}

// Only RGB and Lum pictures are keyed. Every other layout keeps its type and bytes, and takes its
// internal format from the colour type, with BGR giving GL_RGB and BGRA giving GL_RGBA.
TEST(TEXPicture, KeyIsIgnoredByOtherLayouts) {
    struct Case {
        ColorType type;
        Bytes pixels;
        uint32_t internal_format;
    };
    const Case cases[] = {
        {ColorTypeRGBA, {255, 0, 255, 9}, GL_RGBA},
        {ColorTypeBGR, {255, 0, 255}, GL_RGB},  // a pixel format is no internal format
        {ColorTypeBGRA, {255, 0, 255, 9}, GL_RGBA},
        {ColorTypeLumAlpha, {255, 0}, GL_LUMINANCE_ALPHA},
        {ColorTypeAlpha, {255}, GL_ALPHA},
    };
    const uint8_t key[3] = {255, 0, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<TDFNode> root = MakePicture(1, 1, c.type, c.pixels);
        root->SetData(u"透明色", key, 3);
        Picture p = Read(*root);
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.PixelBytes(), c.pixels);
        EXPECT_EQ(p.internal_format, c.internal_format);
    }
}

// The internal format is chosen in this order: a nonzero caller format, then the unsigned format
// child stored in the tree, then the format derived from the colour type.
TEST(TEXPicture, CallersInternalFormatComesFirst) {
    std::unique_ptr<TDFNode> root = MakePicture(1, 1, ColorTypeRGB, {1, 2, 3});
    EXPECT_EQ(Read(*root).internal_format, uint32_t(GL_RGB));
    root->SetUInt32(u"推荐格式", GL_RGB5);
    EXPECT_EQ(Read(*root).internal_format, uint32_t(GL_RGB5));
    EXPECT_EQ(Read(*root, GL_RGBA8).internal_format, uint32_t(GL_RGBA8));
}

// An empty method name reads the data as raw bytes. A 1x2 LumAlpha picture needs 1 * 2 * 2 = 4
// bytes, and of the six stored only the first four come back.
TEST(TEXPicture, EmptyMethodNameMeansRawPixels) {
    std::unique_ptr<TDFNode> root = MakePicture(1, 2, ColorTypeLumAlpha, {1, 2, 3, 4, 5, 6});
    root->SetString(u"压缩算法", String());
    Picture p = Read(*root);
    EXPECT_EQ(p.PixelBytes(), (Bytes{1, 2, 3, 4}));  // longer raw data is cut to the picture
}

TEST(TEXPicture, PackedPixelsUnpackThroughTheirMethod) {
    // Registers the plug-ins, so that the "Zip" method named at pack time can be resolved when the
    // picture is read.
    UseProgramPlugIns();
    LogRecorder log;
    Bytes pixels(32 * 16 * 3);
    // Runs of 40 equal bytes make the data compress, which the size assertion below relies on.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i / 40);
    std::unique_ptr<TDFNode> root = MakePicture(32, 16, ColorTypeRGB, {});
    ASSERT_TRUE(root->SetCompressedImage(u"象素数据", pixels.data(), 32, 16, 3, u"Zip", 0));
    // The stored value is smaller than the raw pixels, so a correct result proves that the read
    // went through unpacking.
    ASSERT_LT(root->FindChild(u"象素数据")->GetValueSize(), int32_t(pixels.size()));
    Picture p = Read(*root);
    EXPECT_EQ(p.PixelBytes(), pixels);
    EXPECT_TRUE(log.Errors().empty());
}

// Each case damages a valid 2x1 RGB tree in one way. The read must then return null, and at least
// one logged line must contain the case's reason fragment.
TEST(TEXPicture, DamagedPicturesAreRefused) {
    UseProgramPlugIns();
    struct Case {
        const char* name;
        std::function<void(TDFNode&)> damage;
        std::u16string reason;  // a part of the error line that says why
    };
    const std::u16string missing = u"缺少<宽>、<高>或<色彩>", bad_size = u"尺寸无效", too_big = u"过大",
                         unpacked_short = u"<象素数据>的数据不完整";
    // On sizes: -65536 times -65536 is 2^32, which wraps to 0 in 32 bits, yet the expected reason
    // is the invalid-size one. 65536 * 65536 alone already exceeds 32 bits.
    const std::vector<Case> cases = {
        {"no colour type", [](TDFNode& r) { r.FindChild(u"色彩")->SetName(u"other"); }, missing},
        {"no width", [](TDFNode& r) { r.FindChild(u"宽")->SetName(u"other"); }, missing},
        {"no pixels", [](TDFNode& r) { r.FindChild(u"象素数据")->SetName(u"other"); }, u"缺少<象素数据>"},
        {"colour type 0", [](TDFNode& r) { r.SetInt8(u"色彩", 0); }, u"色彩类型<0>无效"},
        {"colour type 8", [](TDFNode& r) { r.SetInt8(u"色彩", 8); }, u"色彩类型<8>无效"},
        {"short width value", [](TDFNode& r) { r.SetInt16(u"宽", 2); }, missing},
        {"zero width", [](TDFNode& r) { r.SetInt32(u"宽", 0); }, bad_size},
        {"negative height", [](TDFNode& r) { r.SetInt32(u"高", -2); }, bad_size},
        {"negative both", [](TDFNode& r) { r.SetInt32(u"宽", -65536), r.SetInt32(u"高", -65536); }, bad_size},
        {"65536 x 65536 x 4",
         [](TDFNode& r) { r.SetInt32(u"宽", 65536), r.SetInt32(u"高", 65536), r.SetInt8(u"色彩", 4); },
         too_big},
        {"largest sizes",
         [](TDFNode& r) { r.SetInt32(u"宽", INT32_MAX), r.SetInt32(u"高", INT32_MAX), r.SetInt8(u"色彩", 7); },
         too_big},
        {"keyed size past the limit",  // 3 bytes a pixel fit, 4 after keying do not
         [](TDFNode& r) {
             const uint8_t key[3] = {};
             // The picture is 30000 * 20000 = 600,000,000 pixels. At 3 bytes that is 1.8e9, which
             // is below INT32_MAX (2,147,483,647), but at 4 bytes it is 2.4e9, above it.
             r.SetInt32(u"宽", 30000), r.SetInt32(u"高", 20000), r.SetData(u"透明色", key, 3);
         },
         too_big},
        {"short raw data", [](TDFNode& r) { r.SetData(u"象素数据", "\1\2\3\4\5", 5); }, u"象素数据不足"},
        {"unknown method", [](TDFNode& r) { r.SetString(u"压缩算法", u"../../lib/evil"); }, u"压缩算法<../../lib/evil>未知"},
        {"method without a plug-in", [](TDFNode& r) { r.SetString(u"压缩算法", u"PLX"); }, unpacked_short},
        {"packed data that unpacks short",
         [](TDFNode& r) {
             Bytes row(64 * 1 * 3, 7);
             // Packs a single 64-pixel row and then declares two rows, so unpacking yields only
             // half of the 64 * 2 * 3 bytes needed.
             r.SetCompressedImage(u"象素数据", row.data(), 64, 1, 3, u"Zip", 0);
             r.SetInt32(u"宽", 64), r.SetInt32(u"高", 2);
         },
         unpacked_short},
        {"packed data cut short",
         [](TDFNode& r) {
             Bytes pixels(64 * 64 * 3, 1);
             r.SetInt32(u"宽", 64), r.SetInt32(u"高", 64);
             r.SetCompressedImage(u"象素数据", pixels.data(), 64, 64, 3, u"Zip", 0);
             const TDFNode* data = r.FindChild(u"象素数据");
             // Keeps only the first half of the packed bytes and writes them back under the same
             // name, so the reader still unpacks but runs out partway through.
             Bytes packed(data->GetValueBytes(), data->GetValueBytes() + data->GetValueSize() / 2);
             r.SetData(u"象素数据", packed.data(), int32_t(packed.size()));
         },
         unpacked_short},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same valid 2x1 RGB tree, so each failure comes from the one
        // damage applied.
        std::unique_ptr<TDFNode> root = MakePicture(2, 1, ColorTypeRGB, {1, 2, 3, 4, 5, 6});
        c.damage(*root);
        // The recorder is created after the damage, so it holds only the lines that this read
        // logs.
        LogRecorder log;
        Picture p = Read(*root);
        EXPECT_EQ(p.pixels, nullptr);
        // A damaged picture is the data's problem: the picture's own lines are information lines,
        // never error boxes (a missing plug-in is the host's error).
        std::vector<std::u16string> lines = log.Infos();
        // Error lines may come from the plug-in host, but they must not carry the picture reader's
        // tag. They still count when searching for the reason.
        for (const std::u16string& line : log.Errors()) {
            EXPECT_EQ(line.find(u"TEX图片"), line.npos) << std::string(line.begin(), line.end());
            lines.push_back(line);
        }
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::u16string& line) { return line.find(c.reason) != line.npos; }));
    }
    LogRecorder log;
    uint32_t format = 0;
    int32_t width = 0, height = 0;
    ColorType type = ColorTypeNone;
    // A null node is refused before any field is read, and it logs exactly one information line.
    EXPECT_EQ(ReadPicture(static_cast<const TDFNode*>(nullptr), format, width, height, type), nullptr);
    EXPECT_EQ(log.Infos().size(), 1u);
}

// ---- the stream, file and archive forms --------------------------------------------------------

class TEXPictureSources : public ::testing::Test {
protected:
    // Each test starts from the same serialised keyed 2x1 RGB picture, the one traced in the first
    // test.
    void SetUp() override {
        const uint8_t key[3] = {255, 0, 255};
        std::unique_ptr<TDFNode> keyed = MakePicture(2, 1, ColorTypeRGB, {255, 0, 255, 1, 2, 3});
        keyed->SetData(u"透明色", key, 3);
        picture = TreeBytes(*keyed);
    }

    static void ExpectKeyedPicture(const Picture& p) {
        EXPECT_EQ(p.type, ColorTypeRGBA);
        EXPECT_EQ(p.PixelBytes(), (Bytes{255, 0, 255, 0, 1, 2, 3, 255}));
        EXPECT_EQ(p.internal_format, uint32_t(GL_RGBA));
    }

    Bytes picture;
    kestrin_test::TempFolder folder;
};

TEST_F(TEXPictureSources, Stream) {
    MemStream stream;
    stream.Write(picture.data(), int32_t(picture.size()));
    stream.SetPosition(0);
    Picture p;
    p.pixels = ReadPicture(&stream, p.internal_format, p.width, p.height, p.type);
    ExpectKeyedPicture(p);

    LogRecorder log;
    MemStream cut;
    // Leaving off the last 3 bytes makes the tree itself unreadable, so the failure comes from the
    // tree reader rather than from the picture checks.
    cut.Write(picture.data(), int32_t(picture.size()) - 3);
    cut.SetPosition(0);
    EXPECT_EQ(ReadPicture(&cut, p.internal_format, p.width, p.height, p.type), nullptr);
    EXPECT_EQ(ReadPicture(static_cast<Stream*>(nullptr), p.internal_format, p.width, p.height, p.type), nullptr);
    // Lines of either kind are counted, because the tree reader's line need not be an information
    // line.
    EXPECT_GE(log.Infos().size() + log.Errors().size(), 2u);  // the tree reader's line and the picture's
}

TEST_F(TEXPictureSources, File) {
    folder.WriteBytes("Key.TEX", picture);
    Picture p;
    // EnginePath gives the file name in the engine's own path form, the form ReadPicture takes.
    p.pixels = ReadPicture(folder.EnginePath("Key.TEX").c_str(), p.internal_format, p.width, p.height, p.type);
    ExpectKeyedPicture(p);

    LogRecorder log;
    EXPECT_EQ(ReadPicture(folder.EnginePath("Missing.TEX").c_str(), p.internal_format, p.width, p.height, p.type),
              nullptr);
    EXPECT_FALSE(log.Infos().empty());
}

TEST_F(TEXPictureSources, ArchiveEntryAndBitmap) {
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddFile(u"UI\\Key.TEX", picture));
    // The broken entry holds only the first 10 bytes of a valid picture.
    ASSERT_TRUE(writer.AddFile(u"UI\\Broken.TEX", Bytes(picture.begin(), picture.begin() + 10)));
    writer.Sort();
    ASSERT_TRUE(writer.WriteFile((folder.Path() / "Skin.KAR").string()));
    std::unique_ptr<KAR> archive = OpenKAR(folder.EnginePath("Skin.KAR").c_str());
    ASSERT_NE(archive, nullptr);

    Picture p;
    p.pixels = ReadPicture(archive.get(), u"UI\\Key.TEX", p.internal_format, p.width, p.height, p.type);
    ExpectKeyedPicture(p);

    // LoadVSBitmap yields the same keyed RGBA pixels through VSBase, so it goes through the same
    // picture reading.
    std::unique_ptr<VSBase> bitmap(LoadVSBitmap(archive.get(), u"UI\\Key.TEX"));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->ColorType, ColorTypeRGBA);
    EXPECT_EQ(bitmap->Width, 2);
    EXPECT_EQ(bitmap->Height, 1);
    EXPECT_EQ(Bytes(bitmap->GetData(), bitmap->GetData() + 8), (Bytes{255, 0, 255, 0, 1, 2, 3, 255}));

    LogRecorder log;
    EXPECT_EQ(ReadPicture(archive.get(), u"UI\\Missing.TEX", p.internal_format, p.width, p.height, p.type),
              nullptr);
    EXPECT_EQ(LoadVSBitmap(archive.get(), u"UI\\Broken.TEX"), nullptr);
    EXPECT_EQ(LoadVSBitmap(nullptr, u"UI\\Key.TEX"), nullptr);
    // The missing entry, the broken entry and the null archive each log at least one information
    // line.
    EXPECT_GE(log.Infos().size(), 3u);
}

}  // namespace
}  // namespace qel
