/*
 * Packs equal-size tiles into one texture laid out as a row-major grid. The constructor sizes the
 * atlas from the driver's largest texture, then allocates the texture, a slot table and a draw
 * array of four vertices per slot. Add and Change upload pixels through Put, which also rewrites
 * that slot's vertices, and Remove frees the slot. Check ties a tile object to its slot by
 * comparing the stored pointer, and DrawTile draws one slot's fan from the shared array.
 */
#include "engine/graphics/TileData.h"

#include <algorithm>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/DrawArray.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"

namespace qel {

bool TileData::ChooseAtlasSize(int32_t tile_width, int32_t tile_height, int32_t count, int32_t max_size,
                               int32_t& width, int32_t& height) {
    width = height = 0;
    // Tiles of no size would divide by zero; tiles past the largest texture fit no atlas.
    if (tile_width <= 0 || tile_height <= 0 || tile_width > max_size || tile_height > max_size) return false;
    // best holds the tile count of the chosen size; it is -1 until the first size, max_size x
    // max_size, is taken.
    int64_t best = -1;
    for (int32_t w = max_size; w >= tile_width; w /= 2) {
        for (int32_t h = max_size; h >= tile_height; h /= 2) {
            // The int64 keeps the product of the two quotients from overflowing. Example: for
            // tiles of 16 x 16, max 256 and count 64, width 256 with heights 256, 128 and 64 gives
            // 256, 128 and 64 tiles, so 256 x 64 is returned.
            int64_t c = static_cast<int64_t>(w / tile_width) * (h / tile_height);
            if (c == count) {
                width = w, height = h;
                return true;
            }
            // Only a count strictly between count and the best so far replaces the choice, so a
            // later size below count never wins and a tie keeps the earlier size.
            if (best < 0 || (count < c && c < best)) width = w, height = h, best = c;
        }
    }
    return true;
}

TileData::TileData(int32_t tile_width, int32_t tile_height, int32_t tile_count, GLenum pixel_format)
    : tile_width_(tile_width), tile_height_(tile_height) {
    BindProperties();
    int32_t max_size = OpenGLCaps.max_texture_size;
    if (!ChooseAtlasSize(tile_width, tile_height, tile_count, max_size, atlas_width_, atlas_height_)) {
        LogInfo(u"Tile的尺寸(%d×%d)无法放入最大尺寸为%d的贴图！", tile_width, tile_height, max_size);
        return;
    }
    // Rows and columns come from the chosen size, which may hold more tiles than were asked for.
    rows_ = atlas_height_ / tile_height;
    columns_ = atlas_width_ / tile_width;
    capacity_ = rows_ * columns_;
    texture_ = std::make_unique<Texture2D>(atlas_width_, atlas_height_, pixel_format, false);
    tiles_ = std::make_unique<TileObject*[]>(capacity_);
    std::fill(tiles_.get(), tiles_.get() + capacity_, nullptr);
    // Each slot has four vertices, so the fan of slot i starts at vertex i * 4.
    draw_array_ = std::make_unique<DrawArray>(GL_STATIC_DRAW, GL_TRIANGLE_FAN, capacity_ * 4,
                                              DrawArrayVertex2f | DrawArrayTexCoord2f);
}

TileData::~TileData() {
    // Every tile object still in a slot is owned here and deleted; on an atlas of no tiles
    // capacity_ is 0 and the loop does not run.
    for (int32_t i = 0; i < capacity_; ++i) delete tiles_[i];
}

void TileData::BindProperties() {
    MinFilter.Bind(Property<GLenum>::Getter(), Property<GLenum>::Setter::Bind<&TileData::SetMinFilter>(this));
    MagFilter.Bind(Property<GLenum>::Getter(), Property<GLenum>::Setter::Bind<&TileData::SetMagFilter>(this));
    Filter.Bind(Property<GLenum>::Getter(), Property<GLenum>::Setter::Bind<&TileData::SetFilter>(this));
    Anisotropy.Bind(Property<int32_t>::Getter(), Property<int32_t>::Setter::Bind<&TileData::SetAnisotropy>(this));
    TileWidth.Bind<&TileData::GetTileWidth>(this);
    TileHeight.Bind<&TileData::GetTileHeight>(this);
    UsedCount.Bind<&TileData::GetUsedCount>(this);
    Capacity.Bind<&TileData::GetCapacity>(this);
    FreeCount.Bind<&TileData::GetFreeCount>(this);
}

void TileData::SetMinFilter(GLenum filter) {
    if (texture_) texture_->SetMinFilter(filter);
}

void TileData::SetMagFilter(GLenum filter) {
    if (texture_) texture_->SetMagFilter(filter);
}

void TileData::SetFilter(GLenum filter) {
    if (texture_) texture_->SetFilter(filter);
}

void TileData::SetAnisotropy(int32_t level) {
    if (texture_) texture_->SetAnisotropy(level);
}

TileObject* TileData::GetTile(int32_t index) const {
    return index >= 0 && index < capacity_ ? tiles_[index] : nullptr;
}

int32_t TileData::FindFree() const {
    // When the atlas is full, this returns -1 without a scan or a log line.
    if (used_count_ >= capacity_) return -1;
    // The scan runs from the last slot down, so slots are handed out from the end of the grid
    // first.
    for (int32_t i = capacity_ - 1; i >= 0; --i)
        if (tiles_[i] == nullptr) return i;
    LogInfo(u"无法在Tile数据区内找到足够的空间！");
    return -1;
}

void TileData::Put(int32_t index, TileObject* tile, const void* pixels, GLenum pixel_format, int32_t width,
                   int32_t height) {
    // The slot position is row-major: with 4 columns and 16 x 16 tiles, slot 6 lies at pixel (32,
    // 16).
    int32_t x = (index % columns_) * tile_width_;
    int32_t y = (index / columns_) * tile_height_;
    // A whole tile of pixels is uploaded whatever width and height say, so pixels must hold
    // tile_width_ x tile_height_ of the format.
    texture_->SubImage(pixels, x, y, tile_width_, tile_height_, pixel_format, GL_UNSIGNED_BYTE);
    // A used part larger than the tile would show the neighbouring tiles.
    tile->index = index;
    tile->width = width < 0 ? tile_width_ : std::min(width, tile_width_);
    tile->height = height < 0 ? tile_height_ : std::min(height, tile_height_);
    float atlas_width = static_cast<float>(atlas_width_);
    float atlas_height = static_cast<float>(atlas_height_);
    // These are normalized by the atlas size: x 32 in a 64-pixel-wide atlas gives u 0.5, and du
    // covers only the used width.
    tile->u = x / atlas_width;
    tile->v = y / atlas_height;
    tile->du = tile->width / atlas_width;
    tile->dv = tile->height / atlas_height;
    tile->corners[0] = Vertex2f(tile->u, tile->v);
    tile->corners[1] = Vertex2f(tile->u + tile->du, tile->v);
    tile->corners[2] = Vertex2f(tile->u + tile->du, tile->v + tile->dv);
    tile->corners[3] = Vertex2f(tile->u, tile->v + tile->dv);
    tiles_[index] = tile;
    // Only this slot's four vertices are rewritten. The positions start at (0, 0), so DrawTile
    // places the tile by moving the model-view matrix.
    draw_array_->BeginUpdate(index * 4, 4);
    draw_array_->tex_coord->WriteRect(tile->u, tile->v, tile->du, tile->dv);
    draw_array_->vertex->WriteRect(0.f, 0.f, static_cast<float>(tile->width), static_cast<float>(tile->height));
    draw_array_->End();
}

TileObject* TileData::Add(const void* pixels, GLenum pixel_format, int32_t width, int32_t height) {
    if (!tiles_) return nullptr;
    int32_t index = FindFree();
    if (index < 0) {
        LogInfo(u"找不到空的Tile数据区!");
        return nullptr;
    }
    TileObject* tile = new TileObject;
    Put(index, tile, pixels, pixel_format, width, height);
    ++used_count_;
    return tile;
}

TileData::Membership TileData::Check(const TileObject* tile) const {
    // A tile of another atlas may carry an index past this one's end.
    TileObject* stored = tile != nullptr ? GetTile(tile->index) : nullptr;
    // A null stored entry covers a free slot, an index outside the atlas (through GetTile) and a
    // null tile.
    if (stored == nullptr) return Membership::kMissing;
    return stored == tile ? Membership::kOwn : Membership::kOther;
}

bool TileData::Change(TileObject* tile, const void* pixels, GLenum pixel_format, int32_t width, int32_t height) {
    if (!tiles_) return false;
    switch (Check(tile)) {
    case Membership::kMissing:
        LogInfo(u"要更改的TileObject对象在TileData中不存在！");
        return false;
    case Membership::kOther:
        LogInfo(u"要更改的TileObject和TileData中的不对应！");
        return false;
    case Membership::kOwn:
        break;
    }
    Put(tile->index, tile, pixels, pixel_format, width, height);
    return true;
}

bool TileData::Remove(TileObject* tile) {
    if (!tiles_) return false;
    switch (Check(tile)) {
    case Membership::kMissing:
        LogInfo(u"要删除的TileObject对象在TileData中不存在！");
        return false;
    case Membership::kOther:
        LogInfo(u"要删除的TileObject和TileData中的不对应！");
        return false;
    case Membership::kOwn:
        break;
    }
    // The slot is freed before the object is deleted, and the caller's pointer is no longer valid
    // afterwards.
    tiles_[tile->index] = nullptr;
    --used_count_;
    delete tile;
    return true;
}

void TileData::DrawTile(const TileObject* tile, float x, float y, float sx, float sy) {
    if (tile == nullptr || !texture_) return;
    // The atlas's texture, blend and colour are made current also for a tile that is left out
    // below, so that a later draw that counts on them finds the state a whole frame leaves; the
    // render-state cache makes this cheap for every glyph after the first.
    texture_->Use();
    // A part of the window drawn again draws only the glyphs that reach into it: each draw costs
    // the driver its state, however few pixels it touches.
    if (IsOutsideScissorBound(x, y, x + float(tile->width) * sx, y + float(tile->height) * sy)) return;
    if (x == 0 && y == 0 && sx == 1 && sy == 1) {
        draw_array_->Draw(tile->index * 4, 4);
        return;
    }
    // The translation comes before the scale, so (x, y) stay unscaled and the tile's pixel
    // vertices scale about its top-left corner.
    PushMatrix(GL_MODELVIEW);
    if (x != 0 || y != 0) glTranslatef(x, y, 0);
    if (sx != 1 || sy != 1) glScalef(sx, sy, 1);
    draw_array_->Draw(tile->index * 4, 4);
    PopMatrix(GL_MODELVIEW);
}

}  // namespace qel
