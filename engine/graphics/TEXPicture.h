#pragma once
// ReadPicture: single-image pictures stored as TDF trees. The root's children:
//   "宽", "高"     int32 width and height in pixels
//   "色彩"        int8 colour type 1..7
//   "象素数据"    the pixels, rows from the top, in the layout of the colour type; packed when
//                 "压缩算法" names a compression method (missing or empty: raw)
//   "推荐格式"    optional uint32 OpenGL internal format, used when the caller gives 0
//   "透明色"      optional colour key (missing bytes count as 0): a luminance picture becomes
//                 luminance with alpha and an RGB picture RGBA, alpha 0 exactly where the pixel
//                 equals the key; other layouts ignore it
// Other children are ignored; names compare exactly.
//
// Results: the pixels in a new buffer that the caller owns, with the width, height and colour type
// of the returned pixels. internal_format is in and out: a non-zero value stays, 0 becomes the
// stored recommendation, else the default of the returned layout (ColorTypeInternalFormat).
//
// Pictures are outside input: sizes are checked in 64 bits before anything is allocated, the
// pixels must fill the picture exactly, and a packed picture must name a known method whose
// plug-in unpacks it. Every failure gives null with a log line; the output values may then hold
// what was read before the failure.
#include <cstdint>
#include <memory>

#include "engine/graphics/ColorType.h"

namespace qel {

class KAR;
class Stream;
class TDFNode;

std::unique_ptr<uint8_t[]> ReadPicture(const TDFNode* node, uint32_t& internal_format, int32_t& width,
                                       int32_t& height, ColorType& type);
// Reads a TDF tree from the stream's position, then the picture from its root.
std::unique_ptr<uint8_t[]> ReadPicture(Stream* stream, uint32_t& internal_format, int32_t& width,
                                       int32_t& height, ColorType& type);
// Reads the picture file (an engine path).
std::unique_ptr<uint8_t[]> ReadPicture(const char16_t* file_name, uint32_t& internal_format, int32_t& width,
                                       int32_t& height, ColorType& type);
// Reads the archive's entry through a stream on the archive, without copying the file first.
std::unique_ptr<uint8_t[]> ReadPicture(KAR* archive, const char16_t* entry_name, uint32_t& internal_format,
                                       int32_t& width, int32_t& height, ColorType& type);

}  // namespace qel
