#include "plugins/cinevra/YUVConvert.h"

#include <algorithm>
#include <cstddef>

namespace cinevra {

namespace {

// Every sum that indexes the clamp table lies in -384..639 (red -223..481, blue -277..534,
// green -172..432).
constexpr int kClampLow = -384;
constexpr int kClampSize = 1024;

int32_t y_term[256];
int32_t cr_red[256];
int32_t cr_green[256];
int32_t cb_green[256];
int32_t cb_blue[256];
uint8_t clamp[kClampSize];
uint8_t red[256][256];   // [cr][y]
uint8_t blue[256][256];  // [cb][y]

inline uint8_t Clamp(int value) { return clamp[value - kClampLow]; }

template <bool kBgr>
inline void Put(uint8_t* out, uint8_t r, uint8_t g, uint8_t b) {
    out[0] = kBgr ? b : r;
    out[1] = g;
    out[2] = kBgr ? r : b;
}

// The pixel of luma sample y under the chroma lookups of its 2 x 2 block.
template <bool kBgr>
inline void PutPixel(uint8_t* __restrict out, uint8_t y, const uint8_t* r_of_y, const uint8_t* b_of_y, int g) {
    Put<kBgr>(out, r_of_y[y], Clamp(y_term[y] - g), b_of_y[y]);
}

// One row, or two rows that share their chroma row, from luma column first for count columns. The
// luma and chroma pointers are those of the rows' first sample (column 0). Each chroma pair is
// looked up once for the two or four pixels it covers.
template <bool kBgr, bool kTwoRows>
void ConvertRows(const uint8_t* luma0, const uint8_t* luma1, const uint8_t* cb_row, const uint8_t* cr_row,
                 int first, int count, uint8_t* __restrict out0, uint8_t* __restrict out1) {
    const int end = first + count;
    auto block = [&](int x, int columns) {
        const int cx = x >> 1;
        const uint8_t* r_of_y = red[cr_row[cx]];
        const uint8_t* b_of_y = blue[cb_row[cx]];
        const int g = cr_green[cr_row[cx]] + cb_green[cb_row[cx]];
        for (int i = 0; i < columns; ++i) {
            PutPixel<kBgr>(out0 + 3 * i, luma0[x + i], r_of_y, b_of_y, g);
            if constexpr (kTwoRows) PutPixel<kBgr>(out1 + 3 * i, luma1[x + i], r_of_y, b_of_y, g);
        }
        out0 += 3 * columns;
        if constexpr (kTwoRows) out1 += 3 * columns;
    };
    int x = first;
    // An odd first column shares its chroma sample with a column left of the picture.
    if ((x & 1) != 0) block(x++, 1);
    for (; x + 1 < end; x += 2) block(x, 2);
    // An odd last column has its chroma sample alone.
    if (x < end) block(x, 1);
}

template <bool kBgr>
void Convert(const th_img_plane* planes, int picture_x, int picture_y, int width, int height, uint8_t* out) {
    if (planes == nullptr || out == nullptr || width <= 0 || height <= 0 || picture_x < 0 || picture_y < 0) return;
    const th_img_plane& luma = planes[0];
    const th_img_plane& cb = planes[1];
    const th_img_plane& cr = planes[2];
    if (luma.data == nullptr || cb.data == nullptr || cr.data == nullptr) return;
    // What the planes hold of the picture: luma samples, and chroma samples at half resolution.
    const int chroma_width = std::min(cb.width, cr.width);
    const int chroma_height = std::min(cb.height, cr.height);
    const int columns = std::min({width, luma.width - picture_x, chroma_width * 2 - picture_x});
    const int rows = std::min({height, luma.height - picture_y, chroma_height * 2 - picture_y});
    if (columns <= 0 || rows <= 0) return;
    const std::ptrdiff_t pitch = static_cast<std::ptrdiff_t>(width) * 3;
    int row = 0;
    while (row < rows) {
        const int y = picture_y + row;
        const uint8_t* luma_row = luma.data + static_cast<std::ptrdiff_t>(y) * luma.stride;
        const uint8_t* cb_row = cb.data + static_cast<std::ptrdiff_t>(y >> 1) * cb.stride;
        const uint8_t* cr_row = cr.data + static_cast<std::ptrdiff_t>(y >> 1) * cr.stride;
        uint8_t* out_row = out + row * pitch;
        if ((y & 1) == 0 && row + 1 < rows) {
            ConvertRows<kBgr, true>(luma_row, luma_row + luma.stride, cb_row, cr_row, picture_x, columns, out_row,
                                    out_row + pitch);
            row += 2;
        } else {
            ConvertRows<kBgr, false>(luma_row, nullptr, cb_row, cr_row, picture_x, columns, out_row, nullptr);
            row += 1;
        }
    }
}

}  // namespace

void InitYUVTables() {
    for (int i = 0; i < 256; ++i) {
        // ">>" is an arithmetic shift: it rounds toward minus infinity. The luma term has no
        // rounding, so Y' 235 gives 254.
        y_term[i] = (298 * (i - 16)) >> 8;
        cr_red[i] = (409 * (i - 128) + 128) >> 8;
        cr_green[i] = (208 * (i - 128) + 128) >> 8;
        cb_green[i] = (100 * (i - 128) + 128) >> 8;
        cb_blue[i] = (516 * (i - 128) + 128) >> 8;
    }
    for (int i = 0; i < kClampSize; ++i) clamp[i] = static_cast<uint8_t>(std::clamp(i + kClampLow, 0, 255));
    for (int c = 0; c < 256; ++c) {
        for (int y = 0; y < 256; ++y) {
            red[c][y] = Clamp(y_term[y] + cr_red[c]);
            blue[c][y] = Clamp(y_term[y] + cb_blue[c]);
        }
    }
}

void ConvertYUV420ToRGB(const th_img_plane* planes, int picture_x, int picture_y, int width, int height,
                        uint8_t* out) {
    Convert<false>(planes, picture_x, picture_y, width, height, out);
}

void ConvertYUV420ToBGR(const th_img_plane* planes, int picture_x, int picture_y, int width, int height,
                        uint8_t* out) {
    Convert<true>(planes, picture_x, picture_y, width, height, out);
}

}  // namespace cinevra
