/*
 * Compresses and decompresses whole buffers with LZO1X-1 through liblzo2, which is set up once on
 * first use. Compression writes straight into the caller's buffer when it can hold the worst case,
 * and into a temporary buffer otherwise. Decompression checks every read and write against the
 * given sizes.
 */
#include <lzo/lzo1x.h>

#include <cstring>
#include <memory>
#include <new>

#include "plugins/compress/Codecs.h"

namespace qel::compress {

namespace {

bool IsLzoReady() {
    // A function-local static runs lzo_init only once, and a failure is kept, so every later call
    // returns 0.
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

// The most that LZO1X-1 can write for that many bytes.
size_t GetLzoBound(size_t size) {
    // For 1000 bytes: 1000 + 62 + 64 + 3 = 1129.
    return size + size / 16 + 64 + 3;
}

}  // namespace

int32_t LzoCompress(const void* source, int32_t source_size, void* destination,
                    int32_t destination_capacity, uint32_t /*option*/) {
    if (!AreBuffersUsable(source, source_size, destination, destination_capacity)) return 0;
    if (!IsLzoReady()) return 0;
    // The compressor's scratch memory, freed when the call returns.
    std::unique_ptr<unsigned char[]> work(new (std::nothrow) unsigned char[LZO1X_1_MEM_COMPRESS]);
    if (!work) return 0;
    // The compressor does not check the room it writes into: it gets a buffer of its worst case,
    // and the result is copied only when it fits the caller's capacity.
    size_t bound = GetLzoBound(static_cast<size_t>(source_size));
    std::unique_ptr<unsigned char[]> staged;
    unsigned char* out = static_cast<unsigned char*>(destination);
    if (static_cast<size_t>(destination_capacity) < bound) {
        staged.reset(new (std::nothrow) unsigned char[bound]);
        if (!staged) return 0;
        out = staged.get();
    }
    lzo_uint written = 0;
    int result = lzo1x_1_compress(static_cast<const unsigned char*>(source),
                                  static_cast<lzo_uint>(source_size), out, &written, work.get());
    // Example: 1000 bytes with a capacity of 500 are staged in 1129 bytes and give 0 unless they
    // pack to 500 or fewer.
    if (result != LZO_E_OK || written > static_cast<lzo_uint>(destination_capacity)) return 0;
    if (staged) std::memcpy(destination, staged.get(), written);
    return static_cast<int32_t>(written);
}

int32_t LzoDecompress(const void* source, int32_t source_size, void* destination,
                      int32_t destination_size) {
    if (!AreBuffersUsable(source, source_size, destination, destination_size)) return 0;
    if (!IsLzoReady()) return 0;
    // written goes in as the room in destination and comes back as the number of bytes decoded.
    lzo_uint written = static_cast<lzo_uint>(destination_size);
    int result = lzo1x_decompress_safe(static_cast<const unsigned char*>(source),
                                       static_cast<lzo_uint>(source_size),
                                       static_cast<unsigned char*>(destination), &written, nullptr);
    if (result != LZO_E_OK || written != static_cast<lzo_uint>(destination_size)) return 0;
    return destination_size;
}

void FillLzoInterface(CompressPlugInInterface& table) {
    table.Compress = LzoCompress;
    table.Decompress = LzoDecompress;
}

}  // namespace qel::compress
