// The kit's buttons: the shared textures, the pulse limit and cycle, the menu strip's grow-in and
// the list button's right text; the rest of the kit's own drawings and of drawings put in their
// place.
#include "game/screens/KSButton.h"

#include "engine/app/ObjectControl.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "game/screens/KSForm.h"
#include "game/screens/VT3Button.h"
#include "screens/ScreenFixture.h"

namespace {

using namespace screen_test;

class KitButtonTest : public ScreenTest {};

// The counter steps at the update after a drawing with the brackets.
TEST_F(KitButtonTest, ThePulseLimitFollowsTheCanvasWidthAndTheCounterCycles) {
    for (auto [width, limit] : {std::pair{800, 12}, std::pair{640, 9}}) {
        qel::test::UseCanvas(width, 480);
        avg::KSFrameButton button(0, 0, 32, 32, nullptr);
        EXPECT_EQ(avg::KSFrameButton::GetShare()->pulse_limit, limit);
        button.Draw();
        button.Update();
        EXPECT_EQ(button.GetPulse(), 0);  // unfocused: it keeps its value
        button.Focus = true;
        // Frames of one update and one drawing; a frame drawn in two parts steps once.
        std::vector<int32_t> seen;
        for (int i = 0; i < 2 * limit + 4; ++i) {
            button.Draw();
            if (i % 3 == 1) button.Draw();
            button.Update();
            seen.push_back(button.GetPulse());
        }
        button.Update();
        EXPECT_EQ(button.GetPulse(), seen.back());  // not drawn: it keeps its value
        EXPECT_EQ(seen[size_t(limit)], limit + 1);
        EXPECT_EQ(seen[size_t(limit) + 1], -limit);  // jumps back past the limit
        EXPECT_EQ(seen[2 * size_t(limit) + 1], 0);
    }
}

TEST_F(KitButtonTest, TheBracketsComeFromTheFrameQuartersOnlyWithTheFocus) {
    // Quarters red, green, blue and white.
    OpenGame({}, ArchiveFiles().Add(u"System\\Frame.TEX", TexPicture(16, 16, [](int32_t x, int32_t y) {
        const int q = (x >= 8) + 2 * (y >= 8);
        static const Pixel colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        return colours[q];
    })));
    avg::KSFrameButton button(0, 0, 100, 60, nullptr);
    avg::KSFrameButton::GetShare()->frame->SetFilter(GL_NEAREST);
    qel::ResetRenderState();
    qel::test::UseCanvas(800, 600);
    glTranslatef(100, 100, 0);
    button.Draw();
    EXPECT_EQ(qel::test::ReadCanvasPixel(100, 100), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    button.Focus = true;
    button.Draw();  // k = 0: quarters at (-4, -4), (88, -4), (-4, 48), (88, 48)
    EXPECT_EQ(qel::test::ReadCanvasPixel(100 - 2, 100 - 2), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(100 + 90, 100 - 2), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(100 - 2, 100 + 50), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(100 + 90, 100 + 50), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(qel::test::ReadCanvasPixel(100 + 50, 100 + 30), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(KitButtonTest, TheSharedTexturesLoadOnceAndGoWithTheLastInstance) {
    OpenGame({}, ArchiveFiles().Add(u"System\\SelectBar.TEX", SolidTex(8, 8, {255, 255, 255, 255})));
    auto first = std::make_unique<avg::KSListButton>(0, 0, 100, u"a", u"");
    avg::ListButtonShare* share = avg::KSListButton::GetShare();
    auto second = std::make_unique<avg::KSListButton>(0, 20, 100, u"b", u"");
    EXPECT_EQ(avg::KSListButton::GetShare(), share);
    first.reset();
    EXPECT_EQ(avg::KSListButton::GetShare(), share);
    second->Focus = true;
    second->Draw();  // the survivor draws with the shared bar
    EXPECT_EQ(qel::test::ReadCanvasPixel(50, 2)[0], 255);
    second.reset();
    EXPECT_EQ(avg::KSListButton::GetShare(), nullptr);
    avg::KSListButton later(0, 0, 100, u"c", u"");
    ASSERT_NE(avg::KSListButton::GetShare(), nullptr);
    EXPECT_GT(avg::KSListButton::GetShare()->bar->GetWidth(), 0);
}

TEST_F(KitButtonTest, TheRightTextEndsACharacterBeforeTheEdge) {
    struct Case {
        const char16_t* right;
        int32_t width, position;
    } cases[] = {
        {u"", 200, 0},
        {u"abc", 200, 200 - 3 * qel::test::kAdvance - qel::test::kFontHeight},
        {u"abcdefghij", 60, 60 - 80 - qel::test::kFontHeight},  // wider than the button
    };
    for (const Case& c : cases) {
        avg::KSListButton button(0, 0, c.width, u"left", c.right);
        EXPECT_EQ(button.GetRightPosition(), c.position);
        EXPECT_EQ(button.GetHeight(), float(qel::test::kFontHeight));
    }
}

TEST_F(KitButtonTest, TheMenuStripGrowsInOverTwentyDrawings) {
    OpenGame(ArchiveFiles()
                 .Add(u"MenuNormal.TEX", SolidTex(256, 32, {255, 0, 0, 255}))
                 .Add(u"MenuSelect.TEX", SolidTex(256, 32, {0, 255, 0, 255})));
    qel::ObjectControl screen;
    auto* menu = new avg::KSMenuButton(100, 2);
    avg::KSMenuButton& button = *menu;
    screen.Add(menu);
    screen.Update();
    EXPECT_EQ(button.GetWidth(), 16);
    EXPECT_EQ(button.GetHeight(), 32);
    EXPECT_EQ(button.GetTop(), 360);
    EXPECT_FLOAT_EQ(avg::KSMenuButton::GetShare()->normal->color.a, 0.75f);
    for (int i = 0; i < 19; ++i) button.Draw();
    EXPECT_LE(button.GetProgress(), 1.0f);
    button.Draw();  // the 20th
    EXPECT_GT(button.GetProgress(), 1.0f);

    // Focused and pressed: the normal strip, now at full size.
    button.Focus = true;
    screen.Proc_MouseMove(105, 365, 0);
    EXPECT_TRUE(screen.Proc_MouseLeftDown(105, 365, 0));
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{10, 11}));
    qel::ResetRenderState();
    qel::test::UseCanvas(800, 600);
    button.Draw();
    const auto pixel = qel::test::ReadCanvasPixel(8, 31);
    EXPECT_GT(pixel[0], 0);
    EXPECT_EQ(pixel[1], 0);
}

// The kit's widgets rest with their own drawing (the menu strip once grown in), and not with a
// drawing put in its place unless that one is set as resting.
TEST_F(KitButtonTest, OwnDrawingsRestAndReplacedOnesOnlyWhenSetAsResting) {
    OpenGame({});
    auto expect = [](auto& widget, const char* what) {
        SCOPED_TRACE(what);
        std::vector<qel::ClipRect> moving;
        EXPECT_TRUE(widget.IsResting(&moving));
        const auto own = widget.OnDraw;
        widget.OnDraw = typename decltype(widget.OnDraw)::Binding(own.GetFunction(), own.GetObject());
        EXPECT_FALSE(widget.IsResting(&moving));
        widget.OnDraw.SetResting(own);
        EXPECT_TRUE(widget.IsResting(&moving));
    };
    avg::KSMenuButton menu(100, 2);
    for (int i = 0; i < 20; ++i) menu.Draw();  // grown in
    expect(menu, "menu strip");
    avg::VT3Button text(nullptr, 0, 0, u"A", 0);
    expect(text, "text button");
    avg::KSForm form(0, 0, 100, 60);
    form.Update();  // laid out
    expect(form, "framed form");
}

}  // namespace
