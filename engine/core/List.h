#pragma once
// qel::List<T>: a growable array of plain values.
//
// Items are copied, moved and compared as raw bytes; the list runs no constructor, assignment or
// destructor of T, so T must be trivially copyable. The list does not own what its items point to.
// The array grows by exactly one item per insertion and is freed when the last item goes. Refused
// indexes and missing items are reported by the result (false, -1) and change nothing; GetItem and
// Exchange do not test their indexes (callers keep them within 0..count-1). Not locked: one thread
// at a time.
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/core/HeapSort.h"
#include "engine/core/MethodBinding.h"
#include "engine/core/Object.h"
#include "engine/core/Property.h"

namespace qel {

template <class T>
class List : public _Object {
    static_assert(std::is_trivially_copyable_v<T>, "list items are copied as raw bytes");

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
        if (!Resize(count + 1)) return -1;
        std::memcpy(static_cast<void*>(items + count), &item, sizeof(T));
        return count++;
    }

    virtual void Clear() {
        std::free(items);
        items = nullptr;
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
        std::memcpy(static_cast<void*>(items + index), &item, sizeof(T));
    }

    // Nothing when source equals target or lies outside the list; the target is clamped into it.
    virtual void Move(int32_t source, int32_t target) {
        if (source == target || source < 0 || source >= count) return;
        if (target < 0) target = 0;
        if (target > count - 1) target = count - 1;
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

    // The index of the last item equal byte for byte, or -1.
    virtual int32_t Find(const T& item) const {
        for (int32_t i = count - 1; i >= 0; --i) {
            if (std::memcmp(static_cast<const void*>(items + i), &item, sizeof(T)) == 0) return i;
        }
        return -1;
    }

    virtual int32_t Append(const T& item) { return Add(item); }
    virtual int32_t Push(const T& item) { return Add(item); }

    // Stores the compare binding and sorts ascending with the engine's heap sort.
    virtual void Sort(CompareBinding binding) {
        compare = binding;
        if (!compare.IsSet()) return;
        HeapSort(items, count, sizeof(T), HeapSortCompare(&List::HeapCompareItems, this));
    }

    // n <= 0 clears; otherwise the array takes exactly n items. New items are zero bytes, so that
    // nothing reads memory that was never written.
    virtual void SetCount(int32_t n) {
        if (n == count) return;
        if (n <= 0) {
            Clear();
            return;
        }
        int32_t old_count = count;
        if (!Resize(n)) return;
        if (n > old_count) {
            std::memset(static_cast<void*>(items + old_count), 0, sizeof(T) * static_cast<std::size_t>(n - old_count));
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

    // The item count; setting it runs SetCount.
    Property<int> Count;
    // The item array, read-only.
    Property<T*> Data;

protected:
    // Reallocates the array to exactly n items (n > 0), keeping its contents.
    bool Resize(int32_t n) {
        void* grown = std::realloc(static_cast<void*>(items), sizeof(T) * static_cast<std::size_t>(n));
        if (grown == nullptr) return false;
        items = static_cast<T*>(grown);
        return true;
    }

    // Grows the array by one and moves the items from index on up one place.
    bool OpenGap(int32_t index) {
        if (!Resize(count + 1)) return false;
        std::memmove(static_cast<void*>(items + index + 1), static_cast<const void*>(items + index),
                     sizeof(T) * static_cast<std::size_t>(count - index));
        ++count;
        return true;
    }

    // Removes the entry at a valid index; the array is freed with the last item.
    void RemoveEntry(int32_t index) {
        --count;
        if (count == 0) {
            std::free(items);
            items = nullptr;
            return;
        }
        std::memmove(static_cast<void*>(items + index), static_cast<const void*>(items + index + 1),
                     sizeof(T) * static_cast<std::size_t>(count - index));
    }

    int32_t count = 0;
    T* items = nullptr;
    CompareBinding compare;

private:
    static int32_t HeapCompareItems(void* list, const void* a, const void* b, int32_t) {
        return static_cast<List*>(list)->CompareItems(static_cast<const T*>(a), static_cast<const T*>(b));
    }
};

}  // namespace qel
