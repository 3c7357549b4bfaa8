/*
 * Defines the four per-layout tables, each ordered by ColorType value from None to BGRA. A new
 * layout needs an entry at the same index in all four.
 */
#include "engine/graphics/ColorType.h"

namespace qel {

const uint32_t ColorTypeFormat[kColorTypeTableSize] = {
    0, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA, GL_ALPHA, GL_BGR, GL_BGRA,
};

const int32_t ColorTypeBytes[kColorTypeTableSize] = {0, 1, 2, 3, 4, 1, 3, 4};

const uint8_t ColorTypeHasAlpha[kColorTypeTableSize] = {0, 0, 1, 0, 1, 1, 0, 1};

const uint32_t ColorTypeInternalFormat[kColorTypeTableSize] = {
    0, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA, GL_ALPHA, GL_RGB, GL_RGBA,
};

}  // namespace qel
