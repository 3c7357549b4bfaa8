/*
 * Reads an icon or cursor file from memory and keeps one picture of it. ReadIconFile checks the
 * directory and picks the largest uncompressed bitmap entry, skipping PNG ones. DecodeBitmap turns
 * that entry into top-down RGBA, using the mask or the picture's own alpha for transparency. For
 * cursors the hot spot is kept. LoadIconFile reads the bytes from a host path and logs when they
 * cannot be used.
 */
#include "engine/app/IconFile.h"

#include <fstream>
#include <iterator>

#include "engine/core/LogFrontEnds.h"
#include "engine/platform/HostPath.h"

namespace qel {

namespace {

// These are the sizes in bytes of the directory header, of one directory entry and of the info
// header that begins each bitmap. kMaxSide bounds width and height.
constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr int kMaxSide = 256;

// Little-endian reads; callers check first that the bytes lie inside the data.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// Rows are padded to whole 32-bit words: width 5 at 4 bits is 20 bits, (20 + 31) / 32 = 1 word, so
// 4 bytes.
std::size_t RowBytes(int width, int bits) { return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4; }

// One picture of the directory, a bitmap of `size` bytes at `data`.
bool DecodeBitmap(const uint8_t* data, std::size_t size, IconImage* image) {
    if (size < kInfoHeaderSize) return false;
    uint32_t header_size = U32(data);
    if (header_size < kInfoHeaderSize || header_size > size) return false;
    int32_t width = I32(data + 4);
    // The stored height covers the colour picture and its mask together, so it must be even and
    // positive; half of it is the picture's height.
    int32_t double_height = I32(data + 8);
    int bits = U16(data + 14);
    uint32_t compression = U32(data + 16);
    uint32_t colours_used = U32(data + 32);
    if (compression != 0) return false;
    if (width <= 0 || width > kMaxSide || double_height <= 0 || double_height % 2 != 0 ||
        double_height / 2 > kMaxSide)
        return false;
    int height = double_height / 2;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;

    std::size_t palette_count = 0;
    if (bits <= 8) {
        std::size_t most = std::size_t{1} << bits;
        // 0 colours used means the full palette, for example 256 entries of 4 bytes at 8 bits.
        palette_count = colours_used == 0 ? most : colours_used;
        if (palette_count > most) return false;
    }
    std::size_t palette_offset = header_size;
    std::size_t pixels_offset = palette_offset + palette_count * 4;
    std::size_t pixel_row = RowBytes(width, bits);
    std::size_t mask_row = RowBytes(width, 1);
    // Example: 32x32 at 4 bits with 16 colours gives pixels at 40 + 64 = 104, rows of 16 bytes,
    // the mask at 616 with rows of 4, and 744 bytes needed.
    std::size_t mask_offset = pixels_offset + pixel_row * static_cast<std::size_t>(height);
    std::size_t needed = mask_offset + mask_row * static_cast<std::size_t>(height);
    // A 32-bit picture may come without its mask; every other one needs it.
    bool has_mask = needed <= size;
    if (!has_mask && (bits != 32 || mask_offset > size)) return false;

    image->width = width;
    image->height = height;
    image->rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    const uint8_t* palette = data + palette_offset;
    bool any_alpha = false;
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom-up.
        const uint8_t* source = data + pixels_offset + pixel_row * static_cast<std::size_t>(height - 1 - row);
        uint8_t* target = image->rgba.data() + static_cast<std::size_t>(row) * width * 4;
        for (int x = 0; x < width; ++x) {
            uint8_t b = 0, g = 0, r = 0, a = 255;
            if (bits >= 24) {
                const uint8_t* pixel = source + static_cast<std::size_t>(x) * (bits / 8);
                b = pixel[0];
                g = pixel[1];
                r = pixel[2];
                if (bits == 32) {
                    a = pixel[3];
                    any_alpha = any_alpha || a != 0;
                }
            } else {
                std::size_t bit = static_cast<std::size_t>(x) * bits;
                // Palette pixels are packed high bits first: at 4 bits, x = 3 is bit 12, so byte 1
                // with a shift of 8 - 4 - 4 = 0, the low nibble.
                unsigned index = (source[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index beyond the palette fails the whole picture.
                if (index >= palette_count) return false;
                b = palette[index * 4];
                g = palette[index * 4 + 1];
                r = palette[index * 4 + 2];
            }
            // The bytes are stored as blue, green, red and are written out as red, green, blue,
            // alpha.
            target[x * 4] = r;
            target[x * 4 + 1] = g;
            target[x * 4 + 2] = b;
            target[x * 4 + 3] = a;
        }
    }
    // The mask makes pixels transparent, unless a 32-bit picture carries its own alpha.
    if (has_mask && !(bits == 32 && any_alpha)) {
        for (int row = 0; row < height; ++row) {
            const uint8_t* mask = data + mask_offset + mask_row * static_cast<std::size_t>(height - 1 - row);
            uint8_t* target = image->rgba.data() + static_cast<std::size_t>(row) * width * 4;
            for (int x = 0; x < width; ++x)
                target[x * 4 + 3] = (mask[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        }
    }
    return true;
}

}  // namespace

bool ReadIconFile(const uint8_t* data, std::size_t size, IconImage* image) {
    *image = IconImage{};
    if (data == nullptr || size < kDirectorySize) return false;
    uint16_t type = U16(data + 2);
    uint16_t count = U16(data + 4);
    if (U16(data) != 0 || (type != 1 && type != 2) || count == 0) return false;
    if (kDirectorySize + static_cast<std::size_t>(count) * kEntrySize > size) return false;

    // The largest picture, then the most colour bits.
    int best = -1;
    long best_score = -1;
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = data + kDirectorySize + static_cast<std::size_t>(i) * kEntrySize;
        uint32_t bytes = U32(entry + 8);
        uint32_t offset = U32(entry + 12);
        // The size is compared as size - offset so the sum cannot overflow. Requiring at least 8
        // bytes keeps the two-byte PNG test inside the data.
        if (offset > size || bytes > size - offset || bytes < 8) continue;
        if (data[offset] == 0x89 && data[offset + 1] == 'P') continue;  // a PNG picture
        // A 0 in the width or height byte means 256.
        int side = (entry[0] == 0 ? 256 : entry[0]) * (entry[1] == 0 ? 256 : entry[1]);
        int bits = bytes >= kInfoHeaderSize ? U16(data + offset + 14) : 0;
        // Colour bits stay below 64, so a larger area always wins. Example: 48x48 at 8 bits scores
        // 147464, which beats 32x32 at 32 bits with 65568.
        long score = static_cast<long>(side) * 64 + bits;
        if (score > best_score) {
            best_score = score;
            best = i;
        }
    }
    if (best < 0) return false;
    const uint8_t* entry = data + kDirectorySize + static_cast<std::size_t>(best) * kEntrySize;
    // The entry's own byte count bounds the decoding.
    if (!DecodeBitmap(data + U32(entry + 12), U32(entry + 8), image)) {
        *image = IconImage{};
        return false;
    }
    if (type == 2) {
        // A hot spot outside the picture becomes 0.
        image->hot_x = U16(entry + 4) < image->width ? U16(entry + 4) : 0;
        image->hot_y = U16(entry + 6) < image->height ? U16(entry + 6) : 0;
    }
    return true;
}

bool LoadIconFile(const String& path, bool cursor, IconImage* image) {
    std::ifstream in(platform::ToHostPath(path.GetText() != nullptr ? path.GetText() : u""), std::ios::binary);
    std::vector<uint8_t> bytes;
    // No file: the window keeps the system's icon or cursor, as when none is named.
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    // A read error counts like a damaged file.
    if (!in.bad() && ReadIconFile(bytes.data(), bytes.size(), image)) return true;
    // A damaged file is the data's problem, not one to stop the player for.
    if (cursor)
        LogInfo(u"无法读取光标文件: %s", path);
    else
        LogInfo(u"无法读取图标文件: %s", path);
    return false;
}

}  // namespace qel
