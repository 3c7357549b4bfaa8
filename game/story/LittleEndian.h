#pragma once
// Little-endian 32-bit values in the game's own files, read and written byte by byte.
#include <cstdint>

namespace avg {

inline int32_t ReadInt32LE(const uint8_t* bytes) {
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

inline void WriteInt32LE(int32_t value, uint8_t* bytes) {
    uint32_t bits = uint32_t(value);
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(bits >> (8 * i));
}

}  // namespace avg
