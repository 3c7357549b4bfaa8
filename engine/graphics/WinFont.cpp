/*
 * Builds a tile font whose glyphs come from WinFontGlyphs. CreateTileFont resolves the two
 * descriptions, sizes a square GL_ALPHA atlas from them and hands it to a WinFont, which copies
 * the main unit's metrics and forwards each glyph request with the atlas's tile size.
 */
#include "engine/graphics/WinFont.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture.h"

namespace qel {

WinFont::WinFont(const Font* low_font, const Font* main_font, std::unique_ptr<TileData> atlas, int32_t cache_size)
    : TileFont(std::move(atlas), cache_size), glyphs_(low_font, main_font) {
    // These run in the constructor body, after the member initialiser has built glyphs_ from the
    // descriptions, so the metrics are already there.
    SetCharWidth(glyphs_.GetCharWidth());
    SetCharHeight(glyphs_.GetCharHeight());
    SetLineGap(glyphs_.GetLineGap());
}

void WinFont::GetCharBitmap(char16_t character, std::unique_ptr<uint8_t[]>& pixels, uint32_t& format,
                            int32_t& advance, int32_t& left, int32_t& top) {
    TileData* atlas = GetAtlas();
    // Glyphs are rendered into blocks the size of the atlas's tiles, so a larger glyph is cut at
    // the tile's edges.
    glyphs_.GetCharBitmap(character, atlas->GetTileWidth(), atlas->GetTileHeight(), pixels, format, advance, left,
                          top);
}

std::unique_ptr<TileFont> CreateTileFont(const Font* main_font, const Font* low_font, int32_t tile_count) {
    const Font& main = main_font != nullptr ? *main_font : DefaultFont;
    const Font& low = low_font != nullptr ? *low_font : DefaultFont;
    int32_t edge = GetTileFontEdge(main, low);
    if (tile_count == -1) tile_count = GetTileFontCount(edge, GetCanvasWidth(), GetCanvasHeight());
    auto atlas = std::make_unique<TileData>(edge, edge, tile_count, GL_ALPHA);
    atlas->SetAnisotropy(1);
    atlas->SetFilter(TextureFilterTable[1]);
    // The cache size is taken from the atlas's capacity, not from tile_count.
    int32_t capacity = atlas->GetCapacity();
    // Low comes before main here, the reverse of CreateTileFont's parameter order.
    return std::make_unique<WinFont>(&low, &main, std::move(atlas), capacity);
}

}  // namespace qel
