/*
 * Checks ThemeColor against the built-in table kBuiltIn: a new theme holds those colours, SetAlpha
 * writes one alpha into every entry without clamping and leaves red, green and blue alone,
 * SetDefault restores every built-in value, and each widget carries its own theme. ExpectColor and
 * ExpectBuiltIn compare entry by entry and tag each failure with its index, so a mismatch names
 * the colour.
 */
#include "engine/gui/ThemeColor.h"

#include <gtest/gtest.h>

#include "engine/gui/Button.h"
#include "engine/gui/Label.h"

namespace qel::gui {
namespace {

// EXPECT_FLOAT_EQ allows a few units in the last place, so an n / 255.0f here matches the same
// division done elsewhere.
void ExpectColor(const Color4f& c, float r, float g, float b, float a, int index) {
    EXPECT_FLOAT_EQ(c.r, r) << "colour " << index;
    EXPECT_FLOAT_EQ(c.g, g) << "colour " << index;
    EXPECT_FLOAT_EQ(c.b, b) << "colour " << index;
    EXPECT_FLOAT_EQ(c.a, a) << "colour " << index;
}

struct BuiltIn {
    float r, g, b, a;
};
// Expected colours in theme index order; entries written as n / 255.0f are byte values.
const BuiltIn kBuiltIn[kThemeColorCount] = {
    {233 / 255.0f, 233 / 255.0f, 233 / 255.0f, 1},
    {0.75f, 0.75f, 0.75f, 1},
    {0.15f, 0.15f, 0.15f, 1},
    {237 / 255.0f, 243 / 255.0f, 254 / 255.0f, 250 / 255.0f},
    {1, 1, 1, 0.3f},
    {61 / 255.0f, 128 / 255.0f, 223 / 255.0f, 1},
    {0.5f, 0.5f, 0.5f, 0.3f},
    {0, 0, 0, 1},
    {0.5f, 0.5f, 0.5f, 0.3f},
    {1, 1, 1, 1},
    {0, 0, 1, 1},
    {1, 1, 1, 1},
    {237 / 255.0f, 243 / 255.0f, 254 / 255.0f, 1},
};

void ExpectBuiltIn(const ThemeColor& theme) {
    for (int i = 0; i < kThemeColorCount; ++i)
        ExpectColor(theme[i], kBuiltIn[i].r, kBuiltIn[i].g, kBuiltIn[i].b, kBuiltIn[i].a, i);
}

TEST(ThemeColorTest, ConstructsWithTheBuiltInColours) { ExpectBuiltIn(ThemeColor()); }

TEST(ThemeColorTest, AlphaZeroKeepsTheColoursAndDefaultRestores) {
    ThemeColor theme;
    theme.SetAlpha(0);
    for (int i = 0; i < kThemeColorCount; ++i)
        ExpectColor(theme[i], kBuiltIn[i].r, kBuiltIn[i].g, kBuiltIn[i].b, 0, i);
    // 1.5 comes back unchanged, so SetAlpha stores the value as given.
    theme.SetAlpha(1.5f);  // not clamped
    EXPECT_FLOAT_EQ(theme[7].a, 1.5f);
    // An entry changed by hand is also put back by SetDefault, not only the alphas.
    theme[7] = Color4f(0.2f, 0.3f, 0.4f, 0.5f);
    theme.SetDefault();
    ExpectBuiltIn(theme);
}

// Changing one widget's colours changes no other widget, of its kind or another.
TEST(ThemeColorTest, EveryWidgetOwnsItsColours) {
    Label first, second;
    Button button;
    first.theme.SetAlpha(0.25f);
    first.theme[7] = Color4f(0.2f, 0.3f, 0.4f, 0.5f);
    button.theme[0].r = 0;
    // A second widget of the same kind keeps the built-in colours.
    ExpectBuiltIn(second.theme);
    EXPECT_FLOAT_EQ(button.theme[7].a, kBuiltIn[7].a);
    EXPECT_FLOAT_EQ(first.theme[0].r, kBuiltIn[0].r);
    first.theme.SetDefault();
    ExpectBuiltIn(first.theme);
    // SetDefault on one widget leaves the button's own edit in place.
    EXPECT_FLOAT_EQ(button.theme[0].r, 0.0f);
}

}  // namespace
}  // namespace qel::gui
