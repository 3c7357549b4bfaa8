#pragma once
// The VS bitmap classes over qel::VSBase: four depth classes (the fill value and the operations
// that only depend on the pixel size) and seven layout classes (the colour operations).
//
//   VS8Bitmap   1 byte    VSLum, VSAlpha
//   VS16Bitmap  2 bytes   VSLumAlpha
//   VS24Bitmap  3 bytes   VSRGB, VSBGR
//   VS32Bitmap  4 bytes   VSRGBA, VSBGRA
//
// Colour conversions: luminance is 0.299 R + 0.587 G + 0.114 B with double weights, formed in
// extended precision and truncated, so a grey g >= 1 stores g - 1 (the weights add up to a little
// less than 1). Alpha weighs a = A x (1/255); a blend stores truncate(source x a + pixel x (1 - a)).
// Every float-to-byte conversion truncates toward zero.
//
// Bitmaps are made with CreateVSBitmap and handled through VSBase pointers; the caller deletes them.
#include <cstdint>

#include "engine/graphics/VSBase.h"

namespace qel {

class KAR;

template <int Bytes>
class VSDepthBitmap : public virtual VSBase {
public:
    static constexpr int32_t kBitsPerPixel = Bytes * 8;

    void SetPixel(int32_t x, int32_t y) override;
    void FillRow(int32_t x, int32_t y, int32_t count) override;
    void FillColumn(int32_t x, int32_t y, int32_t count) override;
    ~VSDepthBitmap() override = default;
    bool CreateSized(int32_t new_width, int32_t new_height) override;
    uint8_t* GetPixelAddress(int32_t x, int32_t y) override;

protected:
    VSDepthBitmap() = default;
    uint8_t* Pixel(int32_t x, int32_t y) const { return rows[y] + ptrdiff_t(x) * Bytes; }

    // The packed pixel that the fills write, in the layout's memory order.
    uint8_t fill[Bytes] = {};
};

using VS8Bitmap = VSDepthBitmap<1>;
using VS16Bitmap = VSDepthBitmap<2>;
using VS24Bitmap = VSDepthBitmap<3>;
using VS32Bitmap = VSDepthBitmap<4>;

// The colour operations that every layout class implements.
#define QEL_VS_COLOR_OPERATIONS                                                                              \
    void ReadRGB(uint8_t* r, uint8_t* g, uint8_t* b, int32_t x, int32_t y, int32_t count) override;          \
    void ReadRGBA(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a, int32_t x, int32_t y, int32_t count) override; \
    void WriteRGB(const uint8_t* r, const uint8_t* g, const uint8_t* b, int32_t x, int32_t y, int32_t count) \
        override;                                                                                            \
    void BlendRGBA(const uint8_t* r, const uint8_t* g, const uint8_t* b, const uint8_t* a, int32_t x,        \
                   int32_t y, int32_t count) override;                                                       \
    void SetColor(int32_t r, int32_t g, int32_t b, int32_t a) override;

// The RGB family: red at byte RedByte, green at byte 1, blue at byte BlueByte, and with four bytes
// an alpha at byte 3 that colour writes and blends keep.
template <int Bytes, int RedByte, int BlueByte>
class VSColorLayout : public VSDepthBitmap<Bytes> {
public:
    // With three bytes ReadRGBA leaves the alpha plane alone.
    QEL_VS_COLOR_OPERATIONS
};

class VSLum final : public VS8Bitmap {
public:
    VSLum() : VSBase(ColorTypeLum) {}
    // BlendRGBA writes the luminance; the alpha plane is ignored.
    QEL_VS_COLOR_OPERATIONS
};

class VSLumAlpha final : public VS16Bitmap {
public:
    VSLumAlpha() : VSBase(ColorTypeLumAlpha) {}
    QEL_VS_COLOR_OPERATIONS
};

// Alpha only: colour reads and writes do nothing; a blend copies the alpha plane.
class VSAlpha final : public VS8Bitmap {
public:
    VSAlpha() : VSBase(ColorTypeAlpha) {}
    QEL_VS_COLOR_OPERATIONS
};

class VSRGB final : public VSColorLayout<3, 0, 2> {
public:
    VSRGB() : VSBase(ColorTypeRGB) {}
};

class VSBGR final : public VSColorLayout<3, 2, 0> {
public:
    VSBGR() : VSBase(ColorTypeBGR) {}
};

class VSRGBA final : public VSColorLayout<4, 0, 2> {
public:
    VSRGBA() : VSBase(ColorTypeRGBA) {}
};

class VSBGRA final : public VSColorLayout<4, 2, 0> {
public:
    VSBGRA() : VSBase(ColorTypeBGRA) {}
};

#undef QEL_VS_COLOR_OPERATIONS

// Luminance of a colour in extended precision, not yet truncated.
long double Luminance(int32_t r, int32_t g, int32_t b);

// A new empty bitmap of the layout's class; null for a type outside 1..7.
VSBase* CreateVSBitmap(int32_t type);
// The same, sized with CreateSized; a non-positive size (or one too big) leaves it empty. Null
// only for a type outside 1..7.
VSBase* CreateVSBitmapSized(int32_t width, int32_t height, int32_t type);
// A bitmap with a copy of the archive's single-image picture (colour key applied). Null, with a
// log line, when the picture cannot be read or the bitmap cannot hold it.
VSBase* LoadVSBitmap(KAR* archive, const char16_t* picture_name);

}  // namespace qel
