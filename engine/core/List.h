#pragma once
// qel::List<T>: a growable array of plain values.
//
// Plain items (trivially copyable: pointers, numbers, colours) are copied, moved and compared as
// raw bytes. Items that bind to themselves, such as a rectangle whose Right and Bottom properties
// point back at the rectangle, cannot be copied as bytes without their properties pointing at the
// item they came from; such items are copy-constructed, assigned and destroyed in place, and
// compared with ==, so every item in the list is a value of its own. The list does not own what
// its items point to. The array holds at least count items: when an addition finds it full it
// grows to twice its slots (or to what the addition needs, when that is more), so that n additions
// reallocate it about log2(n) times; deletions never shrink it, SetCount below the count
// reallocates it to exactly that many, and it is freed when the last item goes. Refused indexes and
// missing items are reported by the result (false, -1) and change nothing; GetItem and Exchange do
// not test their indexes (callers keep them within 0..count-1). Not locked: one thread at a time.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/core/HeapSort.h"
#include "engine/core/MethodBinding.h"
#include "engine/core/Object.h"
#include "engine/core/Property.h"

namespace qel {

template <class T>
class List : public _Object {
    static constexpr bool kRawItems = std::is_trivially_copyable_v<T>;
    static_assert(kRawItems || (std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>),
                  "list items are plain bytes or copyable values");

public:
    // Compares two items: negative when the item at a goes first.
    using CompareBinding = MethodBinding<int32_t(const T* a, const T* b)>;

    List() {
        Count.template Bind<&List::GetCount, &List::SetCount>(this);
        Data.template Bind<&List::GetData>(this);
    }
    virtual ~List() { List::Clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Calls the compare binding stored by Sort.
    virtual int32_t CompareItems(const T* a, const T* b) { return compare(a, b); }

    // Appends a copy; gives its index (-1 when the array cannot grow).
    virtual int32_t Add(const T& item) {
        if (!Reserve(count + 1)) return -1;
        if constexpr (kRawItems) {
            std::memcpy(static_cast<void*>(items + count), &item, sizeof(T));
        } else {
            new (static_cast<void*>(items + count)) T(item);
        }
        return count++;
    }

    virtual void Clear() {
        DestroyItems(0, count);
        FreeArray();
        count = 0;
    }

    virtual bool Delete(int32_t index) {
        if (index < 0 || index >= count) return false;
        RemoveEntry(index);
        return true;
    }

    // Removes the last item equal to item (through Delete, so owning lists delete it).
    virtual bool DeleteValue(const T& item) {
        int32_t index = Find(item);
        return index >= 0 && Delete(index);
    }

    virtual void Exchange(int32_t a, int32_t b) {
        assert(a >= 0 && a < count && b >= 0 && b < count);
        if constexpr (!kRawItems) {
            T saved(items[a]);
            items[a] = items[b];
            items[b] = saved;
            return;
        }
        unsigned char saved[sizeof(T)];
        std::memcpy(saved, static_cast<const void*>(items + a), sizeof(T));
        std::memmove(static_cast<void*>(items + a), static_cast<const void*>(items + b), sizeof(T));
        std::memcpy(static_cast<void*>(items + b), saved, sizeof(T));
    }

    // A negative index counts as 0; an index at or past the count appends.
    virtual void Insert(int32_t index, const T& item) {
        if (index < 0) index = 0;
        if (index >= count) {
            Add(item);
            return;
        }
        if (!OpenGap(index)) return;
        if constexpr (kRawItems) {
            std::memcpy(static_cast<void*>(items + index), &item, sizeof(T));
        } else {
            items[index] = item;
        }
    }

    // Nothing when source equals target or lies outside the list; the target is clamped into it.
    virtual void Move(int32_t source, int32_t target) {
        if (source == target || source < 0 || source >= count) return;
        if (target < 0) target = 0;
        if (target > count - 1) target = count - 1;
        if constexpr (!kRawItems) {
            T saved(items[source]);
            if (source < target) {
                for (int32_t i = source; i < target; ++i) items[i] = items[i + 1];
            } else {
                for (int32_t i = source; i > target; --i) items[i] = items[i - 1];
            }
            items[target] = saved;
            return;
        }
        unsigned char saved[sizeof(T)];
        std::memcpy(saved, static_cast<const void*>(items + source), sizeof(T));
        if (source < target) {
            std::memmove(static_cast<void*>(items + source), static_cast<const void*>(items + source + 1),
                         sizeof(T) * static_cast<std::size_t>(target - source));
        } else {
            std::memmove(static_cast<void*>(items + target + 1), static_cast<const void*>(items + target),
                         sizeof(T) * static_cast<std::size_t>(source - target));
        }
        std::memcpy(static_cast<void*>(items + target), saved, sizeof(T));
    }

    // The index of the last equal item (byte for byte for plain items, else ==), or -1.
    virtual int32_t Find(const T& item) const {
        for (int32_t i = count - 1; i >= 0; --i) {
            if constexpr (kRawItems) {
                if (std::memcmp(static_cast<const void*>(items + i), &item, sizeof(T)) == 0) return i;
            } else {
                if (items[i] == item) return i;
            }
        }
        return -1;
    }

    virtual int32_t Append(const T& item) { return Add(item); }
    virtual int32_t Push(const T& item) { return Add(item); }

    // Stores the compare binding and sorts ascending with the engine's heap sort.
    virtual void Sort(CompareBinding binding) {
        compare = binding;
        if (!compare.IsSet()) return;
        if constexpr (kRawItems) {
            HeapSort(items, count, sizeof(T), HeapSortCompare(&List::HeapCompareItems, this));
        } else {
            SortValues();
        }
    }

    // n <= 0 clears; fewer items than the count reallocate the array to exactly n; more grow it
    // as additions do. New plain items are zero bytes, so that nothing reads memory that was never
    // written; other new items are default-constructed.
    virtual void SetCount(int32_t n) {
        if (n == count) return;
        if (n <= 0) {
            Clear();
            return;
        }
        if (n < count) {
            DestroyItems(n, count);
            count = n;
            Reallocate(n);
            return;
        }
        if (!Reserve(n)) return;
        if constexpr (kRawItems) {
            std::memset(static_cast<void*>(items + count), 0, sizeof(T) * static_cast<std::size_t>(n - count));
        } else {
            for (int32_t i = count; i < n; ++i) new (static_cast<void*>(items + i)) T();
        }
        count = n;
    }

    // The address of the item at index; the index is not tested.
    T* GetItem(int32_t index) const {
        assert(index >= 0 && index < count);
        return items + index;
    }
    int32_t GetCount() const { return count; }
    T* GetData() const { return items; }
    // The slots of the array: at least the count; 0 while there is no array.
    int32_t GetCapacity() const { return capacity; }

    // The item count; setting it runs SetCount.
    Property<int> Count;
    // The item array, read-only.
    Property<T*> Data;

protected:
    // Makes room for n items (n > 0): nothing when the array has n slots already, else it grows
    // to twice its slots, or to n when that is more. False (the array as it was) when it cannot.
    bool Reserve(int32_t n) {
        if (n <= capacity) return true;
        const int64_t doubled = int64_t(capacity) * 2;
        return Reallocate(doubled > n ? int32_t(std::min<int64_t>(doubled, INT32_MAX)) : n);
    }

    // Reallocates the array to exactly n slots (n > 0), keeping the first count items (count <= n).
    bool Reallocate(int32_t n) {
        std::size_t bytes = sizeof(T) * static_cast<std::size_t>(n);
        if constexpr (kRawItems) {
            void* grown = std::realloc(static_cast<void*>(items), bytes);
            if (grown == nullptr) return false;
            items = static_cast<T*>(grown);
        } else {
            T* grown = static_cast<T*>(std::malloc(bytes));
            if (grown == nullptr) return false;
            for (int32_t i = 0; i < count; ++i) new (static_cast<void*>(grown + i)) T(items[i]);
            DestroyItems(0, count);
            std::free(items);
            items = grown;
        }
        capacity = n;
        return true;
    }

    void FreeArray() {
        std::free(items);
        items = nullptr;
        capacity = 0;
    }

    // Makes room for one more item and moves the items from index on up one place. The slot at
    // index then holds the item that was there (a value to assign over, for non-plain items).
    bool OpenGap(int32_t index) {
        if (!Reserve(count + 1)) return false;
        if constexpr (kRawItems) {
            std::memmove(static_cast<void*>(items + index + 1), static_cast<const void*>(items + index),
                         sizeof(T) * static_cast<std::size_t>(count - index));
        } else {
            new (static_cast<void*>(items + count)) T(items[count - 1]);
            for (int32_t i = count - 1; i > index; --i) items[i] = items[i - 1];
        }
        ++count;
        return true;
    }

    // Removes the entry at a valid index; the array is freed with the last item.
    void RemoveEntry(int32_t index) {
        if constexpr (!kRawItems) {
            for (int32_t i = index; i + 1 < count; ++i) items[i] = items[i + 1];
            DestroyItems(count - 1, count);
        }
        --count;
        if (count == 0) {
            FreeArray();
            return;
        }
        if constexpr (kRawItems) {
            std::memmove(static_cast<void*>(items + index), static_cast<const void*>(items + index + 1),
                         sizeof(T) * static_cast<std::size_t>(count - index));
        }
    }

    // Runs the destructors of the items first..last-1 (nothing for plain items).
    void DestroyItems(int32_t first, int32_t last) {
        if constexpr (!kRawItems) {
            for (int32_t i = first; i < last; ++i) items[i].~T();
        }
    }

    int32_t count = 0;
    T* items = nullptr;
    int32_t capacity = 0;  // slots of items
    CompareBinding compare;

private:
    static int32_t HeapCompareItems(void* list, const void* a, const void* b, int32_t) {
        return static_cast<List*>(list)->CompareItems(static_cast<const T*>(a), static_cast<const T*>(b));
    }
    static int32_t HeapCompareItemAddresses(void* list, const void* a, const void* b, int32_t) {
        return static_cast<List*>(list)->CompareItems(*static_cast<T* const*>(a), *static_cast<T* const*>(b));
    }

    // Non-plain items: the heap sort orders their addresses, then the items are copied into a new
    // array in that order.
    void SortValues() {
        if (count < 2) return;
        std::size_t n = static_cast<std::size_t>(count);
        T** order = static_cast<T**>(std::malloc(sizeof(T*) * n));
        T* sorted = static_cast<T*>(std::malloc(sizeof(T) * n));
        if (order == nullptr || sorted == nullptr) {
            std::free(order);
            std::free(sorted);
            return;
        }
        for (int32_t i = 0; i < count; ++i) order[i] = items + i;
        HeapSort(order, count, sizeof(T*), HeapSortCompare(&List::HeapCompareItemAddresses, this));
        for (int32_t i = 0; i < count; ++i) new (static_cast<void*>(sorted + i)) T(*order[i]);
        std::free(order);
        DestroyItems(0, count);
        std::free(items);
        items = sorted;
        capacity = count;
    }
};

}  // namespace qel
