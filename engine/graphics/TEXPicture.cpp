/*
 * Reads a single-image picture from a TDF tree, a stream, a file or an archive entry. Each source
 * narrows to the node overload, which checks the header values and sizes the buffer in 64 bits. It
 * then fetches the pixels through the node's unpacker and, when a colour key applies to the
 * layout, widens every pixel by an alpha byte. Width, height, type and internal format are written
 * through the references as soon as they are settled, so a later failure can leave them set while
 * the returned buffer is null.
 */
#include "engine/graphics/TEXPicture.h"

#include <cstring>
#include <new>

#include "engine/core/Compress.h"
#include "engine/core/FileStream.h"
#include "engine/core/KAR.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/Stream.h"
#include "engine/core/TDFNode.h"

namespace qel {

namespace {

constexpr const char16_t* kWidthName = u"宽";
constexpr const char16_t* kHeightName = u"高";
constexpr const char16_t* kColorTypeName = u"色彩";
constexpr const char16_t* kPixelsName = u"象素数据";
constexpr const char16_t* kInternalFormatName = u"推荐格式";
constexpr const char16_t* kColorKeyName = u"透明色";

// The largest buffer a picture may need, before or after keying.
constexpr int64_t kMaxPictureBytes = INT32_MAX;

// The layout keying turns a picture into, or 0 when the key does not apply to it.
ColorType KeyedType(ColorType type) {
    // Only these two layouts without alpha gain one; every other layout leaves the key unused.
    if (type == ColorTypeLum) return ColorTypeLumAlpha;
    if (type == ColorTypeRGB) return ColorTypeRGBA;
    return ColorTypeNone;
}

// Each pixel of source_bytes bytes followed by alpha 0 where all its bytes equal the key, else 255.
std::unique_ptr<uint8_t[]> ApplyColorKey(const uint8_t* pixels, int64_t count, int source_bytes,
                                         const uint8_t* key) {
    // The output is one byte wider per pixel; the caller has already capped count times the keyed
    // pixel size at kMaxPictureBytes, so the product fits.
    std::unique_ptr<uint8_t[]> keyed(new (std::nothrow) uint8_t[size_t(count) * size_t(source_bytes + 1)]);
    if (!keyed) return nullptr;
    uint8_t* out = keyed.get();
    // Only the first source_bytes bytes of the key take part, so a luminance pixel is compared
    // with the key's first byte alone.
    for (int64_t i = 0; i < count; ++i, pixels += source_bytes) {
        std::memcpy(out, pixels, size_t(source_bytes));
        out += source_bytes;
        *out++ = std::memcmp(pixels, key, size_t(source_bytes)) == 0 ? 0 : 255;
    }
    return keyed;
}

}  // namespace

std::unique_ptr<uint8_t[]> ReadPicture(const TDFNode* node, uint32_t& internal_format, int32_t& width,
                                       int32_t& height, ColorType& type) {
    if (!node) {
        LogInfo(u"TEX图片:没有图片节点");
        return nullptr;
    }
    // The stored recommendation is looked at only when the caller gave 0; a non-zero format from
    // the caller always wins.
    if (internal_format == 0) {
        uint32_t stored = 0;
        if (node->GetUInt32(kInternalFormatName, stored)) internal_format = stored;
    }
    uint8_t key[3] = {};
    // keyed is true only when the node has the key child; the zeroed array gives 0 for any byte
    // the child leaves unwritten.
    const bool keyed = node->GetData(kColorKeyName, key, sizeof key);

    int32_t w = 0, h = 0;
    int8_t stored_type = 0;
    if (!node->GetInt32(kWidthName, w) || !node->GetInt32(kHeightName, h) ||
        !node->GetInt8(kColorTypeName, stored_type)) {
        LogInfo(u"TEX图片缺少<宽>、<高>或<色彩>");
        return nullptr;
    }
    if (!IsValidColorType(stored_type)) {
        LogInfo(u"TEX图片的色彩类型<%d>无效", int(stored_type));
        return nullptr;
    }
    if (w <= 0 || h <= 0) {
        LogInfo(u"TEX图片的尺寸无效:%d×%d", w, h);
        return nullptr;
    }
    width = w;
    height = h;
    type = ColorType(stored_type);

    const ColorType keyed_type = keyed ? KeyedType(type) : ColorTypeNone;
    const int64_t pixel_count = int64_t(w) * h;
    // The limit is checked against the larger layout because keying makes a second, wider buffer.
    // With a 4-byte keyed pixel, 30000 x 30000 = 900,000,000 pixels exceeds 2147483647 / 4 =
    // 536,870,911 and is refused before any allocation.
    const int32_t largest_pixel = ColorTypeBytes[keyed_type ? keyed_type : type];
    if (pixel_count > kMaxPictureBytes / largest_pixel) {
        LogInfo(u"TEX图片过大:%d×%d×%d", w, h, largest_pixel);
        return nullptr;
    }
    const int64_t bytes = pixel_count * ColorTypeBytes[type];
    const int64_t keyed_bytes = keyed_type ? pixel_count * ColorTypeBytes[keyed_type] : 0;

    const TDFNode* data = node->FindChild(String(kPixelsName));
    if (!data) {
        LogInfo(u"TEX图片缺少<象素数据>");
        return nullptr;
    }
    String method;
    node->GetString(kTDFCompressMethodName, method);
    if (method.GetLength() > 0 && GetCompressAlgorithmID(method) == CompressNone) {
        LogInfo(u"TEX图片的压缩算法<%s>未知", method);
        return nullptr;
    }
    // Raw data is measured before the buffer is made; packed data only shows its size unpacked.
    if (method.GetLength() == 0 && data->GetValueSize() < bytes) {
        LogInfo(u"TEX图片的象素数据不足:需要%d字节,只有%d字节", int32_t(bytes), data->GetValueSize());
        return nullptr;
    }

    // bytes fits both size_t and int32 because of the limit check above.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(bytes)]);
    if (!pixels) {
        LogInfo(u"TEX图片:无法分配%d字节", int32_t(bytes));
        return nullptr;
    }
    // The core logs why the pixels did not come out whole.
    if (node->GetCompressedImage(kPixelsName, pixels.get(), w, h, ColorTypeBytes[type]) != bytes) return nullptr;

    if (keyed_type) {
        // Assigning releases the unkeyed buffer. If the allocation fails, pixels becomes null
        // while type still names the unkeyed layout.
        pixels = ApplyColorKey(pixels.get(), pixel_count, ColorTypeBytes[type], key);
        if (!pixels) {
            LogInfo(u"TEX图片:无法分配%d字节", int32_t(keyed_bytes));
            return nullptr;
        }
        type = keyed_type;
    }
    // The default is chosen after keying, so a keyed RGB picture gets the RGBA layout's default,
    // not the RGB one.
    if (internal_format == 0) internal_format = ColorTypeInternalFormat[type];
    return pixels;
}

std::unique_ptr<uint8_t[]> ReadPicture(Stream* stream, uint32_t& internal_format, int32_t& width,
                                       int32_t& height, ColorType& type) {
    if (!stream) {
        LogInfo(u"TEX图片:没有数据流");
        return nullptr;
    }
    TDFNode root;
    // A damaged tree is logged by the reader; what it read of it is not trusted as a picture.
    if (!root.LoadFromStream(stream)) return nullptr;
    return ReadPicture(&root, internal_format, width, height, type);
}

std::unique_ptr<uint8_t[]> ReadPicture(const char16_t* file_name, uint32_t& internal_format, int32_t& width,
                                       int32_t& height, ColorType& type) {
    FileStream file;
    // A null name is refused before Open is tried and takes the same logged failure as a file that
    // will not open.
    if (!file_name || !file.Open(file_name, kFileOpenRead)) {
        LogInfo(u"TEX图片文件<%s>无法打开", file_name);
        return nullptr;
    }
    return ReadPicture(&file, internal_format, width, height, type);
}

std::unique_ptr<uint8_t[]> ReadPicture(KAR* archive, const char16_t* entry_name, uint32_t& internal_format,
                                       int32_t& width, int32_t& height, ColorType& type) {
    std::unique_ptr<Stream> stream;
    // A null archive or entry leaves the stream empty, which then takes the same logged failure as
    // an entry that cannot be opened.
    if (archive && entry_name) stream = archive->OpenFile(entry_name, false);
    if (!stream) {
        LogInfo(u"TEX图片<%s>无法从归档中打开", entry_name);
        return nullptr;
    }
    // The stream is owned here and released when this returns, after the whole tree has been read
    // from it.
    return ReadPicture(stream.get(), internal_format, width, height, type);
}

}  // namespace qel
