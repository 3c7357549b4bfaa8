/*
 * Writes and reads 8-bit RGBA PNG files through libpng. WritePng checks the image size against its
 * pixel buffer and writes to a .part file beside the target. It renames that file into place only
 * after a complete write and flush, and removes the .part file on any failure. Both directions
 * install OnPngError, which stores libpng's message in the caller's error string and jumps back to
 * the setjmp in WriteRows or ReadPng; warnings are dropped.
 */
#include "tools/picdump/PngFile.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace picdump {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports through longjmp; the message is kept for the caller.
void OnPngError(png_structp png, png_const_charp message) {
    // The error pointer is the caller's string, as passed to png_create_write_struct or
    // png_create_read_struct.
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error != nullptr) *error = message;
    // libpng requires the error handler not to return. The jump lands at the setjmp, which then
    // yields nonzero, so control skips to the destroy call with ok still false.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

bool WriteRows(std::FILE* file, const RgbaImage& image, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    if (png == nullptr) return error = "out of memory", false;
    png_infop info = png_create_info_struct(png);
    // The row pointers point into the image's own buffer, one every width * 4 bytes; a 3-wide
    // image has rows at offsets 0, 12 and 24.
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(image.pixels.data() + static_cast<size_t>(y) * image.width * 4);
    volatile bool ok = false;  // kept across libpng's longjmp
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        ok = true;
    }
    // Runs on every path, including after a longjmp, and passes a null info pointer when the info
    // struct was never made.
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return ok;
}

}  // namespace

bool WritePng(const std::string& path, const RgbaImage& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = "no picture to write";
        return false;
    }
    std::string part = path + ".part";
    bool ok = false;
    {
        File file(std::fopen(part.c_str(), "wb"));
        if (!file) {
            error = "cannot create " + part;
            return false;
        }
        ok = WriteRows(file.get(), image, error);
        // A failed flush means buffered bytes may not have reached the file, so the write counts
        // as failed.
        if (ok && std::fflush(file.get()) != 0) ok = false, error = "cannot write " + part;
    }
    std::error_code code;
    if (ok) {
        // The rename comes after the File block has closed the .part file.
        std::filesystem::rename(part, path, code);
        if (code) ok = false, error = "cannot rename " + part + ": " + code.message();
    }
    // Any failure, a failed rename included, removes the .part file; remove's own error is
    // ignored.
    if (!ok) std::filesystem::remove(part, code);
    return ok;
}

bool ReadPng(const std::string& path, RgbaImage& image, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return error = "cannot open " + path, false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    if (png == nullptr) return error = "out of memory", false;
    png_infop info = png_create_info_struct(png);
    volatile bool ok = false;  // kept across libpng's longjmp
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file.get());
        png_read_info(png, info);
        // These transforms turn palette, grey and 16-bit inputs into 8-bit RGBA. Expand unpacks
        // palettes and low bit depths, strip_16 cuts 16-bit channels to 8 bits, gray_to_rgb copies
        // grey into three channels, and add_alpha appends an opaque alpha where there is none.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        // After png_read_update_info the reported layout reflects the transforms, so each row
        // holds exactly width * 4 bytes.
        png_read_update_info(png, info);
        image.width = static_cast<int>(png_get_image_width(png, info));
        image.height = static_cast<int>(png_get_image_height(png, info));
        image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
        std::vector<png_bytep> rows(static_cast<size_t>(image.height));
        for (int y = 0; y < image.height; ++y) rows[y] = image.pixels.data() + static_cast<size_t>(y) * image.width * 4;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        ok = true;
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return ok;
}

}  // namespace picdump
