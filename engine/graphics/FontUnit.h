#pragma once
// qel::FontUnit: one rendering font of the host's glyph source, shared by every tile font of the
// same description, with a cache of the glyphs it rendered as 8-bit coverage bitmaps
// (qel::CharBitmap). FontUnitList holds and owns the units.
//
// Units are got with Acquire and given back with Release; ClearFontUnits deletes them all and
// lets the glyph source free its configuration, at shut-down. A unit keeps every glyph it
// rendered for its whole life. Main thread only; nothing here is locked.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ObjectList.h"
#include "engine/core/PagedTable.h"
#include "engine/core/String.h"
#include "engine/platform/Glyphs.h"

namespace qel {

class Font;

// One rendered glyph.
class CharBitmap {
public:
    int32_t left = 0;       // left edge of the black box, from the pen position
    int32_t top = 0;        // top of the black box, from the top of the character cell
    int32_t width = 0;      // the black box
    int32_t height = 0;
    int32_t advance_x = 0;  // the cell increments
    int32_t advance_y = 0;
    // width * height bytes of coverage 0..255, rows from the top, back to back.
    std::unique_ptr<uint8_t[]> pixels;
};

class FontUnit {
public:
    // The shared unit of the description, its reference count raised; a new one (count 1) in
    // FontUnitList when none matches. Faces compare unit by unit, case-sensitively.
    static FontUnit* Acquire(const String& face, int32_t width, int32_t height, bool bold, bool italic);
    static FontUnit* Acquire(const Font& font);
    // Drops one reference and deletes the unit at 0; a unit that is not in FontUnitList (null,
    // deleted or never acquired) is left alone.
    static void Release(FontUnit* unit);

    // Only FontUnitList deletes units.
    ~FontUnit();
    FontUnit(const FontUnit&) = delete;
    FontUnit& operator=(const FontUnit&) = delete;

    // The glyph of character, rendered on first use and kept; null for a character without a
    // glyph (0, line feed, space, ideographic space, or nothing from the glyph source). Owned by
    // the unit.
    const CharBitmap* GetCharBitmap(char16_t character);

    // Copies the glyph into the top-left corner of a bitmap of width * height bytes whose rows
    // lie pitch bytes apart, clipped to the bitmap; the rest of the bitmap is left as it is.
    // False when the character has no glyph.
    bool RenderChar(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, char16_t character);

    const String& GetFace() const { return face_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    bool IsBold() const { return bold_; }
    bool IsItalic() const { return italic_; }
    // The height at the display's resolution, in points' pixels: dpi * height / 72.
    int32_t GetEmHeight() const { return em_height_; }
    // (em height - height) / 2: where glyph tops are measured from, and the tile font's line gap.
    int32_t GetVerticalOffset() const { return vertical_offset_; }
    int32_t GetReferenceCount() const { return reference_count_; }
    // How many pages of 256 characters the glyph table holds.
    int32_t GetTablePageCount() const { return glyphs_.GetPageCount(); }

private:
    FontUnit(const String& face, int32_t width, int32_t height, bool bold, bool italic);

    CharBitmap* MakeCharBitmap(char16_t character);
    // One line when the host passed over the face it matched first (it had no Chinese glyphs).
    void LogSubstitution(const std::u16string& asked) const;

    std::unique_ptr<platform::GlyphFace> font_;
    PagedTable<std::unique_ptr<CharBitmap>> glyphs_;  // by UTF-16 unit; pages made as glyphs come
    int32_t em_height_ = 0;
    std::vector<uint8_t> scratch_;  // receives the glyph source's bits
    String face_;
    int32_t vertical_offset_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    int32_t reference_count_ = 1;
};

// Every unit in use; owns them.
extern ObjectList<FontUnit> FontUnitList;

// Deletes every unit of FontUnitList, whatever its count, then frees the glyph source's
// configuration. The application calls it at shut-down.
void ClearFontUnits();

}  // namespace qel
