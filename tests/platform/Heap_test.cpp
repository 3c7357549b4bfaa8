#include "engine/platform/Heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// Resident pages of this process, in bytes (the second field of statm, in pages of 4 KiB).
long ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * 4096;
}

// Blocks the optimiser cannot drop: each is filled and seen from outside.
void* volatile seen = nullptr;

void* Touched(std::size_t size, int fill) {
    void* block = std::malloc(size);
    if (block != nullptr) std::memset(block, fill, size);
    seen = block;
    return block;
}

}  // namespace

// Picture layers and their textures are blocks of a few hundred KiB that come and go with the
// screens, while small blocks made meanwhile stay. Freed, the large ones must leave the process,
// even after a larger block was freed before them (which moves the allocator's own limit up).
TEST(Heap, FreedLargeBlocksLeaveTheProcess) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed blocks in quarantine";
#endif
    qel::platform::KeepLargeBlocksApart();
    std::free(Touched(8u << 20, 1));

    constexpr int kBlocks = 48;
    constexpr std::size_t kBlock = 256u << 10;
    std::vector<void*> large, small;
    for (int i = 0; i < kBlocks; ++i) {
        large.push_back(Touched(kBlock, i + 1));
        small.push_back(Touched(64, i));  // stays in use above the large block
    }
    for (void* block : large) ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(large[kBlocks - 1])[kBlock - 1], kBlocks);
    const long full = ResidentBytes();
    for (void* block : large) std::free(block);
    const long after = ResidentBytes();
    for (void* block : small) std::free(block);
    // 12 MiB were freed; allow for pages the test itself touches meanwhile.
    EXPECT_GE(full - after, long(kBlocks * kBlock) * 3 / 4) << "resident before " << full << ", after " << after;
}
