#pragma once
// Glyph outlines of the host's fonts, rendered as coverage bitmaps for the tile fonts.
//
// The engine asks for fonts the way its data was made for: a face name ("黑体", "宋体"), a height
// in pixels, an optional width, bold and italic. The host finds the closest installed face with
// Chinese coverage, so that such names find a CJK face (when the closest has no Chinese glyphs,
// any installed face that has them), and synthesises bold or italic when the face has no such
// style. A display of 96 dots per inch is assumed.
//
// Glyphs come back in the classic gray-bitmap form: 65 coverage levels, 0 (empty) to 64 (fully
// covered), one byte per pixel, rows from the top, each row padded to a multiple of 4 bytes.
//
// The host's source may be replaced, for tests, by any other GlyphSource. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

namespace qel::platform {

// Dots per inch of the display that glyphs are rendered for.
constexpr int kGlyphDpi = 96;

// The measures of one glyph, in pixels.
struct GlyphMetrics {
    int32_t black_box_x = 0;  // width of the glyph's bitmap
    int32_t black_box_y = 0;  // rows of the glyph's bitmap
    int32_t origin_x = 0;     // left edge of the bitmap, from the pen position
    int32_t origin_y = 0;     // top edge of the bitmap, upwards from the baseline
    int32_t cell_inc_x = 0;   // pen advance
    int32_t cell_inc_y = 0;
};

// Bytes of one bitmap row of width pixels: padded to a multiple of 4.
constexpr int32_t GlyphRowBytes(int32_t width) { return (width + 3) & ~3; }

// One opened font: a face at one size and style.
class GlyphFace {
public:
    virtual ~GlyphFace() = default;

    // Renders the glyph of one UTF-16 unit and returns the size in bytes of its bitmap
    // (GlyphRowBytes(black_box_x) * black_box_y), with its measures in metrics. A unit without a
    // glyph in the face, or whose glyph leaves no ink (a space), gives 0. With a buffer of at
    // least that size, the bitmap is also copied into it; a smaller buffer gets nothing and the
    // result is -1. Asking for the size and then for the bits of the same unit renders it once.
    virtual int32_t GetGlyph(char16_t unit, GlyphMetrics& metrics, uint8_t* buffer, int32_t buffer_size) = 0;

    // The family name of the face that was found (UTF-16), for the log and for tests.
    virtual std::u16string GetFamily() const = 0;

    // How the face was found, for the log. A match without Chinese glyphs (other than a face asked
    // for by its own name) is passed over for an installed face that has them: this is the family
    // passed over, empty when the first match was taken.
    virtual std::u16string GetRejectedFamily() const { return {}; }
    // False when no installed face has Chinese glyphs: Chinese text then draws nothing.
    virtual bool HasChinese() const { return true; }
};

// What the engine asks for when it opens a font.
struct GlyphFaceRequest {
    std::u16string face;  // the face name; empty: the host's default face
    int32_t width = 0;    // pixels; 0 lets the face choose the width for the height
    int32_t height = 0;   // pixels, the em height
    bool bold = false;
    bool italic = false;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;

    // The closest face to the request, or null when none can be opened (no fonts at all, a
    // height of 0 or less). The caller owns the face and deletes it before Shutdown.
    virtual std::unique_ptr<GlyphFace> OpenFace(const GlyphFaceRequest& request) = 0;

    // Frees what the source keeps between faces (the font configuration). Opening a face
    // afterwards starts the source again.
    virtual void Shutdown() = 0;
};

// The source in use: the host's, unless a test replaced it.
GlyphSource& GetGlyphSource();

// Puts source in place of the current one and returns the previous one; null puts the host's
// source back. The caller keeps ownership of source.
GlyphSource* SetGlyphSource(GlyphSource* source);

}  // namespace qel::platform
