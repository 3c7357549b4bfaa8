/*
 * Tests reading the frame buffer back into memory. Each test draws known rectangles with
 * immediate-mode quads under the engine's projections. It then checks the canvas-size bookkeeping,
 * the projection matrices, tight row packing, vertical flipping, scaled reads and the null result
 * for impossible requests. ReadPixels and ReadPixelsScaled hand back owned byte arrays, which Copy
 * slices by byte offset. TearDown puts the 2D projection and the render state back and fails the
 * test if OpenGL holds any error, so a test that leaves state changed or raises an error is caught
 * there.
 */
#include "engine/graphics/ReadBack.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/graphics/Projection.h"
#include "engine/graphics/RenderState.h"
#include "support/GLContext.h"

namespace qel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Pixel = std::array<std::uint8_t, 4>;

// A filled rectangle in the current projection, untextured and unblended.
void Fill(float x, float y, float width, float height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Alpha is always 255, so every filled pixel reads back ending in 255, while an untouched
    // pixel keeps the cleared 0.
    glColor4ub(r, g, b, 255);
    // The corners run from (x, y) across and down, so under the top-left projection (x, y) is the
    // rectangle's top-left pixel.
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + width, y);
    glVertex2f(x + width, y + height);
    glVertex2f(x, y + height);
    glEnd();
}

// Slices count bytes starting at offset; nothing checks bounds, so offset + count must stay inside
// what the read returned.
Bytes Copy(const std::unique_ptr<std::uint8_t[]>& pixels, std::size_t offset, std::size_t count) {
    return Bytes(pixels.get() + offset, pixels.get() + offset + count);
}

class ReadBackTest : public test::GLTest {
protected:
    // Restores the canvas-sized orthographic projection and the default render state, then expects
    // an empty error list, so the next test starts from the same OpenGL state.
    void TearDown() override {
        SetOrtho2D(test::kCanvasWidth, test::kCanvasHeight);
        ResetRenderState();
        EXPECT_EQ(test::TakeGLErrors(), std::vector<GLenum>{});
    }
};

TEST_F(ReadBackTest, Ortho2DMakesTheCanvasTopLeftAndYDown) {
    // Shrinking the canvas to 1 x 1 first shows that SetOrtho2D itself sets the canvas size to 800
    // x 600.
    SetCanvasSize(1, 1);
    SetOrtho2D(800.0f, 600.0f);
    EXPECT_EQ(GetCanvasWidth(), 800);
    EXPECT_EQ(GetCanvasHeight(), 600);
    EXPECT_FALSE(RenderState.depth_test);
    Fill(0, 0, 1, 1, 255, 0, 0);
    // With y running down from the top, (799, 599) is the bottom-right pixel of the 800 x 600
    // canvas.
    Fill(799, 599, 1, 1, 0, 255, 0);
    // The translation is pushed and popped around one fill, so only the blue pixel moves, to (10,
    // 20).
    PushMatrix(GL_MODELVIEW);
    TranslateMatrix(10, 20, 0);
    Fill(0, 0, 1, 1, 0, 0, 255);
    PopMatrix(GL_MODELVIEW);
    glFinish();
    EXPECT_EQ(test::ReadCanvasPixel(0, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(test::ReadCanvasPixel(799, 599), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(test::ReadCanvasPixel(10, 20), (Pixel{0, 0, 255, 255}));
    // Pixel (1, 1) is never drawn, so it keeps the all-zero clear colour, alpha included.
    EXPECT_EQ(test::ReadCanvasPixel(1, 1), (Pixel{0, 0, 0, 0}));

    // Fractional sizes are expected to drop their fractions: 640.9 x 480.5 gives a 640 x 480
    // canvas.
    SetOrtho2D(640.9f, 480.5f);
    EXPECT_EQ(GetCanvasWidth(), 640);
    EXPECT_EQ(GetCanvasHeight(), 480);
}

TEST_F(ReadBackTest, Perspective3DTakesTheWindowsAspectForZero) {
    // An aspect of 0 is expected to take the 800 x 600 window, so the x scale is 600 / 800 = 0.75.
    SetPerspective3D(90, 0, 1, 100);
    EXPECT_TRUE(RenderState.depth_test);
    GLfloat matrix[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, matrix);
    // With a field of view of 90 degrees the x scale is 1 / aspect.
    EXPECT_NEAR(matrix[0], 600.0f / 800.0f, 1e-5);
    // matrix[5] is the y scale, cot(90 / 2) = 1.
    EXPECT_NEAR(matrix[5], 1.0f, 1e-5);
    EXPECT_EQ(GetCanvasWidth(), 800);
    SetPerspective3D(90, 2, 1, 100);
    glGetFloatv(GL_PROJECTION_MATRIX, matrix);
    // With an explicit aspect of 2, the x scale is 1 / 2.
    EXPECT_NEAR(matrix[0], 0.5f, 1e-5);
}

TEST_F(ReadBackTest, RowsAreTightAndFlipPutsTheTopFirst) {
    // Row 0 of the canvas red, row 1 blue.
    Fill(0, 0, 3, 1, 255, 0, 0);
    Fill(0, 1, 3, 1, 0, 0, 255);
    // Under pack alignment 4, a 3-pixel RGB row of 9 bytes would pad to 12; the offsets 0 and 9
    // below show the rows are packed tight.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);  // the read must not depend on it
    // y counts from the canvas top like the fills, yet unflipped rows come bottom first: canvas
    // row 1 (blue), then row 0 (red), 9 bytes each.
    std::unique_ptr<std::uint8_t[]> bottom_up = ReadPixels(0, 0, 3, 2, ColorTypeRGB, false);
    ASSERT_TRUE(bottom_up);
    EXPECT_EQ(Copy(bottom_up, 0, 9), (Bytes{0, 0, 255, 0, 0, 255, 0, 0, 255}));
    EXPECT_EQ(Copy(bottom_up, 9, 9), (Bytes{255, 0, 0, 255, 0, 0, 255, 0, 0}));

    // Columns 1 and 2, flipped so canvas row 0 comes first: red in BGR is 0,0,255 and blue is
    // 255,0,0, giving 2 rows x 2 pixels x 3 bytes = 12 bytes.
    std::unique_ptr<std::uint8_t[]> top_down = ReadPixels(1, 0, 2, 2, ColorTypeBGR, true);
    ASSERT_TRUE(top_down);
    EXPECT_EQ(Copy(top_down, 0, 12), (Bytes{0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0}));
}

// A canvas wider than the test window: a frame buffer of its own, bound while it lives.
class WideCanvas {
public:
    // Allocates RGBA8 storage, attaches it as colour attachment 0 of a new frame buffer and leaves
    // that frame buffer bound. The test support is then told the new size, so reads and
    // projections use the wider canvas.
    WideCanvas(int width, int height) {
        glGenFramebuffers(1, &frame_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, frame_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        test::UseCanvas(width, height);
    }
    // Binds the default frame buffer before deleting the objects, then returns the canvas to the
    // test window's size.
    ~WideCanvas() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &colour_);
        glDeleteFramebuffers(1, &frame_);
        test::UseCanvas(test::kCanvasWidth, test::kCanvasHeight);
    }
    // Queries whatever frame buffer is bound, which is this one for as long as the object lives.
    bool IsComplete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

private:
    // 0 means no OpenGL object has been generated yet.
    GLuint frame_ = 0, colour_ = 0;
};

// 801 RGB pixels take 2403 bytes, which is not a multiple of 4. The offsets below only hold if no
// padding byte is added after each row.
TEST_F(ReadBackTest, AnOddWidthReadGivesExactlyThreeBytesPerPixelInEachRow) {
    WideCanvas canvas(1000, 600);
    ASSERT_TRUE(canvas.IsComplete());
    Fill(0, 0, 1000, 2, 255, 0, 0);
    Fill(800, 0, 1, 1, 0, 255, 0);  // the last pixel of the top row
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Byte offsets traced: 800 * 3 = 2400 is the green last pixel of the top row, 801 * 3 = 2403
    // starts the second row, and 2 * 801 * 3 - 3 = 4803 is the final pixel.
    std::unique_ptr<std::uint8_t[]> rows = ReadPixels(0, 0, 801, 2, ColorTypeRGB, true);
    ASSERT_TRUE(rows);
    EXPECT_EQ(Copy(rows, 800 * 3, 3), (Bytes{0, 255, 0}));
    EXPECT_EQ(Copy(rows, 801 * 3, 3), (Bytes{255, 0, 0}));
    EXPECT_EQ(Copy(rows, 2 * 801 * 3 - 3, 3), (Bytes{255, 0, 0}));
}

TEST_F(ReadBackTest, ScaledReadsShrinkTheCanvas) {
    // The left half is red and the right half is blue, split at x = 400.
    Fill(0, 0, 400, 600, 255, 0, 0);
    Fill(400, 0, 400, 600, 0, 0, 255);
    // 800 x 600 is shrunk to 256 x 192 RGBA, top row first. Output x 10 lies near source x 31
    // (red); x 250 lies near source x 781 (blue); (255, 191) is the bottom-right corner (blue).
    std::unique_ptr<std::uint8_t[]> small = ReadPixelsScaled(256, 192, 0, 0, 800, 600, ColorTypeRGBA, true);
    ASSERT_TRUE(small);
    EXPECT_EQ(Copy(small, (10 * 256 + 10) * 4, 4), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(Copy(small, (100 * 256 + 250) * 4, 4), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(Copy(small, (191 * 256 + 255) * 4, 4), (Bytes{0, 0, 255, 255}));

    // Equal sizes are a plain read.
    std::unique_ptr<std::uint8_t[]> same = ReadPixelsScaled(2, 1, 399, 0, 2, 1, ColorTypeRGB, false);
    ASSERT_TRUE(same);
    EXPECT_EQ(Copy(same, 0, 6), (Bytes{255, 0, 0, 0, 0, 255}));
}

TEST_F(ReadBackTest, ImpossibleSizesAndTypesGiveNull) {
    const struct {
        int width, height;
        ColorType type;
    } cases[] = {{0, 1, ColorTypeRGB},   {1, 0, ColorTypeRGB},  {-1, 5, ColorTypeRGB},
                 {5, -1, ColorTypeRGB},  {1, 1, ColorTypeNone}, {1, 1, ColorType(8)},
                 {65536, 65536, ColorTypeRGBA}};
    // Each pair is tried as the read size, as the scaled output size and as the scaled source
    // size, and every path must give null. 65536 x 65536 RGBA is 2^34 bytes, which does not fit in
    // 32 bits.
    for (const auto& c : cases) {
        EXPECT_FALSE(ReadPixels(0, 0, c.width, c.height, c.type, false)) << c.width << " x " << c.height;
        EXPECT_FALSE(ReadPixelsScaled(c.width, c.height, 0, 0, 4, 4, c.type, false)) << c.width << " x " << c.height;
        EXPECT_FALSE(ReadPixelsScaled(4, 4, 0, 0, c.width, c.height, c.type, true)) << c.width << " x " << c.height;
    }
}

TEST_F(ReadBackTest, FlipReversesTheRows) {
    const Bytes source = {1, 2, 3, 4, 5, 6};
    Bytes target(6, 0);
    // The six bytes are taken as three rows of two; the rows come back in reverse order, with the
    // bytes inside each row kept in order.
    FlipImageRows(target.data(), source.data(), 1, 3, 2);
    EXPECT_EQ(target, (Bytes{5, 6, 3, 4, 1, 2}));
}

}  // namespace
}  // namespace qel
