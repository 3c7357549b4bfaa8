/*
 * Cuts UTF-16 Vexa text one token at a time. GetToken stores the text and the units left in the
 * object's fields, then tries the cutters in a fixed order: space, comment, constant, identifier,
 * then table word. The first cutter that claims the start of the text records the kind and length
 * through Take, and each cutter that returns true has called Take. One word table serves two jobs:
 * the cutter picks the longest matching word from it, and GetTokenWord maps a token number back to
 * its first spelling.
 */
#include "engine/script/VexaTokenizer.h"

namespace qel {

// Pins the token numbers that the header promises as type ids, so reordering the enum stops the
// build here instead of silently renumbering types.
static_assert(VexaToken_Dot == 32 && VexaToken_Ampersand == 42 && VexaToken_UShr == 48);
static_assert(VexaToken_GreaterEqual == 54 && VexaToken_Colon == 56 && VexaToken_If == 57);
static_assert(VexaType_Bool == 61 && VexaType_String == 66 && VexaType_Int == 67);
static_assert(VexaType_Int64 == 70 && VexaType_UInt == 72 && VexaType_UInt64 == 75);
static_assert(VexaType_Float == 76 && VexaType_Void == 77 && VexaType_Double == 89);
static_assert(VexaToken_LogicAnd == 82 && VexaToken_Cast == 98);

namespace {

// Pairs a zero-terminated UTF-16 spelling with its token; several spellings can share one token,
// as "and" and "&&" both give LogicAnd.
struct VexaWord {
    const char16_t* word;
    VexaTokenType token;
};

// The order decides only which word GetTokenWord gives for a number with two words.
constexpr VexaWord word_table[] = {
    {u"+", VexaToken_Add}, {u"-", VexaToken_Sub}, {u"*", VexaToken_Mul}, {u"/", VexaToken_Div},
    {u"%", VexaToken_Mod}, {u"=", VexaToken_Assign}, {u".", VexaToken_Dot},
    {u"+=", VexaToken_AddAssign}, {u"-=", VexaToken_SubAssign}, {u"*=", VexaToken_MulAssign},
    {u"/=", VexaToken_DivAssign}, {u"%=", VexaToken_ModAssign}, {u"|=", VexaToken_OrAssign},
    {u"&=", VexaToken_AndAssign}, {u"^=", VexaToken_XorAssign}, {u"<<=", VexaToken_ShlAssign},
    {u">>=", VexaToken_ShrAssign}, {u">>>=", VexaToken_UShrAssign}, {u"|", VexaToken_BitOr},
    {u"~", VexaToken_BitNot}, {u"^", VexaToken_BitXor}, {u"<<", VexaToken_Shl},
    {u">>", VexaToken_Shr}, {u">>>", VexaToken_UShr}, {u";", VexaToken_Semicolon},
    {u",", VexaToken_Comma}, {u"{", VexaToken_LeftBrace}, {u"}", VexaToken_RightBrace},
    {u"(", VexaToken_LeftParen}, {u")", VexaToken_RightParen}, {u"[", VexaToken_LeftBracket},
    {u"]", VexaToken_RightBracket}, {u"?", VexaToken_Question}, {u":", VexaToken_Colon},
    {u"==", VexaToken_Equal}, {u"!=", VexaToken_NotEqual}, {u"<", VexaToken_Less},
    {u">", VexaToken_Greater}, {u"<=", VexaToken_LessEqual}, {u">=", VexaToken_GreaterEqual},
    {u"++", VexaToken_Inc}, {u"--", VexaToken_Dec}, {u"&", VexaToken_Ampersand},
    {u"!", VexaToken_Not}, {u"||", VexaToken_LogicOr}, {u"&&", VexaToken_LogicAnd},
    {u"^^", VexaToken_LogicXor}, {u"@", VexaToken_At}, {u"and", VexaToken_LogicAnd},
    {u"bool", VexaToken_Bool}, {u"break", VexaToken_Break}, {u"cast", VexaToken_Cast},
    {u"const", VexaToken_Const}, {u"continue", VexaToken_Continue}, {u"do", VexaToken_Do},
    {u"double", VexaToken_DoubleType}, {u"else", VexaToken_Else}, {u"false", VexaToken_False},
    {u"float", VexaToken_FloatType}, {u"for", VexaToken_For}, {u"goto", VexaToken_Goto},
    {u"GOTO", VexaToken_Goto}, {u"if", VexaToken_If}, {u"in", VexaToken_In},
    {u"inout", VexaToken_InOut}, {u"import", VexaToken_Import}, {u"enum", VexaToken_Enum},
    {u"func", VexaToken_Func}, {u"string", VexaToken_StringType}, {u"int", VexaToken_Int},
    {u"int8", VexaToken_Int8}, {u"int16", VexaToken_Int16}, {u"int32", VexaToken_Int},
    {u"int64", VexaToken_Int64}, {u"interface", VexaToken_Interface}, {u"not", VexaToken_Not},
    {u"null", VexaToken_Null}, {u"or", VexaToken_LogicOr}, {u"out", VexaToken_Out},
    {u"return", VexaToken_Return}, {u"true", VexaToken_True}, {u"void", VexaToken_Void},
    {u"while", VexaToken_While}, {u"uint", VexaToken_UInt}, {u"uint8", VexaToken_UInt8},
    {u"uint16", VexaToken_UInt16}, {u"uint32", VexaToken_UInt}, {u"uint64", VexaToken_UInt64},
    {u"switch", VexaToken_Switch}, {u"class", VexaToken_Class}, {u"case", VexaToken_Case},
    {u"CASE", VexaToken_Case}, {u"default", VexaToken_Default}, {u"xor", VexaToken_LogicXor},
};
// Pins the table at 94 entries, so a word added or dropped must be noticed here.
static_assert(sizeof(word_table) / sizeof(word_table[0]) == 94);

// The five white-space units; the byte-order mark among them, so a marked text starts with space.
constexpr char16_t white_space[] = u" \t\r\n\uFEFF";

// Identifiers longer than this are never looked up in the word table (no word is that long).
constexpr uint32_t max_keyword_length = 50;

// The loop also visits the array's terminating zero; skipping it keeps a NUL unit from counting as
// space.
bool IsSpace(char16_t c)
{
    for (char16_t s : white_space)
        if (s != 0 && s == c) return true;
    return false;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// ASCII only: a letter outside A-Z and a-z starts no identifier and no word, so it comes out as a
// one-unit Unknown.
bool IsIdentStart(char16_t c) { return IsLetter(c) || c == u'_'; }
bool IsIdentPart(char16_t c) { return IsIdentStart(c) || IsDigit(c); }

bool IsHexDigit(char16_t c)
{
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Length of `word` when the text of `left` units begins with it, else 0.
uint32_t MatchWord(const char16_t* word, const char16_t* text, uint32_t left)
{
    // Stops at the first mismatch or when the text runs out, e.g. word "<<=" against text "<<x"
    // returns 0 at i = 2. A full match returns the word's length.
    uint32_t i = 0;
    for (; word[i] != 0; ++i)
        if (i >= left || text[i] != word[i]) return 0;
    return i;
}

} // namespace

// The cutter order decides overlaps: comments are tried before words, so "//" is not two Div
// tokens. Identifiers are tried before words, so "android" is one Identifier of 7 rather than
// "and" plus "roid". A leading "." is not a digit, so ".5" is Dot then Integer.
VexaTokenType VexaTokenizer::GetToken(const char16_t* token_text, uint32_t units_left,
                                      uint32_t& token_length)
{
    text = token_text;
    left = units_left;
    if (text == nullptr || left == 0) {
        // Not a valid call; answer a harmless one-unit unknown so no reader loops forever.
        Take(VexaToken_Unknown, 1);
    } else if (!CutSpace() && !CutComment() && !CutConstant() && !CutIdentifier() && !CutWord()) {
        // Reached when no cutter claims the first unit, e.g. "$" or a non-ASCII letter.
        Take(VexaToken_Unknown, 1);
    }
    token_length = length;
    return kind;
}

void VexaTokenizer::Take(VexaTokenType token_kind, uint32_t token_length)
{
    kind = token_kind;
    length = token_length;
}

bool VexaTokenizer::CutSpace()
{
    // Any mix of the five units forms one token, e.g. " \t\r\n" is a single Space of length 4.
    uint32_t i = 0;
    while (i < left && IsSpace(text[i])) ++i;
    if (i == 0) return false;
    Take(VexaToken_Space, i);
    return true;
}

bool VexaTokenizer::CutComment()
{
    if (left < 2 || text[0] != u'/') return false;
    if (text[1] == u'/') {
        uint32_t i = 2;
        while (i < left && text[i] != u'\n') ++i;
        // The line feed belongs to the comment: "//ab\n" gives length 5. With no line feed, the
        // comment takes the rest of the text.
        Take(VexaToken_LineComment, i < left ? i + 1 : left);
        return true;
    }
    if (text[1] == u'*') {
        // The closing "*/" starts at the third unit or later, so "/*/" stays open.
        for (uint32_t i = 2; i + 1 < left; ++i) {
            if (text[i] == u'*' && text[i + 1] == u'/') {
                Take(VexaToken_BlockComment, i + 2);
                return true;
            }
        }
        // An unclosed block comment swallows all remaining text rather than failing.
        Take(VexaToken_BlockComment, left);
        return true;
    }
    return false;
}

bool VexaTokenizer::CutConstant()
{
    if (IsDigit(text[0])) return CutNumber();
    if (text[0] == u'\'') return CutQuoted(u'\'');
    if (text[0] == u'"') {
        // Three quotes start a heredoc only with at least six units left, room for an opening and
        // a closing triple. Otherwise the first two quotes form an empty String of length 2 via
        // CutQuoted.
        if (left >= 6 && text[1] == u'"' && text[2] == u'"') return CutHeredoc();
        return CutQuoted(u'"');
    }
    return false;
}

bool VexaTokenizer::CutNumber()
{
    // With no hex digits after the x, "0x" alone is still a Bits token of length 2.
    if (left >= 2 && (text[1] == u'x' || text[1] == u'X')) {
        // Any digit may lead a bits constant, not only 0: "7x1F" is one token.
        uint32_t i = 2;
        while (i < left && IsHexDigit(text[i])) ++i;
        Take(VexaToken_Bits, i);
        return true;
    }
    uint32_t i = 0;
    while (i < left && IsDigit(text[i])) ++i;
    // Reached with i pointing at the first non-digit, or at left when the text is all digits.
    if (i >= left || text[i] != u'.') {
        // No exponent without a fraction point: "1e5" is 1 and then the identifier e5.
        Take(VexaToken_Integer, i);
        return true;
    }
    ++i;
    while (i < left && IsDigit(text[i])) ++i;
    // The exponent letter is taken even with no digits after it, so "1.e" is a Double of length 3.
    if (i < left && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < left && (text[i] == u'+' || text[i] == u'-')) ++i;
        while (i < left && IsDigit(text[i])) ++i;
    }
    // Trace "12.5e-3f": the digits end at 2, the point moves i to 3, the fraction ends at 4, e and
    // - move i to 6, 3 moves it to 7, and f makes a Float of length 8. "3." is a Double of length
    // 2.
    if (i < left && (text[i] == u'f' || text[i] == u'F')) {
        Take(VexaToken_Float, i + 1);
        return true;
    }
    Take(VexaToken_Double, i);
    return true;
}

bool VexaTokenizer::CutQuoted(char16_t quote)
{
    // A backslash escapes the next unit; the state flips at each backslash and resets after
    // any other unit, so "\\" escapes nothing. A line feed always ends the constant unclosed.
    bool escaped = false;
    // Trace "a\"b" with its quotes: the backslash at 2 sets escaped, the quote at 3 is skipped and
    // clears it, and the quote at 5 closes a String of length 6.
    for (uint32_t i = 1; i < left; ++i) {
        char16_t c = text[i];
        if (c == u'\n') {
            // The line feed is left out of the token, so the next call cuts it as Space.
            Take(VexaToken_Unterminated, i);
            return true;
        }
        if (c == quote && !escaped) {
            // A single-quoted character constant is reported as an Integer token.
            Take(quote == u'"' ? VexaToken_String : VexaToken_Integer, i + 1);
            return true;
        }
        escaped = (c == u'\\') ? !escaped : false;
    }
    Take(VexaToken_Unterminated, left);
    return true;
}

bool VexaTokenizer::CutHeredoc()
{
    // The search starts after the opening triple, so six quotes in a row give an empty heredoc of
    // length 6.
    for (uint32_t i = 3; i + 2 < left; ++i) {
        if (text[i] == u'"' && text[i + 1] == u'"' && text[i + 2] == u'"') {
            Take(VexaToken_Heredoc, i + 3);
            return true;
        }
    }
    // An unclosed heredoc takes the rest of the text and is still reported as Heredoc, not
    // Unterminated.
    Take(VexaToken_Heredoc, left);
    return true;
}

bool VexaTokenizer::CutIdentifier()
{
    if (!IsIdentStart(text[0])) return false;
    uint32_t i = 1;
    while (i < left && IsIdentPart(text[i])) ++i;
    // Returning false hands the run to CutWord. The run then equals a table word, so CutWord cuts
    // exactly that run, e.g. "GOTO" becomes Goto, while "Goto" stays an Identifier.
    if (i <= max_keyword_length) {
        // A run that is a whole word of the table is the word's, not an identifier.
        for (const VexaWord& entry : word_table)
            if (entry.word[0] == text[0] && MatchWord(entry.word, text, i) == i && entry.word[i] == 0)
                return false;
    }
    Take(VexaToken_Identifier, i);
    return true;
}

bool VexaTokenizer::CutWord()
{
    // The longest table word that is a prefix of the text.
    uint32_t best_length = 0;
    VexaTokenType best = VexaToken_Unknown;
    // Only entries sharing the first unit are matched in full, which saves a MatchWord call for
    // most entries.
    for (const VexaWord& entry : word_table) {
        if (entry.word[0] != text[0]) continue;
        uint32_t n = MatchWord(entry.word, text, left);
        // The strict comparison keeps the longest match, e.g. ">>>=x" gives UShrAssign of length 4
        // over ">>>", ">>" and ">".
        if (n > best_length) {
            best_length = n;
            best = entry.token;
        }
    }
    if (best_length == 0) return false;
    Take(best, best_length);
    return true;
}

// A linear scan, so the table order alone decides which spelling a shared token gives back.
const char16_t* GetTokenWord(int32_t token)
{
    for (const VexaWord& entry : word_table)
        if (entry.token == token) return entry.word;
    return nullptr;
}

} // namespace qel
