/*
 * Tests the bitmap classes that CreateVSBitmap and CreateVSBitmapSized return for colour layouts 1
 * to 7. The tests cover creation and refusal, the fill colour, row, column and pixel writes,
 * luminance conversion, blending, plane reads, clipped blits between layouts, attached storage and
 * size limits. Each test owns its bitmaps through std::unique_ptr<VSBase> and checks raw bytes.
 * The helpers take those bytes from GetPixelAddress and ColorTypeBytes, so each expectation is
 * written in the layout's own channel order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/VSBitmap.h"

namespace qel {
namespace {

using Bytes = std::vector<uint8_t>;

// The pointer is null when the type is refused, as CreateVSBitmapSized(4, 4, 8) is below, so
// callers that dereference it must pass a type from 1 to 7.
std::unique_ptr<VSBase> Make(int32_t width, int32_t height, int32_t type) {
    return std::unique_ptr<VSBase>(CreateVSBitmapSized(width, height, type));
}

// The bytes of pixel (x, y).
Bytes PixelAt(VSBase& bitmap, int32_t x, int32_t y) {
    const uint8_t* p = bitmap.GetPixelAddress(x, y);
    // The pixel's byte count comes from ColorTypeBytes indexed by the bitmap's layout. The
    // coordinates must be inside the bitmap, because GetPixelAddress gives null outside it.
    return Bytes(p, p + ColorTypeBytes[bitmap.GetColorType()]);
}

// Sets every pixel to the colour through the fill value.
void Fill(VSBase& bitmap, int32_t r, int32_t g, int32_t b, int32_t a) {
    // Clear writes whatever colour SetColor last stored, so the colour must be set first.
    bitmap.SetColor(r, g, b, a);
    bitmap.Clear();
}

// Layouts 1 to 7 are accepted; 0, 8 and -1 give null from both factories.
TEST(VSBitmap, CreateMakesTheLayoutsClassOrNothing) {
    EXPECT_EQ(CreateVSBitmap(0), nullptr);
    EXPECT_EQ(CreateVSBitmap(8), nullptr);
    EXPECT_EQ(CreateVSBitmap(-1), nullptr);
    EXPECT_EQ(CreateVSBitmapSized(4, 4, 8), nullptr);
    for (int32_t type = 1; type <= 7; ++type) {
        SCOPED_TRACE(type);
        std::unique_ptr<VSBase> empty(CreateVSBitmap(type));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->ColorType, type);
        EXPECT_EQ(empty->Width, 0);
        EXPECT_EQ(empty->Data, nullptr);

        // The class's pixel size is the table's, and a new bitmap is filled with 0.
        std::unique_ptr<VSBase> sized = Make(3, 2, type);
        ASSERT_EQ(sized->Width, 3);
        ASSERT_EQ(sized->Height, 2);
        const int bytes = ColorTypeBytes[type];
        // Pixels are ColorTypeBytes[type] apart and rows are width times that. For width 3 the
        // second row starts 3 * bytes in, so created rows carry no padding.
        EXPECT_EQ(sized->GetPixelAddress(1, 0) - sized->GetPixelAddress(0, 0), bytes);
        EXPECT_EQ(sized->GetPixelAddress(0, 1) - sized->GetPixelAddress(0, 0), 3 * bytes);
        // A 3 x 2 bitmap holds 6 pixels, and all of their bytes start at 0.
        EXPECT_EQ(Bytes(sized->GetData(), sized->GetData() + 6 * bytes), Bytes(size_t(6 * bytes), 0));
        // Row 2 is one past the last row and row -1 is before the first; both give null rather
        // than an address.
        EXPECT_EQ(sized->GetPixelAddress(0, 2), nullptr);
        EXPECT_EQ(sized->GetPixelAddress(0, -1), nullptr);
    }
    // Layout 5 is built as a VSAlpha object.
    std::unique_ptr<VSBase> alpha(CreateVSBitmap(5));
    EXPECT_NE(dynamic_cast<VSAlpha*>(alpha.get()), nullptr);
    // A zero or negative size still yields an object, but an empty one with both sizes 0.
    EXPECT_EQ(Make(0, 5, ColorTypeRGB)->Width, 0);
    EXPECT_EQ(Make(5, -1, ColorTypeRGB)->Height, 0);
}

// A colour set before CreateSized becomes the initial value of every pixel instead of 0. For the
// red (255, 0, 0, 255), BGR stores it reversed, luminance keeps 76, and the alpha layout keeps
// only the 255.
TEST(VSBitmap, ColourBeforeCreateFillsEveryPixelInTheLayoutsOrder) {
    struct Case {
        ColorType type;
        Bytes pixel;
    };
    const Case cases[] = {
        {ColorTypeRGB, {255, 0, 0}},       {ColorTypeBGR, {0, 0, 255}},        {ColorTypeRGBA, {255, 0, 0, 255}},
        {ColorTypeBGRA, {0, 0, 255, 255}}, {ColorTypeLum, {76}},               {ColorTypeLumAlpha, {76, 255}},
        {ColorTypeAlpha, {255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<VSBase> bitmap(CreateVSBitmap(c.type));
        bitmap->SetColor(255, 0, 0, 255);
        ASSERT_TRUE(bitmap->CreateSized(3, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(*bitmap, x, y), c.pixel);
    }
}

// FillRow(1, 0, 2) covers x 1 and 2 of row 0, and FillColumn(3, 1, 3) covers rows 1 to 3 of column
// 3. Every pixel outside these runs and (0, 3) must stay 0.
TEST(VSBitmap, FillsWriteOnlyTheirRun) {
    std::unique_ptr<VSBase> bitmap = Make(4, 4, ColorTypeLumAlpha);
    bitmap->SetColor(255, 255, 255, 9);
    bitmap->FillRow(1, 0, 2);
    bitmap->FillColumn(3, 1, 3);
    bitmap->SetPixel(0, 3);
    // White becomes 254 rather than 255 because luminance truncates below the grey, as the next
    // test shows, while the alpha 9 is stored as given.
    const Bytes on = {254, 9}, off = {0, 0};
    const char* expected[] = {".##.", "...#", "...#", "#..#"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(*bitmap, x, y), expected[y][x] == '#' ? on : off) << x << y;
}

// A grey g with equal R, G and B comes out as g - 1 for each g from 1 to 255, and as 0 for 0.
TEST(VSBitmap, LuminanceTruncatesBelowTheGrey) {
    std::unique_ptr<VSBase> lum = Make(256, 1, ColorTypeLum);
    Bytes grey(256);
    for (int g = 0; g < 256; ++g) grey[size_t(g)] = uint8_t(g);
    // The same array serves as the R, G and B planes, and 256 pixels are written from (0, 0).
    lum->WriteRGB(grey.data(), grey.data(), grey.data(), 0, 0, 256);
    EXPECT_EQ(lum->GetPixelAddress(0, 0)[0], 0);
    for (int g = 1; g < 256; ++g) EXPECT_EQ(lum->GetPixelAddress(g, 0)[0], g - 1) << g;

    const uint8_t r = 255, zero = 0;
    lum->WriteRGB(&r, &zero, &zero, 0, 0, 1);
    EXPECT_EQ(lum->GetPixelAddress(0, 0)[0], 76);  // 76.245
}

// At alpha 255 the colour channels are replaced and the stored alpha (33) is kept. At alpha 0 the
// pixel is left as it was. The alpha layout is the exception: it takes the source alpha, so it
// ends 255 and then 0.
TEST(VSBitmap, BlendsAtFullAndNoAlpha) {
    const uint8_t r = 200, g = 100, b = 1;
    const uint8_t opaque = 255, clear = 0;
    struct Case {
        ColorType type;
        Bytes before, at_opaque;
    };
    const Case cases[] = {
        {ColorTypeRGB, {7, 8, 9}, {200, 100, 1}},
        {ColorTypeBGR, {7, 8, 9}, {1, 100, 200}},
        {ColorTypeRGBA, {7, 8, 9, 33}, {200, 100, 1, 33}},
        {ColorTypeBGRA, {7, 8, 9, 33}, {1, 100, 200, 33}},
        {ColorTypeLumAlpha, {7, 33}, {118, 33}},  // luminance 118.5
        {ColorTypeAlpha, {7}, {255}},             // the alpha is copied, not blended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<VSBase> bitmap = Make(1, 1, c.type);
        std::copy(c.before.begin(), c.before.end(), bitmap->GetData());
        bitmap->BlendRGBA(&r, &g, &b, &opaque, 0, 0, 1);
        EXPECT_EQ(PixelAt(*bitmap, 0, 0), c.at_opaque);
        std::copy(c.before.begin(), c.before.end(), bitmap->GetData());
        bitmap->BlendRGBA(&r, &g, &b, &clear, 0, 0, 1);
        EXPECT_EQ(PixelAt(*bitmap, 0, 0), c.type == ColorTypeAlpha ? Bytes{0} : c.before);
    }
}

// Luminance is spread over R, G and B. Lum reports alpha 255, but RGB and BGR leave the alpha
// plane at its 9. The alpha layout writes only the alpha plane and leaves the colour planes at 9.
TEST(VSBitmap, ReadsGiveThePlanesOfTheLayout) {
    struct Case {
        ColorType type;
        Bytes pixel;
        Bytes rgba;  // what ReadRGBA gives over planes that held 9
    };
    const Case cases[] = {
        {ColorTypeLum, {50}, {50, 50, 50, 255}},        {ColorTypeLumAlpha, {50, 60}, {50, 50, 50, 60}},
        {ColorTypeRGB, {1, 2, 3}, {1, 2, 3, 9}},        {ColorTypeBGR, {1, 2, 3}, {3, 2, 1, 9}},
        {ColorTypeRGBA, {1, 2, 3, 4}, {1, 2, 3, 4}},    {ColorTypeBGRA, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {ColorTypeAlpha, {70}, {9, 9, 9, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<VSBase> bitmap = Make(2, 1, c.type);
        // The bytes go to the second pixel, so reading at x = 1 shows that ReadRGBA honours its x
        // offset.
        std::copy(c.pixel.begin(), c.pixel.end(), bitmap->GetPixelAddress(1, 0));
        Bytes planes(4, 9);
        bitmap->ReadRGBA(&planes[0], &planes[1], &planes[2], &planes[3], 1, 0, 1);
        EXPECT_EQ(planes, c.rgba);
    }
}

// ---- blits ------------------------------------------------------------------------------------

TEST(VSBitmapBlit, AlphaSourceBlendsOverTheTargetAndKeepsItsAlpha) {
    // With alpha 128 each channel is scaled by 128 / 255 and truncated over black: 200 gives
    // 100.39 and so 100, 100 gives 50, and 50 gives 25.
    std::unique_ptr<VSBase> source = Make(2, 2, ColorTypeRGBA);
    Fill(*source, 200, 100, 50, 128);
    std::unique_ptr<VSBase> rgb = Make(2, 2, ColorTypeRGB);
    ASSERT_TRUE(source->Blit(rgb.get(), 0, 0, 0, 0, 2, 2));
    // truncate(source x 128 / 255) over a black target
    EXPECT_EQ(PixelAt(*rgb, 1, 1), (Bytes{100, 50, 25}));

    // The BGRA target keeps its own alpha 77 and receives the blended channels in B, G, R order.
    std::unique_ptr<VSBase> rgba = Make(2, 2, ColorTypeBGRA);
    Fill(*rgba, 0, 0, 0, 77);
    ASSERT_TRUE(source->Blit(rgba.get(), 0, 0, 0, 0, 2, 2));
    EXPECT_EQ(PixelAt(*rgba, 0, 0), (Bytes{25, 50, 100, 77}));
}

// An alpha target is given the source's alpha: copied straight from an alpha source, and taken
// from the alpha channel (99) of an RGBA source.
TEST(VSBitmapBlit, AlphaTargetsTakeTheSourceAlpha) {
    std::unique_ptr<VSBase> alpha = Make(2, 1, ColorTypeAlpha);
    alpha->GetData()[0] = 10;
    alpha->GetData()[1] = 220;
    std::unique_ptr<VSBase> copy = Make(2, 1, ColorTypeAlpha);
    ASSERT_TRUE(alpha->Blit(copy.get(), 0, 0, 0, 0, 2, 1));
    EXPECT_EQ(Bytes(copy->GetData(), copy->GetData() + 2), (Bytes{10, 220}));

    std::unique_ptr<VSBase> rgba = Make(2, 1, ColorTypeRGBA);
    Fill(*rgba, 1, 2, 3, 99);
    ASSERT_TRUE(rgba->Blit(copy.get(), 0, 0, 0, 0, 2, 1));
    EXPECT_EQ(Bytes(copy->GetData(), copy->GetData() + 2), (Bytes{99, 99}));
}

// An alpha source blends black over the target by its alpha: 255 gives black, and 0 leaves the 200
// grey.
TEST(VSBitmapBlit, AlphaSourceOnAColourTargetBlendsBlack) {
    std::unique_ptr<VSBase> alpha = Make(2, 1, ColorTypeAlpha);
    alpha->GetData()[0] = 255;  // the second pixel stays 0
    std::unique_ptr<VSBase> rgb = Make(2, 1, ColorTypeRGB);
    Fill(*rgb, 200, 200, 200, 255);
    ASSERT_TRUE(alpha->Blit(rgb.get(), 0, 0, 0, 0, 2, 1));
    EXPECT_EQ(PixelAt(*rgb, 0, 0), (Bytes{0, 0, 0}));
    EXPECT_EQ(PixelAt(*rgb, 1, 0), (Bytes{200, 200, 200}));
}

// A source without alpha replaces the target's colour. White becomes luminance 254 and the
// LumAlpha target keeps its alpha 40. The RGB-to-BGR copy swaps the byte order.
TEST(VSBitmapBlit, OpaqueSourceConvertsAndReplaces) {
    std::unique_ptr<VSBase> bgr = Make(1, 1, ColorTypeBGR);
    Fill(*bgr, 255, 255, 255, 0);
    std::unique_ptr<VSBase> lum_alpha = Make(1, 1, ColorTypeLumAlpha);
    Fill(*lum_alpha, 0, 0, 0, 40);
    ASSERT_TRUE(bgr->Blit(lum_alpha.get(), 0, 0, 0, 0, 1, 1));
    EXPECT_EQ(PixelAt(*lum_alpha, 0, 0), (Bytes{254, 40}));

    std::unique_ptr<VSBase> rgb = Make(1, 1, ColorTypeRGB);
    Fill(*rgb, 1, 2, 3, 0);
    ASSERT_TRUE(rgb->Blit(bgr.get(), 0, 0, 0, 0, 1, 1));
    EXPECT_EQ(PixelAt(*bgr, 0, 0), (Bytes{3, 2, 1}));
}

// A bitmap whose single-byte pixels number them: pixel (x, y) holds y * width + x.
std::unique_ptr<VSBase> Numbered(int32_t width, int32_t height) {
    std::unique_ptr<VSBase> bitmap = Make(width, height, ColorTypeLum);
    for (int32_t i = 0; i < width * height; ++i) bitmap->GetData()[i] = uint8_t(i + 1);
    return bitmap;
}

// The target as one character per pixel: '.' for 0, else 'a' + value - 1.
std::vector<std::string> Picture(VSBase& bitmap) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y) {
        std::string row;
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x) {
            const uint8_t v = bitmap.GetPixelAddress(x, y)[0];
            // A value of 1 prints as 'a', so a 4-wide source reads "abcd" across its first row.
            row += v == 0 ? '.' : char('a' + v - 1);
        }
        rows.push_back(row);
    }
    return rows;
}

// Each case is Blit(target, x, y, source_x, source_y, width, height). A negative source position
// moves the target start the other way and shrinks the rectangle: (-2, -1) becomes target (2, 1),
// as in the case before it. In "source part" the height of 5 is cut to source rows 1 and 2. A blit
// that copies nothing returns false and leaves the target all 0.
TEST(VSBitmapBlit, ClipsToTargetAndSource) {
    // Source 4 x 3:  abcd / efgh / ijkl
    struct Case {
        const char* name;
        int32_t x, y, source_x, source_y, width, height;
        bool copied;
        std::vector<std::string> target;
    };
    const std::vector<Case> cases = {
        {"whole", 0, 0, 0, 0, 4, 3, true, {"abcd", "efgh", "ijkl"}},
        {"negative target position", -1, -2, 0, 0, 4, 3, true, {"jkl.", "....", "...."}},
        {"past the right and bottom", 2, 1, 0, 0, 4, 3, true, {"....", "..ab", "..ef"}},
        {"negative source position", 0, 0, -2, -1, 4, 3, true, {"....", "..ab", "..ef"}},
        {"source part", 1, 0, 1, 1, 2, 5, true, {".fg.", ".jk.", "...."}},
        {"right of the target", 4, 0, 0, 0, 4, 3, false, {"....", "....", "...."}},
        {"below the source", 0, 0, 0, 3, 4, 3, false, {"....", "....", "...."}},
        {"empty width", 0, 0, 0, 0, 0, 3, false, {"....", "....", "...."}},
        {"source far left", 0, 0, -4, 0, 4, 3, false, {"....", "....", "...."}},
        {"far off coordinates", INT32_MIN, 0, INT32_MAX, 0, INT32_MAX, 3, false, {"....", "....", "...."}},
    };
    std::unique_ptr<VSBase> source = Numbered(4, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VSBase> target = Make(4, 3, ColorTypeLum);
        EXPECT_EQ(source->Blit(target.get(), c.x, c.y, c.source_x, c.source_y, c.width, c.height), c.copied);
        EXPECT_EQ(Picture(*target), c.target);
    }
    // A null target is refused.
    EXPECT_FALSE(source->Blit(nullptr, 0, 0, 0, 0, 4, 3));
}

// A 10 x 10 source placed at (95, 95) on a 100 x 100 target keeps only 5 x 5 = 25 pixels inside
// it, ending at (99, 99).
TEST(VSBitmapBlit, TenByTenNearTheCorner) {
    std::unique_ptr<VSBase> source = Make(10, 10, ColorTypeRGB);
    // The RGB source has no alpha, so the 0 passed for alpha does not make the blit transparent.
    Fill(*source, 1, 2, 3, 0);
    std::unique_ptr<VSBase> target = Make(100, 100, ColorTypeRGB);
    ASSERT_TRUE(source->Blit(target.get(), 95, 95, 0, 0, 10, 10));
    int changed = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) changed += PixelAt(*target, x, y) == Bytes{1, 2, 3};
    EXPECT_EQ(changed, 25);
    EXPECT_EQ(PixelAt(*target, 99, 99), (Bytes{1, 2, 3}));

    std::unique_ptr<VSBase> untouched = Make(100, 100, ColorTypeRGB);
    // At x = 100 the source lies wholly right of the target, so nothing of its 100 * 100 * 3 =
    // 30000 bytes changes.
    EXPECT_FALSE(source->Blit(untouched.get(), 100, 0, 0, 0, 10, 10));
    EXPECT_EQ(Bytes(untouched->GetData(), untouched->GetData() + 30000), Bytes(30000, 0));
}

// ---- storage ----------------------------------------------------------------------------------

TEST(VSBitmapStorage, AttachedPixelsStayTheCallers) {
    // AttachBlock(data, width, height, pitch) with a 1 x 2 LumAlpha bitmap and pitch 4 puts row 1
    // at byte 4, which is why pixel (0, 1) reads {5, 6}.
    Bytes block = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        std::unique_ptr<VSBase> bitmap(CreateVSBitmap(ColorTypeLumAlpha));
        ASSERT_TRUE(bitmap->AttachBlock(block.data(), 1, 2, 4));  // a pitch wider than the row
        EXPECT_TRUE(bitmap->IsAttached());
        EXPECT_EQ(bitmap->Data, block.data());
        EXPECT_EQ(PixelAt(*bitmap, 0, 1), (Bytes{5, 6}));
        bitmap->SetColor(0, 0, 0, 0);
        // SetPixel with colour 0 writes through to the caller's bytes 0 and 1, which the final
        // check reads back.
        bitmap->SetPixel(0, 0);
        // Free empties an attached bitmap: Width 0 and Data null. It keeps the layout and does not
        // touch the block.
        bitmap->Free();
        EXPECT_EQ(bitmap->Width, 0);
        EXPECT_EQ(bitmap->Data, nullptr);
        EXPECT_EQ(bitmap->ColorType, ColorTypeLumAlpha);
        ASSERT_TRUE(bitmap->AttachBlock(block.data(), 2, 1, 4));
    }  // deleting an attached bitmap leaves the block alone
    EXPECT_EQ(block, (Bytes{0, 0, 3, 4, 5, 6, 7, 8}));

    // AttachRows(rows, width, height) takes one pointer per row and leaves Data null. Row 0 starts
    // at block[4], so (1, 0) reads block[5] = 6, and row 1 starts at block[0], which the earlier
    // SetPixel zeroed.
    uint8_t* rows[2] = {block.data() + 4, block.data()};  // rows may lie anywhere
    std::unique_ptr<VSBase> bitmap(CreateVSBitmap(ColorTypeAlpha));
    ASSERT_TRUE(bitmap->AttachRows(rows, 2, 2));
    EXPECT_EQ(bitmap->Data, nullptr);
    EXPECT_EQ(PixelAt(*bitmap, 1, 0), Bytes{6});
    EXPECT_EQ(PixelAt(*bitmap, 0, 1), Bytes{0});
    bitmap.reset();
    EXPECT_EQ(block[4], 5);
}

// Each refused attach or create returns false, and the first one also empties the 2 x 2 bitmap
// made before it.
TEST(VSBitmapStorage, RefusedStorageLeavesTheBitmapEmpty) {
    uint8_t block[16] = {};
    uint8_t* rows[1] = {block};
    std::unique_ptr<VSBase> bitmap = Make(2, 2, ColorTypeRGBA);
    EXPECT_FALSE(bitmap->AttachBlock(block, 2, 2, 0));
    EXPECT_EQ(bitmap->Width, 0);
    EXPECT_FALSE(bitmap->AttachBlock(block, 2, 2, -8));  // bottom-up blocks are not taken
    EXPECT_FALSE(bitmap->AttachBlock(nullptr, 2, 2, 8));
    EXPECT_FALSE(bitmap->AttachRows(nullptr, 2, 2));
    EXPECT_FALSE(bitmap->AttachRows(rows, 0, 1));
    // Create takes bits per pixel: 24 is too few for RGBA, while 32 succeeds once a valid size is
    // given.
    EXPECT_FALSE(bitmap->Create(2, 2, 24));  // a pixel smaller than the layout's
    EXPECT_FALSE(bitmap->Create(2, 0, 32));
    EXPECT_EQ(bitmap->Width, 0);
    EXPECT_EQ(bitmap->Height, 0);
    EXPECT_FALSE(bitmap->IsAttached());
    EXPECT_TRUE(bitmap->Create(2, 2, 32));
}

// Each case needs more than INT32_MAX bytes. 46341 squared is 2147488281, just past INT32_MAX, and
// 65536 x 32768 RGBA pixels take 8 GiB. The factory still returns an object, but an empty one.
TEST(VSBitmapStorage, BlocksPast2GiBAreRefused) {
    // 65536 x 65536 one-byte pixels: 4 GiB, which a 32-bit product would make 0.
    struct Case {
        int32_t width, height, type;
    };
    for (const Case& c : {Case{65536, 65536, ColorTypeLum}, Case{65536, 32768, ColorTypeRGBA},
                          Case{46341, 46341, ColorTypeAlpha}, Case{INT32_MAX, INT32_MAX, ColorTypeBGR}}) {
        std::unique_ptr<VSBase> bitmap = Make(c.width, c.height, c.type);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width, 0);
        EXPECT_EQ(bitmap->Data, nullptr);
    }
}

}  // namespace
}  // namespace qel
