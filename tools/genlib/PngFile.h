#pragma once
// PNG files through libpng, for the picture generator and the picture packer. The writer stores
// no time or text chunks, so the same pixels give the same file.
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

// 8-bit pixels, rows from the top; channels 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 4;
    std::vector<uint8_t> pixels;
};

bool WritePng(const std::string& path, const Image& image, std::string& error);
// Reads any PNG as 8-bit RGBA (palettes expanded, 16-bit samples reduced, grey spread to RGB,
// opaque alpha added where the file has none). Pictures above 16384 pixels a side are refused.
bool ReadPng(const std::string& path, Image& image, std::string& error);

}  // namespace gen
