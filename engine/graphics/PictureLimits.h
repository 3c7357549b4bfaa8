#pragma once
// The largest picture the engine takes from data. A picture's size is read before its pixels are
// unpacked, and one that claims more is refused before anything is allocated: packed pixels can
// claim far more than their bytes (a few hundred bytes of packed zeros unpack to gigabytes).
// Every picture of the game lies far inside these bounds: its canvas is 800 x 600.
#include <cstdint>

namespace qel {

// Pixels on either side of a picture, a layer or a line: the largest texture side that drivers
// commonly allow (layers are cut into textures of the driver's own size when they draw).
constexpr std::int32_t kMaxPictureSide = 16384;
// Bytes of pixels of one picture, all its layers together: 4096 x 2048 RGBA.
constexpr std::int64_t kMaxPictureBytes = std::int64_t{32} << 20;

}  // namespace qel
