#pragma once
// qel::PartStream: a window of size bytes at start in a parent stream (the archive reader hands
// out stored files this way, without copying).
//
// The parent is not owned and must outlive the window. The window keeps its own position and
// reads its parent with ReadAt, which leaves the parent's position alone: windows on one parent
// may be read from different threads when the parent's ReadAt allows it (file and memory
// streams). Writes go through the parent's position and are for one thread only; a read-only
// window refuses them. The size cannot be set.
#include <cstdint>

#include "engine/core/Stream.h"

namespace qel {

class PartStream : public Stream {
public:
    PartStream(Stream* parent, uint64_t start, uint64_t size, bool read_only);

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int32_t ReadAt(int64_t offset, void* buffer, int32_t count) override;

    int64_t GetPosition() const override { return position; }
    // Clamped to 0..size.
    void SetPosition(int64_t position) override;
    int64_t GetSize() const override { return int64_t(size); }
    void SetSize(int64_t) override {}

    Stream* GetParent() const { return parent; }
    uint64_t GetStart() const { return start; }
    bool IsReadOnly() const { return read_only; }

private:
    // Cuts count to what the window holds from offset.
    int32_t CutToWindow(int64_t offset, int32_t count) const;

    Stream* parent;
    uint64_t start;
    uint64_t size;
    int64_t position = 0;
    bool read_only;
};

}  // namespace qel
