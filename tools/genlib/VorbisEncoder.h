#pragma once
// Ogg Vorbis files from PCM with libvorbisenc: the sound generator's encoder, also used by the
// tests and benchmarks that need sounds made in code.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gen {

// One Ogg Vorbis stream of interleaved samples in -1..1 (frames x channels values), variable bit
// rate at quality -0.1..1. The decoded length is exactly the frame count. Serial numbers must
// differ between the links of a chained file. Empty when the encoder refuses the format.
std::vector<uint8_t> EncodeVorbis(const float* samples, size_t frames, int channels, int rate, float quality,
                                  int serial = 1);

}  // namespace gen
