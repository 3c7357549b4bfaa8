#pragma once
// qel::MemStream: a stream over a heap buffer that it owns.
//
// A growable stream's size extends exactly to the last byte written; its buffer, when a write finds
// it full, grows to twice its bytes (or to what the write needs, when that is more), so that many
// small writes reallocate it about log2(size) times. A fixed one never grows and cuts writes at its
// end. Sizes are limited to 32 bits: a size, load or write that would pass 4 GiB is refused. An
// empty stream (no buffer) reads nothing, answers the position -1 and the size 0, and its first
// write allocates exactly what is written; Create, the loads and SetSize allocate exactly the size.
//
// Memory-block form (SaveToStream, LoadFromStream; little-endian): a 32-bit byte count, then the
// bytes.
#include <cstdint>

#include "engine/core/Stream.h"

namespace qel {

class MemStream : public Stream {
public:
    MemStream() = default;
    MemStream(int64_t size, bool fixed);
    ~MemStream() override;

    // Starts over with size zero bytes; false (and an empty stream) when size is negative, passes
    // 4 GiB or cannot be allocated.
    bool Create(int64_t size, bool fixed);
    // Frees the buffer; size, position and the fixed flag become 0.
    void Clear();

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int32_t ReadAt(int64_t offset, void* buffer, int32_t count) override;

    int64_t GetPosition() const override;
    // Clamped to 0..size; nothing without a buffer.
    void SetPosition(int64_t position) override;
    int64_t GetSize() const override;
    // Reallocates to size bytes (new bytes are zero) and clamps the position; nothing without a
    // buffer, on a fixed stream, or for a negative size. Size 0 empties the stream.
    void SetSize(int64_t size) override;

    // Reads a whole file; true only when all of it arrived (else the stream is empty).
    bool LoadFromFile(const char16_t* path);
    // Writes the memory-block form; true when the count and all bytes were written.
    bool SaveToStream(Stream* stream) const;
    // Reads the memory-block form; a count larger than the other stream still holds fails without
    // allocating it. On failure the stream is empty.
    bool LoadFromStream(Stream* stream);

    // The buffer (null while empty); valid until the stream next grows, shrinks or clears.
    void* GetBuffer() const { return buffer; }
    // The bytes of the buffer: at least the size; 0 while empty.
    int64_t GetCapacity() const { return int64_t(capacity); }
    bool IsFixedSize() const { return fixed_size; }
    // Hands the buffer over, cut to the size: the caller frees it with std::free. Null (nothing
    // handed, size 0) while empty. The stream is empty afterwards.
    unsigned char* ReleaseBuffer(uint32_t* size_out);

private:
    // The buffer takes exactly new_size bytes (new_size > 0), keeping what fits.
    bool Reallocate(uint64_t new_size);

    unsigned char* buffer = nullptr;
    uint64_t capacity = 0;  // bytes of buffer
    uint64_t size = 0;
    int64_t position = 0;
    bool fixed_size = false;
};

}  // namespace qel
