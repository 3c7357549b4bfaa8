#pragma once
// Objects by name, sorted with the case-sensitive ordinal String comparison and searched by
// binary search; the table owns its objects.
// TODO: IndexObject<String,V> once the sorted index containers stand on main.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/String.h"

namespace qel {

template <class V>
class VexaNameTable {
public:
    V* Find(const String& name) const
    {
        auto it = LowerBound(name);
        return it != entries.end() && it->first.Compare(name) == 0 ? it->second.get() : nullptr;
    }

    // Adds `object` under `name` and takes it; false (and `object` deleted) when the name is there.
    bool Add(const String& name, std::unique_ptr<V> object)
    {
        auto it = LowerBound(name);
        if (it != entries.end() && it->first.Compare(name) == 0) return false;
        entries.emplace(it, name, std::move(object));
        return true;
    }

    int GetCount() const { return int(entries.size()); }
    void Clear() { entries.clear(); }

private:
    using Entry = std::pair<String, std::unique_ptr<V>>;

    typename std::vector<Entry>::const_iterator LowerBound(const String& name) const
    {
        return std::lower_bound(entries.begin(), entries.end(), name,
                                [](const Entry& e, const String& n) { return e.first.Compare(n) < 0; });
    }

    std::vector<Entry> entries;
};

} // namespace qel
