/*
 * Turns UTF-16 text into UTF-8 so GoogleTest can print it. PrintTo sits in namespace qel so
 * argument-dependent lookup finds it.
 */
#pragma once
// Lets GoogleTest print qel::String values (as UTF-8) in failure messages.
#include <ostream>
#include <string>

#include "engine/core/String.h"

namespace qel {

inline std::string ToUtf8ForTests(const char16_t* text, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        unsigned c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline void PrintTo(const String& text, std::ostream* out) {
    *out << "u\"" << ToUtf8ForTests(text.GetText(), text.GetLength()) << "\"";
}

}  // namespace qel
