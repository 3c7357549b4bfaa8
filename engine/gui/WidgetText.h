#pragma once
// Text measuring and drawing for widgets, safe without a font: start-up may run without a default
// font, and then a widget's text measures 0 wide and 0 high and is not drawn. Main thread only.
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/String.h"

namespace qel {
class TileFont;
}

namespace qel::gui {

// The font's character height; 0 without a font.
int32_t FontHeight(const TileFont* font);
// The width of the whole text in the font; 0 without a font or text.
float TextWidth(TileFont* font, const String& text);
// Sets the font's colour and draws the whole text with its top-left corner at (x, y); nothing
// without a font or text.
void DrawWidgetText(TileFont* font, const Color4f& colour, float x, float y, const String& text);

}  // namespace qel::gui
