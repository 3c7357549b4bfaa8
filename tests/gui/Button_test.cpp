// Buttons, text buttons and check boxes in a flow object's container, with events fed as the
// window and the input plug-in deliver them.
#include "engine/gui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFonts.h"
#include "engine/app/FlowObject.h"
#include "engine/gui/CheckBox.h"
#include "support/GLContext.h"

namespace qel::gui {
namespace {

using test::CodeFont;
using test::DefaultFontScope;

constexpr int kIn = 50, kInY = 20;   // inside the button at (10, 10), 100 x 30
constexpr int kOut = 400;            // outside every widget

// One event as the window or the input plug-in delivers it.
enum class Ev { MoveIn, MoveOut, Down, Up, Key, Pad, Char };
struct Step {
    Ev ev;
    int code = 0;
};

// A nonzero code on Down or Up presses or releases at (400, 400), outside the button. The return
// value is whether the flow object took the event.
bool Feed(FlowObject& flow, const Step& step) {
    switch (step.ev) {
        case Ev::MoveIn: return flow.Proc_MouseMove(kIn, kInY, 0);
        case Ev::MoveOut: return flow.Proc_MouseMove(kOut, kOut, 0);
        case Ev::Down: return flow.Proc_MouseLeftDown(step.code ? kOut : kIn, step.code ? kOut : kInY, 1);
        case Ev::Up: return flow.Proc_MouseLeftUp(step.code ? kOut : kIn, step.code ? kOut : kInY, 0);
        case Ev::Key: return flow.Proc_KeyDown(step.code);
        case Ev::Pad: return flow.Proc_JoystickDown(step.code);
        case Ev::Char: return flow.Proc_Char(char16_t(step.code));
    }
    return false;
}

struct ButtonCase {
    const char* name;
    bool focused;  // given the keyboard focus before the events
    std::vector<Step> steps;
    int clicks;
    bool last_taken;
};

class ButtonEvents : public testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonEvents, ClicksAsTheSequenceAsks) {
    const ButtonCase& c = GetParam();
    FlowObject flow;
    auto* button = new TextButton(10, 10, 100, 30, u"OK");
    int clicks = 0;
    // The lambda takes the click counter as its void* context and increments it.
    button->OnClick = MethodBinding<void(Button*)>([](void* n, Button*) { ++*static_cast<int*>(n); }, &clicks);
    flow.objects.Add(button);
    // Update runs after Add and before any event is fed.
    flow.objects.Update();
    if (c.focused) button->Focus = true;
    bool taken = false;
    // Only the result of the last step is checked.
    for (const Step& step : c.steps) taken = Feed(flow, step);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(taken, c.last_taken);
    // No sequence may leave the button held down.
    EXPECT_FALSE(button->IsPressed());
}

// A release counts as a click only when the press started over the button and the release happens
// over it. A focused button clicks on key 54 or 69, but a Space character that follows key 69 or
// repeats adds no click.
INSTANTIATE_TEST_SUITE_P(
    Button, ButtonEvents,
    testing::Values(
        ButtonCase{"PressAndReleaseOver", false, {{Ev::MoveIn}, {Ev::Down}, {Ev::Up}}, 1, true},
        ButtonCase{"PressOverMoveOutRelease", false, {{Ev::MoveIn}, {Ev::Down}, {Ev::MoveOut}, {Ev::Up, 1}}, 0, true},
        ButtonCase{"PressOutsideMoveInRelease", false,
                   {{Ev::MoveOut}, {Ev::Down, 1}, {Ev::MoveIn}, {Ev::Up}}, 0, false},
        ButtonCase{"EnterKey", true, {{Ev::Key, 54}}, 1, true},
        ButtonCase{"SpaceKey", true, {{Ev::Key, 69}}, 1, true},
        ButtonCase{"OtherKey", true, {{Ev::Key, 10}}, 0, false},
        // One Space press comes as the key and as the character; a held Space repeats the character.
        ButtonCase{"SpaceKeyThenCharacter", true, {{Ev::Key, 69}, {Ev::Char, 32}}, 1, true},
        ButtonCase{"HeldSpace", true, {{Ev::Key, 69}, {Ev::Char, 32}, {Ev::Char, 32}, {Ev::Char, 32}}, 1, true},
        ButtonCase{"OtherCharacter", true, {{Ev::Char, 'a'}}, 0, false}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// Records the keys its key handler sees.
class KeyRecordingButton : public Button {
public:
    bool Proc_KeyDown(int key) override {
        keys.push_back(key);
        return Button::Proc_KeyDown(key);
    }
    std::vector<int> keys;
};

// Pad button 6 goes through Proc_KeyDown as key 54 and clicks once; pad button 5 is not taken and
// reaches no key handler.
TEST(Button, PadButtonSixIsEnterThroughTheKeyHandler) {
    KeyRecordingButton button;
    int clicks = 0;
    button.OnClick = MethodBinding<void(Button*)>([](void* n, Button*) { ++*static_cast<int*>(n); }, &clicks);
    EXPECT_TRUE(button.Proc_JoystickDown(6));
    EXPECT_FALSE(button.Proc_JoystickDown(5));
    EXPECT_EQ(button.keys, std::vector<int>{54});
    EXPECT_EQ(clicks, 1);
}

TEST(Button, NameFlagsAndMouseEnterFocus) {
    FlowObject flow;
    auto* button = new Button(10, 10, 100, 30);
    flow.objects.Add(button);
    flow.objects.Update();
    EXPECT_EQ(button->name, String(u"Button"));
    EXPECT_TRUE(button->GetClassFlags() & 0x100);
    EXPECT_FALSE(button->IsFocused());
    flow.Proc_MouseMove(kIn, kInY, 0);
    // Moving the mouse over the button gives it the focus.
    EXPECT_TRUE(button->IsFocused());
}

// Disabled (1) wins over pressed (3), which wins over focused (2); otherwise the state is 0.
// OnDraw receives exactly one state per Draw.
TEST(Button, DrawStateDisabledOverPressedOverFocused) {
    struct Case {
        bool enabled, pressed, focused;
        int state;
    } cases[] = {
        {true, false, false, 0}, {true, false, true, 2}, {true, true, true, 3},
        {true, true, false, 3},  {false, true, true, 1}, {false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.pressed << c.focused);
        FlowObject flow;
        auto* button = new Button(10, 10, 100, 30);
        std::vector<int> states;
        button->OnDraw = MethodBinding<void(Button*, int32_t)>(
            [](void* s, Button*, int32_t state) { static_cast<std::vector<int>*>(s)->push_back(state); }, &states);
        flow.objects.Add(button);
        flow.objects.Update();
        // The press has no release, so the button stays pressed while it is drawn.
        if (c.pressed) {
            flow.Proc_MouseMove(kIn, kInY, 0);
            flow.Proc_MouseLeftDown(kIn, kInY, 1);
        }
        button->Focus = c.focused;
        button->Enabled = c.enabled;
        button->Draw();
        EXPECT_EQ(states, std::vector<int>{c.state});
    }
}

class TextButtonTest : public test::GLTest {};

TEST_F(TextButtonTest, CaptionPlacedByAlignmentFromItsMeasuredWidth) {
    CodeFont font;
    DefaultFontScope scope(&font);
    TextButton button(0, 0, 200, 30, u"ABCD");
    EXPECT_EQ(button.GetCaptionWidth(), 4 * test::kAdvance);
    EXPECT_EQ(button.name, String(u"Button"));
    // The caption is centred vertically from the 14-pixel font height.
    EXPECT_EQ(button.GetCaptionY(), 8);  // (30 - 14) / 2
    struct Case {
        int alignment;
        float x;
    } cases[] = {{1, 8}, {2, (200 - 32) / 2}, {3, 200 - 32 - 8}, {7, (200 - 32) / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        button.TextAlignment = TextAlignment(c.alignment);
        EXPECT_EQ(button.GetCaptionX(), c.x);
    }
    // Setting Caption measures the new text again.
    button.Caption = u"AB";
    EXPECT_EQ(button.GetCaptionWidth(), 2 * test::kAdvance);
}

TEST_F(TextButtonTest, WithoutAFontTheCaptionMeasuresNothingAndDrawsNothing) {
    // With a null default font the caption measures 0, and Draw must neither paint nor raise GL
    // errors.
    DefaultFontScope scope(nullptr);
    TextButton button(0, 0, 200, 30, u"ABCD");
    EXPECT_EQ(button.GetCaptionWidth(), 0);
    button.draw_face = false;
    button.Draw();
    EXPECT_EQ(test::ReadCanvasPixel(100, 15)[3], 0);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(TextButtonTest, DisabledCaptionDrawsAtHalfAlpha) {
    CodeFont font;
    DefaultFontScope scope(&font);
    TextButton button(0, 0, 100, 30, u"AAAA");  // glyph tiles from x 34 on, 14 wide every 8, y 8 to 22
    button.draw_face = false;
    // With theme entry 7 white, the red channel read back reflects the caption's opacity.
    button.theme[7] = Color4f(1, 1, 1, 1);
    button.Enabled = false;
    button.Draw();
    // Half of 255 is 127.5, so a tolerance of 2 allows for rounding.
    EXPECT_NEAR(test::ReadCanvasPixel(36, 15)[0], 128, 2) << "one glyph only covers x 34 to 41";
    EXPECT_EQ(test::ReadCanvasPixel(20, 15)[0], 0) << "nothing beside the caption";
    button.Enabled = true;
    button.Draw();  // opaque over the first drawing
    EXPECT_EQ(test::ReadCanvasPixel(36, 15)[0], 255);
}

TEST_F(TextButtonTest, CheckBoxWithoutASkinIsSizedByItsFont) {
    CodeFont font;
    DefaultFontScope scope(&font);
    int changes = 0;
    CheckBox box(5, 6, u"ABC", true);
    // The width is 2 plus the caption's advances, the height is the font's, and the name adds the
    // caption after "CheckBox:".
    EXPECT_EQ(box.GetWidth(), 2 + 3 * test::kAdvance);
    EXPECT_EQ(box.GetHeight(), test::kFontHeight);
    EXPECT_EQ(box.name, String(u"CheckBox:ABC"));
    EXPECT_TRUE(box.IsChecked());
    box.OnChange = MethodBinding<void(CheckBox*, bool)>([](void* n, CheckBox*, bool) { ++*static_cast<int*>(n); },
                                                        &changes);
    // Changing the caption resizes and renames the box without firing OnChange.
    box.Caption = u"";
    EXPECT_EQ(box.GetWidth(), 2);
    EXPECT_EQ(box.name, String(u"CheckBox:"));
    EXPECT_EQ(changes, 0);
}

TEST(CheckBox, PressOverTogglesAndOthersDoNot) {
    FlowObject flow;
    auto* box = new CheckBox(10, 10, u"", false);
    box->Width = 100;
    box->Height = 30;
    std::vector<bool> changes;
    box->OnChange = MethodBinding<void(CheckBox*, bool)>(
        [](void* v, CheckBox*, bool checked) { static_cast<std::vector<bool>*>(v)->push_back(checked); }, &changes);
    flow.objects.Add(box);
    flow.objects.Update();
    EXPECT_TRUE(box->GetClassFlags() & 0x100);
    box->Focus = true;
    Feed(flow, {Ev::MoveOut});
    // A press outside is not taken. Enter, Space and pad 6 do not toggle even a focused check box.
    EXPECT_FALSE(Feed(flow, {Ev::Down, 1}));
    Feed(flow, {Ev::Key, 54});
    Feed(flow, {Ev::Key, 69});
    Feed(flow, {Ev::Pad, 6});
    EXPECT_TRUE(changes.empty());
    Feed(flow, {Ev::MoveIn});
    EXPECT_TRUE(Feed(flow, {Ev::Down}));
    // Each press over the box toggles it, even without a release in between, so OnChange sees true
    // and then false.
    EXPECT_TRUE(Feed(flow, {Ev::Down}));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace qel::gui
