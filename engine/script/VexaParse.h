#pragma once
// The reader of Vexa text. Every reader of Vexa text goes through it: script files and the
// declaration strings of host bindings. It lives on the stack of the operation that reads one
// text and owns nothing; the text must outlive it.

#include <cstdint>

#include "engine/core/String.h"
#include "engine/script/VexaTokenizer.h"

namespace qel {

class VexaEngine;

class VexaParse {
public:
    // `length` in UTF-16 units; -1 reads up to the terminating zero unit.
    VexaParse(VexaEngine* engine, const char16_t* text, int length);

    // The next significant token: white space and comments are passed over. Returns
    // VexaToken_End when nothing is left or an unrecognised character comes (the cursor then
    // stays behind it); on the end `token_text` keeps what it held.
    VexaTokenType GetToken(String& token_text);
    // GetToken without moving on.
    VexaTokenType PeekToken(String& token_text);
    // Reads tokens up to and including one of kind `kind`; false when the end comes first.
    bool SkipUntil(VexaTokenType kind, String& token_text);

    VexaEngine* engine;
    const char16_t* text;
    const char16_t* cursor;
    int32_t left;
    VexaTokenizer tokenizer;
};

} // namespace qel
