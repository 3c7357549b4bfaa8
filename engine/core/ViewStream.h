#pragma once
// qel::ViewStream: a read-only stream over bytes that someone else owns, for a reader that needs a
// stream over bytes already in memory (a stored value, a file read whole) without a copy of them.
// The bytes must stay in place and unchanged while the stream is used. Writes and size changes are
// refused; the position is clamped to 0..size.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/Stream.h"

namespace qel {

class ViewStream : public Stream {
public:
    ViewStream(const void* bytes, int64_t size)
        : bytes_(static_cast<const uint8_t*>(bytes)), size_(bytes != nullptr && size > 0 ? size : 0) {}

    int32_t Read(void* buffer, int32_t count) override {
        int32_t got = ReadAt(position_, buffer, count);
        if (got > 0) position_ += got;
        return got;
    }
    int32_t Write(const void*, int32_t) override { return -1; }
    int32_t ReadAt(int64_t offset, void* buffer, int32_t count) override {
        if (count < 0 || offset < 0) return -1;
        if (offset >= size_) return 0;
        count = int32_t(std::min<int64_t>(count, size_ - offset));
        std::memcpy(buffer, bytes_ + offset, size_t(count));
        return count;
    }

    int64_t GetPosition() const override { return position_; }
    void SetPosition(int64_t position) override { position_ = std::clamp<int64_t>(position, 0, size_); }
    int64_t GetSize() const override { return size_; }
    void SetSize(int64_t) override {}

private:
    const uint8_t* bytes_;
    int64_t size_;
    int64_t position_ = 0;
};

}  // namespace qel
