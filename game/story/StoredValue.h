#pragma once
// A walk over the bytes of one stored value of the player's files (a node's value in "Game.TDF"
// or "Config.TDF"), which tells whether counts, lengths and strings stand whole inside it and
// whether they fill it exactly. Nothing is copied: the walk only steps over the bytes.
#include <cstddef>
#include <cstdint>

#include "engine/core/TDFNode.h"
#include "game/story/LittleEndian.h"

namespace avg {

class StoredValue {
public:
    explicit StoredValue(const qel::TDFNode& node)
        : bytes_(node.GetValueBytes()), size_(node.GetValueSize() > 0 ? size_t(node.GetValueSize()) : 0) {}

    // A little-endian 32-bit value; false (nothing taken) when fewer than 4 bytes are left.
    bool Int32(int32_t& value) {
        if (Left() < 4) return false;
        value = ReadInt32LE(bytes_ + at_);
        at_ += 4;
        return true;
    }

    // A stream string (a u32 count of UTF-16 units, then the units) stepped over; false when its
    // count or its units pass the value's end.
    bool SkipString() {
        int32_t count = 0;
        if (!Int32(count)) return false;
        const uint32_t units = uint32_t(count);
        if (units > 0x7FFFFFFFu || uint64_t(units) * 2 > Left()) return false;
        at_ += size_t(units) * 2;
        return true;
    }

    // True when every byte of the value was taken.
    bool AtEnd() const { return at_ == size_; }
    size_t Left() const { return size_ - at_; }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace avg
