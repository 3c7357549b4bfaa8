// Constant arguments of host calls, terms and conditions.

#include <bit>
#include <cmath>
#include <memory>

#include "engine/core/LogFrontEnds.h"
#include "engine/script/VexaCommand.h"
#include "engine/script/VexaComp.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaParse.h"

namespace qel {

namespace {

// The token kinds a numeric parameter accepts. A "-" is its own token and is read before this
// test.
bool IsNumber(VexaTokenType kind)
{
    return kind == VexaToken_Integer || kind == VexaToken_Float || kind == VexaToken_Double;
}

// A real constant into an integer parameter: toward zero, the low 32 bits of the 64-bit result.
// A value that no 64-bit integer holds (or not a number) does not fit.
bool RealToWord(double value, uint32_t& word)
{
    // 2^63 is exact as a double. NaN fails both comparisons and so falls out with the values out
    // of range.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (!(value >= -limit && value < limit)) return false;
    // Converting through int64 and then uint64 keeps the low 32 bits: -1.7 becomes -1, so
    // 0xFFFFFFFF, and 4294967296.5 becomes 4294967296, so 0.
    word = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value)));
    return true;
}

// The number parsers read the sign themselves, so a negated literal is parsed from its text with
// "-" put in front.
String Negated(const String& text)
{
    String negative(u"-");
    negative.Append(text);
    return negative;
}

} // namespace

String UnescapeString(const char16_t* text, int length)
{
    String out;
    if (text == nullptr || length <= 0) return out;
    // The output never has more units than the input, because each escape pair becomes one unit.
    // For example, a\nb of 4 units gives 3.
    std::unique_ptr<char16_t[]> buffer(new char16_t[size_t(length) + 1]);
    int n = 0;
    for (int i = 0; i < length; ++i) {
        char16_t c = text[i];
        // A backslash in the last place has no follower, so it is copied as it stands.
        if (c == u'\\' && i + 1 < length) {
            char16_t next = text[i + 1];
            char16_t plain = next == u't' ? u'\t' : next == u'n' ? u'\n' : next == u'r' ? u'\r'
                           : (next == u'"' || next == u'\\' || next == u'\'') ? next : 0;
            // For any other follower, the backslash is copied here and the follower is copied in
            // the next round. For example, \q stays two units.
            if (plain != 0) {
                buffer[size_t(n++)] = plain;
                ++i;
                continue;
            }
        }
        buffer[size_t(n++)] = c;
    }
    out.Set(buffer.get(), n);
    return out;
}

bool VexaParse::PackArgument(int32_t param, uint32_t& word)
{
    String token_text;
    VexaTokenType kind;
    // Commas before an argument are passed over, so "1,,2" packs as two arguments and a leading
    // comma costs nothing.
    do {
        kind = GetToken(token_text);
    } while (kind == VexaToken_Comma);
    // This is set anew for each argument, so after a failed list it describes the argument the
    // packing stopped at.
    string_cut = kind == VexaToken_Unterminated;
    // None of these fits any parameter: the list's ")" is behind them, if anywhere. An
    // unrecognised character does not fit either, but the list goes on after it.
    if (kind == VexaToken_Semicolon || kind == VexaToken_LeftBrace || kind == VexaToken_RightBrace)
        list_ran_on = true;
    // Only the true end of the text means the list ran to the end. An unrecognised character gives
    // End too, but the reading goes on after it.
    if (kind == VexaToken_End && !end_at_character) list_ran_on = list_to_end = true;

    switch (param) {
    case VexaType_Bool:
        if (kind == VexaToken_True || kind == VexaToken_False) {
            word = kind == VexaToken_True ? 1 : 0;
            return true;
        }
        // An integer fills a bool parameter with its parsed value converted to 32 bits, not only 0
        // or 1.
        if (kind != VexaToken_Integer) return false;
        word = uint32_t(ParseInt(token_text.GetText()));
        return true;

    case VexaType_String: {
        if (kind != VexaToken_String) return false;
        // The token holds its two quotes.
        String text = UnescapeString(token_text.GetText() + 1, token_text.GetLength() - 2);
        // The word stored is what the pool's Add gives back for the unescaped text.
        word = engine->literal_pool.Add(text.GetText(), text.GetLength());
        return true;
    }

    case VexaType_Int: case VexaType_Int8: case VexaType_Int16: case VexaType_Float: {
        // A minus before the number negates it. Only these signed and float parameters accept one.
        bool negative = kind == VexaToken_Sub;
        if (negative) kind = GetToken(token_text);
        if (!IsNumber(kind)) return false;
        if (param == VexaType_Float) {
            float value = kind == VexaToken_Integer ? float(ParseInt(token_text.GetText()))
                                                    : ParseFloat(token_text.GetText());
            // The word holds the float's bit pattern. For example, 1.5 gives 0x3FC00000.
            word = std::bit_cast<uint32_t>(negative ? -value : value);
            return true;
        }
        if (kind == VexaToken_Integer) {
            // Negation in unsigned arithmetic: overflow wraps as the number parser's does.
            uint32_t value = uint32_t(ParseInt(token_text.GetText()));
            // For "-3", the value 3 becomes 0u - 3 = 0xFFFFFFFD, the two's-complement form of -3.
            word = negative ? 0u - value : value;
            return true;
        }
        float value = ParseFloat(token_text.GetText());
        // A real into an integer parameter rounds toward zero. For example, -2.9 gives 0xFFFFFFFE.
        return RealToWord(negative ? -double(value) : double(value), word);
    }

    case VexaType_UInt: case VexaType_UInt8: case VexaType_UInt16:
        // A "-" token is not a number, so a negative constant never fits an unsigned parameter.
        if (!IsNumber(kind)) return false;
        if (kind == VexaToken_Integer) {
            word = ParseUInt(token_text.GetText());
            return true;
        }
        return RealToWord(double(ParseFloat(token_text.GetText())), word);

    default:
        // A parameter of any other type never fits, so a call of such a host function is not
        // compiled as a host call.
        return false;
    }
}

void VexaParse::SkipListTail(bool paren_ran_on)
{
    String token_text;
    for (;;) {
        VexaTokenType kind = GetToken(token_text);
        // Parentheses are not counted. The first ")" ends the skip, even one that closes a "("
        // passed over inside the list.
        if (kind == VexaToken_RightParen) return;
        if (kind == VexaToken_End) {
            // An unrecognised character stops the skip as the end does, behind it.
            if (!end_at_character) list_ran_on = list_to_end = true;
            return;
        }
        if (kind == VexaToken_Semicolon || kind == VexaToken_LeftBrace || kind == VexaToken_RightBrace ||
            (paren_ran_on && kind == VexaToken_LeftParen))
            list_ran_on = true;
        // Any word other than a comma counts as surplus, including the words that also set
        // list_ran_on.
        if (kind != VexaToken_Comma) list_surplus = true;
    }
}

VexaSystemFuncCallFixed* VexaParse::ParseSystemFuncCall(const VexaFuncMap* binding)
{
    // The flags describe this list only. Callers read them right after it is read.
    list_ran_on = list_to_end = list_surplus = false;
    int32_t count = binding->param_types.GetCount();
    // The words start at zero. A host function without parameters gets no array and a size of 0.
    std::unique_ptr<uint32_t[]> words(count > 0 ? new uint32_t[size_t(count)]() : nullptr);
    for (int32_t i = 0; i < count; ++i) {
        if (!PackArgument(*binding->param_types.GetItem(i), words[size_t(i)])) {
            // A list that is too short reads its own ")" as an argument: the skip then runs on
            // to the next ")" of the text.
            SkipListTail(true);
            return nullptr;
        }
    }
    SkipListTail(true);  // surplus arguments are ignored
    // The size is in bytes, 4 per parameter: three parameters give 12. The array is released so it
    // is not freed here.
    return new VexaSystemFuncCallFixed(binding, words.release(), int(4 * count));
}

VexaValueInterface* VexaParse::ParseTerm(VexaFunc*)
{
    String token_text;
    VexaTokenType kind = GetToken(token_text);
    switch (kind) {
    // A literal without a sign becomes an unsigned value. Only a negated literal below becomes a
    // signed VexaInteger.
    case VexaToken_Integer: return new VexaUInteger(engine, ParseUInt(token_text.GetText()));
    case VexaToken_Float: return new VexaFloat(engine, ParseFloat(token_text.GetText()));
    case VexaToken_Double: return new VexaDouble(engine, ParseDouble(token_text.GetText()));
    case VexaToken_True: case VexaToken_False:
        return new VexaBool(engine, ParseBool(token_text.GetText()));
    case VexaToken_Sub: {
        kind = GetToken(token_text);
        // For "- 5", the text "-5" is parsed. A "-" before a name, a bool or nothing gives null.
        String negative = Negated(token_text);
        if (kind == VexaToken_Integer) return new VexaInteger(engine, ParseInt(negative.GetText()));
        if (kind == VexaToken_Float) return new VexaFloat(engine, ParseFloat(negative.GetText()));
        if (kind == VexaToken_Double) return new VexaDouble(engine, ParseDouble(negative.GetText()));
        return nullptr;
    }
    case VexaToken_Identifier: return ParseNameTerm(token_text);
    default: return nullptr;
    }
}

VexaValueInterface* VexaParse::ParseNameTerm(const String& name)
{
    const char16_t* at = token_start;  // the name
    String token_text;
    // A name followed by "(" can only be a host function call. When no host function has that
    // name, the "(" is left unread and the term is null.
    if (PeekToken(token_text) == VexaToken_LeftParen) {
        const VexaFuncMap* binding = engine->FindFuncMap(name);
        if (binding == nullptr) return nullptr;
        GetToken(token_text);
        VexaSystemFuncCallFixed* call = ParseSystemFuncCall(binding);
        if (call == nullptr) {
            LogInfo(u"if中的真实函数映射没有找到");
            return nullptr;
        }
        // A list that ran on has its ")" lost already. Only surplus words inside a closed list are
        // noted here.
        if (list_surplus && !list_ran_on) Note(VexaCompileNoteKind::CallSurplusArguments, at, name, token_start);
        VexaValueInterface* value = CreateVexaFuncMapValue(engine, call);
        if (value == nullptr) {
            LogInfo(u"if中调用的函数返回类型无法支持");
            // The call is freed only when no value was made of it.
            delete call;
        }
        return value;
    }
    const VexaPropertyMap* binding = engine->FindPropertyMap(name);
    if (binding == nullptr) {
        LogInfo(u"没有找到属性映射<%s>", name);
        return nullptr;
    }
    VexaValueInterface* value = CreateVexaPropertyValue(engine, *binding);
    if (value == nullptr)
        LogInfo(u"if 比较指令暂时不支持<%s>类型的数据进行比较", GetTokenWord(binding->type));
    return value;
}

int32_t VexaParse::ParseCompareOperator()
{
    String token_text;
    VexaTokenType kind = GetToken(token_text);
    // This relies on the comparison kinds lying between VexaToken_Equal and VexaToken_GreaterEqual
    // in the enum. A ")" is returned so that ParseCompare can refuse "(A)" without an operator.
    bool is_operator = (kind >= VexaToken_Equal && kind <= VexaToken_GreaterEqual) ||
                       kind == VexaToken_RightParen;
    return is_operator ? kind : 0;
}

// "(" term operator term ... ")"
VexaCompInterface* VexaParse::ParseCompare(VexaFunc* func)
{
    String token_text;
    // The words before the "(" are passed over without a note.
    if (!SkipUntil(VexaToken_LeftParen, token_text)) return nullptr;
    std::unique_ptr<VexaValueInterface> left(ParseTerm(func));
    if (!left) return nullptr;
    int32_t op = ParseCompareOperator();
    if (op == 0 || op == VexaToken_RightParen) return nullptr;
    VexaValueInterface* right = ParseTerm(func);
    if (right == nullptr) return nullptr;
    // Whatever stands between the right term and ")" is not read: (A == 1 && B == 2) is A == 1.
    // What no condition holds (";", "{", "}") says that its ")" is missing.
    VexaTokenType next = PeekToken(token_text);
    if (next == VexaToken_RightParen || next == VexaToken_End) {
        // End here is either the end of the text or an unrecognised character. In both cases the
        // condition closes.
        GetToken(token_text);  // an unrecognised character ends the skip behind it
    } else {
        const char16_t* at = token_start;  // the first word passed over, as the peek found it
        // list_ran_on and list_to_end are cleared so that the note reflects only this skip. A "("
        // inside it does not count as run-on.
        list_ran_on = list_to_end = false;
        SkipListTail(false);
        Note(list_ran_on ? VexaCompileNoteKind::ConditionUnclosed : VexaCompileNoteKind::ConditionTail, at,
             String(), list_to_end ? nullptr : token_start);
    }
    return CreateVexaCompare(op, left.release(), right);
}

} // namespace qel
