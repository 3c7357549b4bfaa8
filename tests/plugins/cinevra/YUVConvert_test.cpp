// The colour conversion on planes made in the test, against the studio-range equations computed
// pixel by pixel.
#include "plugins/cinevra/YUVConvert.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "plugins/cinevra/MovieFixtures.h"

using cinevra_test::Bytes;

namespace {

// Three planes of exactly the given sizes, each in an allocation of its own, so that the sanitizer
// build catches a read outside them.
struct Planes {
    Planes(int luma_width, int luma_height, int chroma_width, int chroma_height) {
        int widths[3] = {luma_width, chroma_width, chroma_width};
        int heights[3] = {luma_height, chroma_height, chroma_height};
        for (int p = 0; p < 3; ++p) {
            storage[p] = std::make_unique<uint8_t[]>(size_t(widths[p] * heights[p]));
            planes[p] = {widths[p], heights[p], widths[p], storage[p].get()};
        }
    }
    void Fill(int frame) {
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < planes[p].height; ++y)
                for (int x = 0; x < planes[p].width; ++x)
                    planes[p].data[y * planes[p].stride + x] = p == 0   ? cinevra_test::SourceY(frame, x * 7, y * 5)
                                                               : p == 1 ? cinevra_test::SourceCb(frame, x * 9, y)
                                                                        : cinevra_test::SourceCr(frame, x, y * 11);
    }
    void Set(uint8_t y, uint8_t cb, uint8_t cr) {
        uint8_t values[3] = {y, cb, cr};
        for (int p = 0; p < 3; ++p)
            for (int i = 0; i < planes[p].width * planes[p].height; ++i) planes[p].data[i] = values[p];
    }

    std::unique_ptr<uint8_t[]> storage[3];
    th_ycbcr_buffer planes;
};

class YUVConvert : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cinevra::InitYUVTables(); }
};

struct ColourCase {
    uint8_t y, cb, cr;
    uint8_t r, g, b;
};

TEST_F(YUVConvert, StudioRangeValues) {
    const ColourCase cases[] = {
        {16, 128, 128, 0, 0, 0},         // black
        {235, 128, 128, 254, 254, 254},  // the luma term is not rounded
        {236, 128, 128, 255, 255, 255},
        {255, 128, 255, 255, 175, 255},
        {0, 128, 0, 0, 85, 0},
        {128, 0, 255, 255, 77, 0},
    };
    for (const ColourCase& c : cases) {
        Planes frame(2, 2, 1, 1);
        frame.Set(c.y, c.cb, c.cr);
        Bytes rgb(12), bgr(12);
        cinevra::ConvertYUV420ToRGB(frame.planes, 0, 0, 2, 2, rgb.data());
        cinevra::ConvertYUV420ToBGR(frame.planes, 0, 0, 2, 2, bgr.data());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ((Bytes{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]}), (Bytes{c.r, c.g, c.b}))
                << "Y'CbCr " << int(c.y) << " " << int(c.cb) << " " << int(c.cr);
            EXPECT_EQ((Bytes{bgr[i * 3], bgr[i * 3 + 1], bgr[i * 3 + 2]}), (Bytes{c.b, c.g, c.r}));
        }
    }
}

TEST_F(YUVConvert, TwoByTwoFrameReadsOneChromaPair) {
    // One Cb and one Cr sample in allocations of one byte each: any other read is outside them.
    Planes frame(2, 2, 1, 1);
    const uint8_t luma[4] = {20, 90, 160, 250};
    for (int i = 0; i < 4; ++i) frame.planes[0].data[i] = luma[i];
    frame.planes[1].data[0] = 70;
    frame.planes[2].data[0] = 200;
    Bytes rgb(12);
    cinevra::ConvertYUV420ToRGB(frame.planes, 0, 0, 2, 2, rgb.data());
    EXPECT_EQ(rgb, cinevra_test::ConvertReference(frame.planes, 0, 0, 2, 2));
}

struct PictureCase {
    int luma_width, luma_height;  // the planes
    int x, y, width, height;      // the picture in them
};

TEST_F(YUVConvert, PicturesOfEverySizeAndOffsetMatchThePlainEquations) {
    const PictureCase cases[] = {
        {16, 16, 0, 0, 16, 16},  // whole frame
        {16, 16, 0, 0, 5, 3},    // odd width and height: last column and row alone
        {16, 16, 1, 1, 5, 3},    // odd origin: first column and row alone
        {32, 16, 3, 2, 27, 13},
        {16, 16, 15, 15, 1, 1},
        {48, 32, 8, 8, 40, 24},  // picture reaching the frame's far edges
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
        Planes frame(c.luma_width, c.luma_height, c.luma_width / 2, c.luma_height / 2);
        frame.Fill(c.x + c.y);
        const size_t size = size_t(c.width * c.height * 3);
        // Guard bytes after the picture must stay as they were.
        Bytes rgb(size + 16, 0xEE), bgr(size + 16, 0xEE);
        cinevra::ConvertYUV420ToRGB(frame.planes, c.x, c.y, c.width, c.height, rgb.data());
        cinevra::ConvertYUV420ToBGR(frame.planes, c.x, c.y, c.width, c.height, bgr.data());
        EXPECT_EQ(Bytes(rgb.begin(), rgb.begin() + long(size)),
                  cinevra_test::ConvertReference(frame.planes, c.x, c.y, c.width, c.height));
        EXPECT_EQ(Bytes(bgr.begin(), bgr.begin() + long(size)),
                  cinevra_test::ConvertReference(frame.planes, c.x, c.y, c.width, c.height, true));
        EXPECT_EQ(Bytes(rgb.begin() + long(size), rgb.end()), Bytes(16, 0xEE));
        EXPECT_EQ(Bytes(bgr.begin() + long(size), bgr.end()), Bytes(16, 0xEE));
    }
}

TEST_F(YUVConvert, WhatThePlanesDoNotHoldIsLeftAlone) {
    // A 6 x 6 picture asked of 4 x 4 planes: only the 4 x 4 corner is converted.
    Planes frame(4, 4, 2, 2);
    frame.Fill(3);
    Bytes rgb(6 * 6 * 3, 0xEE);
    cinevra::ConvertYUV420ToRGB(frame.planes, 0, 0, 6, 6, rgb.data());
    const Bytes corner = cinevra_test::ConvertReference(frame.planes, 0, 0, 4, 4);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const uint8_t* pixel = &rgb[size_t((y * 6 + x) * 3)];
            Bytes got(pixel, pixel + 3);
            if (x < 4 && y < 4) {
                const uint8_t* want = &corner[size_t((y * 4 + x) * 3)];
                EXPECT_EQ(got, Bytes(want, want + 3)) << x << "," << y;
            } else {
                EXPECT_EQ(got, Bytes(3, 0xEE)) << x << "," << y;
            }
        }
    }
}

}  // namespace
