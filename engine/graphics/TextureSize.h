#pragma once
// Power-of-two sizes for textures: rounding up, and cutting a length into pieces that are each
// the driver's largest texture size (OpenGLCaps.max_texture_size) halved zero or more times, or a
// given minimum. The cuts need the capability probe's maximum: without one (0 or less) they give
// no pieces, with a log line. No OpenGL calls.
namespace qel {

// The smallest power of two not below n; 1 for n <= 1.
int RoundUpPowerOfTwo(int n);
// minimum when n < minimum; otherwise the largest of the maximum, maximum / 2, / 4, ... that is
// not above n. 0 without a maximum.
int FitTextureSize(int n, int minimum);
// Cuts length greedily into fitting pieces, then merges neighbours whose sum fits exactly, until
// nothing merges. Writes the pieces into pieces, which must hold length entries, and returns their
// count; 0 for a length <= 0 or without a maximum.
int SplitTextureSize(int length, int* pieces, int minimum);

}  // namespace qel
