#pragma once
// RGBA PNG files for the picture tool and its tests: 8 bits per channel, rows from the top.
#include <cstdint>
#include <string>
#include <vector>

namespace picdump {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, rows from the top
};

// Writes the image to path through a temporary file beside it, so that a failed write leaves no
// partial PNG; false with the reason in error.
bool WritePng(const std::string& path, const RgbaImage& image, std::string& error);
// Reads an 8-bit RGBA (or RGB, grey, palette: converted) PNG; false with the reason in error.
bool ReadPng(const std::string& path, RgbaImage& image, std::string& error);

}  // namespace picdump
