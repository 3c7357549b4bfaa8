#pragma once
// The engine's maps: entries of a key and a value kept sorted by ascending key in an owning
// qel::ObjectList and searched by binary search.
//
// qel::_IndexData<K,V,F> holds entries of type F (members key and value, default-constructible);
// qel::IndexData<K,V> is the plain map over qel::IndexFlagData<K,V>. Keys compare three-way: a
// qel::String key by its Compare (UTF-16 units as unsigned numbers, case-sensitive, so "Key" sorts
// before "key"), other keys by < . Keys are unique when added through Set; Add and LoadFromStream
// do not test for an existing key, and equal keys then stand side by side.
//
// Stream form (SaveToStream, LoadFromStream): a little-endian signed 32-bit entry count, then each
// entry as the owner's save-item binding writes it (key, then value, in the binding's own form).
// The index is outside input when it is loaded: a count that is negative or larger than the bytes
// left in the stream fails with a log line before any entry is read.
//
// Misses answer -1 or false; nothing throws. Not locked: one thread at a time.
#include <cstdint>
#include <type_traits>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/MethodBinding.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectList.h"
#include "engine/core/Property.h"
#include "engine/core/Stream.h"

namespace qel {

// One entry of an index.
template <class K, class V>
struct IndexFlagData {
    K key{};
    V value{};
};

namespace index_detail {

// Three-way comparison of keys (and of values in DeleteValue).
template <class T>
int32_t Compare(const T& a, const T& b) {
    if constexpr (requires { a.Compare(b); }) {
        return a.Compare(b);
    } else {
        return a < b ? -1 : b < a ? 1 : 0;
    }
}

// The binary search of every index: compare(i) gives the sign of entry i against the sought key.
// Each pass probes both ends and the middle and narrows both ends. -1 when absent.
template <class CompareAt>
int32_t FindIndex(int32_t count, CompareAt compare) {
    int32_t lo = 0, hi = count - 1;
    while (lo <= hi) {
        if (compare(lo) == 0) return lo;
        if (compare(hi) == 0) return hi;
        int32_t mid = lo + (hi - lo) / 2;
        int32_t c = compare(mid);
        if (c == 0) return mid;
        if (c < 0) {
            lo = mid + 1;
            hi = hi - 1;
        } else {
            lo = lo + 1;
            hi = mid - 1;
        }
    }
    return -1;
}

// The position at which the sought key keeps the entries sorted; -1 only for an empty index.
template <class CompareAt>
int32_t FindInsertIndex(int32_t count, CompareAt compare) {
    int32_t lo = 0, hi = count - 1;
    while (lo <= hi) {
        if (compare(lo) >= 0) return lo;  // key <= entry lo
        if (compare(hi) <= 0) return hi + 1;  // key >= entry hi
        int32_t mid = lo + (hi - lo) / 2;
        int32_t c = compare(mid);
        if (c == 0) return mid;
        if (c > 0) {
            // Entry lo is smaller than the key, so mid > lo and mid - 1 is an entry.
            if (compare(mid - 1) <= 0) return mid;
            lo = lo + 1;
            hi = mid - 1;
        } else {
            // Entry hi is larger than the key, so mid < hi and mid + 1 is an entry.
            if (compare(mid + 1) >= 0) return mid + 1;
            hi = hi - 1;
            lo = mid + 1;
        }
    }
    return -1;
}

}  // namespace index_detail

template <class K, class V, class F>
class _IndexData : public _Object {
public:
    // Writes or fills the key and the value of one entry; false stops the save or the load.
    using ItemBinding = MethodBinding<bool(Stream* stream, K* key, V* value)>;

    _IndexData() { Count.template Bind<&_IndexData::GetCount>(this); }
    ~_IndexData() override = default;

    // Overwrites the value of an existing key, else adds the key.
    virtual void Set(const K& key, const V& value) {
        int32_t index = Find(key);
        if (index < 0) {
            Add(key, value);
        } else {
            entries.GetObject(index)->value = value;
        }
    }
    // -1 when no entry has the key; else removes the entry and gives 1.
    virtual int32_t Delete(const K& key) {
        int32_t index = Find(key);
        if (index < 0) return -1;
        entries.Delete(index);
        return 1;
    }
    // Removes the last entry whose value equals value; false when none does.
    virtual bool DeleteValue(const V& value) {
        int32_t index = FindValue(value);
        return index >= 0 && entries.Delete(index);
    }
    virtual bool DeleteAt(int32_t index) { return entries.Delete(index); }
    // Overwrites the value of an existing key; false when the key is absent.
    virtual bool Change(const K& key, const V& value) {
        int32_t index = Find(key);
        if (index < 0) return false;
        entries.GetObject(index)->value = value;
        return true;
    }
    virtual void Clear() { entries.Clear(); }

    // The index of an entry with the key, or -1.
    int32_t Find(const K& key) const {
        return index_detail::FindIndex(GetCount(), [&](int32_t i) { return CompareAt(i, key); });
    }
    // The index at which the key keeps the entries sorted (-1 for an empty index).
    int32_t FindInsertPos(const K& key) const {
        return index_detail::FindInsertIndex(GetCount(), [&](int32_t i) { return CompareAt(i, key); });
    }
    // Inserts a new entry at its sorted place, also beside an equal key, and gives it.
    F* Add(const K& key, const V& value) {
        int32_t position = FindInsertPos(key);
        F* entry = entries.InsertNew(position < 0 ? 0 : position);
        if (entry == nullptr) return nullptr;
        entry->key = key;
        entry->value = value;
        return entry;
    }
    // Copies the value of the key into out; false when absent.
    bool Get(const K& key, V& out) const {
        int32_t index = Find(key);
        if (index < 0) return false;
        out = entries.GetObject(index)->value;
        return true;
    }
    int32_t GetCount() const { return entries.GetCount(); }
    // The entry at index, in ascending key order; null outside the index.
    F* GetItem(int32_t index) const { return entries.GetObject(index); }

    // Writes the count and each entry through the save-item binding, in ascending key order.
    bool SaveToStream(Stream* stream) {
        if (stream == nullptr || !save_item.IsSet()) return false;
        int32_t count = GetCount();
        unsigned char bytes[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                  static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
        if (stream->Write(bytes, 4) != 4) return false;
        for (int32_t i = 0; i < count; ++i) {
            F* entry = entries.GetObject(i);
            if (!save_item(stream, &entry->key, &entry->value)) return false;
        }
        return true;
    }

    // Clears the index first, whatever follows; then reads the count and adds each entry that the
    // load-item binding fills. A failed load keeps the entries read before the failure.
    bool LoadFromStream(Stream* stream) {
        Clear();
        if (stream == nullptr || !load_item.IsSet()) return false;
        unsigned char bytes[4];
        if (stream->Read(bytes, 4) != 4) {
            LogInfo(u"索引表的条目数不完整");
            return false;
        }
        int32_t count = static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                                             uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
        // Every entry takes at least one byte, so a larger count cannot be real.
        int64_t remaining = stream->GetRemaining();
        if (count < 0 || remaining < 0 || count > remaining) {
            LogInfo(u"索引表的条目数<%d>超出流中剩余的数据<%lld>", count, remaining);
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            K key{};
            V value{};
            if (!load_item(stream, &key, &value)) return false;
            Add(key, value);
        }
        return true;
    }

    // The number of entries, read-only.
    Property<int> Count;
    // Both unset after construction; the owner sets them when it wants the stream form.
    ItemBinding save_item;
    ItemBinding load_item;

protected:
    int32_t CompareAt(int32_t index, const K& key) const {
        return index_detail::Compare(entries.GetObject(index)->key, key);
    }
    // The index of the last entry whose value equals value, or -1.
    int32_t FindValue(const V& value) const {
        for (int32_t i = GetCount() - 1; i >= 0; --i) {
            if (index_detail::Compare(entries.GetObject(i)->value, value) == 0) return i;
        }
        return -1;
    }

    ObjectList<F> entries;
};

template <class K, class V>
class IndexData : public _IndexData<K, V, IndexFlagData<K, V>> {};

}  // namespace qel
