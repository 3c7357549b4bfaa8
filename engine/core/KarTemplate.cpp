/*
 * Ordinal comparison of a plain String against a run of units, ordering like the KarName overload.
 */
#include "engine/core/KarTemplate.h"

namespace qel {

int CompareKarName(const String& name, const char16_t* units, int length) {
    const char16_t* text = name.GetText();
    int name_length = name.GetLength();
    int common = name_length < length ? name_length : length;
    for (int i = 0; i < common; ++i) {
        if (text[i] != units[i]) {
            return text[i] < units[i] ? -1 : 1;
        }
    }
    // On an equal common part the shorter sorts first: "ab" before "abc".
    return name_length == length ? 0 : (name_length < length ? -1 : 1);
}

}  // namespace qel
