#pragma once
// Objects by name over the engine's owning sorted index (qel::IndexObject): names compare with
// the case-sensitive ordinal String comparison and are found by binary search. This adapter only
// gives the lookups the engine needs: the object itself (or null), an add that refuses a name
// that is already there, and a walk in name order.

#include <memory>

#include "engine/core/IndexObject.h"
#include "engine/core/String.h"

namespace qel {

template <class V>
class VexaNameTable {
public:
    V* Find(const String& name) const
    {
        int32_t index = table.Find(name);
        return index >= 0 ? table.GetItem(index)->value : nullptr;
    }

    // Adds `object` under `name` and takes it; false (and `object` deleted) when the name is there.
    bool Add(const String& name, std::unique_ptr<V> object)
    {
        if (table.Find(name) >= 0) return false;
        return table.Add(name, object.release()) != nullptr;
    }

    int GetCount() const { return table.GetCount(); }
    // Calls visit(name, object) for each entry, in name order.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (int32_t i = 0; i < table.GetCount(); ++i) visit(table.GetItem(i)->key, *table.GetItem(i)->value);
    }
    void Clear() { table.Clear(); }

private:
    IndexObject<String, V> table;
};

} // namespace qel
