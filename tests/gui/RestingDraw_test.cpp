// Every widget that can rest rests with its own draw closure, and only then: a closure put in
// its place does not rest unless it is set as resting (DrawBinding::SetResting); no closure
// draws nothing and rests.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WidgetFonts.h"
#include "engine/app/DrawBinding.h"
#include "engine/gui/Button.h"
#include "engine/gui/CheckBox.h"
#include "engine/gui/ComboBox.h"
#include "engine/gui/Form.h"
#include "engine/gui/Label.h"
#include "engine/gui/MenuItem.h"
#include "engine/gui/MenuPage.h"
#include "engine/gui/Panel.h"
#include "engine/gui/ScrollBar.h"
#include "engine/gui/TrackBar.h"
#include "support/GLContext.h"

namespace qel::gui {
namespace {

using test::CodeFont;
using test::DefaultFontScope;

// A drawing of the closure's signature that draws nothing; counts its calls.
int replaced_draws = 0;
// Stands in for any draw closure: the static function takes the closure's context pointer first,
// ignores every argument, counts the call in replaced_draws and returns a value-initialised R.
template <class R, class... Args>
struct CountingDraw {
    static R Call(void*, Args...) {
        ++replaced_draws;
        return R();
    }
};
// The argument only fixes the signature; the binding it returns points at CountingDraw with a null
// object, so it is never the widget's own drawing.
template <class R, class... Args>
MethodBinding<R(Args...)> Replacement(const MethodBinding<R(Args...)>&) {
    return MethodBinding<R(Args...)>(&CountingDraw<R, Args...>::Call, nullptr);
}

template <class W>
void ExpectRestsOnlyWithAResting(W& widget) {
    widget.Update();  // a container lays itself out
    std::vector<ClipRect> moving;
    EXPECT_TRUE(widget.IsResting(&moving)) << "its own closure";
    // The copy keeps the resting mark along with the function and object, which is why assigning
    // it back makes the widget rest again.
    const auto own = widget.OnDraw;

    widget.OnDraw = Replacement(widget.OnDraw);
    EXPECT_FALSE(widget.IsResting(&moving)) << "a closure put in its place";
    // Zeroed here so the count covers only the single Draw below.
    replaced_draws = 0;
    widget.Draw();
    EXPECT_EQ(replaced_draws, 1) << "the replacement is what draws";

    widget.OnDraw = own;
    EXPECT_TRUE(widget.IsResting(&moving)) << "its own closure back";
    // Rebuilt from the same function and object, the binding loses the resting mark, so the widget
    // must stop resting.
    widget.OnDraw = typename decltype(widget.OnDraw)::Binding(own.GetFunction(), own.GetObject());
    EXPECT_FALSE(widget.IsResting(&moving)) << "even its own drawing, given as a plain closure";

    widget.OnDraw.SetResting(Replacement(widget.OnDraw));
    EXPECT_TRUE(widget.IsResting(&moving)) << "a replacement that says it rests";
    // Set clears the mark that SetResting gave.
    widget.OnDraw.Set(own.GetFunction(), own.GetObject());
    EXPECT_FALSE(widget.IsResting(&moving)) << "set again without saying so";

    // With no closure bound the widget draws nothing and counts as resting.
    widget.OnDraw.Reset();
    EXPECT_TRUE(widget.IsResting(&moving)) << "no closure";
    // The same vector was passed to every IsResting call above, so no call in the sequence,
    // resting or not, added a rectangle to it.
    EXPECT_TRUE(moving.empty());
}

// Every widget test runs in a GL context with a code font as the default font; the scope is
// declared after the font, so it is built after it and torn down before it.
class RestingDrawTest : public test::GLTest {
protected:
    CodeFont font;
    DefaultFontScope scope{&font};
};

TEST_F(RestingDrawTest, EveryRestingWidgetRestsOnlyWithARestingClosure) {
    {
        SCOPED_TRACE("Button");
        Button widget(0, 0, 40, 20);
        ExpectRestsOnlyWithAResting(widget);
    }
    {
        SCOPED_TRACE("TextButton");
        TextButton widget(0, 0, 40, 20, u"A");
        ExpectRestsOnlyWithAResting(widget);
    }
    {
        SCOPED_TRACE("CheckBox");
        CheckBox widget(0, 0, u"A", true);
        ExpectRestsOnlyWithAResting(widget);
    }
    {
        SCOPED_TRACE("ComboBox");
        ComboBox widget(0, 0, 60);
        ExpectRestsOnlyWithAResting(widget);
    }
    {
        SCOPED_TRACE("MenuItem");
        MenuItem widget(u"A", -1);
        ExpectRestsOnlyWithAResting(widget);
    }
    // Both kinds go through the same sequence, traced by their number.
    for (int32_t kind : {int32_t(sbkHorizontal), int32_t(sbkVertical)}) {
        SCOPED_TRACE(kind);
        ScrollBar widget(0, 0, 60, 12, kind);
        ExpectRestsOnlyWithAResting(widget);
    }
    {
        SCOPED_TRACE("TrackBar");
        TrackBar widget(0, 0, 60, 12);
        ExpectRestsOnlyWithAResting(widget);
    }
    {
        SCOPED_TRACE("Label");
        Label widget(0, 0, u"A");
        ExpectRestsOnlyWithAResting(widget);
    }
    {
        SCOPED_TRACE("TexLabel");
        // A texture label with no texture still has to rest with its own closure.
        TexLabel widget(0, 0, nullptr, false);
        ExpectRestsOnlyWithAResting(widget);
    }
    {
        SCOPED_TRACE("RichTextLabel");
        RichTextLabel widget(0, 0, 60, 20);
        widget.Text = u"A";
        ExpectRestsOnlyWithAResting(widget);
    }
    {
        SCOPED_TRACE("Form");
        Form widget(0, 0, 60, 40, u"A");
        ExpectRestsOnlyWithAResting(widget);
    }
    // Each of the four styles is checked separately.
    for (int32_t style : {1, 2, 3, 4}) {
        SCOPED_TRACE(style);
        Panel widget(0, 0, 60, 40, style);
        ExpectRestsOnlyWithAResting(widget);
    }
    {
        SCOPED_TRACE("MenuPage");
        MenuPage widget(nullptr, 0, 0);
        ExpectRestsOnlyWithAResting(widget);
    }
}

// A container rests only while its own drawing and every child's rest.
TEST_F(RestingDrawTest, AContainerDoesNotRestOverAReplacedChildDrawing) {
    Panel panel(0, 0, 200, 100, 1);
    auto* label = new Label(10, 10, u"A");
    panel.AddObject(label);
    panel.Update();  // lays the child out
    std::vector<ClipRect> moving;
    EXPECT_TRUE(panel.IsResting(&moving));
    // Only the child's closure changes here; the panel's own stays as it was, yet the panel stops
    // resting.
    label->OnDraw = Replacement(label->OnDraw);
    EXPECT_FALSE(panel.IsResting(&moving));
    // Once the child's replacement is marked as resting, the panel rests again.
    label->OnDraw.SetResting(Replacement(label->OnDraw));
    EXPECT_TRUE(panel.IsResting(&moving));
}

}  // namespace
}  // namespace qel::gui
