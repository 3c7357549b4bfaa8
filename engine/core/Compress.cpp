#include "engine/core/Compress.h"

#include <algorithm>
#include <vector>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/PlugInRegistry.h"

namespace qel {

namespace {

// The rows of the method table, by id; row 0 is not used.
const char16_t* const kMethodNames[kCompressAlgorithmCount] = {
    u"", u"Bzip2", u"Lzo", u"Lzma", u"Zip", u"RLE", u"KTN", u"PLX", u"Jpeg2000", u"VSRLE",
};

// Names outside the table that were asked for, each logged once.
std::vector<String>& GetUnknownNames() {
    static std::vector<String> names;
    return names;
}

// Width * height * channels, or 0 when a factor is below 1 or the product passes 32 bits.
int32_t GetImageSize(int32_t width, int32_t height, int32_t channels) {
    if (width < 1 || height < 1 || channels < 1) return 0;
    int64_t size = int64_t{width} * height;
    if (size > INT32_MAX) return 0;
    size *= channels;
    if (size > INT32_MAX) return 0;
    return static_cast<int32_t>(size);
}

// A written count is only believed when it lies within what the entry was given.
int32_t CheckWritten(int32_t written, int32_t capacity) {
    return written > 0 && written <= capacity ? written : 0;
}

int32_t CheckExact(int32_t written, int32_t size) {
    return written == size ? written : 0;
}

}  // namespace

int32_t GetCompressAlgorithmID(const String& name) {
    if (name.IsEmpty()) return CompressNone;
    for (int32_t id = 1; id < kCompressAlgorithmCount; ++id) {
        if (name == kMethodNames[id]) return id;
    }
    return CompressNone;
}

String GetCompressAlgorithmName(int32_t id) {
    if (id < 1 || id >= kCompressAlgorithmCount) return String(u"未知算法");
    return String(kMethodNames[id]);
}

int64_t GetDecompressLimit(int32_t id, int64_t packed_size) {
    if (packed_size < 0) packed_size = 0;
    // Bytes out per packed byte at best, plus a little for headers of tiny streams: a deflate
    // match of 258 bytes costs at least two bits (Zip, and KTN over it); an Lzo length byte of
    // zero adds 255; a Bzip2 block of at most 45.9 million bytes (its run coding of 900,000
    // bytes) needs more than 20 bytes; an Lzma match of 273 bytes costs a fraction of a bit, which
    // its probability model bounds near 1 in 7,000.
    int64_t per_byte = 0;
    switch (id) {
        case CompressZip:
        case CompressKTN: per_byte = 1032; break;
        case CompressLzo: per_byte = 256; break;
        case CompressBzip2: per_byte = 2300000; break;
        case CompressLzma: per_byte = 65536; break;
        default: return -1;
    }
    return packed_size * per_byte + 1024;
}

const CompressPlugInInterface* GetCompressInterface(const String& name) {
    if (GetCompressAlgorithmID(name) == CompressNone) {
        // A name from data must never pick a library of its own.
        std::vector<String>& unknown = GetUnknownNames();
        if (std::find(unknown.begin(), unknown.end(), name) == unknown.end()) {
            unknown.push_back(name);
            LogError(u"未知的压缩算法<%s>!", name);
        }
        return nullptr;
    }
    return LoadPlugInInterface(GetCompressRegistry(), u"Compress",
                               static_cast<uint32_t>(kCompressInterfaceVersion), name);
}

void ClearCompressInterfaces() {
    GetCompressRegistry().Clear();
    GetUnknownNames().clear();
}

int32_t Compress(const String& name, const void* source, int32_t source_size, void* destination,
                 int32_t destination_capacity, uint32_t option) {
    if (source == nullptr || source_size <= 0 || destination == nullptr ||
        destination_capacity <= 0) {
        return 0;
    }
    const CompressPlugInInterface* table = GetCompressInterface(name);
    if (table == nullptr || table->Compress == nullptr) return 0;
    return CheckWritten(
        table->Compress(source, source_size, destination, destination_capacity, option),
        destination_capacity);
}

int32_t Decompress(const String& name, const void* source, int32_t source_size, void* destination,
                   int32_t destination_size) {
    if (source == nullptr || source_size <= 0 || destination == nullptr || destination_size <= 0) {
        return 0;
    }
    const CompressPlugInInterface* table = GetCompressInterface(name);
    if (table == nullptr || table->Decompress == nullptr) return 0;
    return CheckExact(table->Decompress(source, source_size, destination, destination_size),
                      destination_size);
}

int32_t CompressImage(const String& name, void* destination, int32_t destination_capacity,
                      const void* pixels, int32_t width, int32_t height, int32_t channels,
                      uint32_t option) {
    if (destination == nullptr || destination_capacity <= 0 || pixels == nullptr) return 0;
    int32_t size = GetImageSize(width, height, channels);
    if (size == 0) return 0;
    const CompressPlugInInterface* table = GetCompressInterface(name);
    if (table == nullptr) return 0;
    int32_t written = 0;
    if (table->CompressImage != nullptr) {
        written = table->CompressImage(destination, destination_capacity, pixels, width, height,
                                       channels, option);
    } else if (table->Compress != nullptr) {
        written = table->Compress(pixels, size, destination, destination_capacity, option);
    }
    return CheckWritten(written, destination_capacity);
}

int32_t DecompressImage(const String& name, void* pixels, const void* source, int32_t source_size,
                        int32_t width, int32_t height, int32_t channels) {
    if (source == nullptr || source_size <= 0 || pixels == nullptr) return 0;
    int32_t size = GetImageSize(width, height, channels);
    if (size == 0) return 0;
    const CompressPlugInInterface* table = GetCompressInterface(name);
    if (table == nullptr) return 0;
    int32_t written = 0;
    if (table->DecompressImage != nullptr) {
        written = table->DecompressImage(pixels, source, source_size, width, height, channels);
    } else if (table->Decompress != nullptr) {
        written = table->Decompress(source, source_size, pixels, size);
    }
    return CheckExact(written, size);
}

}  // namespace qel
