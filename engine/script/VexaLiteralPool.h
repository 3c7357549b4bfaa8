#pragma once
// The texts of the string arguments of compiled host calls. A compiled call refers to its text by
// index; the text stays at the same address, terminated, until Clear, so a host function may
// keep the pointer it received that long. An empty text is stored as an empty terminated text,
// never as null.

#include <cstdint>
#include <memory>
#include <vector>

namespace qel {

class VexaLiteralPool {
public:
    // Stores a copy of `length` units of `text` (null or 0: the empty text); returns its index.
    uint32_t Add(const char16_t* text, int length);
    // The text at `index`; the empty text for an index that was never given out.
    const char16_t* Get(uint32_t index) const;
    int GetCount() const { return int(texts.size()); }
    // Frees every text: pointers handed out before are invalid afterwards.
    void Clear();

private:
    // Each text in an allocation of its own, so that adding never moves an earlier one. Not a
    // StringList: its lines are shared, changeable strings whose buffers may move and whose empty
    // line has no text, while a bound host function keeps these addresses until Clear.
    std::vector<std::unique_ptr<char16_t[]>> texts;
};

} // namespace qel
