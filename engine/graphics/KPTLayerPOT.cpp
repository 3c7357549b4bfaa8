/*
 * Draws a layer as a grid of bars, each its own texture. Build splits the layer's width and height
 * into piece sizes with SplitSide. It copies each bar's pixels into one shared staging buffer
 * padded with zeros, then makes a texture and a four-vertex quad for every bar that can show.
 * UpdatePixels refills those same textures through the same staging path. Draw binds and draws
 * each bar inside the scissor bound with the layer's offset and scale, while DrawQuad maps each
 * bar's corners through a quadrilateral and draws them from client arrays. The layer owns its
 * bars, and Clear frees them.
 */
#include "engine/graphics/KPTLayerPOT.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/TextureSize.h"

namespace qel {

namespace {

// This is the smallest piece size SplitTextureSize may produce for a side.
constexpr std::int32_t kMinimumPiece = 4;

std::vector<int> SplitSide(std::int32_t length) {
    if (length <= 0) return {};
    // Whole pieces of the largest size, then at most one of each smaller power down to the minimum.
    const std::int64_t largest = std::max(OpenGLCaps.max_texture_size, 1);
    // The buffer holds at most length entries. SplitTextureSize fills it and returns how many
    // pieces it wrote, and the vector is cut to that count.
    std::vector<int> pieces(std::size_t(std::min<std::int64_t>(length, length / largest + 40)));
    pieces.resize(std::size_t(SplitTextureSize(length, pieces.data(), kMinimumPiece)));
    return pieces;
}

// Whether any pixel's last byte (its alpha) is not 0.
bool HasVisiblePixel(const std::uint8_t* staging, std::int64_t pixel_count, std::int32_t bytes) {
    for (std::int64_t i = 0; i < pixel_count; ++i)
        if (staging[i * bytes + bytes - 1] != 0) return true;
    return false;
}

}  // namespace

KPTLayerPOT::KPTLayerPOT(std::int32_t picture_width_value, std::int32_t picture_height_value)
    : KPTLayer(picture_width_value, picture_height_value) {
    layer_type = LayerTypePOT;
}

// The call names this class's Clear; in a destructor a subclass override would not run either.
KPTLayerPOT::~KPTLayerPOT() { KPTLayerPOT::Clear(); }

const KPTLayerPOT::KPTBar* KPTLayerPOT::GetBar(std::int32_t index) const {
    if (index < 0 || index >= GetBarCount()) return nullptr;
    return bars_[std::size_t(index)].get();
}

void KPTLayerPOT::SetFilter(GLenum filter) {
    // Build drops every bar without a texture, so each bar here has one.
    for (auto it = bars_.rbegin(); it != bars_.rend(); ++it) (*it)->texture->SetFilter(filter);
}

void KPTLayerPOT::SetAnisotropy(std::int32_t level) {
    for (auto it = bars_.rbegin(); it != bars_.rend(); ++it) (*it)->texture->SetAnisotropy(level);
}

void KPTLayerPOT::Clear() {
    while (!bars_.empty()) bars_.pop_back();
}

// The copy takes bar_width × bar_height pixels from the layer image at (x, y), whose rows are the
// layer width long, and zeroes the rest of the texture. Example: a 36×20 bar in a 64×32 texture
// copies 36 pixels on each of 20 rows, zeroes the 28 after them and zeroes the last 12 rows.
void KPTLayerPOT::FillStaging(std::uint8_t* staging, const std::uint8_t* pixels, std::int32_t bytes,
                              std::int32_t x, std::int32_t y, std::int32_t bar_width, std::int32_t bar_height,
                              std::int32_t texture_width, std::int32_t texture_height) const {
    const std::size_t row_bytes = std::size_t(texture_width) * std::size_t(bytes);
    const std::size_t copy_bytes = std::size_t(bar_width) * std::size_t(bytes);
    for (std::int32_t r = 0; r < texture_height; ++r) {
        std::uint8_t* out = staging + std::size_t(r) * row_bytes;
        if (r < bar_height) {
            const std::uint8_t* in =
                pixels + (std::size_t(y + r) * std::size_t(width) + std::size_t(x)) * std::size_t(bytes);
            std::memcpy(out, in, copy_bytes);
            std::memset(out + copy_bytes, 0, row_bytes - copy_bytes);
        } else {
            std::memset(out, 0, row_bytes);
        }
    }
}

void KPTLayerPOT::Build(qel::ColorType type, GLenum format, const std::uint8_t* pixels, bool mipmap) {
    // Clearing first means a rebuild, or a build that fails below, leaves no old bars behind.
    Clear();
    if (!IsValidColorType(type) || !pixels) return;
    const std::vector<int> columns = SplitSide(width);
    const std::vector<int> rows = SplitSide(height);
    if (columns.empty() || rows.empty()) return;
    const std::int32_t bytes = ColorTypeBytes[type];
    // One staging buffer sized for the largest piece in each direction serves every bar in turn.
    const std::size_t staging_size = std::size_t(*std::max_element(columns.begin(), columns.end())) *
                                    std::size_t(*std::max_element(rows.begin(), rows.end())) * std::size_t(bytes);
    std::unique_ptr<std::uint8_t[]> staging(new (std::nothrow) std::uint8_t[staging_size]);
    if (!staging) {
        LogError(u"图层<%s>:无法分配%d字节", name, std::int32_t(staging_size));
        return;
    }
    // Only layouts with an alpha channel may drop a bar for being invisible.
    const bool test_alpha = type == ColorTypeLumAlpha || type == ColorTypeRGBA;
    std::int32_t y = 0;
    for (int row_piece : rows) {
        std::int32_t x = 0;
        for (int column_piece : columns) {
            auto bar = std::make_unique<KPTBar>();
            bar->left = x;
            bar->top = y;
            bar->width = column_piece;
            bar->height = row_piece;
            // Example: a piece of 64 starting at x 64 of a 100-wide layer covers 36 pixels, so the
            // bar is 36 wide with u = 36/64 = 0.5625, and the rest of the texture is zero padding.
            if (x + column_piece > width) {
                bar->width = width - x;
                bar->u = double(bar->width) / column_piece;
            }
            if (y + row_piece > height) {
                bar->height = height - y;
                bar->v = double(bar->height) / row_piece;
            }
            FillStaging(staging.get(), pixels, bytes, x, y, bar->width, bar->height, column_piece, row_piece);
            // x advances before a possible skip so that later bars keep their places.
            x += column_piece;
            // A bar whose alpha is 0 everywhere would draw nothing and is dropped, so bars_ holds
            // only bars with a texture and a quad.
            if (test_alpha && !HasVisiblePixel(staging.get(), std::int64_t(column_piece) * row_piece, bytes))
                continue;
            bar->texture = std::make_unique<Texture2D>(staging.get(), column_piece, row_piece, ColorTypeFormat[type],
                                                       format, mipmap);
            bar->quad = std::make_unique<DrawArray>(GL_STATIC_DRAW, GL_TRIANGLE_FAN, 4,
                                                    DrawArrayVertex2f | DrawArrayTexCoord2f);
            bar->quad->Begin(GL_WRITE_ONLY);
            // The texture coordinates cover only the used part (u, v). The vertices are in layer
            // pixels from the layer's top left.
            bar->quad->tex_coord->WriteRect(0.0f, 0.0f, float(bar->u), float(bar->v));
            bar->quad->vertex->WriteRect(float(bar->left), float(bar->top), float(bar->width), float(bar->height));
            bar->quad->End();
            // These are the same corners in double form, for DrawQuad, which draws from client
            // arrays instead of the quad.
            const double corners[8] = {0, 0, bar->u, 0, bar->u, bar->v, 0, bar->v};
            std::memcpy(bar->tex_coords, corners, sizeof corners);
            bars_.push_back(std::move(bar));
        }
        y += row_piece;
    }
}

void KPTLayerPOT::UpdatePixels(qel::ColorType type, const std::uint8_t* pixels) {
    ForgetContent();
    if (!IsValidColorType(type) || !pixels || bars_.empty()) return;
    const std::int32_t bytes = ColorTypeBytes[type];
    // Pieces differ in size, so the staging buffer is sized by the largest texture area.
    std::int64_t largest = 0;
    for (const auto& bar : bars_)
        largest = std::max<std::int64_t>(largest, std::int64_t(bar->texture->GetWidth()) * bar->texture->GetHeight());
    std::unique_ptr<std::uint8_t[]> staging(new (std::nothrow) std::uint8_t[std::size_t(largest * bytes)]);
    if (!staging) return;
    for (auto it = bars_.rbegin(); it != bars_.rend(); ++it) {
        KPTBar& bar = **it;
        const std::int32_t tw = bar.texture->GetWidth(), th = bar.texture->GetHeight();
        // Each bar is refilled at the rectangle Build gave it, so the new image must have the
        // layer's width, height and the type's layout. Bars that Build dropped are not recreated.
        FillStaging(staging.get(), pixels, bytes, bar.left, bar.top, bar.width, bar.height, tw, th);
        bar.texture->SubImage(staging.get(), 0, 0, tw, th, ColorTypeFormat[type], GL_UNSIGNED_BYTE);
    }
}

std::int32_t KPTLayerPOT::TestRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                   std::int32_t) {
    return 0;
}

void KPTLayerPOT::Draw(double x, double y, double sx, double sy) {
    // At alpha 0 nothing would show, so no state is changed.
    if (color.a == 0) return;
    PushMatrix(GL_MODELVIEW);
    ApplyBlendMode(&blend);
    glColor4f(color.r, color.g, color.b, color.a);
    // The offset is applied first, then the scale, then the layer's place, so the place is scaled
    // too. Example: with x 5, sx 2 and left 10, the layer's left edge lands at 5 + 2 × 10 = 25.
    if (x != 0 || y != 0) glTranslated(x, y, 0);
    if (sx != 1 || sy != 1) glScaled(sx, sy, 1);
    if (left != 0 || top != 0) glTranslated(left, top, 0);
    bool last_left_out = false;
    for (auto it = bars_.rbegin(); it != bars_.rend(); ++it) {
        const KPTBar& bar = **it;
        last_left_out = IsOutsideScissorBound(bar.left, bar.top, bar.left + bar.width, bar.top + bar.height);
        if (last_left_out) continue;
        bar.texture->Bind();
        bar.quad->Draw();
    }
    // A bar left out leaves the binding a whole frame leaves: the texture of the bar drawn last.
    if (last_left_out) bars_.front()->texture->Bind();
    PopMatrix(GL_MODELVIEW);
}

bool KPTLayerPOT::IsOpaque() const {
    // For luminance and RGB no bar is dropped, so the bars cover the whole layer. With blending
    // off and full alpha, every drawn pixel replaces what lies beneath.
    if (bars_.empty() || (color_type != ColorTypeLum && color_type != ColorTypeRGB)) return false;
    return !blend.enabled && color.a >= 1.0f;
}

bool KPTLayerPOT::DrawQuad(const Vertex2f corners[4]) {
    if (color.a == 0) return true;
    PushMatrix(GL_MODELVIEW);
    ApplyBlendMode(&blend);
    glColor4f(color.r, color.g, color.b, color.a);
    const double pw = picture_width, ph = picture_height;
    for (auto it = bars_.rbegin(); it != bars_.rend(); ++it) {
        const KPTBar& bar = **it;
        bar.texture->Bind();
        // The bar's corners are in picture pixels: the layer's place plus the bar's place in the
        // layer.
        const double bx = double(left) + bar.left, by = double(top) + bar.top;
        const double points[4][2] = {
            {bx, by}, {bx + bar.width, by}, {bx + bar.width, by + bar.height}, {bx, by + bar.height}};
        double vertices[8];
        for (int k = 0; k < 4; ++k) {
            // A picture of no size maps every point onto the first corner.
            const double s = pw > 0 ? points[k][0] / pw : 0, t = ph > 0 ? points[k][1] / ph : 0;
            // s moves along the top and bottom edges and t moves between them. Example: in a
            // 200×100 picture, point (100, 50) gives s 0.5 and t 0.5, and with corners (0,0),
            // (10,0), (10,10), (0,10) it lands at (5, 5).
            const double top_x = corners[0].x + (corners[1].x - corners[0].x) * s;
            const double top_y = corners[0].y + (corners[1].y - corners[0].y) * s;
            const double bottom_x = corners[3].x + (corners[2].x - corners[3].x) * s;
            const double bottom_y = corners[3].y + (corners[2].y - corners[3].y) * s;
            vertices[k * 2] = top_x + (bottom_x - top_x) * t;
            vertices[k * 2 + 1] = top_y + (bottom_y - top_y) * t;
        }
        DrawClientArrays(GL_TRIANGLE_FAN, vertices, bar.tex_coords, nullptr, nullptr,
                         DrawArrayVertex2d | DrawArrayTexCoord2d, 4);
    }
    PopMatrix(GL_MODELVIEW);
    return true;
}

void KPTLayerPOT::SetImage(std::int32_t new_left, std::int32_t new_top, std::int32_t new_width,
                           std::int32_t new_height, qel::ColorType type, GLenum format, const std::uint8_t* pixels,
                           bool mipmap) {
    // The old bars go and the colour becomes opaque white before the new rectangle is built.
    Clear();
    left = new_left;
    top = new_top;
    width = new_width;
    height = new_height;
    color = Color4f(1, 1, 1, 1);
    // With an invalid type the layer keeps its new rectangle but has no bars, and color_type stays
    // as it was.
    if (!IsValidColorType(type)) return;
    color_type = type;
    Build(type, format, pixels, mipmap);
    internal_format = format;
}

}  // namespace qel
