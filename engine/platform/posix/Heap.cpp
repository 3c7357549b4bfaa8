#include "engine/platform/Heap.h"

#include <malloc.h>

namespace qel::platform {

namespace {

constexpr int kLargeBlock = 128 * 1024;
constexpr int kTopKept = 1024 * 1024;

}  // namespace

void KeepLargeBlocksApart() {
    // Setting either value stops the allocator from moving them by itself.
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
    mallopt(M_TRIM_THRESHOLD, kTopKept);
}

}  // namespace qel::platform
