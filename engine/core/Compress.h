#pragma once
// The compression bridge: the engine packs and unpacks by named methods, each served by a plug-in
// library "Compress.<Method>.DLL" that is loaded on first use and asked for its version-3 table.
//
// Only the method names of the table below are ever turned into a library name; any other name
// (from an archive, a tree or a caller) is an unknown method and fails like a method without a
// plug-in. Names compare exactly, case-sensitively.
//
// Every working function returns the number of bytes written, 0 on failure. A decompression that
// gives other than the stated size fails. Failures of a method are logged once and remembered for
// the rest of the run. Main thread only: the registry takes no lock.
#include <cstdint>

#include "engine/core/PlugInInterface.h"
#include "engine/core/String.h"

namespace qel {

// Id 0 stands for no method (stored data).
enum CompressAlgorithm : int32_t {
    CompressNone = 0,
    CompressBzip2 = 1,
    CompressLzo = 2,
    CompressLzma = 3,
    CompressZip = 4,
    CompressRLE = 5,
    CompressKTN = 6,
    CompressPLX = 7,
    CompressJpeg2000 = 8,
    CompressVSRLE = 9,
};
constexpr int32_t kCompressAlgorithmCount = 10;

// The id of a method name: 0 for the empty name and for a name not in the table.
int32_t GetCompressAlgorithmID(const String& name);
// The name of ids 1 to 9; "未知算法" for any other id.
String GetCompressAlgorithmName(int32_t id);

// The most bytes that the method (by id) can give from packed_size packed bytes, from the limits of
// the method's own format (generous: never below what a real packer can reach), so that a damaged
// entry declaring far more than its packed bytes can hold is refused before its memory is taken.
// -1 when the method's format sets no known bound.
int64_t GetDecompressLimit(int32_t id, int64_t packed_size);

// The method's table, loading its plug-in on the first request; null for an unknown method or a
// plug-in that failed (remembered). The registry owns the table.
const CompressPlugInInterface* GetCompressInterface(const String& name);
// Forgets every method and frees the tables (at program end; plug-ins stay loaded until the host
// unloads them).
void ClearCompressInterfaces();

int32_t Compress(const String& name, const void* source, int32_t source_size, void* destination,
                 int32_t destination_capacity, uint32_t option);
int32_t Decompress(const String& name, const void* source, int32_t source_size, void* destination,
                   int32_t destination_size);
// Pixels are width * height * channels bytes. A plug-in without image entries is asked through its
// plain entries with that size.
int32_t CompressImage(const String& name, void* destination, int32_t destination_capacity,
                      const void* pixels, int32_t width, int32_t height, int32_t channels,
                      uint32_t option);
int32_t DecompressImage(const String& name, void* pixels, const void* source, int32_t source_size,
                        int32_t width, int32_t height, int32_t channels);

}  // namespace qel
