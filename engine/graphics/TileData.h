#pragma once
// qel::TileData, a texture atlas of equal-size tiles, and qel::TileObject, the handle of one used
// tile. The atlas is one texture cut into a grid, with one static draw array that holds a prepared
// four-vertex fan per tile. Pixels go into a free tile (handed out from the highest index down) and
// come back as a tile object; a tile can be refilled in place, freed, and drawn at any position
// and scale from the shared vertices.
//
// The atlas owns its texture, its draw array and every tile object; a tile object lives from Add
// to Remove (or the atlas's end). Tile sizes that no texture of the driver can hold give an atlas
// of no tiles (logged), on which Add returns null. Main thread only, with the context current.
#include <GL/glew.h>

#include <cstdint>
#include <memory>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Property.h"

namespace qel {

class DrawArray;
class Texture2D;

class TileObject {
public:
    int32_t index = -1;  // in the atlas
    // The texture coordinates of the tile's top-left corner and of the size of its used part.
    float u = 0, v = 0, du = 0, dv = 0;
    // (u, v), (u + du, v), (u + du, v + dv), (u, v + dv).
    Vertex2f corners[4];
    // The used part of the tile in pixels, at most the tile size.
    int32_t width = 0, height = 0;
};

class TileData : public Object {
public:
    // An atlas of at least tile_count tiles (as close as the search below finds) of
    // tile_width x tile_height pixels, stored in the internal format pixel_format.
    TileData(int32_t tile_width, int32_t tile_height, int32_t tile_count, GLenum pixel_format);
    ~TileData() override;

    // The atlas size for count tiles under a largest texture edge of max_size: over the widths
    // max_size, max_size / 2 ... down to the tile width, and within each over the same heights,
    // the first size that holds exactly count tiles, else the one with the fewest tiles above
    // count (the earlier on a tie), else max_size x max_size. False (and 0 x 0) when a tile does
    // not fit max_size or has no size.
    static bool ChooseAtlasSize(int32_t tile_width, int32_t tile_height, int32_t count, int32_t max_size,
                                int32_t& width, int32_t& height);

    // Puts a tile-sized block of pixels (of the given format, one byte per component) into a
    // free tile; a width or height of -1 means the whole tile. Null when the atlas is full.
    TileObject* Add(const void* pixels, GLenum pixel_format, int32_t width, int32_t height);
    // Refills the tile in place; false (logged) when it is not this atlas's.
    bool Change(TileObject* tile, const void* pixels, GLenum pixel_format, int32_t width, int32_t height);
    // Frees the tile and deletes the tile object; false (logged) when it is not this atlas's.
    bool Remove(TileObject* tile);
    // Draws the tile with its top-left corner at (x, y), scaled by (sx, sy), with the atlas
    // texture's colour and blend mode (callers set the colour first).
    void DrawTile(const TileObject* tile, float x, float y, float sx, float sy);
    // The highest free index; -1 when every tile is used.
    int32_t FindFree() const;

    void SetMinFilter(GLenum filter);
    void SetMagFilter(GLenum filter);
    void SetFilter(GLenum filter);
    void SetAnisotropy(int32_t level);

    int32_t GetTileWidth() const { return tile_width_; }
    int32_t GetTileHeight() const { return tile_height_; }
    int32_t GetUsedCount() const { return used_count_; }
    int32_t GetCapacity() const { return capacity_; }
    int32_t GetFreeCount() const { return capacity_ - used_count_; }
    int32_t GetRows() const { return rows_; }
    int32_t GetColumns() const { return columns_; }
    // The tile object at index; null for a free tile or an index outside the atlas.
    TileObject* GetTile(int32_t index) const;
    // Null for an atlas of no tiles.
    Texture2D* GetTexture() const { return texture_.get(); }
    DrawArray* GetDrawArray() const { return draw_array_.get(); }

    Property<GLenum> MinFilter;   // write-only
    Property<GLenum> MagFilter;   // write-only
    Property<GLenum> Filter;      // write-only
    Property<int32_t> Anisotropy; // write-only
    Property<const int32_t> TileWidth;
    Property<const int32_t> TileHeight;
    Property<const int32_t> UsedCount;
    Property<const int32_t> Capacity;
    Property<const int32_t> FreeCount;

private:
    void BindProperties();
    // Uploads the pixels over tile index, records its size and texture rectangle and rewrites its
    // four vertices.
    void Put(int32_t index, TileObject* tile, const void* pixels, GLenum pixel_format, int32_t width, int32_t height);
    enum class Membership { kOwn, kMissing, kOther };
    // Whether the tile is the one stored at its index, its entry is free, or holds another tile.
    Membership Check(const TileObject* tile) const;

    std::unique_ptr<Texture2D> texture_;
    std::unique_ptr<TileObject*[]> tiles_;
    std::unique_ptr<DrawArray> draw_array_;
    int32_t rows_ = 0;
    int32_t columns_ = 0;
    int32_t tile_width_ = 0;
    int32_t tile_height_ = 0;
    int32_t used_count_ = 0;
    int32_t capacity_ = 0;
    int32_t atlas_width_ = 0;
    int32_t atlas_height_ = 0;
};

}  // namespace qel
