/*
 * Draws and lays out text from glyph bitmaps kept as tiles of one atlas, with the base cache
 * holding at most cache_size placed glyphs keyed by character. Measure asks GetCharBitmap once per
 * character and records its pixels, advance and offsets in chars_. LookUp places a tile on demand,
 * reusing the least recent one when the cache is full, and Release unlinks a tile from its
 * character as it leaves. The layout functions build one rectangle per text unit in unscaled
 * pixels, which DrawLayout walks in step with the text.
 */
#include "engine/graphics/TileFont.h"

#include <algorithm>

#include "engine/graphics/Texture2D.h"

namespace qel {

const char16_t NoLineEndChars[] = u"([{·‘“〈《「『【〔〖（．［｛￡￥";
const char16_t NoLineStartChars[] = u"!),.:;?]}¨·ˇˉ―‖’”…∶、。〃々〉》」』】〕〗！＂＇），．：；？］｀｜｝～￠";

namespace {

// This character gets its own handling: no bitmap is asked for it, it advances one char height,
// and Release leaves chars_ alone for it.
constexpr char16_t kNoEntry = 0xFFFF;

bool IsIn(const char16_t* set, char16_t c) {
    for (; *set != 0; ++set)
        if (*set == c) return true;
    return false;
}

}  // namespace

TileFont::TileFont(std::unique_ptr<TileData> atlas, int32_t cache_size)
    : FinUseData<char16_t, TileObject*>(cache_size),
      atlas_(std::move(atlas)) {
    CharWidth.Bind<&TileFont::GetCharWidth>(this);
    CharHeight.Bind<&TileFont::GetCharHeight>(this);
    LineGap.Bind<&TileFont::GetLineGap, &TileFont::SetLineGap>(this);
}

TileFont::~TileFont() {
    // The cached tiles leave through this class's Release, while the atlas still exists.
    ReleaseAll();
    // The character table goes next, and the atlas goes last, deleting any tile objects still in
    // it.
    chars_.Clear();
    atlas_.reset();
}

void TileFont::Release(const char16_t& key, TileObject*& value) {
    // The atlas deletes the tile object here, and the character's entry loses its link so that a
    // later lookup places a new tile.
    if (atlas_) atlas_->Remove(value);
    if (key == kNoEntry) return;
    if (CharEntry* entry = chars_.Find(key)) entry->item = nullptr;
}

TileFont::Item* TileFont::PlaceTile(char16_t character, CharEntry& entry) {
    // Below the cache limit a new atlas tile is added; a full atlas gives null, and then nothing
    // is cached.
    if (GetCount() < GetMaxCount()) {
        TileObject* tile = atlas_ ? atlas_->Add(entry.pixels.get(), entry.format, -1, -1) : nullptr;
        return tile != nullptr ? Add(character, tile) : nullptr;
    }
    // At the limit the least recent item is taken over: its tile is refilled with the new glyph
    // and rekeyed, rather than removed and added again.
    Item* item = GetLeastRecent();
    if (item == nullptr) return nullptr;
    // The old character keeps its pixels and finds them again when it comes back.
    if (CharEntry* old = chars_.Find(item->key)) old->item = nullptr;
    item->key = character;
    atlas_->Change(item->value, entry.pixels.get(), entry.format, -1, -1);
    MoveToFront(item);
    return item;
}

TileFont::CharEntry& TileFont::Measure(char16_t character) {
    CharEntry& entry = chars_.At(character);
    if (entry.item != nullptr || entry.no_glyph) return entry;
    // The asked flag keeps GetCharBitmap to one call per character, even while the entry is not
    // placed.
    if (!entry.asked) {
        GetCharBitmap(character, entry.pixels, entry.format, entry.advance, entry.left, entry.top);
        entry.asked = true;
    }
    if (!entry.pixels) {
        entry.no_glyph = true;
        // This is the advance without a bitmap: with a char height of 16, it is 8 below code 256
        // and 16 from there on.
        entry.advance = character < 256 ? char_height_ / 2 : char_height_;
    }
    return entry;
}

TileFont::CharInfo TileFont::LookUp(char16_t character) {
    // The special character gets no entry and no tile, only an advance of one char height.
    if (character == kNoEntry) return {nullptr, char_height_, 0, 0};
    CharEntry& entry = Measure(character);
    if (entry.item != nullptr) {
        MoveToFront(entry.item);
        return {entry.item->value, entry.advance, entry.left, entry.top};
    }
    if (entry.no_glyph) return {nullptr, entry.advance, 0, 0};
    // A tile that cannot be had leaves the entry unplaced: the next lookup tries again.
    entry.item = PlaceTile(character, entry);
    return {entry.item != nullptr ? entry.item->value : nullptr, entry.advance, entry.left, entry.top};
}

TileObject* TileFont::GetCharTile(char16_t character) { return LookUp(character).tile; }

void TileFont::UseColor() {
    // The font's colour goes to the atlas texture, and the Use in DrawTile applies it.
    if (atlas_ && atlas_->GetTexture() != nullptr) atlas_->GetTexture()->color = color;
}

void TileFont::DrawTileAt(const CharInfo& info, float x, float y) {
    // The glyph's left and top offsets scale with the font and are added to the pen position.
    atlas_->DrawTile(info.tile, x + info.left * scale_x, y + info.top * scale_y, scale_x, scale_y);
}

float TileFont::DrawChar(float x, float y, char16_t character) {
    CharInfo info = LookUp(character);
    if (info.tile != nullptr) {
        UseColor();
        DrawTileAt(info, x, y);
    }
    // The advance counts even when no tile is drawn, so a missing glyph still leaves its space.
    return info.advance * scale_x;
}

float TileFont::DrawString(float x, float y, const char16_t* text, int32_t count) {
    if (text == nullptr) return 0;
    UseColor();
    float pen = x;
    for (int32_t i = 0; text[i] != 0 && (count < 0 || i < count); ++i) {
        if (text[i] == u'\n') {
            // A newline moves down one line height, scaled, and back to x; the result is therefore
            // the width of the last line only.
            y += (char_height_ + line_gap_) * scale_y;
            pen = x;
        } else {
            pen += DrawChar(pen, y, text[i]);
        }
    }
    return pen - x;
}

bool TileFont::GetStringBounds(float x, float y, const char16_t* text, int32_t count, RectScope* bounds) {
    if (text == nullptr) return false;
    float left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    auto cover = [&](float cx, float cy) {
        left = any ? std::min(left, cx) : cx, right = any ? std::max(right, cx) : cx;
        top = any ? std::min(top, cy) : cy, bottom = any ? std::max(bottom, cy) : cy;
        any = true;
    };
    float pen = x;
    for (int32_t i = 0; text[i] != 0 && (count < 0 || i < count); ++i) {
        if (text[i] == u'\n') {
            y += (char_height_ + line_gap_) * scale_y;
            pen = x;
            continue;
        }
        if (text[i] == kNoEntry) {
            pen += char_height_ * scale_x;
            continue;
        }
        // A glyph drawn fills one tile of the atlas.
        const CharEntry& info = Measure(text[i]);
        // Characters without a glyph only move the pen and do not grow the box.
        if (!info.no_glyph && atlas_) {
            const float x0 = pen + info.left * scale_x, y0 = y + info.top * scale_y;
            cover(x0, y0);
            cover(x0 + atlas_->GetTileWidth() * scale_x, y0 + atlas_->GetTileHeight() * scale_y);
        }
        pen += info.advance * scale_x;
    }
    // bounds is written only when some glyph was covered.
    if (any) *bounds = RectScope(left, top, right - left, bottom - top);
    return any;
}

void TileFont::DrawStringLimited(float x, float y, const char16_t* text, float limit) {
    if (text == nullptr) return;
    UseColor();
    float drawn = 0;
    for (; *text != 0; ++text) {
        CharInfo info = LookUp(*text);
        float step = info.advance * scale_x;
        if (info.tile != nullptr) {
            // A limit of 0 or less draws everything. Otherwise drawing stops at the first glyph
            // whose advance would pass the limit, while characters without a tile move on
            // unchecked.
            if (limit > 0 && drawn + step > limit) return;
            DrawTileAt(info, x, y);
        }
        drawn += step;
        x += step;
    }
}

float TileFont::GetStringWidth(const char16_t* text, int32_t count) {
    if (text == nullptr || count == 0) return 0;
    int64_t sum = 0;
    for (int32_t i = 0; (count < 0 || i < count) && text[i] != 0; ++i)
        sum += text[i] == kNoEntry ? char_height_ : Measure(text[i]).advance;
    return sum * scale_x;
}

void TileFont::LayoutLine(Makeup& layout, float x, float y, const char16_t* text, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        int32_t advance = text[i] == kNoEntry ? char_height_ : Measure(text[i]).advance;
        layout.rects.Add(RectScope(x, y, static_cast<float>(advance), static_cast<float>(char_height_)));
        x += advance;
    }
}

void TileFont::FinishLayout(Makeup& layout) const {
    int32_t n = layout.rects.GetCount();
    if (n == 0) {
        // The end marker of an empty layout sits at the origin, half a char height wide, and
        // height is left as it was.
        layout.end.Set(0, 0, static_cast<float>(char_height_ / 2), 0);
        return;
    }
    const RectScope& last = *layout.rects.GetItem(n - 1);
    layout.end.Set(last.Left + last.Width, last.Top, static_cast<float>(char_height_ / 2), last.Height);
    layout.height = static_cast<int32_t>(layout.end.Top + layout.end.Height);
}

void TileFont::Layout(Makeup& layout, const char16_t* text, int32_t count) {
    layout.width = 0;
    layout.height = 0;
    layout.rects.Clear();
    if (text == nullptr || count == 0) return;
    int32_t pen = 0;
    int32_t top = 0;
    for (int32_t i = 0; text[i] != 0 && (count < 0 || i < count); ++i) {
        if (text[i] == u'\n') {
            // A newline gets a zero-size rectangle at the pen, so rectangles and text units stay
            // in step; DrawLayout skips it.
            layout.rects.Add(RectScope(static_cast<float>(pen), static_cast<float>(top), 0, 0));
            if (pen > layout.width) layout.width = pen;
            top += char_height_ + line_gap_;
            pen = 0;
            continue;
        }
        int32_t advance = text[i] == kNoEntry ? char_height_ : Measure(text[i]).advance;
        layout.rects.Add(RectScope(static_cast<float>(pen), static_cast<float>(top), static_cast<float>(advance),
                                   static_cast<float>(char_height_)));
        pen += advance;
    }
    if (pen > layout.width) layout.width = pen;
    FinishLayout(layout);
    if (layout.rects.GetCount() == 0) layout.height = char_height_;
}

int32_t TileFont::AlignOffset(int32_t rest, int32_t alignment) {
    // 2 centres and 3 aligns right; every other value aligns left. With 40 pixels to spare, that
    // gives 20 and 40.
    if (alignment == 2) return rest / 2;
    if (alignment == 3) return rest;
    return 0;
}

void TileFont::LayoutWrapped(Makeup& layout, const char16_t* text, int32_t width, int32_t alignment) {
    // The given width becomes the layout width, not the widest line. When an argument is rejected,
    // rects keeps its previous contents.
    layout.width = width;
    layout.height = 0;
    if (text == nullptr || text[0] == 0 || width <= 0 || alignment < 1 || alignment > 4) return;
    layout.rects.Clear();
    int32_t start = 0;  // the first unit of the current line
    int32_t pen = 0;    // the width of the current line
    int32_t top = 0;
    int32_t i = 0;
    // Lays out the units from start to end, shifted by the spare width width - pen, so pen must be
    // that line's width when this is called.
    auto lay_line = [&](int32_t end) {
        LayoutLine(layout, static_cast<float>(AlignOffset(width - pen, alignment)), static_cast<float>(top),
                   text + start, end - start);
    };
    while (text[i] != 0) {
        if (text[i] == u'\n') {
            lay_line(i);
            layout.rects.Add(RectScope(0, 0, 0, 0));
            start = ++i;
            pen = 0;
            top += char_height_ + line_gap_;
            continue;
        }
        int32_t advance = text[i] == kNoEntry ? char_height_ : Measure(text[i]).advance;
        if (pen + advance <= width) {
            pen += advance;
            ++i;
            continue;
        }
        // Break before unit i, moved left while the break would end a line on an opening mark
        // or start one on a closing mark.
        int32_t line_pen = pen;
        int32_t brk = i;
        while (brk > start && (IsIn(NoLineEndChars, text[brk - 1]) || IsIn(NoLineStartChars, text[brk]))) {
            --brk;
            // Each unit moved to the next line takes its advance off pen, so the alignment uses
            // only the part that is kept.
            pen -= LookUp(text[brk]).advance;
        }
        if (brk == start) {
            // No allowed break on the line: break before the overflowing unit, and a unit wider
            // than the line stands on a line of its own.
            brk = i > start ? i : i + 1;
            // Example: with width 10, a unit of advance 14 at the start of a line breaks after
            // itself and stands alone on a line, with pen 14 and a spare width of -4.
            pen = i > start ? line_pen : advance;
        }
        lay_line(brk);
        start = i = brk;
        pen = 0;
        top += char_height_ + line_gap_;
    }
    lay_line(i);
    FinishLayout(layout);
}

void TileFont::DrawLayout(float x, float y, const Makeup& layout, const char16_t* text, int32_t count) {
    if (text == nullptr || count == 0) return;
    int32_t k = 0;
    int32_t n = layout.rects.GetCount();
    for (int32_t i = 0; i < n && (count < 0 || i < count) && text[i] != 0; ++i) {
        const RectScope& rect = *layout.rects.GetItem(i);
        if (rect.Width == 0 || rect.Height == 0) continue;
        if (layout.use_colors) {
            // Colours go by drawn glyph, not by unit; past the end of the colour list, the last
            // colour set stays.
            if (k < layout.colors.GetCount()) color = *layout.colors.GetItem(k);
            ++k;
        }
        DrawChar(x + layout.offset_x + rect.Left, y + layout.offset_y + rect.Top, text[i]);
    }
}

}  // namespace qel
