// Buttons, check boxes and labels drawn with a skin loaded and read back: the face and its rounded
// frame, the check box's box and mark, the label's underline.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "WidgetFonts.h"
#include "engine/graphics/Texture2D.h"
#include "engine/gui/Button.h"
#include "engine/gui/CheckBox.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Label.h"
#include "support/GLContext.h"

namespace qel::gui {
namespace {

using Pixel = std::array<std::uint8_t, 4>;
using test::ReadCanvasPixel;

// An opaque white square of size x size texels, drawn texel for texel.
Texture2D* WhiteSquare(int size) {
    std::vector<std::uint8_t> pixels(std::size_t(size * size * 4), 255);
    auto* texture = new Texture2D(pixels.data(), size, size, GL_RGBA, GL_RGBA8, false);
    texture->SetFilter(GL_NEAREST);
    return texture;
}

class SkinnedWidgetTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        rounded_box_.reset(WhiteSquare(8));
        rounded_box_->color = Color4f(0.5f, 0.5f, 0.5f, 1);  // as the skin loads it
        rounded_box_->blend.Set(1);
        check_box_.reset(WhiteSquare(16));
        check_true_.reset(WhiteSquare(16));
        GUISkinTable.rounded_box = rounded_box_.get();
        GUISkinTable.check_box = check_box_.get();
        GUISkinTable.check_true = check_true_.get();
    }
    void TearDown() override { GUISkinTable = GUISkinTableRecord{}; }

    test::CodeFont font_;
    test::DefaultFontScope scope_{&font_};
    std::unique_ptr<Texture2D> rounded_box_, check_box_, check_true_;
};

int Grey(float value) { return int(value * 255 + 0.5f); }

// A 100 x 30 button at (20, 20): the face in the state's colour, brightened toward the top, and the
// 8-texel frame reaching 2 pixels beyond the button in the skin's grey at the face's alpha.
TEST_F(SkinnedWidgetTest, ButtonFaceAndFrameFollowTheState) {
    struct Case {
        const char* name;
        bool enabled, pressed;
        int face;
    } cases[] = {{"normal", true, false, 0}, {"pressed", true, true, 3}, {"disabled", false, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::UseCanvas(test::kCanvasWidth, test::kCanvasHeight);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        Button button(20, 20, 100, 30);
        button.theme[0] = Color4f(0.2f, 0.2f, 0.2f, 1);
        button.theme[3] = Color4f(0.6f, 0.2f, 0.2f, 1);
        button.theme[4] = Color4f(0.2f, 0.2f, 0.6f, 0.5f);
        button.theme[1] = Color4f(0.4f, 0.4f, 0.4f, 0);
        if (c.pressed) {
            button.SetParentPosition(0, 0);
            button.Proc_MouseMove(50, 30, 0);
            ASSERT_TRUE(button.Proc_MouseLeftDown(50, 30, 1));
        }
        button.Enabled = c.enabled;
        button.DrawObject();
        const Color4f& face = button.theme[c.face];
        // Just below the middle the face is its colour; near the top it is lighter.
        const Pixel middle = ReadCanvasPixel(70, 35);
        EXPECT_NEAR(middle[0], Grey(face.r * face.a), 3);
        EXPECT_NEAR(middle[2], Grey(face.b * face.a), 3);
        EXPECT_GT(ReadCanvasPixel(70, 24)[0], middle[0] + 25);
        // The frame, outside the button on its left and above it.
        EXPECT_NEAR(ReadCanvasPixel(18, 35)[0], Grey(0.5f * face.a), 3);
        EXPECT_NEAR(ReadCanvasPixel(70, 18)[1], Grey(0.5f * face.a), 3);
        EXPECT_EQ(ReadCanvasPixel(17, 35)[3], 0) << "nothing beyond the frame";
    }
}

// A 16 x 16 box at (20, 20) with the caption "AB": the box in theme colour 0, the black mark at
// (2, -4) reaching above the box, the caption 2 pixels right of the box.
TEST_F(SkinnedWidgetTest, CheckBoxDrawsBoxMarkAndCaption) {
    CheckBox box(20, 20, u"AB", false);
    EXPECT_EQ(box.GetWidth(), 16 + 2 + 2 * test::kAdvance);
    EXPECT_EQ(box.GetHeight(), 16);
    box.theme[0] = Color4f(0, 1, 0, 1);
    box.theme[7] = Color4f(1, 0, 0, 1);
    box.DrawObject();
    const Pixel green{0, 255, 0, 255}, red{255, 0, 0, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(ReadCanvasPixel(30, 25), green) << "unchecked: no mark";
    EXPECT_EQ(ReadCanvasPixel(20 + 18 + 2, 21), red) << "the caption starts 2 pixels right of the box";
    EXPECT_EQ(ReadCanvasPixel(20 + 16, 25)[3], 0) << "the gap";

    box.Checked = true;
    box.DrawObject();
    EXPECT_EQ(ReadCanvasPixel(30, 25), black) << "the mark over the box";
    EXPECT_EQ(ReadCanvasPixel(30, 17), black) << "the mark reaches above the box";
    EXPECT_EQ(ReadCanvasPixel(30, 15)[3], 0) << "4 pixels above it, no more";
    EXPECT_EQ(ReadCanvasPixel(21, 33), green) << "left of the mark and below it";

    glClear(GL_COLOR_BUFFER_BIT);
    box.theme[4] = Color4f(0, 0, 1, 0.5f);
    box.Enabled = false;
    box.DrawObject();
    EXPECT_NEAR(ReadCanvasPixel(21, 33)[2], 128, 2) << "disabled: theme colour 4";
    EXPECT_NEAR(ReadCanvasPixel(30, 25)[2], 64, 2) << "the black mark at the box's alpha over it";
}

// The underline runs along the font's last row, from 0 to the label's width, in theme colour 7.
TEST_F(SkinnedWidgetTest, LabelUnderlineSpansTheWidth) {
    Label label(0, 0, u"A");
    label.FixedSize = true;
    label.Width = 60;
    label.Underline = true;
    label.theme[7] = Color4f(1, 1, 0, 1);
    label.Draw();
    // A line on a pixel boundary may land in the row on either side of it.
    const int row = ReadCanvasPixel(40, test::kFontHeight - 1)[3] != 0 ? test::kFontHeight - 1 : test::kFontHeight - 2;
    EXPECT_EQ(ReadCanvasPixel(40, row), (Pixel{255, 255, 0, 255}));
    EXPECT_EQ(ReadCanvasPixel(58, row)[3], 255) << "to the label's width";
    EXPECT_EQ(ReadCanvasPixel(62, row)[3], 0) << "not beyond it";
    EXPECT_EQ(ReadCanvasPixel(40, row - 1)[3], 0);
    EXPECT_EQ(ReadCanvasPixel(40, row + 1)[3], 0);
}

}  // namespace
}  // namespace qel::gui
