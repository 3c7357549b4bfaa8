#pragma once
// Y'CbCr 4:2:0 frames to packed 24-bit RGB or BGR: the integer studio-range equations (coefficients
// 298, 409, 208, 100 and 516 in 1/256 units) through lookup tables built once per library load.
#include <cstdint>

#include <theora/codec.h>

namespace cinevra {

// Fills the conversion tables; called once, by InitPlugIn, before any conversion.
void InitYUVTables();

// Writes the width x height picture whose top-left sample lies at (picture_x, picture_y) in the
// planes to out, width x 3 bytes a row (red first, or blue first for BGR). Each pixel takes the
// chroma sample that covers it, so odd sizes and offsets convert their last or first column or
// row alone. Only what the planes hold is converted; the rest of out is left as it was, and
// nothing outside width x height x 3 bytes is written.
void ConvertYUV420ToRGB(const th_img_plane* planes, int picture_x, int picture_y, int width, int height,
                        uint8_t* out);
void ConvertYUV420ToBGR(const th_img_plane* planes, int picture_x, int picture_y, int width, int height,
                        uint8_t* out);

}  // namespace cinevra
