#pragma once
// qel::VSBase, the layout-independent part of the VS bitmaps: CPU pictures of one ColorType held
// as a table of row pointers, so that a bitmap can also view pixels that belong to someone else.
//
// The depth and layout classes (VSBitmap.h) derive from VSBase as a virtual base and add the fill
// value and the per-pixel operations. Colours travel between layouts as planes: arrays of count
// bytes, one per pixel, for each of R, G, B and A.
//
// Ownership: the bitmap owns its row table always, and its pixel block unless the pixels were
// attached. The per-pixel operations do not clip: callers keep every run inside the bitmap. Blit
// clips. One thread uses a bitmap at a time; nothing here writes a log line.
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/Property.h"
#include "engine/graphics/ColorType.h"

namespace qel {

class VSBase : public _Object {
public:
    ~VSBase() override;
    VSBase(const VSBase&) = delete;
    VSBase& operator=(const VSBase&) = delete;

    // Frees what was there and allocates width x height pixels of bits / 8 bytes each, filled with
    // the fill value. False (and empty) for a non-positive size, a pixel size below the layout's,
    // a block past 2 GiB or a failed allocation.
    virtual bool Create(int32_t width, int32_t height, int32_t bits);
    // The fill value into one pixel, a run to the right, a run downwards.
    virtual void SetPixel(int32_t x, int32_t y) = 0;
    virtual void FillRow(int32_t x, int32_t y, int32_t count) = 0;
    virtual void FillColumn(int32_t x, int32_t y, int32_t count) = 0;
    // Colour reads and writes of count pixels from (x, y) to the right, through the planes.
    virtual void ReadRGB(uint8_t* r, uint8_t* g, uint8_t* b, int32_t x, int32_t y, int32_t count) = 0;
    virtual void ReadRGBA(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a, int32_t x, int32_t y,
                          int32_t count) = 0;
    virtual void WriteRGB(const uint8_t* r, const uint8_t* g, const uint8_t* b, int32_t x, int32_t y,
                          int32_t count) = 0;
    // Blends the colour over the pixels by the alpha plane; a stored alpha never changes.
    virtual void BlendRGBA(const uint8_t* r, const uint8_t* g, const uint8_t* b, const uint8_t* a, int32_t x,
                           int32_t y, int32_t count) = 0;
    // Makes the fill value from a colour of bytes 0 to 255.
    virtual void SetColor(int32_t r, int32_t g, int32_t b, int32_t a) = 0;
    // Create with the class's own pixel size.
    virtual bool CreateSized(int32_t width, int32_t height) = 0;
    // Views the caller's rows (height pointers, copied into an own table); the pixel block stays
    // null. False (and empty) for null rows or a non-positive size.
    virtual bool AttachRows(uint8_t* const* rows, int32_t width, int32_t height);
    // Views the caller's block, row y at block + y x pitch. False (and empty) for a null block, a
    // non-positive size or a pitch of 0 or less.
    virtual bool AttachBlock(uint8_t* block, int32_t width, int32_t height, int32_t pitch);
    // Back to empty; attached pixels are left to their owner. The colour type stays.
    virtual void Free();
    // The first byte of pixel (x, y); null when y is outside the bitmap (x is not checked).
    virtual uint8_t* GetPixelAddress(int32_t x, int32_t y) = 0;
    // Copies the rectangle (source_x, source_y, width, height) of this bitmap to (x, y) of the
    // target, clipped to both. Equal layouts copy the bytes; a source with alpha blends its colour
    // over the target by that alpha; an opaque source converts and replaces the colour. False,
    // with the target untouched, for a null target or when nothing is left after clipping.
    virtual bool Blit(VSBase* target, int32_t x, int32_t y, int32_t source_x, int32_t source_y, int32_t width,
                      int32_t height);

    // Every pixel takes the fill value.
    void Clear();

    uint8_t* GetData() const { return block; }
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    qel::ColorType GetColorType() const { return color_type; }
    bool IsAttached() const { return attached; }
    // Row y's first byte; callers keep y within 0..height-1.
    uint8_t* GetRow(int32_t y) const { return rows[y]; }

    Property<uint8_t* const> Data;
    Property<const int32_t> Width;
    Property<const int32_t> Height;
    Property<const qel::ColorType> ColorType;

protected:
    explicit VSBase(qel::ColorType type = ColorTypeNone);

    // Replaces the row table with one of height entries; false when it cannot be allocated.
    bool AllocateRows(int32_t count);

    bool attached = false;
    int32_t width = 0;
    int32_t height = 0;
    qel::ColorType color_type = ColorTypeNone;
    uint8_t* block = nullptr;
    uint8_t** rows = nullptr;
};

}  // namespace qel
