#pragma once
// qel::_IndexObject<K,V,F> and qel::IndexObject<K,V>: indexes whose values are objects that the
// index owns (see IndexData.h for the order, the search and the stream form).
//
// Every way an object leaves the index deletes it: Delete, DeleteAt, DeleteValue, Clear, the
// destructor, and Set or Change replacing it with another object. Null values are allowed and
// skipped when deleting; storing the same object again keeps it.
#include "engine/core/IndexData.h"

namespace qel {

template <class K, class V, class F>
class _IndexObject : public _IndexData<K, V*, F> {
    using Base = _IndexData<K, V*, F>;

public:
    ~_IndexObject() override { _IndexObject::Clear(); }

    void Set(const K& key, V* const& value) override {
        int32_t index = this->Find(key);
        if (index < 0) {
            this->Add(key, value);
        } else {
            Replace(this->entries.GetObject(index), value);
        }
    }
    int32_t Delete(const K& key) override {
        int32_t index = this->Find(key);
        if (index < 0) return -1;
        DeleteEntry(index);
        return 1;
    }
    bool DeleteValue(V* const& value) override {
        int32_t index = this->FindValue(value);
        if (index < 0) return false;
        DeleteEntry(index);
        return true;
    }
    bool DeleteAt(int32_t index) override {
        if (index < 0 || index >= this->GetCount()) return false;
        DeleteEntry(index);
        return true;
    }
    bool Change(const K& key, V* const& value) override {
        int32_t index = this->Find(key);
        if (index < 0) return false;
        Replace(this->entries.GetObject(index), value);
        return true;
    }
    // Deletes every value object from the last entry to the first, then the entries.
    void Clear() override {
        while (this->GetCount() > 0) DeleteEntry(this->GetCount() - 1);
        Base::Clear();
    }

private:
    static void Replace(F* entry, V* value) {
        V* old = entry->value;
        entry->value = value;
        if (old != value) delete old;
    }
    // The entry leaves the index before its object is deleted.
    void DeleteEntry(int32_t index) {
        F* entry = this->entries.GetObject(index);
        V* object = entry->value;
        entry->value = nullptr;
        this->entries.Delete(index);
        delete object;
    }
};

template <class K, class V>
class IndexObject : public _IndexObject<K, V, IndexFlagData<K, V*>> {};

}  // namespace qel
