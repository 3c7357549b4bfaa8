/*
 * Wraps a tile font's height, width and drawing so that a null font or empty text gives 0 or draws
 * nothing.
 */
#include "engine/gui/WidgetText.h"

#include "engine/graphics/TileFont.h"

namespace qel::gui {

int32_t FontHeight(const TileFont* font) {
    return font != nullptr ? font->GetCharHeight() : 0;
}

float TextWidth(TileFont* font, const String& text) {
    if (font == nullptr || text.IsEmpty()) return 0;
    return font->GetStringWidth(text.GetText(), -1);
}

void DrawWidgetText(TileFont* font, const Color4f& colour, float x, float y, const String& text) {
    if (font == nullptr || text.IsEmpty()) return;
    // The colour stays on the font after the call.
    font->color = colour;
    font->DrawString(x, y, text.GetText(), -1);
}

}  // namespace qel::gui
