#include "engine/graphics/VSBase.h"

#include <cstring>
#include <memory>
#include <new>

namespace qel {

namespace {

// The largest pixel block a bitmap may have: its byte offsets must fit a signed 32-bit size.
constexpr int64_t kMaxBlockBytes = INT32_MAX;

// One rectangle copy in 64 bits, so that clipping far-off coordinates cannot overflow.
struct BlitRect {
    int64_t x, y, source_x, source_y, width, height;
};

// Clips to the target; false when nothing is left.
bool ClipToTarget(BlitRect& r, int64_t target_width, int64_t target_height) {
    if (r.x >= target_width || r.y >= target_height) return false;
    if (r.x < 0) {
        r.source_x -= r.x;
        r.width += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        r.source_y -= r.y;
        r.height += r.y;
        r.y = 0;
    }
    if (r.x + r.width > target_width) r.width = target_width - r.x;
    if (r.y + r.height > target_height) r.height = target_height - r.y;
    return r.width > 0 && r.height > 0;
}

// Clips to the source; false when nothing is left.
bool ClipToSource(BlitRect& r, int64_t source_width, int64_t source_height) {
    if (r.source_x >= source_width || r.source_y >= source_height) return false;
    if (r.source_x < 0) {
        r.width += r.source_x;
        r.x -= r.source_x;
        r.source_x = 0;
    }
    if (r.source_y < 0) {
        r.height += r.source_y;
        r.y -= r.source_y;
        r.source_y = 0;
    }
    if (r.source_x + r.width > source_width) r.width = source_width - r.source_x;
    if (r.source_y + r.height > source_height) r.height = source_height - r.source_y;
    return r.width > 0 && r.height > 0;
}

bool SameRect(const BlitRect& a, const BlitRect& b) {
    return a.x == b.x && a.y == b.y && a.source_x == b.source_x && a.source_y == b.source_y &&
           a.width == b.width && a.height == b.height;
}

}  // namespace

VSBase::VSBase(qel::ColorType type) : color_type(type) {
    Data.Bind<&VSBase::GetData>(this);
    Width.Bind<&VSBase::GetWidth>(this);
    Height.Bind<&VSBase::GetHeight>(this);
    ColorType.Bind<&VSBase::GetColorType>(this);
}

VSBase::~VSBase() { Free(); }

bool VSBase::AllocateRows(int32_t count) {
    delete[] rows;
    rows = new (std::nothrow) uint8_t*[size_t(count)];
    return rows != nullptr;
}

bool VSBase::Create(int32_t new_width, int32_t new_height, int32_t bits) {
    Free();
    if (new_width <= 0 || new_height <= 0) return false;
    const int32_t pixel_bytes = bits >> 3;
    // A smaller pixel than the layout's would let the fills run past the block.
    if (!IsValidColorType(color_type) || pixel_bytes < ColorTypeBytes[color_type]) return false;
    const int64_t pitch = int64_t(new_width) * pixel_bytes;
    if (pitch > kMaxBlockBytes / new_height) return false;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(pitch * new_height)]);
    if (!pixels || !AllocateRows(new_height)) return false;
    block = pixels.release();
    for (int32_t y = 0; y < new_height; ++y) rows[y] = block + y * pitch;
    width = new_width;
    height = new_height;
    attached = false;
    Clear();
    return true;
}

bool VSBase::AttachRows(uint8_t* const* source_rows, int32_t new_width, int32_t new_height) {
    Free();
    if (!source_rows || new_width <= 0 || new_height <= 0) return false;
    if (!AllocateRows(new_height)) return false;
    std::memcpy(rows, source_rows, sizeof(uint8_t*) * size_t(new_height));
    width = new_width;
    height = new_height;
    attached = true;
    return true;
}

bool VSBase::AttachBlock(uint8_t* source_block, int32_t new_width, int32_t new_height, int32_t pitch) {
    Free();
    // A bottom-up block (pitch below 0) is not accepted: no caller has one, and its rows would
    // start before the block.
    if (!source_block || new_width <= 0 || new_height <= 0 || pitch <= 0) return false;
    if (!AllocateRows(new_height)) return false;
    block = source_block;
    for (int32_t y = 0; y < new_height; ++y) rows[y] = block + int64_t(y) * pitch;
    width = new_width;
    height = new_height;
    attached = true;
    return true;
}

void VSBase::Free() {
    if (width > 0 && height > 0) {
        if (!attached) delete[] block;
        delete[] rows;
        block = nullptr;
        rows = nullptr;
        width = 0;
        height = 0;
    }
}

void VSBase::Clear() {
    for (int32_t y = height - 1; y >= 0; --y) FillRow(0, y, width);
}

bool VSBase::Blit(VSBase* target, int32_t x, int32_t y, int32_t source_x, int32_t source_y, int32_t w,
                  int32_t h) {
    if (!target) return false;
    BlitRect r{x, y, source_x, source_y, w, h};
    // Clipping to one side can move the rectangle out of the other, so both passes repeat until
    // neither changes anything.
    for (;;) {
        BlitRect before = r;
        if (!ClipToTarget(r, target->width, target->height)) return false;
        if (!ClipToSource(r, width, height)) return false;
        if (SameRect(before, r)) break;
    }
    const int32_t cx = int32_t(r.x), cy = int32_t(r.y), sx = int32_t(r.source_x), sy = int32_t(r.source_y);
    const int32_t cw = int32_t(r.width), ch = int32_t(r.height);

    if (target->color_type == color_type) {
        const size_t bytes = size_t(ColorTypeBytes[color_type]);
        for (int32_t i = 0; i < ch; ++i)
            std::memmove(target->rows[cy + i] + size_t(cx) * bytes, rows[sy + i] + size_t(sx) * bytes,
                         size_t(cw) * bytes);
        return true;
    }

    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[size_t(cw) * 4]);
    if (!scratch) return false;
    uint8_t* pr = scratch.get();
    uint8_t* pg = pr + cw;
    uint8_t* pb = pg + cw;
    uint8_t* pa = pb + cw;
    const bool with_alpha = ColorTypeHasAlpha[color_type] != 0;
    for (int32_t i = 0; i < ch; ++i) {
        // Planes a source does not write (an alpha source has no colour) read as 0.
        std::memset(pr, 0, size_t(cw) * 4);
        if (with_alpha) {
            ReadRGBA(pr, pg, pb, pa, sx, sy + i, cw);
            target->BlendRGBA(pr, pg, pb, pa, cx, cy + i, cw);
        } else {
            ReadRGB(pr, pg, pb, sx, sy + i, cw);
            target->WriteRGB(pr, pg, pb, cx, cy + i, cw);
        }
    }
    return true;
}

}  // namespace qel
