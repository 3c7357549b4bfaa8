/*
 * Writes a top-to-bottom RGBA buffer as an 8-bit RGBA PNG for the picdump modes. WriteRGBAPNG
 * checks its arguments and writes straight to the target file through WriteRows. It deletes that
 * file when writing, flushing or closing fails.
 */
#include <png.h>

#include <cstdio>
#include <vector>

#include "tools/picdump/Modes.h"

namespace picdump {

namespace {

bool WriteRows(std::FILE* file, int width, int height, const unsigned char* rgba) {
    // No error callbacks are given, so libpng's default handler reports an error and jumps to the
    // setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(rgba + std::size_t(y) * std::size_t(width) * 4);
    // libpng reports its failures by a long jump back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteRGBAPNG(const std::string& path, int width, int height, const unsigned char* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = WriteRows(file, width, height, rgba);
    // Flush and close run even after a failed write, so the file is closed on every path; ok stays
    // false once any step fails.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

}  // namespace picdump
