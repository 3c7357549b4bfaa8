#pragma once
// The one sort of the engine: an in-place heap sort over raw items, ascending by a compare
// function. Every list sort goes through it. Equal items do not keep their former order.
#include <cstdint>

namespace qel {

// Compares the items at a and b (each item_size bytes) for the bound object: negative when the
// item at a goes before the one at b.
using HeapSortFunction = int32_t (*)(void* object, const void* a, const void* b, int32_t item_size);

// Sorts count items of item_size bytes at data. Does nothing for a null data pointer, a null
// function, a count below 2 or an item size of 0 or less. Needs one temporary item.
void HeapSort(void* data, int32_t count, int32_t item_size, HeapSortFunction function, void* object);

}  // namespace qel
