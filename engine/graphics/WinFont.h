#pragma once
// qel::WinFont, the tile font made from font descriptions: its glyphs come from a pair of shared
// font units (qel::WinFontGlyphs), one for the characters below 256 and one, which also gives the
// metrics, for all others. CreateTileFont makes one over a new atlas whose tile edge follows from
// the fonts. Main thread only, with the context current.
#include <cstdint>
#include <memory>

#include "engine/graphics/TileFont.h"
#include "engine/graphics/WinFontGlyphs.h"

namespace qel {

class Font;

class WinFont : public TileFont {
public:
    // The units of the two descriptions (null: DefaultFont), the atlas the font owns from now on,
    // and the number of tiles it may cache.
    WinFont(const Font* low_font, const Font* main_font, std::unique_ptr<TileData> atlas, int32_t cache_size);
    // The units are released before the tile-font part goes.
    ~WinFont() override = default;

    // The glyph in a block of the atlas's tile size (see WinFontGlyphs::GetCharBitmap).
    void GetCharBitmap(char16_t character, std::unique_ptr<uint8_t[]>& pixels, uint32_t& format, int32_t& advance,
                       int32_t& left, int32_t& top) override;

    const WinFontGlyphs& GetGlyphs() const { return glyphs_; }

private:
    WinFontGlyphs glyphs_;
};

// A WinFont with the main font for the characters from 256 on and for the metrics, the low font
// below 256 (null: DefaultFont), over an atlas of square GL_ALPHA tiles of GetTileFontEdge, linear
// filtering and no anisotropy. A tile count of -1 asks for as many tiles as cover the canvas.
std::unique_ptr<TileFont> CreateTileFont(const Font* main_font, const Font* low_font, int32_t tile_count);

}  // namespace qel
