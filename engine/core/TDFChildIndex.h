#pragma once
// An index of one node's children by name, for a reader that looks up many of them (the layers of
// a picture): each lookup costs about as much as one comparison, where FindChild compares with
// every child in turn. It finds what FindChild finds: the exact name (case-sensitive), and of two
// children with one name the later. It borrows the node, which must not change while it is used.
#include <string_view>
#include <unordered_map>

#include "engine/core/String.h"

namespace qel {

class TDFNode;

class TDFChildIndex {
public:
    explicit TDFChildIndex(const TDFNode* node);

    // The child of that name; null when there is none (or no node).
    const TDFNode* Find(const String& name) const;

private:
    std::unordered_map<std::u16string_view, const TDFNode*> children_;
};

}  // namespace qel
