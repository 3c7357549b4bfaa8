/*
 * Moves Image values to and from PNG files through libpng. WritePng checks the pixel count, writes
 * to a ".part" file and renames it over the path only after the write and close succeed. ReadPng
 * applies libpng transforms so that any PNG arrives as 8-bit RGBA. In both, libpng errors go to
 * ReportError, which stores the message and jumps back to the setjmp. Control then falls through
 * to the shared cleanup with the flag still false.
 */
#include "tools/genlib/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace gen {

namespace {

// The largest width and height ReadPng accepts, passed to png_set_user_limits.
constexpr png_uint_32 kMaxSide = 16384;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The error pointer is the local png_error string registered when the struct is created. The
// longjmp returns to that function's setjmp, so a failing libpng call never returns normally.
void ReportError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const std::string& path, const Image& image, std::string& error) {
    // Indexed by channel count; slot 0 is never used, because the check below allows only 1 to 4
    // channels.
    static const int kTypes[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                 PNG_COLOR_TYPE_RGBA};
    // The buffer must hold exactly width × height × channels bytes. For example, a 3×2 RGB picture
    // needs 18.
    if (image.channels < 1 || image.channels > 4 || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.channels) {
        error = "bad picture for " + path;
        return false;
    }
    // The final path is touched only by the rename, once the whole file is written and closed.
    std::string temporary = path + ".part";
    File file(std::fopen(temporary.c_str(), "wb"));
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    std::string png_error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &png_error, ReportError, IgnoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // volatile keeps the value reliable when setjmp returns a second time after a longjmp.
    volatile bool written = false;
    // setjmp returns 0 on the first pass; after ReportError jumps back it returns nonzero, and the
    // write is skipped with written still false.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file.get());
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                     kTypes[image.channels], PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const size_t stride = static_cast<size_t>(image.width) * image.channels;
        for (int y = 0; y < image.height; ++y) {
            png_write_row(png, image.pixels.data() + stride * static_cast<size_t>(y));
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    // release hands the FILE to fclose here, so the File holder does not close it a second time.
    // Buffered data is flushed here, which is why the result counts.
    bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // On any failure the partial file is deleted and the target path is left as it was.
        std::remove(temporary.c_str());
        error = "cannot write " + path + (png_error.empty() ? "" : ": " + png_error);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Image& image, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string png_error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &png_error, ReportError, IgnoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    volatile bool read = false;
    // Kept outside the jump buffer's frame, so that a failure in the middle frees it.
    std::vector<png_bytep> rows;
    Image result;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file.get());
        png_set_user_limits(png, kMaxSide, kMaxSide);
        png_read_info(png, info);
        // Palettes, low bit depths and transparency chunks are expanded. 16-bit samples are cut to
        // 8 bits, grey is spread to RGB and an opaque alpha is added after the colour where none
        // exists. Interlaced passes are combined, so that each row comes out as 4 bytes a pixel.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        // This refreshes info so that the width and row size below reflect the transforms.
        png_read_update_info(png, info);
        result.width = static_cast<int>(png_get_image_width(png, info));
        result.height = static_cast<int>(png_get_image_height(png, info));
        result.channels = 4;
        // This guards against any layout the transforms did not bring to 4 bytes a pixel.
        if (png_get_rowbytes(png, info) != static_cast<size_t>(result.width) * 4) {
            png_error = "unexpected pixel layout";
        } else {
            result.pixels.resize(static_cast<size_t>(result.width) * result.height * 4);
            rows.resize(static_cast<size_t>(result.height));
            // The row pointers point into result.pixels, so png_read_image fills the picture in
            // place.
            for (int y = 0; y < result.height; ++y) rows[static_cast<size_t>(y)] = &result.pixels[static_cast<size_t>(y) * result.width * 4];
            png_read_image(png, rows.data());
            png_read_end(png, nullptr);
            read = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) {
        error = "cannot read PNG " + path + (png_error.empty() ? "" : ": " + png_error);
        return false;
    }
    // The caller's image is replaced only on success.
    image = std::move(result);
    return true;
}

}  // namespace gen
