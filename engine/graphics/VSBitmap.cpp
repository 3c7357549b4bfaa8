/*
 * Gives each pixel layout its per-pixel operations and provides the functions that make and load
 * bitmaps. The depth template fills pixels with its Bytes-long fill value. The colour-layout
 * template moves the R, G and B planes to and from fixed byte positions, and alpha to byte 3 in
 * 4-byte pixels. The luminance layouts turn colour into grey with weighted sums that are
 * truncated, and the alpha layout moves only the alpha plane. CreateVSBitmap maps a colour type to
 * its class, and LoadVSBitmap reads a picture and copies its pixels into a new bitmap of that
 * type.
 */
#include "engine/graphics/VSBitmap.h"

#include <cstring>
#include <memory>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/TEXPicture.h"

namespace qel {

namespace {

// The weights sum to 1, so pure red (255, 0, 0) gives 76.245, which is stored as 76.
constexpr double kLumRed = 0.299;
constexpr double kLumGreen = 0.587;
constexpr double kLumBlue = 0.114;
constexpr double kAlphaScale = 1.0 / 255;

// Truncates toward zero into a byte; values are 0..255 except from SetColor's free ints, which
// wrap like the byte store they are.
uint8_t ToByte(long double value) { return uint8_t(int64_t(value)); }

// Turns an alpha byte into a weight from 0 to 1; for example, 128 gives about 0.502.
double AlphaWeight(uint8_t alpha) { return alpha * kAlphaScale; }

// A channel blends in double arithmetic; a luminance keeps its extended precision.
uint8_t Blend(uint8_t source, uint8_t pixel, double a) { return uint8_t(int32_t(source * a + pixel * (1 - a))); }
uint8_t BlendLuminance(long double source, uint8_t pixel, double a) { return ToByte(source * a + pixel * (1 - a)); }

}  // namespace

// Adds the double weights in long double; callers store the result through ToByte, so fractions
// are dropped rather than rounded.
long double Luminance(int32_t r, int32_t g, int32_t b) {
    return static_cast<long double>(kLumRed) * r + static_cast<long double>(kLumGreen) * g +
           static_cast<long double>(kLumBlue) * b;
}

// ---- depth classes ----------------------------------------------------------------------------

template <int Bytes>
void VSDepthBitmap<Bytes>::SetPixel(int32_t x, int32_t y) {
    // Pixel does not clip, so callers keep (x, y) inside the bitmap.
    std::memcpy(Pixel(x, y), fill, Bytes);
}

template <int Bytes>
void VSDepthBitmap<Bytes>::FillRow(int32_t x, int32_t y, int32_t count) {
    uint8_t* p = Pixel(x, y);
    // Steps Bytes per pixel along one row; a count of 0 or less writes nothing.
    for (int32_t i = 0; i < count; ++i, p += Bytes) std::memcpy(p, fill, Bytes);
}

template <int Bytes>
void VSDepthBitmap<Bytes>::FillColumn(int32_t x, int32_t y, int32_t count) {
    // Looks up each pixel through its own row pointer, because attached rows need not lie one
    // after another.
    for (int32_t i = 0; i < count; ++i) std::memcpy(Pixel(x, y + i), fill, Bytes);
}

template <int Bytes>
bool VSDepthBitmap<Bytes>::CreateSized(int32_t new_width, int32_t new_height) {
    // Create clears the new pixels to the current fill value.
    return Create(new_width, new_height, kBitsPerPixel);
}

template <int Bytes>
uint8_t* VSDepthBitmap<Bytes>::GetPixelAddress(int32_t x, int32_t y) {
    // Checks only y, because y indexes the row table; an x outside the row gives an address
    // outside it.
    if (y < 0 || y >= height) return nullptr;
    return Pixel(x, y);
}

// The member definitions live only in this file, so each depth used elsewhere must be instantiated
// here.
template class VSDepthBitmap<1>;
template class VSDepthBitmap<2>;
template class VSDepthBitmap<3>;
template class VSDepthBitmap<4>;

// ---- the RGB family ---------------------------------------------------------------------------

template <int Bytes, int RedByte, int BlueByte>
void VSColorLayout<Bytes, RedByte, BlueByte>::ReadRGB(uint8_t* r, uint8_t* g, uint8_t* b, int32_t x, int32_t y,
                                                      int32_t count) {
    const uint8_t* p = this->Pixel(x, y);
    for (int32_t i = 0; i < count; ++i, p += Bytes) {
        // Green is always byte 1; red and blue trade places through RedByte and BlueByte, so one
        // template serves both byte orders.
        r[i] = p[RedByte];
        g[i] = p[1];
        b[i] = p[BlueByte];
    }
}

template <int Bytes, int RedByte, int BlueByte>
void VSColorLayout<Bytes, RedByte, BlueByte>::ReadRGBA(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a, int32_t x,
                                                       int32_t y, int32_t count) {
    ReadRGB(r, g, b, x, y, count);
    // Only 4-byte pixels hold alpha, at byte 3; a 3-byte layout leaves the alpha plane as it came.
    if constexpr (Bytes == 4) {
        const uint8_t* p = this->Pixel(x, y);
        for (int32_t i = 0; i < count; ++i, p += Bytes) a[i] = p[3];
    } else {
        (void)a;
    }
}

template <int Bytes, int RedByte, int BlueByte>
void VSColorLayout<Bytes, RedByte, BlueByte>::WriteRGB(const uint8_t* r, const uint8_t* g, const uint8_t* b,
                                                       int32_t x, int32_t y, int32_t count) {
    uint8_t* p = this->Pixel(x, y);
    for (int32_t i = 0; i < count; ++i, p += Bytes) {
        p[RedByte] = r[i];
        p[1] = g[i];
        p[BlueByte] = b[i];
    }
}

template <int Bytes, int RedByte, int BlueByte>
void VSColorLayout<Bytes, RedByte, BlueByte>::BlendRGBA(const uint8_t* r, const uint8_t* g, const uint8_t* b,
                                                        const uint8_t* a, int32_t x, int32_t y, int32_t count) {
    uint8_t* p = this->Pixel(x, y);
    for (int32_t i = 0; i < count; ++i, p += Bytes) {
        // For example, source 200 over pixel 100 at alpha 128 gives 200×0.502 + 100×0.498 = 150.2,
        // stored as 150. Byte 3 of a 4-byte pixel is left alone.
        const double weight = AlphaWeight(a[i]);
        p[RedByte] = Blend(r[i], p[RedByte], weight);
        p[1] = Blend(g[i], p[1], weight);
        p[BlueByte] = Blend(b[i], p[BlueByte], weight);
    }
}

template <int Bytes, int RedByte, int BlueByte>
void VSColorLayout<Bytes, RedByte, BlueByte>::SetColor(int32_t r, int32_t g, int32_t b, int32_t a) {
    this->fill[RedByte] = uint8_t(r);
    this->fill[1] = uint8_t(g);
    this->fill[BlueByte] = uint8_t(b);
    // Only the 4-byte layouts keep the alpha in their fill value.
    if constexpr (Bytes == 4) {
        this->fill[3] = uint8_t(a);
    } else {
        (void)a;
    }
}

// Red at byte 0 and blue at byte 2, then the reverse, each in 3 and 4 bytes.
template class VSColorLayout<3, 0, 2>;
template class VSColorLayout<3, 2, 0>;
template class VSColorLayout<4, 0, 2>;
template class VSColorLayout<4, 2, 0>;

// ---- luminance --------------------------------------------------------------------------------

void VSLum::ReadRGB(uint8_t* r, uint8_t* g, uint8_t* b, int32_t x, int32_t y, int32_t count) {
    const uint8_t* p = Pixel(x, y);
    // One byte per pixel; the grey goes into all three planes.
    for (int32_t i = 0; i < count; ++i) r[i] = g[i] = b[i] = p[i];
}

void VSLum::ReadRGBA(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a, int32_t x, int32_t y, int32_t count) {
    ReadRGB(r, g, b, x, y, count);
    // A luminance pixel reads as fully opaque.
    std::memset(a, 255, size_t(count));
}

void VSLum::WriteRGB(const uint8_t* r, const uint8_t* g, const uint8_t* b, int32_t x, int32_t y, int32_t count) {
    uint8_t* p = Pixel(x, y);
    // For example, (255, 0, 0) is stored as 76.
    for (int32_t i = 0; i < count; ++i) p[i] = ToByte(Luminance(r[i], g[i], b[i]));
}

void VSLum::BlendRGBA(const uint8_t* r, const uint8_t* g, const uint8_t* b, const uint8_t*, int32_t x, int32_t y,
                      int32_t count) {
    // The alpha plane is not read; the colour's luminance replaces the pixel.
    WriteRGB(r, g, b, x, y, count);
}

void VSLum::SetColor(int32_t r, int32_t g, int32_t b, int32_t) { fill[0] = ToByte(Luminance(r, g, b)); }

// ---- luminance with alpha ---------------------------------------------------------------------

void VSLumAlpha::ReadRGB(uint8_t* r, uint8_t* g, uint8_t* b, int32_t x, int32_t y, int32_t count) {
    const uint8_t* p = Pixel(x, y);
    // Pixels are 2 bytes wide, with luminance at byte 0 and alpha at byte 1.
    for (int32_t i = 0; i < count; ++i, p += 2) r[i] = g[i] = b[i] = p[0];
}

void VSLumAlpha::ReadRGBA(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a, int32_t x, int32_t y, int32_t count) {
    const uint8_t* p = Pixel(x, y);
    for (int32_t i = 0; i < count; ++i, p += 2) {
        r[i] = g[i] = b[i] = p[0];
        a[i] = p[1];
    }
}

void VSLumAlpha::WriteRGB(const uint8_t* r, const uint8_t* g, const uint8_t* b, int32_t x, int32_t y,
                          int32_t count) {
    uint8_t* p = Pixel(x, y);
    for (int32_t i = 0; i < count; ++i, p += 2) p[0] = ToByte(Luminance(r[i], g[i], b[i]));
}

void VSLumAlpha::BlendRGBA(const uint8_t* r, const uint8_t* g, const uint8_t* b, const uint8_t* a, int32_t x,
                           int32_t y, int32_t count) {
    uint8_t* p = Pixel(x, y);
    // Only the luminance byte blends; the stored alpha at byte 1 stays as it was.
    for (int32_t i = 0; i < count; ++i, p += 2) p[0] = BlendLuminance(Luminance(r[i], g[i], b[i]), p[0], AlphaWeight(a[i]));
}

void VSLumAlpha::SetColor(int32_t r, int32_t g, int32_t b, int32_t a) {
    fill[0] = ToByte(Luminance(r, g, b));
    fill[1] = uint8_t(a);
}

// ---- alpha ------------------------------------------------------------------------------------

void VSAlpha::ReadRGB(uint8_t*, uint8_t*, uint8_t*, int32_t, int32_t, int32_t) {}

void VSAlpha::ReadRGBA(uint8_t*, uint8_t*, uint8_t*, uint8_t* a, int32_t x, int32_t y, int32_t count) {
    // Fills only the alpha plane; the colour planes keep what they held, which Blit has set to 0.
    std::memcpy(a, Pixel(x, y), size_t(count));
}

void VSAlpha::WriteRGB(const uint8_t*, const uint8_t*, const uint8_t*, int32_t, int32_t, int32_t) {}

void VSAlpha::BlendRGBA(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t* a, int32_t x, int32_t y,
                        int32_t count) {
    // The source alpha replaces the stored alpha rather than blending with it.
    std::memcpy(Pixel(x, y), a, size_t(count));
}

// Only the alpha of the colour is kept.
void VSAlpha::SetColor(int32_t, int32_t, int32_t, int32_t a) { fill[0] = uint8_t(a); }

// ---- making bitmaps ---------------------------------------------------------------------------

VSBase* CreateVSBitmap(int32_t type) {
    // Any type not listed, ColorTypeNone included, gives null.
    switch (type) {
    case ColorTypeLum: return new VSLum;
    case ColorTypeLumAlpha: return new VSLumAlpha;
    case ColorTypeRGB: return new VSRGB;
    case ColorTypeRGBA: return new VSRGBA;
    case ColorTypeAlpha: return new VSAlpha;
    case ColorTypeBGR: return new VSBGR;
    case ColorTypeBGRA: return new VSBGRA;
    default: return nullptr;
    }
}

VSBase* CreateVSBitmapSized(int32_t width, int32_t height, int32_t type) {
    VSBase* bitmap = CreateVSBitmap(type);
    // The bitmap is returned even when sizing fails, in which case it is empty with width and
    // height 0.
    if (bitmap) bitmap->CreateSized(width, height);
    return bitmap;
}

VSBase* LoadVSBitmap(KAR* archive, const char16_t* picture_name) {
    uint32_t internal_format = 0;
    int32_t width = 0, height = 0;
    qel::ColorType type = ColorTypeNone;
    // ReadPicture fills in the format, size and colour type; null pixels means nothing was read.
    std::unique_ptr<uint8_t[]> pixels = ReadPicture(archive, picture_name, internal_format, width, height, type);
    if (!pixels) return nullptr;
    std::unique_ptr<VSBase> bitmap(CreateVSBitmap(type));
    // The unique_ptr deletes the bitmap on this path, so a failure leaks nothing.
    if (!bitmap || !bitmap->CreateSized(width, height)) {
        LogError(u"无法为图片<%s>创建%d×%d的位图", picture_name, width, height);
        return nullptr;
    }
    // Copies width × height × pixel bytes as one run, which treats the picture as tightly packed
    // rows of the layout's pixel size, the same shape as the block that Create made.
    std::memcpy(bitmap->GetData(), pixels.get(), size_t(width) * size_t(height) * size_t(ColorTypeBytes[type]));
    return bitmap.release();
}

}  // namespace qel
