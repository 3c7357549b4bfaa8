/*
 * Keeps each string argument as its own terminated copy, indexed in the order added.
 */
#include "engine/script/VexaLiteralPool.h"

#include <algorithm>

namespace qel {

uint32_t VexaLiteralPool::Add(const char16_t* text, int length)
{
    // A null text is taken as length 0: std::copy then copies nothing and only the terminator is
    // written.
    if (text == nullptr || length < 0) length = 0;
    std::unique_ptr<char16_t[]> copy(new char16_t[size_t(length) + 1]);
    std::copy(text, text + length, copy.get());
    copy[size_t(length)] = 0;
    texts.push_back(std::move(copy));
    return uint32_t(texts.size() - 1);
}

const char16_t* VexaLiteralPool::Get(uint32_t index) const
{
    if (index >= texts.size()) return u"";
    return texts[index].get();
}

void VexaLiteralPool::Clear()
{
    texts.clear();
    texts.shrink_to_fit();
}

} // namespace qel
