/*
 * Compresses and decompresses whole buffers in one call with liblzma's xz stream format, preset 6
 * and a CRC64 check.
 */
#include <lzma.h>

#include "plugins/compress/Codecs.h"

namespace qel::compress {

namespace {
constexpr uint32_t kPreset = 6;
// Packed data is outside input: the decoder may not take more memory than this, whatever the
// stream's header asks for (the preset above needs about 9 MiB).
constexpr uint64_t kDecoderMemoryLimit = uint64_t{256} << 20;
}  // namespace

int32_t LzmaCompress(const void* source, int32_t source_size, void* destination,
                     int32_t destination_capacity, uint32_t /*option*/) {
    if (!AreBuffersUsable(source, source_size, destination, destination_capacity)) return 0;
    size_t written = 0;
    // When the packed stream does not fit destination_capacity, the encoder fails and the call
    // returns 0.
    lzma_ret result = lzma_easy_buffer_encode(
        kPreset, LZMA_CHECK_CRC64, nullptr, static_cast<const uint8_t*>(source),
        static_cast<size_t>(source_size), static_cast<uint8_t*>(destination), &written,
        static_cast<size_t>(destination_capacity));
    return result == LZMA_OK ? static_cast<int32_t>(written) : 0;
}

int32_t LzmaDecompress(const void* source, int32_t source_size, void* destination,
                       int32_t destination_size) {
    if (!AreBuffersUsable(source, source_size, destination, destination_size)) return 0;
    // The decoder may write the amount it needed back through this pointer, so each call uses its
    // own copy.
    uint64_t memory_limit = kDecoderMemoryLimit;
    size_t read = 0;
    size_t written = 0;
    lzma_ret result = lzma_stream_buffer_decode(
        &memory_limit, 0, nullptr, static_cast<const uint8_t*>(source), &read,
        static_cast<size_t>(source_size), static_cast<uint8_t*>(destination), &written,
        static_cast<size_t>(destination_size));
    // Only a complete stream that fills exactly destination_size bytes counts; one that decodes to
    // fewer bytes gives 0.
    if (result != LZMA_OK || written != static_cast<size_t>(destination_size)) return 0;
    return destination_size;
}

void FillLzmaInterface(CompressPlugInInterface& table) {
    table.Compress = LzmaCompress;
    table.Decompress = LzmaDecompress;
}

}  // namespace qel::compress
