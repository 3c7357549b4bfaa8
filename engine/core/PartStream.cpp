/*
 * Presents a byte range of a parent stream as a stream of its own. The constructor clamps start
 * and size so that start plus size never passes INT64_MAX. Reads and writes then cut each count to
 * what lies between the offset and the window's end, and add start to reach the parent. Position
 * moves on only by what the parent reports done.
 */
#include "engine/core/PartStream.h"

namespace qel {

namespace {

// Offsets in a stream are signed 64-bit; a window never reaches past the largest one.
constexpr uint64_t kMaxOffset = uint64_t(INT64_MAX);

}  // namespace

// Example: a start of INT64_MAX - 5 with a size of 10 keeps a size of 5.
PartStream::PartStream(Stream* parent_in, uint64_t start_in, uint64_t size_in, bool read_only_in)
    : parent(parent_in),
      start(start_in > kMaxOffset ? kMaxOffset : start_in),
      size(size_in > kMaxOffset - start ? kMaxOffset - start : size_in),
      read_only(read_only_in) {}

void PartStream::SetPosition(int64_t new_position) {
    if (new_position < 0) new_position = 0;
    if (uint64_t(new_position) > size) new_position = int64_t(size);
    position = new_position;
}

// Example: with size 100, offset 90 and count 20 give 10, and offset 120 gives 0.
int32_t PartStream::CutToWindow(int64_t offset, int32_t count) const {
    uint64_t left = uint64_t(offset) < size ? size - uint64_t(offset) : 0;
    return uint64_t(count) > left ? int32_t(left) : count;
}

int32_t PartStream::Read(void* buffer, int32_t count) {
    int32_t got = ReadAt(position, buffer, count);
    if (got > 0) position += got;
    return got;
}

int32_t PartStream::ReadAt(int64_t offset, void* buffer, int32_t count) {
    if (parent == nullptr || count < 0 || offset < 0) return -1;
    count = CutToWindow(offset, count);
    if (count == 0) return 0;
    return parent->ReadAt(int64_t(start) + offset, buffer, count);
}

int32_t PartStream::Write(const void* buffer, int32_t count) {
    if (read_only || parent == nullptr || count < 0) return -1;
    parent->SetPosition(int64_t(start) + position);
    count = CutToWindow(position, count);
    int32_t put = parent->Write(buffer, count);
    if (put > 0) position += put;
    return put;
}

}  // namespace qel
