/*
 * Builds an icon file in memory: a six-byte header, one 16-byte directory entry, and then the
 * picture at offset 22. The picture has a 40-byte bitmap header, bottom-up BGRA rows, and a 1-bit
 * mask marking fully transparent pixels.
 */
#include "tools/icongen/IconWriter.h"

namespace icongen {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeIcon(const gen::Image& rgba) {
    const int width = rgba.width, height = rgba.height;
    if (width < 1 || height < 1 || width > 256 || height > 256 || rgba.channels != 4 ||
        rgba.pixels.size() != size_t(width) * size_t(height) * 4)
        return {};
    // Mask rows are padded to whole 32-bit words: widths 1 to 32 take 4 bytes, and 256 takes 32.
    const uint32_t mask_stride = uint32_t((width + 31) / 32) * 4;
    // For 16 by 16 this is 40 + 1024 + 64 = 1128 bytes.
    const uint32_t image_bytes = 40 + uint32_t(width) * uint32_t(height) * 4 + mask_stride * uint32_t(height);
    std::vector<uint8_t> out;
    out.reserve(6 + 16 + image_bytes);
    // Directory: one entry, its picture right after it.
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    // The entry's size bytes cannot hold 256, so 0 stands for it.
    out.push_back(uint8_t(width == 256 ? 0 : width));
    out.push_back(uint8_t(height == 256 ? 0 : height));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits a pixel
    Put32(out, image_bytes);
    Put32(out, 6 + 16);
    // Bitmap header; the height counts the picture and its mask.
    Put32(out, 40);
    Put32(out, uint32_t(width));
    // The height is doubled because the bitmap covers both the colour rows and the mask rows.
    Put32(out, uint32_t(height) * 2);
    Put16(out, 1);
    Put16(out, 32);
    // The six remaining header fields are written as zero.
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = rgba.pixels.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + size_t(x) * 4;
            // RGBA is reordered to blue, green, red, alpha.
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> mask(mask_stride, 0);
        for (int x = 0; x < width; ++x)
            if (rgba.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] == 0) mask[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

}  // namespace icongen
