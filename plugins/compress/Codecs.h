#pragma once
// The packing methods behind our compression plug-ins, each a thin layer over its library's
// one-shot buffer format. Every function returns the number of bytes it wrote, or 0 on failure
// (a null buffer, a size below 1, a destination too small, damaged input); none writes past the
// capacity or size it is given. A decompression succeeds only when it produces exactly the size
// it is given. Safe on any thread.
#include <cstdint>

#include "engine/core/PlugInInterface.h"

namespace qel::compress {

// zlib's format (deflate with a header and an Adler-32 check).
int32_t ZipCompress(const void* source, int32_t source_size, void* destination,
                    int32_t destination_capacity, uint32_t option);
int32_t ZipDecompress(const void* source, int32_t source_size, void* destination,
                      int32_t destination_size);

// The bzip2 stream format.
int32_t Bzip2Compress(const void* source, int32_t source_size, void* destination,
                      int32_t destination_capacity, uint32_t option);
int32_t Bzip2Decompress(const void* source, int32_t source_size, void* destination,
                        int32_t destination_size);

// The .xz container with a CRC-64 check.
int32_t LzmaCompress(const void* source, int32_t source_size, void* destination,
                     int32_t destination_capacity, uint32_t option);
int32_t LzmaDecompress(const void* source, int32_t source_size, void* destination,
                       int32_t destination_size);

// The LZO1X-1 stream (no check of its own: damage may go unnoticed, but is never read past).
int32_t LzoCompress(const void* source, int32_t source_size, void* destination,
                    int32_t destination_capacity, uint32_t option);
int32_t LzoDecompress(const void* source, int32_t source_size, void* destination,
                      int32_t destination_size);

// Picture packing for save thumbnails: each byte of a pixel is replaced by its difference from the
// same channel of the left neighbour (the first pixel of a row stays as it is), then deflated.
// The option is accepted and ignored. The plain forms treat the bytes as one row of one channel.
int32_t KtnCompressImage(void* destination, int32_t destination_capacity, const void* pixels,
                         int32_t width, int32_t height, int32_t channels, uint32_t option);
int32_t KtnDecompressImage(void* pixels, const void* source, int32_t source_size, int32_t width,
                           int32_t height, int32_t channels);
int32_t KtnCompress(const void* source, int32_t source_size, void* destination,
                    int32_t destination_capacity, uint32_t option);
int32_t KtnDecompress(const void* source, int32_t source_size, void* destination,
                      int32_t destination_size);

// The operation tables the plug-ins hand out.
void FillZipInterface(CompressPlugInInterface& table);
void FillBzip2Interface(CompressPlugInInterface& table);
void FillLzmaInterface(CompressPlugInInterface& table);
void FillLzoInterface(CompressPlugInInterface& table);
void FillKtnInterface(CompressPlugInInterface& table);

// True when both buffers are set and both sizes are at least 1.
inline bool AreBuffersUsable(const void* source, int32_t source_size, const void* destination,
                             int32_t destination_size) {
    return source != nullptr && destination != nullptr && source_size > 0 && destination_size > 0;
}

}  // namespace qel::compress
