/*
 * Supplies glyph tiles and metrics for tile fonts from two acquired font units: the low unit for
 * characters below 256 and the main unit for the rest. The constructor acquires both units and the
 * destructor releases them. GetCharBitmap renders each glyph into a new zeroed block of tile size.
 * GetTileFontEdge and GetTileFontCount give the tile edge and the tile count that an atlas for
 * these fonts needs.
 */
#include "engine/graphics/WinFontGlyphs.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/graphics/Font.h"

namespace qel {

namespace {

constexpr char16_t kIdeographicSpace = 0x3000;

const Font& OrDefault(const Font* font) { return font != nullptr ? *font : DefaultFont; }

}  // namespace

WinFontGlyphs::WinFontGlyphs(const Font* low_font, const Font* main_font)
    : low_unit_(FontUnit::Acquire(OrDefault(low_font))), main_unit_(FontUnit::Acquire(OrDefault(main_font))) {
    // A width of 0 falls back to the height, so such fonts get square cells.
    char_width_ = main_unit_->GetWidth() != 0 ? main_unit_->GetWidth() : main_unit_->GetHeight();
    char_height_ = main_unit_->GetHeight();
    line_gap_ = main_unit_->GetVerticalOffset();
}

WinFontGlyphs::~WinFontGlyphs() {
    FontUnit::Release(main_unit_);
    FontUnit::Release(low_unit_);
}

void WinFontGlyphs::GetCharBitmap(char16_t character, int32_t tile_width, int32_t tile_height,
                                  std::unique_ptr<uint8_t[]>& pixels, uint32_t& format, int32_t& advance, int32_t& left,
                                  int32_t& top) {
    // Returns before any output is written, so the caller's pixels, format and advance keep their
    // previous values.
    if (character == 0) return;
    pixels.reset();
    left = 0;
    top = 0;
    if (character == u' ') {
        advance = char_height_ / 2;
        return;
    }
    if (character == kIdeographicSpace) {
        advance = char_height_;
        return;
    }
    FontUnit* unit = character >= 256 ? main_unit_ : low_unit_;
    const CharBitmap* glyph = unit->GetCharBitmap(character);
    // A missing glyph or an empty tile gives only an advance. Format is left as it was.
    if (glyph == nullptr || tile_width <= 0 || tile_height <= 0) {
        advance = character >= 256 ? char_height_ : char_height_ / 2;
        return;
    }
    size_t size = static_cast<size_t>(tile_width) * tile_height;
    pixels = std::make_unique<uint8_t[]>(size);
    // Cleared so that every pixel the glyph does not cover stays at alpha 0.
    std::memset(pixels.get(), 0, size);
    // The row pitch is tile_width, which matches a packed block of one byte per pixel.
    unit->RenderChar(pixels.get(), tile_width, tile_height, tile_width, character);
    format = GL_ALPHA;
    advance = glyph->advance_x;
    left = glyph->left;
    top = glyph->top;
}

int32_t GetTileFontEdge(const Font& main_font, const Font& low_font) {
    int32_t edge = std::max(main_font.GetHeight(), low_font.GetHeight());
    // Example: heights 13 and 10 with one italic font give 13 + 13 / 4 = 16.
    if (main_font.IsBold() || low_font.IsBold() || main_font.IsItalic() || low_font.IsItalic()) edge += edge / 4;
    // Rounds up to the next multiple of 4: 17 becomes 20, while 16 stays.
    if (edge % 4 != 0) edge += 4 - edge % 4;
    return edge;
}

int32_t GetTileFontCount(int32_t edge, int32_t canvas_width, int32_t canvas_height) {
    // Fonts of no height would divide by zero; they get no tiles.
    if (edge <= 0 || canvas_width <= 0 || canvas_height <= 0) return 0;
    // Each division rounds up, so partly covered tiles count: an edge of 16 on 100 x 50 gives 7 x
    // 4 = 28.
    return ((canvas_width + edge - 1) / edge) * ((canvas_height + edge - 1) / edge);
}

}  // namespace qel
