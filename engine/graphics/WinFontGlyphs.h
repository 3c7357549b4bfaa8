#pragma once
// qel::WinFontGlyphs: the glyph source of the tile fonts made from font descriptions. It holds a
// pair of shared font units, one for the characters below 256 and one, the main unit, for all
// others; the main unit also gives the metrics of the tile font.
//
// A tile font built over it asks for each character's tile once and keeps the tile pixels. Main
// thread only.
#include <cstdint>
#include <memory>

#include "engine/graphics/FontUnit.h"

namespace qel {

class Font;

class WinFontGlyphs {
public:
    // Acquires the two units of the descriptions; a null description counts as DefaultFont.
    WinFontGlyphs(const Font* low_font, const Font* main_font);
    // Releases both units.
    ~WinFontGlyphs();
    WinFontGlyphs(const WinFontGlyphs&) = delete;
    WinFontGlyphs& operator=(const WinFontGlyphs&) = delete;

    // The main unit's width, or its height when the width is 0.
    int32_t GetCharWidth() const { return char_width_; }
    int32_t GetCharHeight() const { return char_height_; }
    // The main unit's vertical offset.
    int32_t GetLineGap() const { return line_gap_; }

    FontUnit* GetLowUnit() const { return low_unit_; }
    FontUnit* GetMainUnit() const { return main_unit_; }

    // The tile of character in a tile of tile_width * tile_height pixels. With a glyph: pixels
    // gets a new tile-sized block (owned by the caller) holding the glyph at its top-left corner,
    // cut at the tile's edges, format gets GL_ALPHA, and advance, left and top the glyph's. Without
    // one: pixels stays empty, advance is the character height from 256 on and half of it below
    // (a space half, an ideographic space the full height), left and top 0. For the character 0
    // nothing is set.
    void GetCharBitmap(char16_t character, int32_t tile_width, int32_t tile_height, std::unique_ptr<uint8_t[]>& pixels,
                       uint32_t& format, int32_t& advance, int32_t& left, int32_t& top);

private:
    FontUnit* low_unit_;
    FontUnit* main_unit_;
    int32_t char_width_;
    int32_t char_height_;
    int32_t line_gap_;
};

// The tile edge of a tile font over the two descriptions: the larger height, a quarter more when
// either font is bold or italic (the synthesised styles grow the glyphs), raised to a multiple of
// 4.
int32_t GetTileFontEdge(const Font& main_font, const Font& low_font);

// How many tiles of edge x edge pixels cover a canvas of the given size, counting cut tiles at the
// right and bottom edges; 0 for an edge of 0 or less.
int32_t GetTileFontCount(int32_t edge, int32_t canvas_width, int32_t canvas_height);

}  // namespace qel
