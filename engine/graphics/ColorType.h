#pragma once
// The engine's pixel layouts and their lookup tables.
//
// A pixel is one to four bytes in the memory order of its layout; rows run from the top down, each
// row left to right. Every table has 8 entries indexed by the layout value and holds 0 at index 0;
// callers index them with 1..7 only (IsValidColorType tells).
#include <GL/glew.h>

#include <cstdint>

namespace qel {

enum ColorType : int32_t {
    ColorTypeNone = 0,
    ColorTypeLum = 1,       // L
    ColorTypeLumAlpha = 2,  // L, A
    ColorTypeRGB = 3,       // R, G, B
    ColorTypeRGBA = 4,      // R, G, B, A
    ColorTypeAlpha = 5,     // A
    ColorTypeBGR = 6,       // B, G, R
    ColorTypeBGRA = 7,      // B, G, R, A
};

constexpr int kColorTypeTableSize = 8;

// The OpenGL pixel format of the layout (the format of an upload or a read-back).
extern const uint32_t ColorTypeFormat[kColorTypeTableSize];
// Bytes of one pixel.
extern const int32_t ColorTypeBytes[kColorTypeTableSize];
// 1 when the layout carries alpha.
extern const uint8_t ColorTypeHasAlpha[kColorTypeTableSize];
// The OpenGL internal format a texture of the layout gets when nobody asks for another. It equals
// the pixel format except for the BGR layouts: GL_BGR and GL_BGRA name pixel formats only, and
// drivers refuse them as internal formats, so those store as GL_RGB and GL_RGBA.
extern const uint32_t ColorTypeInternalFormat[kColorTypeTableSize];

constexpr bool IsValidColorType(int32_t type) { return type >= ColorTypeLum && type <= ColorTypeBGRA; }

}  // namespace qel
