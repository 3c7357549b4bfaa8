#pragma once
// Icon files (".ico") as the program's window icon reads them: one picture, stored as a 32-bit
// device-independent bitmap (rows from the bottom, blue-green-red-alpha) followed by its 1-bit
// transparency mask. Values are little-endian.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/genlib/PngFile.h"

namespace icongen {

// The bytes of an icon file holding the RGBA image; empty for an image without pixels or wider or
// higher than 256 (what an icon's directory entry can describe).
std::vector<uint8_t> EncodeIcon(const gen::Image& rgba);

}  // namespace icongen
