/*
 * Compresses and decompresses whole buffers in zlib's format through its one-call functions at the
 * default level.
 */
#include <zlib.h>

#include "plugins/compress/Codecs.h"

namespace qel::compress {

int32_t ZipCompress(const void* source, int32_t source_size, void* destination,
                    int32_t destination_capacity, uint32_t /*option*/) {
    if (!AreBuffersUsable(source, source_size, destination, destination_capacity)) return 0;
    // written carries the capacity in and the packed length out; with too little room compress2
    // fails and the call returns 0.
    uLongf written = static_cast<uLongf>(destination_capacity);
    int result = compress2(static_cast<Bytef*>(destination), &written,
                           static_cast<const Bytef*>(source), static_cast<uLong>(source_size),
                           Z_DEFAULT_COMPRESSION);
    return result == Z_OK ? static_cast<int32_t>(written) : 0;
}

int32_t ZipDecompress(const void* source, int32_t source_size, void* destination,
                      int32_t destination_size) {
    if (!AreBuffersUsable(source, source_size, destination, destination_size)) return 0;
    uLongf written = static_cast<uLongf>(destination_size);
    // read tells uncompress2 how much input there is to take.
    uLong read = static_cast<uLong>(source_size);
    int result = uncompress2(static_cast<Bytef*>(destination), &written,
                             static_cast<const Bytef*>(source), &read);
    // The stream must decode to exactly destination_size bytes, so a caller has to know the
    // unpacked size beforehand.
    if (result != Z_OK || written != static_cast<uLongf>(destination_size)) return 0;
    return destination_size;
}

void FillZipInterface(CompressPlugInInterface& table) {
    table.Compress = ZipCompress;
    table.Decompress = ZipDecompress;
}

}  // namespace qel::compress
