/*
 * Fills new image buffers from the framebuffer with glReadPixels and can reverse their row order
 * or rescale them with GLU. ReadPixelsScaled calls ReadPixels, which gets its buffers from
 * NewImage. NewImage is the only size check and logs each refusal, so every null these functions
 * return has been logged. The canvas height from the render state turns a top-left canvas y into
 * OpenGL's bottom-up row.
 */
#include "engine/graphics/ReadBack.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstring>
#include <new>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/RenderState.h"

namespace qel {

namespace {

// The bytes of a width x height image of the type; 0 when there can be no such buffer.
std::size_t ImageBytes(int width, int height, ColorType type) {
    if (width <= 0 || height <= 0 || !IsValidColorType(type)) return 0;
    // Counted in 64 bits so that the product cannot wrap: 3 x 2 pixels at 3 bytes each give 18,
    // and anything above INT32_MAX gives 0.
    const std::int64_t bytes = std::int64_t(width) * height * ColorTypeBytes[type];
    return bytes <= INT32_MAX ? std::size_t(bytes) : 0;
}

std::unique_ptr<std::uint8_t[]> NewImage(int width, int height, ColorType type) {
    const std::size_t bytes = ImageBytes(width, height, type);
    if (bytes == 0) {
        LogError(u"读取象素:尺寸%d×%d或色彩类型<%d>无效", width, height, int(type));
        return nullptr;
    }
    std::unique_ptr<std::uint8_t[]> image(new (std::nothrow) std::uint8_t[bytes]);
    if (!image) LogError(u"读取象素:无法分配%d字节", int(bytes));
    return image;
}

}  // namespace

void FlipImageRows(void* target, const void* source, int width, int height, int bytes_per_pixel) {
    const std::size_t row = std::size_t(width) * bytes_per_pixel;
    auto* out = static_cast<std::uint8_t*>(target);
    const auto* in = static_cast<const std::uint8_t*>(source);
    // With height 3, source row 0 lands in row 2, row 1 stays, and row 2 lands in row 0.
    for (int i = 0; i < height; ++i) std::memcpy(out + row * std::size_t(height - 1 - i), in + row * i, row);
}

std::unique_ptr<std::uint8_t[]> ReadPixels(int x, int y, int width, int height, ColorType type, bool flip) {
    std::unique_ptr<std::uint8_t[]> pixels = NewImage(width, height, type);
    if (!pixels) return nullptr;
    // Rows must come tightly packed, or a padded row would run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL's y is the lowest row of the block: canvas height 600, y 10 and height 100 give 490.
    glReadPixels(x, GetCanvasHeight() - y - height, width, height, ColorTypeFormat[type], GL_UNSIGNED_BYTE,
                 pixels.get());
    if (!flip) return pixels;
    // A separate buffer is used because the copy goes row by row from one to the other; the
    // unflipped one is freed on return.
    std::unique_ptr<std::uint8_t[]> flipped = NewImage(width, height, type);
    if (flipped) FlipImageRows(flipped.get(), pixels.get(), width, height, ColorTypeBytes[type]);
    return flipped;
}

std::unique_ptr<std::uint8_t[]> ReadPixelsScaled(int out_width, int out_height, int x, int y, int width,
                                                 int height, ColorType type, bool flip) {
    if (out_width == width && out_height == height) return ReadPixels(x, y, width, height, type, flip);
    std::unique_ptr<std::uint8_t[]> scaled = NewImage(out_width, out_height, type);
    if (!scaled) return nullptr;
    std::unique_ptr<std::uint8_t[]> source = ReadPixels(x, y, width, height, type, flip);
    if (!source) return nullptr;
    // GLU reads and writes rows with the pixel store settings: both tight.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLint error = gluScaleImage(ColorTypeFormat[type], width, height, GL_UNSIGNED_BYTE, source.get(), out_width,
                                out_height, GL_UNSIGNED_BYTE, scaled.get());
    if (error != 0) {
        LogError(u"缩放象素失败:错误%d", int(error));
        return nullptr;
    }
    return scaled;
}

}  // namespace qel
