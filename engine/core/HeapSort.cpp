#include "engine/core/HeapSort.h"

#include <cstring>
#include <memory>

namespace qel {
namespace {

struct Heap {
    unsigned char* data;
    int32_t item_size;
    const HeapSortCompare& compare;
    unsigned char* saved;

    unsigned char* At(int32_t index) const { return data + static_cast<std::size_t>(index) * item_size; }
    int32_t Compare(const void* a, const void* b) const { return compare(a, b, item_size); }

    // Moves the item at position down the max-heap that ends at last.
    void SiftDown(int32_t position, int32_t last) const {
        std::memcpy(saved, At(position), item_size);
        // Children are 2p + 1 and 2p + 2; 64-bit so that large heaps cannot overflow.
        int64_t child = 2 * static_cast<int64_t>(position) + 1;
        while (child <= last) {
            if (child < last && Compare(At(child), At(child + 1)) < 0) ++child;
            if (Compare(saved, At(child)) >= 0) break;
            std::memcpy(At(position), At(child), item_size);
            position = static_cast<int32_t>(child);
            child = 2 * child + 1;
        }
        std::memcpy(At(position), saved, item_size);
    }
};

}  // namespace

void HeapSort(void* data, int32_t count, int32_t item_size, const HeapSortCompare& compare) {
    if (data == nullptr || !compare.IsSet() || count < 2 || item_size <= 0) return;
    std::unique_ptr<unsigned char[]> saved(new unsigned char[item_size]);
    Heap heap{static_cast<unsigned char*>(data), item_size, compare, saved.get()};
    for (int32_t n = count / 2 - 1; n >= 0; --n) heap.SiftDown(n, count - 1);
    for (int32_t n = count - 1; n >= 1; --n) {
        // The one temporary item serves the swap too: SiftDown refills it first.
        std::memcpy(saved.get(), heap.At(0), item_size);
        std::memcpy(heap.At(0), heap.At(n), item_size);
        std::memcpy(heap.At(n), saved.get(), item_size);
        heap.SiftDown(0, n - 1);
    }
}

}  // namespace qel
