#pragma once
// qel::OnlyList<T>: a sorted set of unique fixed-size values (the record of read messages keeps
// its 16-byte message ids in one). Values compare byte for byte over the whole T as unsigned
// bytes, the first byte most significant, so T must be trivially copyable. Not locked.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/core/IndexData.h"

namespace qel {

template <class T>
struct OnlyFlagData {
    static_assert(std::is_trivially_copyable_v<T>, "set values compare as raw bytes");
    T value{};
};

template <class T>
class OnlyList {
public:
    OnlyList() { Count.template Bind<&OnlyList::GetCount>(this); }
    virtual ~OnlyList() = default;
    OnlyList(const OnlyList&) = delete;
    OnlyList& operator=(const OnlyList&) = delete;

    // Adds value at its sorted place unless present. Gives the index of the value already there,
    // or the position computed for the new one (-1 when the set was empty).
    int32_t Add(const T& value) {
        int32_t index = Find(value);
        if (index >= 0) return index;
        int32_t position = FindInsertPos(value);
        OnlyFlagData<T>* entry = entries.InsertNew(position < 0 ? 0 : position);
        if (entry != nullptr) std::memcpy(static_cast<void*>(&entry->value), static_cast<const void*>(&value), sizeof(T));
        return position;
    }
    int32_t Find(const T& value) const {
        return index_detail::FindIndex(GetCount(), [&](int32_t i) { return CompareAt(i, value); });
    }
    int32_t FindInsertPos(const T& value) const {
        return index_detail::FindInsertIndex(GetCount(), [&](int32_t i) { return CompareAt(i, value); });
    }
    void Clear() { entries.Clear(); }
    int32_t GetCount() const { return entries.GetCount(); }
    // The value at index, in ascending order; null outside the set.
    const T* GetItem(int32_t index) const {
        const OnlyFlagData<T>* entry = entries.GetObject(index);
        return entry != nullptr ? &entry->value : nullptr;
    }

    // The number of values, read-only.
    Property<int> Count;

private:
    int32_t CompareAt(int32_t index, const T& value) const {
        return std::memcmp(static_cast<const void*>(&entries.GetObject(index)->value), static_cast<const void*>(&value),
                           sizeof(T));
    }

    ObjectList<OnlyFlagData<T>> entries;
};

}  // namespace qel
