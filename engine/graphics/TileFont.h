#pragma once
// qel::TileFont draws text from a cache of glyph tiles. Each character is looked up once in a
// table by its UTF-16 unit (paged: only the pages of characters looked up are held); its glyph comes from the glyph source (GetCharBitmap, made by
// the derived font) and goes into one tile of the font's atlas. The tiles form a bounded cache in
// order of use, as large as the atlas: when it is full the tile of the least recently used
// character is refilled with the new glyph. The glyph pixels stay in the table for the font's
// life, so a character that comes back is not rendered again.
//
// On top of that: drawing characters, strings and laid-out text, measuring, and laying text out
// into a qel::Makeup, unwrapped or wrapped at a width with the line-break rules of East Asian
// punctuation. Drawing and measuring apply the scale; layouts do not. Callers set the colour
// before drawing. U+FFFF has no table entry: it is a character without a glyph with a full-height
// advance. A character whose tile cannot be had (the atlas is full or has no tiles) is measured
// and laid out, but drawn without a tile. Main thread only, with the context current.
#include <cstdint>
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/FinUseData.h"
#include "engine/core/PagedTable.h"
#include "engine/core/Property.h"
#include "engine/graphics/Makeup.h"
#include "engine/graphics/TileData.h"

namespace qel {

// The characters that may not end a wrapped line, and those that may not start one; each
// terminated.
extern const char16_t NoLineEndChars[];
extern const char16_t NoLineStartChars[];

class TileFont : public FinUseData<char16_t, TileObject*> {
public:
    // The font owns the atlas; the cache holds at most cache_size tiles (below 1: logged, 3).
    TileFont(std::unique_ptr<TileData> atlas, int32_t cache_size);
    ~TileFont() override;

    // Frees the tile of a character that leaves the cache.
    void Release(const char16_t& key, TileObject*& value) override;

    // The glyph source: for a character with a glyph, pixels gets a tile-sized block (owned by
    // the caller) in the given pixel format, and advance, left and top the glyph's metrics;
    // without one pixels stays empty. The outputs come in as empty and 0.
    virtual void GetCharBitmap(char16_t character, std::unique_ptr<uint8_t[]>& pixels, uint32_t& format,
                               int32_t& advance, int32_t& left, int32_t& top) = 0;

    // The tile of the character, put into the atlas when needed; null without a glyph.
    TileObject* GetCharTile(char16_t character);
    // Draws one character with its pen at (x, y); gives its advance times the scale.
    float DrawChar(float x, float y, char16_t character);
    // Draws at most count units (negative: up to the terminator); a line feed starts a new line
    // at x. Gives the pen's distance from x at the end.
    float DrawString(float x, float y, const char16_t* text, int32_t count);
    // Draws up to the terminator, stopping before the first character with a glyph that would
    // end past limit pixels (0 or less: no limit). Line feeds are characters here.
    void DrawStringLimited(float x, float y, const char16_t* text, float limit);
    // The summed advances of the first count units (negative: all), times the scale.
    float GetStringWidth(const char16_t* text, int32_t count);
    // The rectangle that the tiles of DrawString(x, y, text, count) cover; false (and bounds left
    // alone) when it would draw no tile.
    bool GetStringBounds(float x, float y, const char16_t* text, int32_t count, RectScope* bounds);

    // Lays out count units (negative: up to the terminator) without wrapping.
    void Layout(Makeup& layout, const char16_t* text, int32_t count);
    // Lays the text out wrapped at width pixels; alignment 1 left, 2 centre, 3 right, 4 as 1.
    // An empty text, a width of 0 or less or another alignment leave the rectangles alone. A
    // line that has no allowed break breaks before the unit that overflows it, and every line
    // holds at least one unit.
    void LayoutWrapped(Makeup& layout, const char16_t* text, int32_t width, int32_t alignment);
    // Appends the rectangles of count units on one line starting at (x, y).
    void LayoutLine(Makeup& layout, float x, float y, const char16_t* text, int32_t count);
    // Draws a laid-out text at (x, y) plus the layout's offsets, skipping zero-size rectangles;
    // with use_colors each drawn character takes the next colour of the layout while there is
    // one. Stops at the text's terminator.
    void DrawLayout(float x, float y, const Makeup& layout, const char16_t* text, int32_t count);

    int32_t GetCharWidth() const { return char_width_; }
    int32_t GetCharHeight() const { return char_height_; }
    int32_t GetLineGap() const { return line_gap_; }
    void SetLineGap(int32_t gap) { line_gap_ = gap; }
    TileData* GetAtlas() const { return atlas_.get(); }
    // How many pages of 256 characters the character table holds.
    int32_t GetTablePageCount() const { return chars_.GetPageCount(); }

    Property<const int32_t> CharWidth;
    Property<const int32_t> CharHeight;
    Property<int32_t> LineGap;

    Color4f color{1, 1, 1, 1};
    float scale_x = 1;
    float scale_y = 1;

protected:
    // The glyph source sets the metrics.
    void SetCharWidth(int32_t width) { char_width_ = width; }
    void SetCharHeight(int32_t height) { char_height_ = height; }

private:
    struct CharEntry {
        Item* item = nullptr;   // the cache entry while the glyph is in the atlas
        bool asked = false;     // the glyph source was asked
        bool no_glyph = false;
        uint32_t format = 0;
        int32_t advance = 0;
        int32_t left = 0;
        int32_t top = 0;
        std::unique_ptr<uint8_t[]> pixels;
    };
    struct CharInfo {
        TileObject* tile;
        int32_t advance;
        int32_t left;
        int32_t top;
    };

    CharInfo LookUp(char16_t character);
    // The glyph's entry with its metrics, asked of the glyph source when first needed, without
    // placing it in the atlas: measuring a text leaves the tiles drawn last where they are.
    CharEntry& Measure(char16_t character);
    // A tile for the entry's pixels: a new one while the cache has room, else the least recently
    // used one refilled. Null when the atlas has none to give.
    Item* PlaceTile(char16_t character, CharEntry& entry);
    void UseColor();
    void DrawTileAt(const CharInfo& info, float x, float y);
    // The line offset of the rest of a line for an alignment.
    static int32_t AlignOffset(int32_t rest, int32_t alignment);
    // The end position and the height from the last rectangle.
    void FinishLayout(Makeup& layout) const;

    PagedTable<CharEntry> chars_;  // U+0000 .. U+FFFE
    int32_t char_width_ = 0;
    int32_t char_height_ = 0;
    int32_t line_gap_ = 0;
    std::unique_ptr<TileData> atlas_;
};

}  // namespace qel
