/*
 * Wraps libbz2's one-shot buffer calls as the bzip2 pair of the compression plug-ins and puts them
 * into the operation table. Both reject unusable buffers first, pass the destination size to
 * libbz2 as an in/out length, and return the bytes written, or 0 for any library error.
 */
#include <bzlib.h>

#include "plugins/compress/Codecs.h"

namespace qel::compress {

namespace {
// Blocks of 900k, the largest size bzip2 allows. This gives the best ratio for the most memory.
constexpr int kBlockSize100k = 9;
}

int32_t Bzip2Compress(const void* source, int32_t source_size, void* destination,
                      int32_t destination_capacity, uint32_t /*option*/) {
    if (!AreBuffersUsable(source, source_size, destination, destination_capacity)) return 0;
    // libbz2 replaces this with the bytes it produced. Output that would not fit ends in an error,
    // so the result is 0.
    unsigned int written = static_cast<unsigned int>(destination_capacity);
    int result = BZ2_bzBuffToBuffCompress(
        static_cast<char*>(destination), &written,
        const_cast<char*>(static_cast<const char*>(source)),
        static_cast<unsigned int>(source_size), kBlockSize100k, 0, 0);
    return result == BZ_OK ? static_cast<int32_t>(written) : 0;
}

int32_t Bzip2Decompress(const void* source, int32_t source_size, void* destination,
                        int32_t destination_size) {
    if (!AreBuffersUsable(source, source_size, destination, destination_size)) return 0;
    unsigned int written = static_cast<unsigned int>(destination_size);
    int result = BZ2_bzBuffToBuffDecompress(
        static_cast<char*>(destination), &written,
        const_cast<char*>(static_cast<const char*>(source)),
        static_cast<unsigned int>(source_size), 0, 0);
    // A stream that decodes to fewer bytes than asked also fails. For example, 900 bytes decoded
    // into a 1000-byte destination gives 0.
    if (result != BZ_OK || written != static_cast<unsigned int>(destination_size)) return 0;
    return destination_size;
}

// Only the two operations are set; the rest of the table is left as it was.
void FillBzip2Interface(CompressPlugInInterface& table) {
    table.Compress = Bzip2Compress;
    table.Decompress = Bzip2Decompress;
}

}  // namespace qel::compress
