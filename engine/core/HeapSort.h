#pragma once
// The one sort of the engine: an in-place heap sort over raw items, ascending by a compare
// function. Every list sort goes through it. Equal items do not keep their former order.
#include <cstdint>

#include "engine/core/MethodBinding.h"

namespace qel {

// Compares the items at a and b (each item_size bytes): negative when the item at a goes before
// the one at b.
using HeapSortCompare = MethodBinding<int32_t(const void* a, const void* b, int32_t item_size)>;

// Sorts count items of item_size bytes at data. Does nothing for a null data pointer, an unset
// binding, a count below 2 or an item size of 0 or less. Needs one temporary item.
void HeapSort(void* data, int32_t count, int32_t item_size, const HeapSortCompare& compare);

}  // namespace qel
