#pragma once
// Icon and cursor files (".ico", ".cur"): a directory of pictures, each a device-independent
// bitmap of 1, 4, 8, 24 or 32 bits with its transparency mask. The files are outside input: every
// count, offset and size is checked against the file before it is used. Pictures stored as PNG
// are skipped. Thread-safe (no state).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/String.h"

namespace qel {

struct IconImage {
    int width = 0;
    int height = 0;
    int hot_x = 0;  // cursors: the pointer's hot spot; icons: 0
    int hot_y = 0;
    std::vector<uint8_t> rgba;  // width x height pixels, 4 bytes each, top row first
};

// The largest picture of the file (the most colours among pictures of one size). False for a
// damaged file or one without a usable picture; the image is then left empty.
bool ReadIconFile(const uint8_t* data, std::size_t size, IconImage* image);
// Reads the file at an engine path; false when there is none (silently) or when it cannot be read
// or is damaged (with the information line "无法读取图标文件: %s" or "无法读取光标文件: %s").
bool LoadIconFile(const String& path, bool cursor, IconImage* image);

}  // namespace qel
