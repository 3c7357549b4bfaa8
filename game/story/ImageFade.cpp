/*
 * Plays a mask transition. Create checks the archive, the list entry, the picture and its size,
 * reduces the mask to one byte per pixel, and allocates the texture and an RGBA buffer, so a made
 * ImageFade has all its parts. Start only arms the run. Update turns the elapsed story time into a
 * level from 0 to 255 and calls on_done at the end. Draw computes each pixel's alpha from its mask
 * byte and the level, uploads the whole buffer and stretches it over the canvas.
 */
#include "game/story/ImageFade.h"

#include <new>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/String.h"
#include "engine/core/StringList.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/VSBitmap.h"
#include "game/story/GameData.h"
#include "game/story/StoryClock.h"

namespace avg {

namespace {

constexpr const char16_t* kMaskList = u"FadeImage\\files.list";
// The cap applies to the RGBA buffer, width × height × 4 bytes.
constexpr int64_t kMaxBufferBytes = int64_t(1) << 31;

// One byte per pixel: luminance and alpha masks as they are, other layouts by their red channel.
std::unique_ptr<qel::VSBase> OneBytePerPixel(std::unique_ptr<qel::VSBase> mask) {
    const qel::ColorType type = mask->GetColorType();
    if (type == qel::ColorTypeLum || type == qel::ColorTypeAlpha) return mask;
    const int32_t width = mask->GetWidth(), height = mask->GetHeight();
    std::unique_ptr<qel::VSBase> bytes(qel::CreateVSBitmapSized(width, height, qel::ColorTypeLum));
    if (!bytes || bytes->GetData() == nullptr) return nullptr;
    // ReadRGB writes red into the output row and green and blue into these two scratch rows, which
    // are then dropped.
    std::unique_ptr<uint8_t[]> g(new (std::nothrow) uint8_t[size_t(width)]);
    std::unique_ptr<uint8_t[]> b(new (std::nothrow) uint8_t[size_t(width)]);
    if (!g || !b) return nullptr;
    // Each red row lands directly in the luminance bitmap's row, one byte per pixel, as Compose
    // reads it.
    for (int32_t y = 0; y < height; ++y) mask->ReadRGB(bytes->GetRow(y), g.get(), b.get(), 0, y, width);
    return bytes;
}

}  // namespace

ImageFade* ImageFade::Create(int32_t mask_number) {
    if (!DataArchive) {
        qel::LogError(u"没有数据档案，无法建立遮罩过渡: %d", mask_number);
        return nullptr;
    }
    qel::StringList names;
    if (!names.LoadTextFromKAR(DataArchive.get(), kMaskList, 0)) {
        qel::LogError(u"无法读取遮罩列表<%s>", kMaskList);
        return nullptr;
    }
    // A negative number and a number past the list are both rejected with the same log line.
    if (mask_number < 0 || mask_number >= names.GetCount()) {
        qel::LogError(u"遮罩编号超出列表范围: %d", mask_number);
        return nullptr;
    }
    const qel::String path = qel::String(u"FadeImage\\") + *names.GetItem(mask_number);
    std::unique_ptr<qel::VSBase> mask(qel::LoadVSBitmap(DataArchive.get(), path.GetText()));
    if (!mask) {
        qel::LogError(u"无法读取遮罩图片<%s>", path.GetText());
        return nullptr;
    }
    const int32_t width = mask->GetWidth(), height = mask->GetHeight();
    const int32_t limit = qel::OpenGLCaps.max_texture_size;
    // A limit of 0 or less skips the side check. For example 32768×16385×4 bytes is just over 2
    // GiB and is refused.
    if (width <= 0 || height <= 0 || (limit > 0 && (width > limit || height > limit)) ||
        int64_t(width) * height * 4 > kMaxBufferBytes) {
        qel::LogError(u"遮罩图片<%s>的大小不可用: %d×%d", path.GetText(), width, height);
        return nullptr;
    }
    // The conversion comes after the size checks, so a mask too large to use is never converted.
    mask = OneBytePerPixel(std::move(mask));
    if (!mask) {
        qel::LogError(u"无法转换遮罩图片<%s>", path.GetText());
        return nullptr;
    }
    auto texture = std::make_unique<qel::Texture2D>(width, height, GL_RGBA, false);
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(width) * size_t(height) * 4]);
    // The texture counts as failed when it reports a size other than the one requested.
    if (texture->GetWidth() != width || texture->GetHeight() != height || !pixels) {
        qel::LogError(u"无法为遮罩图片<%s>建立纹理", path.GetText());
        return nullptr;
    }
    return new ImageFade(std::move(mask), std::move(texture), std::move(pixels));
}

ImageFade::ImageFade(std::unique_ptr<qel::VSBase> mask_value, std::unique_ptr<qel::Texture2D> texture_value,
                     std::unique_ptr<uint8_t[]> pixels_value)
    : mask(std::move(mask_value)),
      width(mask->GetWidth()),
      height(mask->GetHeight()),
      texture(std::move(texture_value)),
      pixels(std::move(pixels_value)) {}

ImageFade::~ImageFade() = default;

void ImageFade::SetColor(uint8_t r, uint8_t g, uint8_t b) {
    color[0] = r, color[1] = g, color[2] = b;
}

void ImageFade::Start(bool soft_edge_value, bool cover_value, double seconds, DoneBinding done) {
    running = true;
    soft_edge = soft_edge_value;
    cover = cover_value;
    // The start time is taken at the first Update, not here, so time spent before the first frame
    // is not counted.
    started = false;
    duration = seconds;
    on_done = done;
}

void ImageFade::Update() {
    if (!running) return;
    const double now = GetStoryTime();
    if (!started) {
        started = true;
        start_time = now;
        level = 0;
        return;
    }
    const double elapsed = now - start_time;
    // A duration of 0 or less ends at the second Update, with the level set to 255.
    if (elapsed > duration || duration <= 0) {
        level = 255;
        running = false;
        // The callback may resume the script, which may delete this transition: nothing after it.
        if (on_done) on_done(this);
        return;
    }
    // For example 1.5 s of a 2 s run gives 0.75 × 255 = 191.25, stored as 191.
    level = uint8_t(elapsed / duration * 255);
}

void ImageFade::Compose() {
    // In int: 255 - m + L goes past a byte.
    const int32_t l = level;
    uint8_t* out = pixels.get();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = mask->GetRow(y);
        for (int32_t x = 0; x < width; ++x, out += 4) {
            const int32_t m = row[x];
            int32_t a;
            if (soft_edge) {
                // Soft edge at level 60 with mask byte 100: covering gives 255 − 100 + 60 = 215
                // and uncovering gives 100 − 60 = 40. Pixels with low mask values become opaque
                // first and high values clear last.
                a = cover ? (255 - m + l >= 255 ? 255 : 255 - m + l) : (m - l <= 0 ? 0 : m - l);
            } else {
                // A hard edge is all or nothing. When covering, a pixel turns opaque once the
                // level reaches its mask value. When uncovering, it stays opaque while its mask
                // value is at least the level, so at level 255 only bytes of 255 remain.
                a = (cover ? m <= l : m >= l) ? 255 : 0;
            }
            out[0] = color[0];
            out[1] = color[1];
            out[2] = color[2];
            out[3] = uint8_t(a);
        }
    }
}

void ImageFade::Draw() {
    Compose();
    texture->SubImageAll(pixels.get(), GL_RGBA, GL_UNSIGNED_BYTE);
    // The scale stretches the mask-sized texture to the canvas; for example a 400-wide mask on an
    // 800-wide canvas is drawn at 2.
    texture->UseDraw(0, 0, float(qel::GetCanvasWidth()) / float(width), float(qel::GetCanvasHeight()) / float(height));
}

}  // namespace avg
