#include "engine/core/TDFChildIndex.h"

#include "engine/core/TDFNode.h"

namespace qel {

namespace {

std::u16string_view View(const String& name) {
    return name.IsEmpty() ? std::u16string_view() : std::u16string_view(name.GetText(), size_t(name.GetLength()));
}

}  // namespace

TDFChildIndex::TDFChildIndex(const TDFNode* node) {
    if (node == nullptr) return;
    children_.reserve(size_t(node->GetChildCount()));
    // First to last, so that a later child of a name takes the place of an earlier one.
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const TDFNode* child = node->GetChild(i);
        children_[View(child->GetName())] = child;
    }
}

const TDFNode* TDFChildIndex::Find(const String& name) const {
    // FindChild takes a terminated text: a name is looked up up to its first zero unit.
    std::u16string_view text = name.IsEmpty() ? std::u16string_view() : std::u16string_view(name.GetText());
    auto found = children_.find(text);
    return found == children_.end() ? nullptr : found->second;
}

}  // namespace qel
