#include "engine/gui/SkinDrawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/graphics/Texture2D.h"
#include "engine/gui/GUISkin.h"
#include "gui/SkinPictures.h"
#include "support/GLContext.h"

namespace qel::gui {
namespace {

using Pixel = std::array<std::uint8_t, 4>;
using test::ReadCanvasPixel;

constexpr Pixel kUntouched{0, 0, 0, 0};

std::array<GLfloat, 16> ModelView() {
    std::array<GLfloat, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

class SkinDrawingTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(quadrants_.LoadNode(test::MakeSkinPicture(32, 32, ColorTypeRGBA, test::QuadrantPixels(32)).get(), 0, false));
        quadrants_.SetFilter(GL_NEAREST);
    }
    void TearDown() override { GUISkinTable = GUISkinTableRecord{}; }

    Texture2D quadrants_;
};

// A 32 x 32 texture on 100 x 20: the frame covers (-8, -8)-(108, 28), its corners are 16 x 16 and
// show the texture's quadrants, and the centre (8, 8)-(92, 12) is left as it was. Drawn at (40, 40)
// so that the parts left of and above the rectangle are on the canvas.
TEST_F(SkinDrawingTest, NineSliceFramesTheRectangle) {
    const std::array<GLfloat, 16> before = ModelView();
    DrawNineSlice(40, 40, 100, 20, &quadrants_);
    EXPECT_EQ(ModelView(), before);

    struct Case {
        int x, y;
        Pixel expected;
    };
    const Case cases[] = {
        {-8, -8, {255, 0, 0, 255}},      // top-left corner, first pixel
        {7, 7, {255, 0, 0, 255}},        // top-left corner, last pixel
        {107, -8, {0, 255, 0, 255}},     // top-right corner
        {-8, 27, {0, 0, 255, 255}},      // bottom-left corner
        {107, 27, {255, 255, 255, 255}}, // bottom-right corner
        {91, 8, kUntouched},             // the right edge starts where the rectangle ends
        {-9, 0, kUntouched},             // left of the frame
        {0, -9, kUntouched},             // above it
        {108, 10, kUntouched},           // right of it
        {50, 28, kUntouched},            // below it
        {8, 8, kUntouched},              // the centre
        {50, 10, kUntouched},
        {91, 11, kUntouched},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadCanvasPixel(40 + c.x, 40 + c.y), c.expected) << "at " << c.x << ", " << c.y;
    // Edges: opaque all along, between the corners.
    for (const auto& [x, y] : {std::pair{50, -8}, std::pair{50, 27}, std::pair{-8, 10}, std::pair{107, 10},
                                 std::pair{92, 8}, std::pair{7, 8}})
        EXPECT_EQ(ReadCanvasPixel(40 + x, 40 + y)[3], 255) << "at " << x << ", " << y;
}

TEST_F(SkinDrawingTest, EmptyOrAbsentSkinDrawsNothing) {
    Texture2D empty;
    DrawNineSlice(40, 40, 100, 20, &empty);
    DrawNineSlice(40, 40, 100, 20, nullptr);
    DrawRoundedBox(40, 40, 100, 20, Color4f(1, 1, 1, 1));
    DrawRoundedShadow(40, 40, 100, 20, Color4f(1, 1, 1, 1));
    DrawRectangleShadow(40, 40, 100, 20, Color4f(1, 1, 1, 1));
    GUISkinTable.rounded_box = &empty;
    DrawRoundedBox(40, 40, 100, 20, Color4f(1, 1, 1, 1));
    EXPECT_EQ(ReadCanvasPixel(40, 40), kUntouched);
    EXPECT_EQ(ReadCanvasPixel(35, 35), kUntouched);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

// Only the alpha of the colour reaches the frame; the texture keeps its grey.
TEST_F(SkinDrawingTest, SkinnedFramesTakeOnlyTheAlpha) {
    Texture2D white;
    ASSERT_TRUE(white.LoadNode(test::MakeSkinPicture(4, 4, ColorTypeRGBA, test::Bytes(64, 255)).get(), 0, false));
    white.color = Color4f(0.5f, 0.5f, 0.5f, 1);
    white.blend.Set(1);
    using Draw = void (*)(float, float, float, float, const Color4f&);
    struct Case {
        const char* what;
        Texture2D** entry;
        Draw draw;
    };
    for (const Case& c : {Case{"rounded box", &GUISkinTable.rounded_box, &DrawRoundedBox},
                          Case{"rounded shadow", &GUISkinTable.rounded_shadow, &DrawRoundedShadow},
                          Case{"rectangle shadow", &GUISkinTable.rectangle_shadow, &DrawRectangleShadow}}) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        *c.entry = &white;
        c.draw(20, 20, 40, 10, Color4f(1, 0, 0, 0.4f));
        *c.entry = nullptr;
        const Pixel p = ReadCanvasPixel(19, 25);  // left edge
        // Grey 0.5 at alpha 0.4 over black: about 51 in every channel.
        EXPECT_NEAR(p[0], 51, 2) << c.what;
        EXPECT_EQ(p[0], p[1]) << c.what;
        EXPECT_EQ(p[1], p[2]) << c.what;
        EXPECT_FLOAT_EQ(white.color.r, 0.5f) << c.what;
        EXPECT_FLOAT_EQ(white.color.a, 0.4f) << c.what;
    }
}

// Base (233, 233, 233), highlight 0.75: light is white. The top edge is almost white, the colour
// falls to a third of the way toward white at half height, steps to the base there and rises to
// half way toward white at the bottom.
TEST_F(SkinDrawingTest, ButtonFaceRows) {
    const Color4f base(233 / 255.0f, 233 / 255.0f, 233 / 255.0f, 1);
    const Color4f highlight(0.75f, 0.75f, 0.75f, 1);
    const std::array<GLfloat, 16> before = ModelView();
    DrawButtonFace(10, 10, 40, 40, base, highlight);
    EXPECT_EQ(ModelView(), before);

    auto between = [](double from, double to, double t) { return from + (to - from) * t; };
    const double top = between(233, 255, 0.95), upper = between(233, 255, 0.33), bottom = between(233, 255, 0.5);
    struct Row {
        int y;
        double expected;
    };
    const Row rows[] = {
        {0, between(top, upper, 0.5 / 20)},
        {19, between(top, upper, 19.5 / 20)},
        {20, between(233, bottom, 0.5 / 20)},
        {39, between(233, bottom, 39.5 / 40 * 2 - 1)},
    };
    for (const Row& r : rows) {
        const Pixel p = ReadCanvasPixel(30, 10 + r.y);
        EXPECT_NEAR(p[0], r.expected, 1.5) << "row " << r.y;
        EXPECT_EQ(p[0], p[2]) << "row " << r.y;
        EXPECT_EQ(p[3], 255) << "row " << r.y;
    }
    EXPECT_GT(ReadCanvasPixel(30, 29)[0] - ReadCanvasPixel(30, 30)[0], 5);  // the step at half height
    EXPECT_EQ(ReadCanvasPixel(9, 20), kUntouched);
    EXPECT_EQ(ReadCanvasPixel(50, 20), kUntouched);
    EXPECT_EQ(ReadCanvasPixel(30, 50), kUntouched);
}

// The face keeps the base's alpha however bright the highlight.
TEST_F(SkinDrawingTest, ButtonFaceKeepsTheBaseAlpha) {
    DrawButtonFace(0, 0, 20, 20, Color4f(0, 0, 0, 0.5f), Color4f(1, 1, 1, 1));
    const Pixel p = ReadCanvasPixel(10, 0);
    // The top row, near white, at alpha 0.5 over transparent black.
    const double grey = 0.95 + (0.33 - 0.95) * (0.5 / 10);
    EXPECT_NEAR(p[0], 255 * grey * 0.5, 2);
    EXPECT_NEAR(p[3], 255 * 0.5 * 0.5, 2);
}

}  // namespace
}  // namespace qel::gui
