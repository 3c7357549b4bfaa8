/*
 * Compresses raw pixels by replacing each byte after a row's first pixel with its difference from
 * the same channel one pixel to the left, then zlib-packing the result. Decompression unpacks
 * first and adds the differences back in place. Width, height and channels must each be at least
 * 1. The plain byte calls treat a buffer as one row of single-channel pixels, and every call
 * returns 0 on failure.
 */
#include <cstring>
#include <memory>
#include <new>

#include "plugins/compress/Codecs.h"

namespace qel::compress {

namespace {

// Width * height * channels, or 0 when a factor is below 1 or the product passes 32 bits.
int32_t GetImageSize(int32_t width, int32_t height, int32_t channels) {
    if (width < 1 || height < 1 || channels < 1) return 0;
    int64_t size = int64_t{width} * height;
    if (size > INT32_MAX) return 0;
    size *= channels;
    if (size > INT32_MAX) return 0;
    return static_cast<int32_t>(size);
}

}  // namespace

int32_t KtnCompressImage(void* destination, int32_t destination_capacity, const void* pixels,
                         int32_t width, int32_t height, int32_t channels, uint32_t option) {
    int32_t size = GetImageSize(width, height, channels);
    if (size == 0 || !AreBuffersUsable(pixels, size, destination, destination_capacity)) return 0;
    // The differences need a buffer of their own because the caller's pixels are const and stay
    // unchanged.
    std::unique_ptr<uint8_t[]> residual(new (std::nothrow) uint8_t[size]);
    if (!residual) return 0;
    const auto* in = static_cast<const uint8_t*>(pixels);
    size_t row_bytes = static_cast<size_t>(width) * channels;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = in + y * row_bytes;
        uint8_t* out = residual.get() + y * row_bytes;
        std::memcpy(out, row, channels);
        // Example with 3 channels: bytes 10,20,30,12,25,29 become 10,20,30,2,5,255, since 29 - 30
        // wraps to 255 in eight bits.
        for (size_t i = channels; i < row_bytes; ++i) {
            out[i] = static_cast<uint8_t>(row[i] - row[i - channels]);
        }
    }
    // ZipCompress does not use option.
    return ZipCompress(residual.get(), size, destination, destination_capacity, option);
}

int32_t KtnDecompressImage(void* pixels, const void* source, int32_t source_size, int32_t width,
                           int32_t height, int32_t channels) {
    int32_t size = GetImageSize(width, height, channels);
    // The stream must fill exactly width * height * channels bytes; anything else gives 0 before
    // any row is changed.
    if (size == 0 || ZipDecompress(source, source_size, pixels, size) != size) return 0;
    auto* data = static_cast<uint8_t*>(pixels);
    size_t row_bytes = static_cast<size_t>(width) * channels;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = data + y * row_bytes;
        // Going left to right adds each byte to a neighbour already restored, so 10,20,30,2,5,255
        // becomes 10,20,30,12,25,29 again.
        for (size_t i = channels; i < row_bytes; ++i) {
            row[i] = static_cast<uint8_t>(row[i] + row[i - channels]);
        }
    }
    return size;
}

int32_t KtnCompress(const void* source, int32_t source_size, void* destination,
                    int32_t destination_capacity, uint32_t option) {
    return KtnCompressImage(destination, destination_capacity, source, source_size, 1, 1, option);
}

int32_t KtnDecompress(const void* source, int32_t source_size, void* destination,
                      int32_t destination_size) {
    return KtnDecompressImage(destination, source, source_size, destination_size, 1, 1);
}

void FillKtnInterface(CompressPlugInInterface& table) {
    table.Compress = KtnCompress;
    table.Decompress = KtnDecompress;
    table.CompressImage = KtnCompressImage;
    table.DecompressImage = KtnDecompressImage;
}

}  // namespace qel::compress
