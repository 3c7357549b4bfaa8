#pragma once
// Read-back of a canvas rectangle into memory: rows tightly packed in the layout of a colour type,
// bottom row first as OpenGL gives them, or top row first when flipped; optionally scaled. The
// returned buffers are new arrays that the caller owns. Non-positive sizes, a colour type outside
// 1..7 or a buffer too large give null. Reads the back buffer: call before the swap. Main thread
// only, with the context current.
#include <cstdint>
#include <memory>

#include "engine/graphics/ColorType.h"

namespace qel {

// Copies the rows of source to target in reverse order (row i becomes row height - 1 - i).
void FlipImageRows(void* target, const void* source, int width, int height, int bytes_per_pixel);

// The rectangle whose top-left corner is (x, y) in canvas coordinates.
std::unique_ptr<std::uint8_t[]> ReadPixels(int x, int y, int width, int height, ColorType type, bool flip);
// ReadPixels, scaled with GLU to out_width x out_height unless the sizes are equal.
std::unique_ptr<std::uint8_t[]> ReadPixelsScaled(int out_width, int out_height, int x, int y, int width,
                                                 int height, ColorType type, bool flip);

}  // namespace qel
