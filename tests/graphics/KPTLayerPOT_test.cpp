/*
 * Checks KPTLayerPOT, which cuts a picture into bars whose textures have power-of-two sides and
 * draws them as one layer. The tests follow how sides are cut and which bars of alpha layouts are
 * dropped as fully transparent. They also check where a scaled draw puts the pixels, which texture
 * binding a draw leaves, and how many vertex buffers the bars free. Each test draws onto the
 * GLTest canvas and reads the pixels back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/graphics/KPTLayerPOT.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/DrawArray.h"
#include "engine/graphics/RenderState.h"
#include "support/GLContext.h"
#include "support/GLRecorder.h"
#include "support/KPTTrees.h"

namespace qel {
namespace {

using test::FillPixels;
using test::ReadCanvasPixel;
using test::ReadCanvasRGBA;
using Pixel = std::array<uint8_t, 4>;

class KPTLayerPOTTest : public test::GLTest {
protected:
    // A layer of the picture's own size at (0, 0).
    std::unique_ptr<KPTLayerPOT> Make(int32_t w, int32_t h, ColorType type, const std::vector<uint8_t>& pixels) {
        auto layer = std::make_unique<KPTLayerPOT>(w, h);
        // Places the picture at (0, 0) with the internal format that its colour type maps to.
        layer->SetImage(0, 0, w, h, type, ColorTypeInternalFormat[type], pixels.data(), false);
        return layer;
    }
};

TEST_F(KPTLayerPOTTest, SidesAreCutIntoPowerOfTwoBars) {
    ASSERT_GE(OpenGLCaps.max_texture_size, 512);
    struct Case {
        int32_t w, h;
        int32_t bars;
        int32_t last_texture_width;
        double last_u, last_v;
    };
    // 800 splits into 512 + 256 + 32 and 600 into 512 + 64 + 16 + 8, so there are 3 x 4 = 12 bars,
    // and the last texture is exactly 32 wide. 801 adds a fourth column for its last pixel: a
    // 4-wide texture of which u = 1 / 4 is used. A 6 x 6 picture is one bar in an 8-wide texture
    // with u = v = 0.75.
    const Case cases[] = {
        {800, 600, 12, 32, 1.0, 1.0},
        {801, 600, 16, 4, 0.25, 1.0},
        {6, 6, 1, 8, 0.75, 0.75},
        {3, 1, 1, 4, 0.75, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        auto layer = Make(c.w, c.h, ColorTypeRGB, FillPixels(c.w, c.h, {10, 20, 30}));
        ASSERT_EQ(layer->GetBarCount(), c.bars);
        const KPTLayerPOT::KPTBar* last = layer->GetBar(c.bars - 1);
        EXPECT_EQ(last->texture->GetWidth(), c.last_texture_width);
        EXPECT_DOUBLE_EQ(last->u, c.last_u);
        EXPECT_DOUBLE_EQ(last->v, c.last_v);
        // Elements 4 and 5 of tex_coords, the third corner, hold u and v.
        EXPECT_DOUBLE_EQ(last->tex_coords[4], c.last_u);
        EXPECT_DOUBLE_EQ(last->tex_coords[5], c.last_v);
        // The last bar ends exactly at the picture's right and bottom edges.
        EXPECT_EQ(last->left + last->width, c.w);
        EXPECT_EQ(last->top + last->height, c.h);
    }
    // The 800 x 600 grid: columns 512, 256, 32; rows 512, 64, 16, 8.
    auto layer = Make(800, 600, ColorTypeRGB, FillPixels(800, 600, {1, 2, 3}));
    const int32_t lefts[] = {0, 512, 768};
    const int32_t tops[] = {0, 512, 576, 592};
    for (int32_t i = 0; i < 12; ++i) {
        // Bars run row by row, so bar i is column i % 3 of row i / 3.
        EXPECT_EQ(layer->GetBar(i)->left, lefts[i % 3]);
        EXPECT_EQ(layer->GetBar(i)->top, tops[i / 3]);
    }
    // A zero or negative side gives no bars, whatever pixels are passed.
    EXPECT_EQ(Make(0, 5, ColorTypeRGB, {1, 2, 3})->GetBarCount(), 0);
    EXPECT_EQ(Make(5, -1, ColorTypeRGB, {1, 2, 3})->GetBarCount(), 0);
}

TEST_F(KPTLayerPOTTest, FullyTransparentBarsOfAlphaLayoutsAreDropped) {
    // 768 wide: a 512 column and a 256 column; the right one transparent.
    std::vector<uint8_t> rgba = FillPixels(768, 4, {255, 0, 0, 255});
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 512; x < 768; ++x) rgba[size_t(y * 768 + x) * 4 + 3] = 0;
    // Only the 256 column is fully transparent, so it alone is dropped; one pixel of alpha 1 in it
    // keeps both columns.
    EXPECT_EQ(Make(768, 4, ColorTypeRGBA, rgba)->GetBarCount(), 1);
    rgba[size_t(3 * 768 + 700) * 4 + 3] = 1;
    EXPECT_EQ(Make(768, 4, ColorTypeRGBA, rgba)->GetBarCount(), 2);

    std::vector<uint8_t> clear_la = FillPixels(768, 4, {200, 0});
    // Alpha 0 throughout a luminance-alpha picture drops both bars.
    EXPECT_EQ(Make(768, 4, ColorTypeLumAlpha, clear_la)->GetBarCount(), 0);
    // Layouts without alpha, and alpha-only pictures, keep every bar.
    EXPECT_EQ(Make(768, 4, ColorTypeRGB, FillPixels(768, 4, {0, 0, 0}))->GetBarCount(), 2);
    EXPECT_EQ(Make(768, 4, ColorTypeAlpha, FillPixels(768, 4, {0}))->GetBarCount(), 2);
}

TEST_F(KPTLayerPOTTest, DrawPlacesScalesAndSkipsWhenTransparent) {
    std::vector<uint8_t> pixels = FillPixels(6, 6, {0, 0, 255});
    pixels[0] = 255, pixels[2] = 0;  // top-left pixel red
    auto layer = Make(6, 6, ColorTypeRGB, pixels);
    layer->left = 2;
    layer->top = 1;
    // Nearest filtering keeps each source pixel a sharp 2 x 2 block at scale 2.
    layer->SetFilter(GL_NEAREST);
    layer->Draw(10, 10, 2, 2);
    EXPECT_EQ(ReadCanvasPixel(14, 12), (Pixel{255, 0, 0, 255}));  // (10 + 2 * 2, 10 + 1 * 2)
    EXPECT_EQ(ReadCanvasPixel(15, 13), (Pixel{255, 0, 0, 255}));
    // The picture spans 6 x 2 = 12 pixels from (14, 12), so blue runs to (25, 23). (26, 24) lies
    // beyond it, over the texture's padding up to 8.
    EXPECT_EQ(ReadCanvasPixel(16, 14), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(ReadCanvasPixel(25, 23), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(ReadCanvasPixel(26, 24), (Pixel{0, 0, 0, 0}));  // the padding is not drawn

    auto hidden = Make(6, 6, ColorTypeRGB, FillPixels(6, 6, {0, 255, 0}));
    // Alpha 0 in the layer colour makes Draw skip; DrawQuad still returns true yet draws nothing.
    hidden->color.a = 0;
    hidden->Draw(100, 100, 1, 1);
    const Vertex2f corners[4] = {{100, 100}, {110, 100}, {110, 110}, {100, 110}};
    EXPECT_TRUE(hidden->DrawQuad(corners));
    EXPECT_EQ(ReadCanvasPixel(102, 102), (Pixel{0, 0, 0, 0}));
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

// Bars left out under a scissor bound leave the texture binding a whole draw leaves: the bar
// drawn last (the first bar), also when that one is left out.
TEST_F(KPTLayerPOTTest, BarsLeftOutLeaveTheBindingOfTheWholeDraw) {
    // 800 wide and 64 high gives one row of bars: columns 512, 256 and 32.
    auto layer = Make(800, 64, ColorTypeRGB, FillPixels(800, 64, {1, 2, 3}));
    ASSERT_GE(layer->GetBarCount(), 2);
    auto binding_after = [&](const int32_t* bound) {
        // Unbinding first means the binding read afterwards comes only from this draw.
        UnbindAllTextures();
        BoundScissor(bound);
        layer->Draw(0, 0, 1, 1);
        BoundScissor(nullptr);
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    };
    const GLint whole = binding_after(nullptr);
    EXPECT_EQ(whole, GLint(layer->GetBar(0)->texture->GetGLName()));
    const int32_t right_of_the_first_bar[4] = {600, 0, 50, 50};
    // Even with the first bar left out by the bound, the binding ends on that bar's texture, as
    // after a whole draw.
    EXPECT_EQ(binding_after(right_of_the_first_bar), whole);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(KPTLayerPOTTest, QuadOfThePicturesOwnRectangleMatchesDraw) {
    const int32_t w = 37, h = 21;
    std::vector<uint8_t> pixels(size_t(w * h * 4));
    // Every fourth byte, the alpha, has its high bit set, so no pixel is transparent and no bar is
    // dropped. The other bytes vary, so a misplaced texel would show.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 31 + 7) | ((i % 4 == 3) ? 0x80 : 0);
    auto layer = std::make_unique<KPTLayerPOT>(w + 3, h + 2);
    // The picture sits at (3, 2) in a 40 x 23 layer, so DrawQuad over the layer's whole rectangle
    // must map it where Draw puts it.
    layer->SetImage(3, 2, w, h, ColorTypeRGBA, GL_RGBA, pixels.data(), false);
    layer->Draw(0, 0, 1, 1);
    const std::vector<uint8_t> drawn = ReadCanvasRGBA(0, 0, w + 3, h + 2);
    glClear(GL_COLOR_BUFFER_BIT);
    const Vertex2f corners[4] = {{0, 0}, {float(w + 3), 0}, {float(w + 3), float(h + 2)}, {0, float(h + 2)}};
    EXPECT_TRUE(layer->DrawQuad(corners));
    EXPECT_EQ(ReadCanvasRGBA(0, 0, w + 3, h + 2), drawn);
    EXPECT_NE(ReadCanvasPixel(3, 2), (Pixel{0, 0, 0, 0}));
    // (2, 2) is left of the picture, so nothing is drawn there.
    EXPECT_EQ(ReadCanvasPixel(2, 2), (Pixel{0, 0, 0, 0}));
}

TEST_F(KPTLayerPOTTest, UpdatePixelsRewritesEveryBar) {
    auto layer = Make(801, 2, ColorTypeRGB, FillPixels(801, 2, {0, 0, 0}));
    // UpdatePixels takes a whole picture of the layer's size and rewrites each bar's texture from
    // it; (799, 1) lies in the 32 column.
    layer->UpdatePixels(ColorTypeRGB, FillPixels(801, 2, {0, 255, 0}).data());
    layer->Draw(0, 0, 1, 1);
    EXPECT_EQ(ReadCanvasPixel(0, 0), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(ReadCanvasPixel(799, 1), (Pixel{0, 255, 0, 255}));
    // (0, 2) is below the 2-row picture and stays empty.
    EXPECT_EQ(ReadCanvasPixel(0, 2), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(layer->TestRect(0, 0, 5, 5, 0, 0), 0);
}

TEST_F(KPTLayerPOTTest, EachBarHoldsOnlyTheVertexBufferItDraws) {
    // What one prepared quad leaves behind: the buffers its destruction deletes.
    size_t per_quad = 0;
    {
        auto quad = std::make_unique<DrawArray>(GL_STATIC_DRAW, GL_TRIANGLE_FAN, 4,
                                                DrawArrayVertex2f | DrawArrayTexCoord2f);
        test::GLRecorder recorder;
        quad.reset();
        // Counts the glDeleteBuffers calls that one destroyed quad makes; this is the unit for the
        // count below.
        per_quad = recorder.Calls("glDeleteBuffers").size();
    }
    auto layer = Make(800, 600, ColorTypeRGB, FillPixels(800, 600, {1, 2, 3}));
    ASSERT_EQ(layer->GetBarCount(), 12);
    layer->Draw(0, 0, 1, 1);
    test::GLRecorder recorder;
    layer.reset();
    // Twelve bars drawn once free exactly twelve quads' buffers: one quad per bar, with none built
    // by a bar's texture.
    EXPECT_EQ(recorder.Calls("glDeleteBuffers").size(), 12 * per_quad)
        << "the bars' textures keep no quad of their own";

    // A texture drawn whole builds its quad when first drawn, and frees it with itself.
    auto texture = std::make_unique<Texture2D>(FillPixels(4, 4, {9, 9, 9}).data(), 4, 4, GL_RGB, GL_RGB, false);
    // Drops the calls recorded while the layer was destroyed, so only the texture's own calls are
    // counted.
    recorder.Clear();
    texture->Draw(0, 0, 1, 1);
    texture.reset();
    EXPECT_EQ(recorder.Calls("glDeleteBuffers").size(), per_quad);
}

}  // namespace
}  // namespace qel
