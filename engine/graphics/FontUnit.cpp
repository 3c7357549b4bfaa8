/*
 * Shares rendering fonts, one per face, width, height, bold and italic. They are kept in
 * `FontUnitList` with a reference count that `Acquire` raises and `Release` lowers, removing the
 * unit at zero. Each unit opens a face from the platform glyph source. The first request for a
 * character fetches its bitmap, turns it into 8-bit coverage and caches it per character.
 * `ClearFontUnits` empties the list and then shuts the glyph source down.
 */
#include "engine/graphics/FontUnit.h"

#include <algorithm>
#include <cstring>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/Font.h"

namespace qel {

ObjectList<FontUnit> FontUnitList;

namespace {

constexpr char16_t kIdeographicSpace = 0x3000;

// The glyph source's top level, 64, is full coverage; the levels below scale by 4.
uint8_t LevelToCoverage(uint8_t level) { return level >= 64 ? 255 : static_cast<uint8_t>(level * 4); }

}  // namespace

FontUnit::FontUnit(const String& face, int32_t width, int32_t height, bool bold, bool italic)
    : face_(face), width_(width), height_(height), bold_(bold), italic_(italic) {
    // Were `kGlyphDpi` 96, height 18 would give an em height of 24 and a vertical offset of (24 -
    // 18) / 2 = 3. `MakeCharBitmap` subtracts that offset from each glyph's top.
    em_height_ = platform::kGlyphDpi * height / 72;
    vertical_offset_ = (em_height_ - height) / 2;
    const char16_t* text = face.GetText();
    // A null face text asks for an empty name.
    std::u16string asked = text != nullptr ? std::u16string(text) : std::u16string();
    font_ = platform::GetGlyphSource().OpenFace(platform::GlyphFaceRequest{asked, width, height, bold, italic});
    // The substitution check needs an opened face; when none opens, every glyph request returns
    // null.
    if (font_ != nullptr) LogSubstitution(asked);
    // Pre-sizes the scratch buffer for a height-by-height glyph; `MakeCharBitmap` grows it when a
    // glyph needs more.
    if (height > 0) scratch_.resize(static_cast<size_t>(height) * height);
}

FontUnit::~FontUnit() = default;

void FontUnit::LogSubstitution(const std::u16string& asked) const {
    std::u16string rejected = font_->GetRejectedFamily();
    // An empty rejected family means the matched face was kept, so nothing is logged.
    if (rejected.empty()) return;
    std::u16string family = font_->GetFamily();
    // Picks one of two notices, by whether the face used in its place has Chinese glyphs.
    if (font_->HasChinese()) {
        LogNotice(u"字体<%s>匹配到的<%s>没有中文字形，改用<%s>", asked.c_str(), rejected.c_str(), family.c_str());
    } else {
        LogNotice(u"字体<%s>匹配到的<%s>没有中文字形，也没有安装有中文字形的字体，改用<%s>：中文无法显示", asked.c_str(),
                  rejected.c_str(), family.c_str());
    }
}

FontUnit* FontUnit::Acquire(const String& face, int32_t width, int32_t height, bool bold, bool italic) {
    // Searched from the newest unit back. A hit must match all five keys and raises the hit's
    // count; a miss adds a new unit to the list.
    for (int32_t i = FontUnitList.GetCount() - 1; i >= 0; --i) {
        FontUnit* unit = FontUnitList.GetObject(i);
        if (unit != nullptr && unit->face_ == face && unit->height_ == height && unit->width_ == width &&
            unit->bold_ == bold && unit->italic_ == italic) {
            ++unit->reference_count_;
            return unit;
        }
    }
    FontUnit* unit = new FontUnit(face, width, height, bold, italic);
    FontUnitList.Add(unit);
    return unit;
}

FontUnit* FontUnit::Acquire(const Font& font) {
    return Acquire(font.GetName(), font.GetWidth(), font.GetHeight(), font.IsBold(), font.IsItalic());
}

void FontUnit::Release(FontUnit* unit) {
    if (unit == nullptr) return;
    for (int32_t i = FontUnitList.GetCount() - 1; i >= 0; --i) {
        if (FontUnitList.GetObject(i) != unit) continue;
        // A count of zero or below removes the unit with `Delete`. A pointer not in the list is
        // ignored.
        if (--unit->reference_count_ <= 0) FontUnitList.Delete(i);
        return;
    }
}

const CharBitmap* FontUnit::GetCharBitmap(char16_t character) {
    // These characters never get a bitmap; callers see null.
    if (character == 0 || character == u'\n' || character == u' ' || character == kIdeographicSpace) return nullptr;
    if (const std::unique_ptr<CharBitmap>* kept = glyphs_.Find(character); kept != nullptr && *kept)
        return kept->get();
    return MakeCharBitmap(character);
}

CharBitmap* FontUnit::MakeCharBitmap(char16_t character) {
    if (font_ == nullptr) return nullptr;
    platform::GlyphMetrics metrics;
    // Nothing is stored for a character without bits, so the next call asks again.
    int32_t size = font_->GetGlyph(character, metrics, nullptr, 0);
    if (size <= 0 || metrics.black_box_x <= 0 || metrics.black_box_y <= 0) return nullptr;
    int32_t row_bytes = platform::GlyphRowBytes(metrics.black_box_x);
    // Rows are `GlyphRowBytes` wide, possibly wider than the black box, so all of them must fit in
    // the reported size.
    if (static_cast<int64_t>(row_bytes) * metrics.black_box_y > size) return nullptr;
    // The scratch buffer only grows.
    if (scratch_.size() < static_cast<size_t>(size)) scratch_.resize(size);
    if (font_->GetGlyph(character, metrics, scratch_.data(), static_cast<int32_t>(scratch_.size())) <= 0) return nullptr;

    auto glyph = std::make_unique<CharBitmap>();
    glyph->left = metrics.origin_x;
    // Height 18, origin_y 15 and vertical offset 3 give a top of 0.
    glyph->top = height_ - metrics.origin_y - vertical_offset_;
    glyph->width = metrics.black_box_x;
    glyph->height = metrics.black_box_y;
    glyph->advance_x = metrics.cell_inc_x;
    glyph->advance_y = metrics.cell_inc_y;
    glyph->pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(glyph->width) * glyph->height);
    for (int32_t y = 0; y < glyph->height; ++y) {
        // Reads with the padded source stride and writes packed rows of exactly width bytes.
        const uint8_t* source = scratch_.data() + static_cast<size_t>(y) * row_bytes;
        uint8_t* target = glyph->pixels.get() + static_cast<size_t>(y) * glyph->width;
        for (int32_t x = 0; x < glyph->width; ++x) target[x] = LevelToCoverage(source[x]);
    }
    // Creates the cache entry, so later calls are served from `glyphs_`.
    std::unique_ptr<CharBitmap>& entry = glyphs_.At(character);
    entry = std::move(glyph);
    return entry.get();
}

bool FontUnit::RenderChar(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, char16_t character) {
    const CharBitmap* glyph = GetCharBitmap(character);
    if (glyph == nullptr) return false;
    // Copies only the part of the glyph that fits in width by height.
    int32_t columns = std::min(glyph->width, width);
    int32_t rows = std::min(glyph->height, height);
    // True with a null target, so a caller can check whether a character has a glyph without
    // drawing it; pitch is the target's bytes per row.
    if (pixels == nullptr || columns <= 0) return true;
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(pixels + static_cast<size_t>(y) * pitch, glyph->pixels.get() + static_cast<size_t>(y) * glyph->width,
                    columns);
    return true;
}

void ClearFontUnits() {
    // The units, which hold faces opened from the glyph source, are deleted before the source is
    // shut down.
    FontUnitList.DeleteAll();
    platform::GetGlyphSource().Shutdown();
}

}  // namespace qel
