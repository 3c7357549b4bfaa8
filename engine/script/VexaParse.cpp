#include "engine/script/VexaParse.h"

namespace qel {

VexaParse::VexaParse(VexaEngine* owner, const char16_t* source, int length)
    : engine(owner), text(source), cursor(source), left(0)
{
    if (source == nullptr) return;
    left = length >= 0 ? length : GetStrLen(source);
}

VexaTokenType VexaParse::GetToken(String& token_text)
{
    while (left > 0) {
        uint32_t length = 0;
        VexaTokenType kind = tokenizer.GetToken(cursor, uint32_t(left), length);
        const char16_t* start = cursor;
        cursor += length;
        left -= int32_t(length);
        if (kind == VexaToken_Unknown || kind == VexaToken_End) return VexaToken_End;
        if (kind == VexaToken_Space || kind == VexaToken_LineComment ||
            kind == VexaToken_BlockComment)
            continue;
        token_text.Set(start, int(length));
        return kind;
    }
    return VexaToken_End;
}

VexaTokenType VexaParse::PeekToken(String& token_text)
{
    const char16_t* saved_cursor = cursor;
    int32_t saved_left = left;
    VexaTokenType kind = GetToken(token_text);
    cursor = saved_cursor;
    left = saved_left;
    return kind;
}

bool VexaParse::SkipUntil(VexaTokenType kind, String& token_text)
{
    for (;;) {
        VexaTokenType token = GetToken(token_text);
        if (token == VexaToken_End) return false;
        if (token == kind) return true;
    }
}

} // namespace qel
