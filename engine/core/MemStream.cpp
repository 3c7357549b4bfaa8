/*
 * An in-memory byte stream: one realloc'd buffer with a size, a capacity that may be larger, and a
 * read/write position, capped at 0xFFFFFFFF bytes. Writes past the end lengthen the stream and
 * grow the capacity by doubling, unless the stream was made fixed, when they are cut at the end
 * instead. A null buffer stands for the empty stream: reads give 0, the position reads -1, and the
 * first write allocates. ReleaseBuffer hands the realloc'd block to the caller, and SaveToStream
 * and LoadFromStream frame the bytes with a 4-byte little-endian length.
 */
#include "engine/core/MemStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/FileStream.h"
#include "engine/core/LogFrontEnds.h"

namespace qel {

namespace {

// The cap keeps every size within 32 bits, which the uint32_t lengths of ReleaseBuffer and
// SaveToStream rely on.
constexpr uint64_t kMaxSize = 0xFFFFFFFFu;

}  // namespace

MemStream::MemStream(int64_t size_in, bool fixed) { Create(size_in, fixed); }

MemStream::~MemStream() { Clear(); }

bool MemStream::Create(int64_t size_in, bool fixed) {
    Clear();
    // A negative or oversized request leaves the stream cleared and fails.
    if (size_in < 0 || uint64_t(size_in) > kMaxSize) return false;
    fixed_size = fixed;
    // A zero size keeps the buffer null while the fixed flag stays set.
    if (size_in == 0) return true;
    if (!Reallocate(uint64_t(size_in))) {
        fixed_size = false;
        return false;
    }
    // Zero-filled, so reads before any write see zeros.
    std::memset(buffer, 0, size_t(size_in));
    size = uint64_t(size_in);
    return true;
}

void MemStream::Clear() {
    std::free(buffer);
    buffer = nullptr;
    capacity = 0;
    size = 0;
    position = 0;
    fixed_size = false;
}

unsigned char* MemStream::ReleaseBuffer(uint32_t* size_out) {
    unsigned char* taken = nullptr;
    uint32_t taken_size = 0;
    if (buffer != nullptr && size > 0) {
        // The bytes past the size go back first; a buffer that cannot shrink is handed as it is.
        if (capacity > size) Reallocate(size);
        taken = buffer;
        taken_size = uint32_t(size);
        buffer = nullptr;
    }
    // The buffer pointer was nulled above, so Clear frees nothing the caller now owns.
    Clear();
    if (size_out != nullptr) *size_out = taken_size;
    return taken;
}

bool MemStream::Reallocate(uint64_t new_size) {
    void* grown = std::realloc(buffer, size_t(new_size));
    if (grown == nullptr) return false;
    buffer = static_cast<unsigned char*>(grown);
    capacity = new_size;
    return true;
}

int32_t MemStream::Read(void* out, int32_t count) {
    int32_t got = ReadAt(position, out, count);
    if (got > 0) position += got;
    return got;
}

int32_t MemStream::ReadAt(int64_t offset, void* out, int32_t count) {
    if (count < 0 || offset < 0) return -1;
    // Reading at or past the end gives 0 (no data), unlike -1 for bad arguments.
    if (buffer == nullptr || uint64_t(offset) >= size) return 0;
    uint64_t left = size - uint64_t(offset);
    if (uint64_t(count) > left) count = int32_t(left);
    std::memcpy(out, buffer + offset, size_t(count));
    return count;
}

int32_t MemStream::Write(const void* data, int32_t count) {
    if (count < 0) return -1;
    if (buffer == nullptr) {
        // The first write allocates exactly what it writes, fixed or not.
        if (count == 0) return 0;
        if (!Reallocate(uint64_t(count))) return -1;
        std::memcpy(buffer, data, size_t(count));
        size = uint64_t(count);
        position = count;
        return count;
    }
    // Position never exceeds size (SetPosition and SetSize clamp it), so this cannot wrap.
    uint64_t left = size - uint64_t(position);
    if (fixed_size) {
        if (uint64_t(count) > left) count = int32_t(left);
    } else if (left < uint64_t(count)) {
        uint64_t new_size = uint64_t(position) + uint64_t(count);
        if (new_size > kMaxSize) return -1;
        // The capacity is doubled but kept between what is needed and the cap: capacity 100,
        // position 90, count 30 gives new_size 120 and a reallocation to 200. Otherwise only the
        // size moves.
        if (new_size > capacity && !Reallocate(std::clamp(capacity * 2, new_size, kMaxSize))) return -1;
        size = new_size;
    }
    if (count > 0) {
        std::memcpy(buffer + position, data, size_t(count));
        position += count;
    }
    return count;
}

int64_t MemStream::GetPosition() const { return buffer != nullptr ? position : -1; }

void MemStream::SetPosition(int64_t new_position) {
    if (buffer == nullptr) return;
    if (new_position < 0) new_position = 0;
    if (uint64_t(new_position) > size) new_position = int64_t(size);
    position = new_position;
}

int64_t MemStream::GetSize() const { return buffer != nullptr ? int64_t(size) : 0; }

void MemStream::SetSize(int64_t new_size) {
    // Fixed streams and empty streams ignore size changes.
    if (buffer == nullptr || fixed_size || new_size < 0 || uint64_t(new_size) == size) return;
    if (uint64_t(new_size) > kMaxSize) return;
    if (new_size == 0) {
        Clear();
        return;
    }
    if (!Reallocate(uint64_t(new_size))) return;
    // Growing zero-fills the new tail; shrinking pulls the position back to the new end.
    if (uint64_t(new_size) > size) std::memset(buffer + size, 0, size_t(uint64_t(new_size) - size));
    size = uint64_t(new_size);
    if (uint64_t(position) > size) position = int64_t(size);
}

bool MemStream::LoadFromFile(const char16_t* path) {
    FileStream file;
    if (!file.Open(path, kFileOpenRead)) {
        Clear();
        return false;
    }
    Clear();
    int64_t file_size = file.GetSize();
    if (file_size < 0 || uint64_t(file_size) > kMaxSize) {
        // The stream is left empty, since it was cleared above.
        LogError(u"文件<%s>太大，无法读入内存", path);
        return false;
    }
    if (file_size == 0) return true;
    if (!Reallocate(uint64_t(file_size))) return false;
    size = uint64_t(file_size);
    // A short read drops the partial buffer.
    if (!file.ReadAll(buffer, file_size)) {
        Clear();
        return false;
    }
    return true;
}

bool MemStream::SaveToStream(Stream* stream) const {
    if (stream == nullptr) return false;
    uint32_t count = static_cast<uint32_t>(buffer != nullptr ? size : 0);
    // Length prefix, low byte first: 300 bytes are written as 2C 01 00 00.
    unsigned char bytes[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                              static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
    if (stream->Write(bytes, 4) != 4) return false;
    return count == 0 || stream->WriteAll(buffer, count);
}

bool MemStream::LoadFromStream(Stream* stream) {
    Clear();
    if (stream == nullptr) return false;
    unsigned char bytes[4];
    if (stream->Read(bytes, 4) != 4) return false;
    uint32_t count = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    if (count == 0) return true;
    int64_t remaining = stream->GetRemaining();
    // A count larger than what the source still holds fails before anything is allocated, so a
    // damaged prefix cannot request up to 4 GiB.
    if (remaining < 0 || int64_t(count) > remaining) {
        LogInfo(u"内存块的长度<%u>超出流中剩余的数据<%lld>", count, remaining);
        stream->SkipToEnd();
        return false;
    }
    if (!Reallocate(count)) return false;
    size = count;
    if (!stream->ReadAll(buffer, count)) {
        Clear();
        return false;
    }
    return true;
}

}  // namespace qel
