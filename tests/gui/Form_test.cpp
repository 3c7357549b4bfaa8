// Forms and panels in a flow object's container, with events fed as the window delivers them, and
// their backgrounds drawn with a skin made in code and read back.
#include "engine/gui/Form.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSkin.h"
#include "WidgetFonts.h"
#include "engine/app/FlowObject.h"
#include "engine/gui/Button.h"
#include "engine/gui/MenuItem.h"
#include "engine/gui/MenuPage.h"
#include "engine/gui/Panel.h"
#include "support/GLContext.h"

namespace qel::gui {
namespace {

using test::ReadCanvasPixel;

// Counts the releases it is offered.
class ReleaseCountingButton : public Button {
public:
    using Button::Button;
    // Counted before Button's own handling, so a release that reaches this child is counted
    // whether or not the button takes it. FixedFormIgnoresDragMoves expects one such release,
    // though the press was on the form's empty area.
    bool Proc_MouseLeftUp(int x, int y, uint32_t state) override {
        ++releases;
        return Button::Proc_MouseLeftUp(x, y, state);
    }
    int releases = 0;
};

// A 200 x 150 form at (100, 100) holding a 50 x 20 button at (10, 10), so at (110, 110) on the canvas.
struct FormScreen {
    FormScreen() {
        form = new Form(100, 100, 200, 150, u"F");
        button = new ReleaseCountingButton(10, 10, 50, 20);
        form->AddObject(button);
        other = new Button(500, 500, 20, 20);
        flow.objects.Add(form);
        flow.objects.Add(other);
        flow.objects.Update();
        // The closure reaches this fixture through its this pointer, so a FormScreen must stay
        // where it was built while events are fed. The coordinates arrive relative to the form: a
        // press at (250, 200) on the form at (100, 100) is recorded as (150, 100).
        form->OnMouseLeftDown = Form::MouseClosure(
            [](void* self, int x, int y, uint32_t) { static_cast<FormScreen*>(self)->presses.push_back({x, y}); },
            this);
        // Only the number of calls is kept; position and amount are dropped. WheelOver expects one
        // call, and ModalWheelOutside expects none.
        form->OnMouseWheel = MethodBinding<void(int, int, int)>(
            [](void* self, int, int, int) { ++static_cast<FormScreen*>(self)->wheels; }, this);
    }
    FlowObject flow;
    Form* form;
    ReleaseCountingButton* button;
    Button* other;
    std::vector<std::pair<int, int>> presses;
    int wheels = 0;
};

// The four kinds of event a FormCase step can feed.
enum class MouseEv { Move, Down, Up, Wheel };
struct MouseStep {
    MouseEv ev;
    int x, y;
};

// Returns whether the flow object took the event. The state word is fixed for each kind, and the
// wheel always turns by -120; the final return is reached only for a value outside the four
// enumerators.
bool FeedMouse(FlowObject& flow, const MouseStep& s) {
    switch (s.ev) {
        case MouseEv::Move: return flow.Proc_MouseMove(s.x, s.y, 0);
        case MouseEv::Down: return flow.Proc_MouseLeftDown(s.x, s.y, 0x30);
        case MouseEv::Up: return flow.Proc_MouseLeftUp(s.x, s.y, 0x40);
        case MouseEv::Wheel: return flow.Proc_MouseWheel(s.x, s.y, -120);
    }
    return false;
}

// modal, movable and aligned are applied before the steps. last_taken is compared with the return
// of the last step only; focused, dragging, left and top are read after every step has run.
struct FormCase {
    const char* name;
    bool modal, movable, aligned;
    std::vector<MouseStep> steps;
    bool last_taken;
    bool focused, dragging;
    std::vector<std::pair<int, int>> presses;  // OnMouseLeftDown, relative to the form
    float left, top;
    int releases_to_button;
    int wheels;
};

class FormEvents : public testing::TestWithParam<FormCase> {};

TEST_P(FormEvents, FollowTheSequence) {
    const FormCase& c = GetParam();
    FormScreen screen;
    screen.form->Modal = c.modal;
    screen.form->Movable = c.movable;
    if (c.aligned) {
        screen.form->Align = vaCenter;  // 800 x 600 canvas: placed at (300, 225)
        // The second Update places the aligned form. DragDropsTheAlignment's press at (400, 300)
        // then lands at (100, 75) in it.
        screen.flow.objects.Update();
    }
    ASSERT_TRUE(screen.form->IsFocused()) << "joining its container focuses the form";
    bool taken = false;
    // taken is overwritten at each step, so the earlier steps' answers are not checked.
    for (const MouseStep& s : c.steps) taken = FeedMouse(screen.flow, s);
    EXPECT_EQ(taken, c.last_taken);
    EXPECT_EQ(screen.form->IsFocused(), c.focused);
    EXPECT_EQ(screen.form->IsDragging(), c.dragging);
    EXPECT_EQ(screen.presses, c.presses);
    EXPECT_EQ(screen.form->GetLeft(), c.left);
    EXPECT_EQ(screen.form->GetTop(), c.top);
    EXPECT_EQ(screen.button->releases, c.releases_to_button);
    EXPECT_EQ(screen.wheels, c.wheels);
    if (c.aligned) {
        EXPECT_EQ(screen.form->GetAlign(), vaNone) << "a drag drops the alignment";
    }
}

// Each name becomes the test's suffix, so the names must be unique identifiers. DragAndRelease:
// the press at (250, 200) grabs the form at (100, 100); the pointer moves by (400, 350) to (650,
// 550), so the form ends at (500, 450), and the release stops the drag. DragStopsAtTheFarEdges
// would reach (750, 600) but is held at (800 - 200, 600 - 150) = (600, 450). DragDropsTheAlignment
// starts at (300, 225) and moves by (10, -10) to (310, 215).
INSTANTIATE_TEST_SUITE_P(
    Form, FormEvents,
    testing::Values(
        FormCase{"PressOnChildButton", false, true, false, {{MouseEv::Move, 120, 115}, {MouseEv::Down, 120, 115}},
                 true, true, false, {}, 100, 100, 0, 0},
        FormCase{"PressOnEmptyAreaStartsDrag", false, true, false, {{MouseEv::Move, 250, 200}, {MouseEv::Down, 250, 200}},
                 true, true, true, {{150, 100}}, 100, 100, 0, 0},
        FormCase{"PressOnFixedForm", false, false, false, {{MouseEv::Move, 250, 200}, {MouseEv::Down, 250, 200}},
                 true, true, false, {{150, 100}}, 100, 100, 0, 0},
        // Moves while dragging move the form, also when the pointer is off its own rectangle.
        FormCase{"DragAndRelease", false, true, false,
                 {{MouseEv::Move, 250, 200}, {MouseEv::Down, 250, 200}, {MouseEv::Move, 600, 500}, {MouseEv::Move, 650, 550},
                  {MouseEv::Up, 650, 550}},
                 true, true, false, {{150, 100}}, 500, 450, 0, 0},
        // The 800 x 600 window holds a dragged form whole, at either pair of edges.
        FormCase{"DragStopsAtTheFarEdges", false, true, false,
                 {{MouseEv::Move, 250, 200}, {MouseEv::Down, 250, 200}, {MouseEv::Move, 900, 700}},
                 true, true, true, {{150, 100}}, 600, 450, 0, 0},
        FormCase{"DragStopsAtTheNearEdges", false, true, false,
                 {{MouseEv::Move, 250, 200}, {MouseEv::Down, 250, 200}, {MouseEv::Move, 900, 700}, {MouseEv::Move, -300, -300}},
                 true, true, true, {{150, 100}}, 0, 0, 0, 0},
        FormCase{"DragDropsTheAlignment", false, true, true,
                 {{MouseEv::Move, 400, 300}, {MouseEv::Down, 400, 300}, {MouseEv::Move, 410, 290}},
                 true, true, true, {{100, 75}}, 310, 215, 0, 0},
        FormCase{"FixedFormIgnoresDragMoves", false, false, false,
                 {{MouseEv::Move, 250, 200}, {MouseEv::Down, 250, 200}, {MouseEv::Move, 600, 500}, {MouseEv::Up, 600, 500}},
                 false, true, false, {{150, 100}}, 100, 100, 1, 0},
        FormCase{"NonModalOutsidePress", false, true, false, {{MouseEv::Move, 20, 20}, {MouseEv::Down, 20, 20}},
                 false, false, false, {}, 100, 100, 0, 0},
        FormCase{"ModalOutsidePress", true, true, false, {{MouseEv::Move, 20, 20}, {MouseEv::Down, 20, 20}},
                 true, true, false, {}, 100, 100, 0, 0},
        FormCase{"ModalWheelOutside", true, true, false, {{MouseEv::Move, 20, 20}, {MouseEv::Wheel, 20, 20}},
                 false, true, false, {}, 100, 100, 0, 0},
        FormCase{"WheelOver", false, true, false, {{MouseEv::Move, 250, 200}, {MouseEv::Wheel, 250, 200}},
                 true, true, false, {}, 100, 100, 0, 1}),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// A form larger than the 800 x 600 window keeps covering it while dragged; inside a container
// placed on the canvas, the window's edges are counted from the canvas.
TEST(Form, ADraggedFormLargerThanTheWindowKeepsCoveringIt) {
    // left and top are the expected final position, relative to the owner: the canvas for the big
    // form, the holder for the nested one.
    struct Drag {
        bool nested;  // the inner form of a holder at (300, 200), at (10, 10) in it, else the big one
        int to_x, to_y;
        float left, top;
    } drags[] = {
        {false, 300, 300, 0, 0},        // held at the left and top edges
        {false, -300, -300, -200, -100},  // and at the right and bottom ones
        {true, 900, 900, 400, 320},     // 700 + 100 = 800, 520 + 80 = 600 on the canvas
        {true, -900, -900, -300, -200},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(testing::Message() << d.to_x << ", " << d.to_y);
        // A new FlowObject for each drag, so no position or drag state carries over from the one
        // before.
        FlowObject flow;
        Form* form = nullptr;
        int from_x = 100, from_y = 100;
        if (d.nested) {
            auto* holder = new Form(300, 200, 300, 200, u"Holder");
            form = new Form(10, 10, 100, 80, u"Inner");
            holder->AddObject(form);
            flow.objects.Add(holder);
            // The inner form lies at (310, 210) on the canvas, so this press is 40 pixels inside
            // it on both axes.
            from_x = 350;
            from_y = 250;
        } else {
            // A 1000 x 700 form at (-100, -50). Moving from (100, 100) by (200, 200) would put it
            // at (100, 150), but it is held at (0, 0). Moving to (-300, -300) would give (-500,
            // -450), held at (800 - 1000, 600 - 700) = (-200, -100).
            form = new Form(-100, -50, 1000, 700, u"Big");
            flow.objects.Add(form);
        }
        flow.objects.Update();
        flow.Proc_MouseMove(from_x, from_y, 0);
        // An assertion that fails here ends the whole test, not only this drag.
        ASSERT_TRUE(flow.Proc_MouseLeftDown(from_x, from_y, 0x30));
        ASSERT_TRUE(form->IsDragging());
        flow.Proc_MouseMove(d.to_x, d.to_y, 0);
        EXPECT_EQ(form->GetLeft(), d.left);
        EXPECT_EQ(form->GetTop(), d.top);
    }
}

// The form's name is "Form:" followed by its caption.
TEST(Form, NameFlagAndKeyHandlersAnswerModal) {
    FormScreen screen;
    EXPECT_EQ(screen.form->name, String(u"Form:F"));
    EXPECT_TRUE(screen.form->GetClassFlags() & 0x100);
    std::vector<int> keys;
    screen.form->OnKeyDown =
        Form::CodeClosure([](void* k, int key) { static_cast<std::vector<int>*>(k)->push_back(key); }, &keys);
    // The closure runs but the answer is false while the form is not modal; once Modal is set, the
    // same call answers true.
    EXPECT_FALSE(screen.form->Proc_KeyDown(10));
    screen.form->Modal = true;
    EXPECT_TRUE(screen.form->Proc_KeyDown(11));
    EXPECT_EQ(keys, (std::vector<int>{10, 11}));
    EXPECT_TRUE(screen.form->Proc_Char(u'a')) << "no closure: still modal";
}

// skin_ lives for each test so the draw calls find a skin; OtherStylesAndNoSkinDrawNothing empties
// GUISkinTable to see them draw nothing without it.
class FormDrawTest : public test::GLTest {
protected:
    test::TestSkin skin_;
};

// Style 0 at (100, 100): the shadow frame reaches 2 pixels beyond the form, at the form's alpha
// while it has the focus and at a quarter of it otherwise; the body is drawn at the full alpha.
TEST_F(FormDrawTest, RoundedShadowFollowsTheFocus) {
    // The canvas is set up and cleared on each pass, so the first pass's pixels cannot pass the
    // second pass's checks.
    for (bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "unfocused");
        test::UseCanvas(test::kCanvasWidth, test::kCanvasHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        Form form(100, 100, 200, 150, u"");
        form.color = Color4f(1, 1, 1, 0.8f);
        form.Focus = focused;
        form.RefreshLayout();  // the clip rectangle of a form without owner: the canvas
        form.DrawObject();
        // Pixel 99 is one column left of the form's edge at 100, inside the 2-pixel frame: 0.8 ×
        // 255 with the focus, 0.2 × 255 without.
        EXPECT_NEAR(ReadCanvasPixel(99, 170)[0], (focused ? 0.8f : 0.2f) * 255, 3) << "the shadow";
        // (200, 175) is the centre of the form: 100 + 200 / 2, 100 + 150 / 2.
        const int body = ReadCanvasPixel(200, 175)[0];
        EXPECT_GE(body, int(0.8f * 255) - 2) << "the body at the form's own alpha";
    }
}

// A 16-pixel font gives a 24-pixel bar: mid at y 8 blending to dark at y 24, the form colour below.
TEST_F(FormDrawTest, TitleBarIsOneAndAHalfFontsHigh) {
    test::CodeFont font(16);
    test::DefaultFontScope scope(&font);
    Form form(0, 0, 200, 100, u"");
    form.Style = 1;
    form.color = Color4f(0.4f, 0.4f, 0.4f, 1);
    form.Draw();
    // mid is the blend eight pixels into the 24-pixel fade: 0.5 + (0.3 - 0.5) × 8 / 24 ≈ 0.433,
    // about 110 of 255.
    const float light = 0.5f, dark = 0.3f, mid = light + (dark - light) * 8 / 24;
    EXPECT_NEAR(ReadCanvasPixel(100, 0)[0], light * 255, 8) << "light at the top";
    EXPECT_NEAR(ReadCanvasPixel(100, 8)[0], mid * 255, 4);
    EXPECT_NEAR(ReadCanvasPixel(100, 23)[0], dark * 255, 4) << "dark at the bar's bottom";
    // Row 24 is the first row below the 16 × 1.5 = 24 rows of the bar.
    EXPECT_NEAR(ReadCanvasPixel(100, 24)[0], 0.4f * 255, 2) << "the form colour below the bar";
    EXPECT_NEAR(ReadCanvasPixel(100, 99)[0], 0.4f * 255, 2);
}

TEST_F(FormDrawTest, TitleBarCaptionIsBlackOverAWhiteCopy) {
    test::CodeFont font(16);
    test::DefaultFontScope scope(&font);
    Form form(0, 0, 200, 100, u"A");  // 8 wide: x0 = 96, y0 = 4; the glyphs fill their 16-pixel tiles
    form.Style = 1;
    form.color = Color4f(0.4f, 0.4f, 0.4f, 1);
    form.Draw();
    // (100, 10) is inside the black glyph's tile, which spans x 96 to 111 and y 4 to 19.
    EXPECT_EQ(ReadCanvasPixel(100, 10), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    // The white copy spans x 97 to 112 and y 5 to 20, so (112, 20) is covered by it alone.
    EXPECT_EQ(ReadCanvasPixel(112, 20)[0], 255) << "the white copy, one pixel right and down";
    // x 113 is past both tiles; the wide tolerance allows for the bar's fade at row 10.
    EXPECT_NEAR(ReadCanvasPixel(96 + 17, 10)[0], 0.45f * 255, 30) << "beside both: the bar";
}

// The caption is set but no font is available; the checks require that nothing is drawn for it and
// that no GL error is raised.
TEST_F(FormDrawTest, WithoutAFontTheTitleBarIsLightThenPlain) {
    test::DefaultFontScope scope(nullptr);
    Form form(0, 0, 200, 100, u"Caption");
    form.Style = 1;
    form.color = Color4f(0.4f, 0.4f, 0.4f, 1);
    form.Draw();
    EXPECT_NEAR(ReadCanvasPixel(100, 7)[0], 0.5f * 255, 4) << "the band stays light";
    EXPECT_NEAR(ReadCanvasPixel(100, 9)[0], 0.4f * 255, 2);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

// Style 3 leaves the centre's alpha at 0 even with the skin present. With the table emptied,
// styles 0 to 2 also draw nothing.
TEST_F(FormDrawTest, OtherStylesAndNoSkinDrawNothing) {
    Form form(0, 0, 100, 100, u"");
    form.Style = 3;
    form.Draw();
    EXPECT_EQ(ReadCanvasPixel(50, 50)[3], 0);
    GUISkinTable = GUISkinTableRecord{};
    for (int style : {0, 1, 2}) {
        form.Style = style;
        form.Draw();
    }
    EXPECT_EQ(ReadCanvasPixel(50, 50)[3], 0);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(FormDrawTest, PanelStyles) {
    Panel panel(10, 10, 50, 50, 1);
    panel.color = Color4f(0, 1, 0, 1);
    panel.RefreshLayout();
    panel.DrawObject();
    // (9, 9) is one pixel up and left of the panel at (10, 10); (8, 30), two pixels out, stays
    // empty.
    EXPECT_EQ(ReadCanvasPixel(9, 9)[1], 255) << "filled one pixel beyond the panel";
    EXPECT_EQ(ReadCanvasPixel(8, 30)[3], 0);

    glClear(GL_COLOR_BUFFER_BIT);
    panel.SetStyle(3);  // the 8 x 8 frame surrounds the panel by 8 pixels
    panel.DrawObject();
    // x 2 is the panel's left edge at 10 minus the 8-pixel frame; x 1 lies outside the frame.
    EXPECT_EQ(ReadCanvasPixel(2, 30)[1], 255);
    EXPECT_EQ(ReadCanvasPixel(35, 35)[1], 255) << "the centre in the panel colour";
    EXPECT_EQ(ReadCanvasPixel(1, 30)[3], 0);

    glClear(GL_COLOR_BUFFER_BIT);
    panel.SetStyle(2);  // the slot frame fades from half to a fifth, over (-1, -1)-(W + 1, H + 1)
    panel.DrawObject();
    // 128 is half of 255, on the top row y 9; 51 is a fifth of 255, on the bottom row y 60, one
    // row past the panel's last row 59.
    EXPECT_NEAR(ReadCanvasPixel(30, 9)[0], 128, 3);
    EXPECT_NEAR(ReadCanvasPixel(30, 60)[0], 51, 3);

    for (int style : {5, 0}) {
        glClear(GL_COLOR_BUFFER_BIT);
        panel.SetStyle(style);
        panel.DrawObject();
        EXPECT_EQ(ReadCanvasPixel(30, 30)[3], 0) << style;
    }
}

// Takes every right press over it.
class RightTaker : public Button {
public:
    using Button::Button;
    // The press is taken only while the pointer is over this button, which the move fed before the
    // press decides.
    bool Proc_MouseRightDown(int, int, uint32_t) override { return IsMouseOver(); }
};

TEST_F(FormDrawTest, PanelPopupOpensWhereNoChildTakesTheRightPress) {
    FlowObject flow;
    auto* panel = new Panel(100, 100, 200, 200, 0);
    panel->AddObject(new RightTaker(0, 0, 50, 50));
    panel->PopupMenu = new MenuItem(u"root", -1);
    panel->PopupMenu->AddItem(u"A");
    flow.objects.Add(panel);
    flow.objects.Update();
    // (110, 110) is over the RightTaker, which covers the panel's first 50 × 50 pixels from (100,
    // 100).
    flow.Proc_MouseMove(110, 110, 0);
    EXPECT_FALSE(flow.Proc_MouseRightDown(110, 110, 0)) << "a child took it";
    EXPECT_EQ(panel->PopupMenu->GetPage(), nullptr);
    flow.Proc_MouseMove(200, 200, 0);
    // (200, 200) is inside the panel but off the child, so the panel opens its popup there.
    EXPECT_TRUE(flow.Proc_MouseRightDown(200, 200, 0));
    MenuPage* page = panel->PopupMenu->GetPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetOwner(), panel);
    EXPECT_EQ(page->GetLeft(), 100) << "placed at the press, relative to the panel";
    EXPECT_EQ(page->GetTop(), 100);
    flow.Proc_MouseMove(700, 500, 0);
    EXPECT_FALSE(flow.Proc_MouseRightDown(700, 500, 0)) << "outside the panel";
}

}  // namespace
}  // namespace qel::gui
