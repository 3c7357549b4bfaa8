// Labels, texture labels and wrapped labels, drawn at the canvas origin and read back.
#include "engine/gui/Label.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "WidgetFonts.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "support/GLContext.h"

namespace qel::gui {
namespace {

using test::CodeFont;
using test::DefaultFontScope;
using test::ReadCanvasPixel;

class LabelTest : public test::GLTest {
protected:
    CodeFont font;
    DefaultFontScope scope{&font};
};

TEST_F(LabelTest, EmptyTextHasTheFontHeightAndDrawsNothing) {
    Label label(10, 20, u"");
    EXPECT_EQ(label.GetLeft(), 10);
    EXPECT_EQ(label.GetTop(), 20);
    EXPECT_EQ(label.GetWidth(), 0);
    EXPECT_EQ(label.GetHeight(), test::kFontHeight);
    label.Draw();
    EXPECT_EQ(ReadCanvasPixel(4, 4)[3], 0);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(LabelTest, SizesToItsTextUnlessFixed) {
    Label label(0, 0, u"AB");
    EXPECT_EQ(label.GetWidth(), 2 * test::kAdvance);
    label.FixedSize = true;
    label.Text = u"ABCDEF";
    EXPECT_EQ(label.GetWidth(), 2 * test::kAdvance);
    label.theme[7] = Color4f(1, 1, 1, 1);
    label.Draw();
    EXPECT_EQ(ReadCanvasPixel(5 * test::kAdvance + 2, 5)[0], 255) << "the whole text is drawn";
}

TEST_F(LabelTest, ShadowInColourTwoAtHalfAlphaUnderTheText) {
    Label label(0, 0, u"A");
    label.TextShadow = true;
    label.Alpha = 0.5f;
    label.theme[7] = Color4f(1, 1, 1, 1);
    label.Draw();
    const float shadow = 0.15f * 0.5f;  // theme colour 2 at half its alpha over black
    EXPECT_NEAR(ReadCanvasPixel(0, 0)[0], 128, 2) << "text alone";
    EXPECT_NEAR(ReadCanvasPixel(14, 14)[0], shadow * 255, 2) << "shadow alone, one pixel down and right";
    EXPECT_NEAR(ReadCanvasPixel(7, 7)[0], (0.5f + 0.5f * shadow) * 255, 2) << "text drawn over the shadow";
}

// A part of the window drawn again gives the pixels of the whole frame there, also where the
// label's text lies outside the part and only its underline reaches in: the glyphs left out
// leave the state their drawing leaves (the underline is blended as after its text).
TEST_F(LabelTest, UnderlineInAPartDrawnAgainAsInTheWholeFrame) {
    Label label(0, 0, u"A");  // the glyph covers x 0 to 13
    label.FixedSize = true;
    label.Width = 100;
    label.Underline = true;
    label.Alpha = 0.5f;
    label.theme[7] = Color4f(1, 1, 1, 1);
    const int32_t part[4] = {40, 0, 60, 30};  // the underline from x 40 on, not the text
    const int y = test::kFontHeight - 1;
    // A frame: a background drawn with blending off, then the label; the part bounds the drawing.
    auto draw = [&](const int32_t* bound) {
        BoundScissor(nullptr);
        glClear(GL_COLOR_BUFFER_BIT);
        DisableBlend();
        BoundScissor(bound);
        label.Draw();
        BoundScissor(nullptr);
    };
    draw(nullptr);
    const std::array<uint8_t, 4> whole = ReadCanvasPixel(60, y);
    EXPECT_NEAR(whole[0], 128, 2) << "the underline at half alpha over black";
    draw(part);
    EXPECT_EQ(ReadCanvasPixel(60, y), whole);
    EXPECT_EQ(ReadCanvasPixel(99, y), ReadCanvasPixel(60, y));
    EXPECT_EQ(ReadCanvasPixel(5, 5)[3], 0) << "the text lies outside the part";
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(LabelTest, WithoutAFontMeasuresNothing) {
    DefaultFontScope none(nullptr);
    Label label(0, 0, u"ABC");
    EXPECT_EQ(label.GetWidth(), 0);
    EXPECT_EQ(label.GetHeight(), 0);
    label.Draw();
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

// A 256 x 64 picture whose quarters are red, green (top) and blue, white (bottom).
Texture2D* QuarterTexture() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool right = x >= 128, bottom = y >= 32;
            const uint8_t r = (!right && !bottom) || (right && bottom) ? 255 : 0;
            const uint8_t g = right ? 255 : 0;
            const uint8_t b = bottom ? 255 : 0;
            pixels.insert(pixels.end(), {r, g, b, 255});
        }
    return new Texture2D(pixels.data(), 256, 64, GL_RGBA, GL_RGBA8, false);
}

TEST_F(LabelTest, TextureRectangleShownAndStretched) {
    TexLabel label(0, 0, QuarterTexture(), true);
    EXPECT_EQ(label.GetWidth(), 256);
    EXPECT_EQ(label.GetHeight(), 64);
    label.SetTexRect(0, 32, 128, 32);
    EXPECT_EQ(label.GetWidth(), 128);
    EXPECT_EQ(label.GetHeight(), 32);
    label.Draw();
    const std::array<uint8_t, 4> blue{0, 0, 255, 255};
    EXPECT_EQ(ReadCanvasPixel(64, 16), blue) << "the lower left quarter";
    EXPECT_EQ(ReadCanvasPixel(200, 16)[3], 0);
    label.Width = 256;
    label.Draw();
    EXPECT_EQ(ReadCanvasPixel(200, 16), blue) << "stretched to the new width";
    EXPECT_EQ(ReadCanvasPixel(64, 40)[3], 0);
}

TEST_F(LabelTest, NoTextureOrAnEmptyOneShowsNothing) {
    Texture2D empty;  // a missing picture loads as 0 x 0
    for (Texture2D* texture : {static_cast<Texture2D*>(nullptr), &empty}) {
        SCOPED_TRACE(texture != nullptr ? "empty texture" : "no texture");
        TexLabel label(0, 0, texture, false);
        EXPECT_EQ(label.GetWidth(), 0);
        EXPECT_EQ(label.GetHeight(), 0);
        label.Draw();
        label.SetTexRect(0, 0, 10, 10);
        EXPECT_EQ(label.GetWidth(), 10);
        EXPECT_EQ(label.GetTexRect(), RectScope(0, 0, 0, 0));
        label.Draw();
        EXPECT_EQ(ReadCanvasPixel(5, 5)[3], 0);
        EXPECT_TRUE(test::TakeGLErrors().empty());
    }
}

TEST_F(LabelTest, WrappedTextTakesTheHeightOfItsLines) {
    RichTextLabel label(0, 0, 100, 500);
    const char16_t* text = u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";  // 240 pixels: three lines at 100
    label.Text = text;
    Makeup expected;
    font.LayoutWrapped(expected, text, 100, 1);
    EXPECT_EQ(label.GetHeight(), expected.height);
    EXPECT_GT(label.GetHeight(), 2 * test::kFontHeight);
    EXPECT_EQ(label.GetLayout().rects.GetCount(), 30);
    label.Width = 300;
    EXPECT_EQ(label.GetHeight(), expected.height) << "a width change lays nothing out again";
    label.theme[7] = Color4f(1, 1, 1, 1);
    label.Draw();
    EXPECT_EQ(ReadCanvasPixel(2, expected.height - 4)[0], 255) << "the third line is drawn";
}

}  // namespace
}  // namespace qel::gui
