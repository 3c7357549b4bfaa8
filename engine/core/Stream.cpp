/*
 * Implements Stream's non-virtual helpers on top of each kind's Read, Write, position and size:
 * looping full transfers, positional reads and the string form. A string goes out as a 32-bit
 * count built byte by byte by PutU32, then its UTF-16 units, swapped on big-endian hosts. Reading
 * checks the count against GetRemaining before allocating, so a damaged count cannot make a reader
 * allocate more than the stream holds.
 */
#include "engine/core/Stream.h"

#include <bit>
#include <cstring>
#include <memory>

#include "engine/core/DataObject.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/String.h"

namespace qel {

namespace {

// One transfer of Read or Write takes at most this many bytes.
constexpr int64_t kMaxTransfer = int64_t(1) << 30;

// Stores the least significant byte first whatever the host's byte order; GetU32 reverses it.
void PutU32(unsigned char* bytes, uint32_t value) {
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
}

uint32_t GetU32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// UTF-16 units are stored little-endian; on a big-endian host they are swapped in place.
void SwapUnitsToHost(char16_t* units, int64_t count) {
    // if constexpr drops the loop on little-endian hosts, where the stream order already matches.
    if constexpr (std::endian::native == std::endian::big) {
        for (int64_t i = 0; i < count; ++i) units[i] = static_cast<char16_t>(units[i] << 8 | units[i] >> 8);
    } else {
        (void)units;
        (void)count;
    }
}

}  // namespace

int64_t Stream::Seek(int64_t offset, SeekOrigin origin) {
    switch (origin) {
        case SeekOrigin::Begin: SetPosition(offset); break;
        case SeekOrigin::End: SetPosition(GetSize() + offset); break;
        default: SetPosition(GetPosition() + offset); break;
    }
    return GetPosition();
}

int32_t Stream::ReadAt(int64_t offset, void* buffer, int32_t count) {
    if (offset < 0 || count < 0) return -1;
    int64_t saved = GetPosition();
    SetPosition(offset);
    // When the kind cannot reach offset, the position lands elsewhere; then nothing is read and 0
    // is returned.
    int32_t got = GetPosition() == offset ? Read(buffer, count) : 0;
    SetPosition(saved);
    return got;
}

int64_t Stream::GetRemaining() const {
    int64_t size = GetSize();
    int64_t position = GetPosition();
    if (size < 0 || position < 0) return -1;
    // A position past the end counts as 0 remaining, not a negative number.
    return position < size ? size - position : 0;
}

bool Stream::ReadAll(void* buffer, int64_t count) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        // Each pass asks for at most kMaxTransfer bytes, so the count fits Read's int32_t. A
        // result of 0 or -1 ends the loop with false, and the bytes already read stay in the
        // buffer.
        int32_t step = static_cast<int32_t>(count < kMaxTransfer ? count : kMaxTransfer);
        int32_t got = Read(bytes, step);
        if (got <= 0) return false;
        bytes += got;
        count -= got;
    }
    return true;
}

bool Stream::WriteAll(const void* buffer, int64_t count) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (count > 0) {
        int32_t step = static_cast<int32_t>(count < kMaxTransfer ? count : kMaxTransfer);
        int32_t put = Write(bytes, step);
        if (put <= 0) return false;
        bytes += put;
        count -= put;
    }
    return true;
}

void Stream::SkipToEnd() {
    int64_t size = GetSize();
    if (size >= 0) SetPosition(size);
}

bool Stream::ReadObject(DataObject* object) { return object != nullptr && object->LoadFromStream(this); }

bool Stream::WriteObject(DataObject* object) { return object != nullptr && object->SaveToStream(this); }

bool Stream::WriteString(const String& text) { return WriteUnits(text.GetText(), text.GetLength()); }

bool Stream::WriteText(const char16_t* text) { return WriteUnits(text, text != nullptr ? GetStrLen(text) : 0); }

bool Stream::WriteUnits(const char16_t* text, int32_t length) {
    unsigned char count[4];
    PutU32(count, static_cast<uint32_t>(length));
    // The count goes through a single Write, so a short write of its 4 bytes fails at once.
    if (Write(count, 4) != 4) return false;
    if (length == 0) return true;
    if constexpr (std::endian::native == std::endian::little) {
        return WriteAll(text, int64_t(length) * 2);
    } else {
        // A copy is swapped on big-endian hosts because text is const and belongs to the caller.
        std::unique_ptr<char16_t[]> swapped(new char16_t[length]);
        std::memcpy(swapped.get(), text, sizeof(char16_t) * length);
        SwapUnitsToHost(swapped.get(), length);
        return WriteAll(swapped.get(), int64_t(length) * 2);
    }
}

bool Stream::ReadCount(int32_t* count) {
    unsigned char bytes[4];
    if (Read(bytes, 4) != 4) return false;
    uint32_t value = GetU32(bytes);
    // Counts of 2^31 and more are negative in the signed form that every user keeps.
    int64_t remaining = value > 0 ? GetRemaining() : 0;
    // Example: a count of 10 needs 20 bytes. With 15 remaining, the stream moves to its end and
    // false is returned.
    if (value > 0x7FFFFFFFu || remaining < 0 || int64_t(value) * 2 > remaining) {
        LogInfo(u"流中字符串的长度<%u>超出剩余的数据<%lld>", value, remaining);
        SkipToEnd();
        return false;
    }
    *count = static_cast<int32_t>(value);
    return true;
}

int32_t Stream::ReadString(String& text) {
    int32_t count = 0;
    if (!ReadCount(&count)) return -1;
    if (count == 0) {
        text.Clear();
        return 0;
    }
    // Holds one extra unit for the terminator. If ReadAll fails, the unique_ptr frees the array
    // and text stays unchanged.
    std::unique_ptr<char16_t[]> units(new char16_t[size_t(count) + 1]);
    if (!ReadAll(units.get(), int64_t(count) * 2)) return -1;
    SwapUnitsToHost(units.get(), count);
    units[count] = 0;
    text.AttachPrivate(units.release(), count);
    return count;
}

int32_t Stream::ReadText(char16_t* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity <= 0) return -1;
    buffer[0] = 0;
    int32_t count = 0;
    if (!ReadCount(&count)) return -1;
    if (count == 0) return 0;
    // The count is already consumed, so a buffer that is too small leaves the stream at the start
    // of the units.
    if (count > capacity - 1) return -1;
    if (!ReadAll(buffer, int64_t(count) * 2)) {
        buffer[0] = 0;
        return -1;
    }
    SwapUnitsToHost(buffer, count);
    buffer[count] = 0;
    return count;
}

}  // namespace qel
