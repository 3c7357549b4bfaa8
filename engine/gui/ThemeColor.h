#pragma once
// qel::gui::ThemeColor: the thirteen colours a widget draws with (face, highlight, text shadow,
// pressed, disabled, focused, text ...). Every widget owns its own copy, so changing one widget's
// colours changes no other widget.
#include <cstdint>

#include "engine/core/Color.h"

namespace qel::gui {

constexpr std::int32_t kThemeColorCount = 13;

class ThemeColor {
public:
    // The built-in colours.
    ThemeColor();
    virtual ~ThemeColor() = default;

    // All thirteen colours to the built-in values, each clamped into [0, 1].
    void SetDefault();
    // The alpha of every colour, as given (not clamped); red, green and blue stay.
    void SetAlpha(float alpha);

    Color4f& operator[](std::int32_t index) { return colors[index]; }
    const Color4f& operator[](std::int32_t index) const { return colors[index]; }

    Color4f colors[kThemeColorCount];
};

}  // namespace qel::gui
