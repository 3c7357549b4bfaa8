/*
 * Tests a tile atlas that packs fixed-size tiles into one texture. ChooseAtlasSize picks the
 * texture size. The constructor builds the grid, the texture and a draw array with four vertices
 * per tile. Add, Change and Remove hand out, refill and free tile slots, and refuse any TileObject
 * that the atlas does not hold. DrawTile draws one tile from its slot in the draw array and skips
 * tiles that fall outside a bound scissor. The fixture pins the maximum texture size to 2048 so
 * that every expected size stays fixed.
 */
#include "engine/graphics/TileData.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/graphics/DrawArray.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "support/GLContext.h"
#include "support/GLRecorder.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

using test::Call;
using test::GLRecorder;
using test::LogRecorder;

// Each row gives the tile size, tile count and size limit, then the expected result. For example,
// 2048 x 128 holds 64 x 4 = 256 tiles of 32 x 32. For 20 x 20 tiles, 2048 x 256 holds 102 x 12 =
// 1224 tiles and 4096 x 128 holds 204 x 6 = 1224. Where two sizes hold the same number, the one
// found first wins.
TEST(TileAtlasSize, SearchOrder) {
    struct Case {
        int tile_width, tile_height, count, max_size;
        bool fits;
        int width, height;
    } cases[] = {
        {32, 32, 200, 2048, true, 2048, 128},   // fewest tiles above 200; 1024 x 256 comes later
        {32, 32, 256, 2048, true, 2048, 128},   // exactly 256 ends the search
        {20, 20, 1000, 2048, true, 2048, 256},
        {20, 20, 1000, 16384, true, 4096, 128},
        {32, 32, 100000, 2048, true, 2048, 2048},  // nothing holds enough: the largest
        {16, 16, 64, 64, true, 64, 64},            // the first pair holds exactly the count
        {4096, 16, 1, 2048, false, 0, 0},          // wider than any texture
        {16, 4096, 1, 2048, false, 0, 0},
        {0, 16, 1, 2048, false, 0, 0},
        {10, -1, 1, 2048, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tile_width << " x " << c.tile_height << ", " << c.count << " at "
                                        << c.max_size);
        // The -7 sentinel shows that both outputs are written even when the call fails; failing
        // rows expect 0 and 0.
        int width = -7, height = -7;
        EXPECT_EQ(TileData::ChooseAtlasSize(c.tile_width, c.tile_height, c.count, c.max_size, width, height), c.fits);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// A tile-sized block of one alpha level.
std::vector<uint8_t> Block(int width, int height, uint8_t level) {
    return std::vector<uint8_t>(static_cast<size_t>(width) * height, level);
}

class TileDataTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        // The maximum texture size is global, so it is saved here and restored in TearDown to keep
        // the override from leaking into later tests.
        saved_max_ = OpenGLCaps.max_texture_size;
        OpenGLCaps.max_texture_size = 2048;
    }
    void TearDown() override { OpenGLCaps.max_texture_size = saved_max_; }

    int saved_max_ = 0;
};

TEST_F(TileDataTest, GridAndProperties) {
    // With 200 tiles the search gives 2048 x 128, which is 64 columns by 4 rows. Capacity is
    // therefore 256, and the draw array holds 256 x 4 vertices.
    TileData atlas(32, 32, 200, GL_ALPHA);
    EXPECT_EQ(atlas.GetColumns(), 64);
    EXPECT_EQ(atlas.GetRows(), 4);
    EXPECT_EQ(atlas.Capacity.Get(), 256);
    EXPECT_EQ(atlas.FreeCount.Get(), 256);
    EXPECT_EQ(atlas.TileWidth.Get(), 32);
    ASSERT_NE(atlas.GetTexture(), nullptr);
    EXPECT_EQ(atlas.GetTexture()->GetWidth(), 2048);
    EXPECT_EQ(atlas.GetTexture()->GetHeight(), 128);
    EXPECT_EQ(atlas.GetDrawArray()->GetCount(), 256 * 4);
    EXPECT_EQ(atlas.GetDrawArray()->GetFlags(), 0x204u);
    // Setting the Filter property reaches the texture: both its min and mag filters follow.
    atlas.Filter = GL_NEAREST;
    atlas.Anisotropy = 1;
    EXPECT_EQ(atlas.GetTexture()->GetMinFilter(), static_cast<GLenum>(GL_NEAREST));
    EXPECT_EQ(atlas.GetTexture()->GetMagFilter(), static_cast<GLenum>(GL_NEAREST));
}

TEST_F(TileDataTest, TilesComeFromTheTopAndTheirCoordinatesFollowTheGrid) {
    TileData atlas(32, 32, 200, GL_ALPHA);
    std::vector<uint8_t> block = Block(32, 32, 255);
    // Passing -1 for both sizes uses the whole tile. Slots are handed out from the highest index
    // down, so the first tile is 255.
    TileObject* first = atlas.Add(block.data(), GL_ALPHA, -1, -1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->index, 255);
    // Row 3, column 63 of a 2048 x 128 atlas.
    EXPECT_FLOAT_EQ(first->u, 63 * 32 / 2048.f);
    // Row 3 starts at 3 x 32 = 96 pixels, which is 96 / 128 of the texture height.
    EXPECT_FLOAT_EQ(first->v, 96 / 128.f);
    EXPECT_FLOAT_EQ(first->du, 32 / 2048.f);
    EXPECT_FLOAT_EQ(first->dv, 32 / 128.f);
    EXPECT_FLOAT_EQ(first->corners[2].x, first->u + first->du);
    EXPECT_FLOAT_EQ(first->corners[2].y, first->v + first->dv);
    EXPECT_EQ(first->width, 32);

    // A width of 10 narrows only the used part. The slot is still a full tile, but du becomes 10 /
    // 2048.
    TileObject* second = atlas.Add(block.data(), GL_ALPHA, 10, -1);
    EXPECT_EQ(second->index, 254);
    EXPECT_EQ(second->width, 10);
    EXPECT_EQ(second->height, 32);
    EXPECT_FLOAT_EQ(second->du, 10 / 2048.f);
    // A requested 40 x 50 is clamped to the 32 x 32 tile.
    TileObject* oversized = atlas.Add(block.data(), GL_ALPHA, 40, 50);
    EXPECT_EQ(oversized->width, 32) << "the used part stays inside the tile";
    EXPECT_EQ(oversized->height, 32);
    EXPECT_EQ(atlas.UsedCount.Get(), 3);
    EXPECT_EQ(atlas.GetTile(254), second);

    ASSERT_TRUE(atlas.Remove(first));
    // Slot 255 was just freed, so FindFree returns it ahead of the untouched lower slots.
    EXPECT_EQ(atlas.FindFree(), 255) << "a freed tile is handed out again first";
}

TEST_F(TileDataTest, FullAtlasRefusesAndLogsEachTime) {
    TileData atlas(32, 32, 4, GL_ALPHA);
    ASSERT_EQ(atlas.GetCapacity(), 4);
    std::vector<uint8_t> block = Block(32, 32, 1);
    // Fill every slot so that the next Add has nowhere to go.
    for (int i = atlas.GetCapacity(); i > 0; --i) ASSERT_NE(atlas.Add(block.data(), GL_ALPHA, -1, -1), nullptr);
    LogRecorder log;
    EXPECT_EQ(atlas.Add(block.data(), GL_ALPHA, -1, -1), nullptr);
    EXPECT_EQ(atlas.Add(block.data(), GL_ALPHA, -1, -1), nullptr);
    // Each failed Add logs its own line, so two failures give the same message twice.
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{u"找不到空的Tile数据区!", u"找不到空的Tile数据区!"}));
    EXPECT_EQ(atlas.GetFreeCount(), 0);
}

TEST_F(TileDataTest, ForeignAndRemovedTilesAreRefused) {
    TileData atlas(32, 32, 8, GL_ALPHA);
    TileData other(32, 32, 8, GL_ALPHA);
    std::vector<uint8_t> block = Block(32, 32, 1);
    TileObject* mine = atlas.Add(block.data(), GL_ALPHA, -1, -1);
    TileObject* theirs = other.Add(block.data(), GL_ALPHA, -1, -1);
    TileObject* removed = atlas.Add(block.data(), GL_ALPHA, -1, -1);
    TileObject stray;
    stray.index = 100000;  // past the atlas's end

    LogRecorder log;
    // Remove and Change check that the object matches the atlas's entry and that its index is in
    // range. Each cause, for each operation, logs its own message in call order; a null object is
    // reported like an index that is not present.
    ASSERT_TRUE(atlas.Remove(removed));
    EXPECT_FALSE(atlas.Remove(theirs));
    EXPECT_FALSE(atlas.Change(theirs, block.data(), GL_ALPHA, -1, -1));
    EXPECT_FALSE(atlas.Remove(&stray));
    EXPECT_FALSE(atlas.Change(&stray, block.data(), GL_ALPHA, -1, -1));
    EXPECT_FALSE(atlas.Remove(nullptr));
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{
                               u"要删除的TileObject和TileData中的不对应！",
                               u"要更改的TileObject和TileData中的不对应！",
                               u"要删除的TileObject对象在TileData中不存在！",
                               u"要更改的TileObject对象在TileData中不存在！",
                               u"要删除的TileObject对象在TileData中不存在！",
                           }));
    // Of the two tiles added to this atlas, only mine is still held after the refusals.
    EXPECT_EQ(atlas.GetUsedCount(), 1);
    EXPECT_EQ(atlas.GetTile(mine->index), mine);

    // The second removal of one tile: its entry is free by then. (The object itself is gone, so
    // a copy of its handle stands in for it.)
    TileObject again = *mine;
    ASSERT_TRUE(atlas.Remove(mine));
    log.Clear();
    // The entry at that index is already free, so the copy is refused as not present instead of as
    // a mismatch.
    EXPECT_FALSE(atlas.Remove(&again));
    EXPECT_EQ(log.Infos(), std::vector<std::u16string>{u"要删除的TileObject对象在TileData中不存在！"});
}

TEST_F(TileDataTest, TilesLargerThanAnyTextureGiveNoTiles) {
    LogRecorder log;
    // A 4096-wide tile fits no 2048 texture. Construction logs once and leaves no texture and no
    // capacity.
    TileData atlas(4096, 32, 10, GL_ALPHA);
    EXPECT_EQ(atlas.GetCapacity(), 0);
    EXPECT_EQ(atlas.GetTexture(), nullptr);
    EXPECT_EQ(log.Infos().size(), 1u);
    std::vector<uint8_t> block = Block(4, 4, 1);
    EXPECT_EQ(atlas.Add(block.data(), GL_ALPHA, -1, -1), nullptr);
    TileObject stray;
    stray.index = 0;
    EXPECT_FALSE(atlas.Remove(&stray));
    // Setting Filter and calling DrawTile without a texture must not raise any GL error.
    atlas.Filter = GL_NEAREST;
    atlas.DrawTile(&stray, 0, 0, 1, 1);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

using Pixel = std::array<uint8_t, 4>;
// Alpha tiles drawn by the test context come out with all four channels at 255 where the alpha is
// full.
constexpr Pixel kWhite = {255, 255, 255, 255};

TEST_F(TileDataTest, DrawingShowsTheUsedPartAtItsPlaceAndScale) {
    TileData atlas(32, 32, 8, GL_ALPHA);
    std::vector<uint8_t> block = Block(32, 32, 255);
    TileObject* narrow = atlas.Add(block.data(), GL_ALPHA, 10, -1);
    ASSERT_NE(narrow, nullptr);
    {
        GLRecorder calls;
        atlas.DrawTile(narrow, 0, 0, 1, 1);
        // At the origin with scale 1, the tile is drawn with no matrix push. It is a four-vertex
        // fan starting at index x 4 in the shared draw array.
        EXPECT_TRUE(calls.Calls("glPushMatrix").empty()) << "no matrix change at the origin, unscaled";
        EXPECT_EQ(calls.Calls("glDrawArrays"), std::vector<test::GLCall>{Call("glDrawArrays", GL_TRIANGLE_FAN,
                                                                               narrow->index * 4, 4)});
    }
    // Column 9 and row 31 are lit, while column 10 and row 32 are not. Only the 10 x 32 used part
    // is drawn.
    EXPECT_EQ(test::ReadCanvasPixel(9, 31)[0], 255);
    EXPECT_EQ(test::ReadCanvasPixel(10, 5)[0], 0) << "10 pixels wide";
    EXPECT_EQ(test::ReadCanvasPixel(5, 32)[0], 0) << "32 high";

    {
        GLRecorder calls;
        // Translation comes before scaling. The 10 used pixels double to 20, so columns 100 to 119
        // are lit and 120 is not.
        atlas.DrawTile(narrow, 100, 50, 2, 1);
        EXPECT_EQ(calls.Calls("glTranslatef"), std::vector<test::GLCall>{Call("glTranslatef", 100, 50, 0)});
        EXPECT_EQ(calls.Calls("glScalef"), std::vector<test::GLCall>{Call("glScalef", 2, 1, 1)});
        EXPECT_EQ(calls.Calls("glPopMatrix").size(), 1u);
    }
    EXPECT_EQ(test::ReadCanvasPixel(119, 60), kWhite);
    EXPECT_EQ(test::ReadCanvasPixel(120, 60)[0], 0);
    {
        GLRecorder calls;
        // A scale with no offset still scales but does not translate.
        atlas.DrawTile(narrow, 0, 0, 1, 3);
        EXPECT_TRUE(calls.Calls("glTranslatef").empty());
        EXPECT_EQ(calls.Calls("glScalef").size(), 1u);
    }

    // Refilled in place: the same tile shows the new pixels.
    std::vector<uint8_t> half = Block(32, 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) half[y * 32 + x] = 255;
    // Change refills the same slot. Because -1 is passed, the width goes back to the full 32, and
    // only the 16 lit columns show, at 200 to 215.
    ASSERT_TRUE(atlas.Change(narrow, half.data(), GL_ALPHA, -1, -1));
    EXPECT_EQ(narrow->width, 32);
    glClear(GL_COLOR_BUFFER_BIT);
    atlas.DrawTile(narrow, 200, 0, 1, 1);
    EXPECT_EQ(test::ReadCanvasPixel(215, 10), kWhite);
    EXPECT_EQ(test::ReadCanvasPixel(216, 10)[0], 0);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

TEST_F(TileDataTest, UnderAScissorBoundOnlyTilesThatReachIntoItAreDrawn) {
    TileData atlas(32, 32, 8, GL_ALPHA);
    std::vector<uint8_t> block = Block(32, 32, 255);
    TileObject* tile = atlas.Add(block.data(), GL_ALPHA, 10, -1);  // 10 x 32
    ASSERT_NE(tile, nullptr);
    // Read as x, y, width, height, the bound covers 100 to 150 on both axes. The tile is 10 x 32,
    // scaled as each case gives.
    const int32_t bound[4] = {100, 100, 50, 50};
    struct Case {
        const char* what;
        float x, y, sx, sy;
        bool drawn;
    };
    // Traced: x 89 puts the right edge at 99, and x 90 at 100. y 60 spans 60 to 92, or 60 to 124
    // at scale 2. A scale of 8 from 40 spans 40 to 120. A scale of -2 from 160 spans 140 to 160.
    const Case cases[] = {
        {"far to the left", 0, 100, 1, 1, false},
        {"its right edge a pixel short of the bound", 89, 100, 1, 1, false},
        {"its right edge on the bound (filtering)", 90, 100, 1, 1, true},
        {"inside", 120, 120, 1, 1, true},
        {"below", 120, 151, 1, 1, false},
        {"above, reaching in only when scaled", 120, 60, 1, 1, false},
        {"above, scaled down into it", 120, 60, 1, 2, true},
        {"left of it, scaled across it", 40, 120, 8, 1, true},
        {"mirrored to the left of its place, into it", 160, 120, -2, 1, true},
    };
    BoundScissor(bound);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLRecorder calls;
        atlas.DrawTile(tile, c.x, c.y, c.sx, c.sy);
        EXPECT_EQ(calls.Calls("glDrawArrays").size(), c.drawn ? 1u : 0u);
    }
    // Clearing the bound turns off culling, so the case that was left out draws again.
    BoundScissor(nullptr);
    {
        GLRecorder calls;
        atlas.DrawTile(tile, 0, 100, 1, 1);
        EXPECT_EQ(calls.Calls("glDrawArrays").size(), 1u) << "without a bound every tile is drawn";
    }
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

// A tile left out under the bound leaves the state its drawing leaves: the atlas's texture bound,
// its blend on and its colour current, for what is drawn after it.
TEST_F(TileDataTest, ATileLeftOutLeavesTheStateOfADrawnOne) {
    TileData atlas(32, 32, 8, GL_ALPHA);
    std::vector<uint8_t> block = Block(32, 32, 255);
    TileObject* tile = atlas.Add(block.data(), GL_ALPHA, -1, -1);
    ASSERT_NE(tile, nullptr);
    // A non-zero texture colour makes the colour comparison show whether DrawTile set it.
    atlas.GetTexture()->color = Color4f(0.25f, 0.5f, 0.75f, 1.0f);
    const int32_t bound[4] = {100, 100, 50, 50};
    struct State {
        GLint texture = 0;
        GLboolean blend = GL_FALSE;
        std::array<GLfloat, 4> colour{};
    };
    auto state_after = [&](float x) {
        // Texture, blend and colour are reset before each draw, so the state read afterwards is
        // only what DrawTile left.
        UnbindAllTextures();
        DisableBlend();
        glColor4f(0, 0, 0, 0);
        BoundScissor(bound);
        atlas.DrawTile(tile, x, 100, 1, 1);
        BoundScissor(nullptr);
        State state;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.texture);
        state.blend = glIsEnabled(GL_BLEND);
        glGetFloatv(GL_CURRENT_COLOR, state.colour.data());
        return state;
    };
    // x 110 lies inside the bound and is drawn. x 0 spans 0 to 32, left of the bound, and is
    // culled. Both must leave the same state.
    const State drawn = state_after(110);
    const State left_out = state_after(0);
    EXPECT_EQ(drawn.texture, GLint(atlas.GetTexture()->GetGLName()));
    EXPECT_EQ(left_out.texture, drawn.texture);
    EXPECT_EQ(drawn.blend, GL_TRUE);
    EXPECT_EQ(left_out.blend, drawn.blend);
    EXPECT_EQ(left_out.colour, drawn.colour);
    EXPECT_TRUE(test::TakeGLErrors().empty());
}

}  // namespace
}  // namespace qel
