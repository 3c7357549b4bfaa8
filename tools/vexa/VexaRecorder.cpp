/*
 * Turns declaration lines into engine bindings that record calls. BindLine splits a line into the
 * declaration the engine reads and an optional "= value", then hands both to BindFunction or
 * BindVariable. These parse the value for the declared type and register the binding with the
 * engine. Each function gets a heap-held Function whose address the engine keeps as the binding
 * object. The static Record thunk casts that object back, prints the call through FormatHostCall
 * to the recorder's output and answers the stored result. Each variable gets a zeroed heap Slot
 * that the engine reads and writes in place, and both kinds enter the recorder's vectors only
 * after the engine accepts them.
 */
#include "tools/vexa/VexaRecorder.h"

#include <bit>
#include <charconv>
#include <limits>

#include "engine/platform/Utf8.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaParse.h"

namespace qel {

namespace {

// The C++ kind a declared result or variable type reads as; None for the words no term reads.
VexaHostKind GetValueKind(VexaTokenType type)
{
    // Only value types map to a kind; string, void and other words fall to None, and ParseValue
    // rejects None, so "= value" fails for them.
    switch (type) {
    case VexaType_Bool: return VexaHostKind::Bool;
    case VexaType_Int: return VexaHostKind::Int32;
    case VexaType_Int8: return VexaHostKind::Int8;
    case VexaType_Int16: return VexaHostKind::Int16;
    case VexaType_Int64: return VexaHostKind::Int64;
    case VexaType_UInt: return VexaHostKind::UInt32;
    case VexaType_UInt8: return VexaHostKind::UInt8;
    case VexaType_UInt16: return VexaHostKind::UInt16;
    case VexaType_UInt64: return VexaHostKind::UInt64;
    case VexaType_Float: return VexaHostKind::Float;
    case VexaType_Double: return VexaHostKind::Double;
    default: return VexaHostKind::None;
    }
}

// The C++ kind of the argument word of a parameter word; None for the words that add no
// parameter (commas, names, int64, uint64, double, void).
VexaHostKind GetParamKind(VexaTokenType type)
{
    // Each parameter travels as one 32-bit argument word, so 8- and 16-bit integers widen to Int32
    // or UInt32. 64-bit and double types cannot fit one word and get None, which BindFunction
    // skips.
    switch (type) {
    case VexaType_Bool: return VexaHostKind::Bool;
    case VexaType_String: return VexaHostKind::Text;
    case VexaType_Int: case VexaType_Int8: case VexaType_Int16: return VexaHostKind::Int32;
    case VexaType_UInt: case VexaType_UInt8: case VexaType_UInt16: return VexaHostKind::UInt32;
    case VexaType_Float: return VexaHostKind::Float;
    default: return VexaHostKind::None;
    }
}

// The size the engine is told for a variable; the default 4 covers Int32, UInt32 and Float, and
// also the Int32 that BindVariable uses in place of None.
size_t GetKindSize(VexaHostKind kind)
{
    switch (kind) {
    case VexaHostKind::Bool: return sizeof(bool);
    case VexaHostKind::Int8: case VexaHostKind::UInt8: return 1;
    case VexaHostKind::Int16: case VexaHostKind::UInt16: return 2;
    case VexaHostKind::Int64: case VexaHostKind::UInt64: case VexaHostKind::Double: return 8;
    default: return 4;
    }
}

std::string ToUtf8(const String& text)
{
    // A String with no text buffer encodes as empty.
    return platform::EncodeUtf8(std::u16string_view(text.GetText() != nullptr ? text.GetText() : u"", size_t(text.GetLength())));
}

// The value after "=": an optional sign and one number, true or false, then nothing.
bool ReadValueText(VexaParse& parse, std::string& value)
{
    String token;
    VexaTokenType kind = parse.GetToken(token);
    std::string sign;
    // A sign is its own token; it is kept as text and put before the number's text, so ParseValue
    // gets "-5" as one string.
    if (kind == VexaToken_Sub || kind == VexaToken_Add) {
        sign = kind == VexaToken_Sub ? "-" : "+";
        kind = parse.GetToken(token);
    }
    switch (kind) {
    case VexaToken_Integer: case VexaToken_Bits: case VexaToken_Float: case VexaToken_Double:
        break;
    case VexaToken_True: case VexaToken_False:
        // A sign before true or false is rejected rather than applied.
        if (!sign.empty()) return false;
        break;
    default:
        return false;
    }
    // The token's text is kept as written, such as "0x1F" or "2.5f"; ParseInteger and
    // ParseFloating deal with the prefix and the suffix.
    value = sign + ToUtf8(token);
    String rest;
    // Any further token, as in "= 1 2", makes the whole value invalid.
    return parse.GetToken(rest) == VexaToken_End;
}

// Drops a trailing f/F and a leading + because std::from_chars accepts neither, so "+2.5f" is read
// as "2.5". The whole text must be consumed, so "2.5x" fails, and an out-of-range value fails
// through the status.
template <class T>
bool ParseFloating(std::string text, T& out)
{
    if (!text.empty() && (text.back() == 'f' || text.back() == 'F')) text.pop_back();
    if (!text.empty() && text.front() == '+') text.erase(0, 1);
    const char* end = text.data() + text.size();
    auto [at, status] = std::from_chars(text.data(), end, out);
    return status == std::errc() && at == end;
}

// Reads an integer (decimal, or hexadecimal after 0x) into `slot` as `kind`; false when out of
// the kind's range.
bool ParseInteger(const std::string& text, VexaHostKind kind, VexaRecorder::Slot& slot)
{
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    int base = 10;
    // The hex prefix is taken only when more than two characters remain, so a bare "0x" stays base
    // 10, parses "0", and fails on the leftover "x".
    if (text.size() - at > 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    uint64_t magnitude = 0;
    const char* end = text.data() + text.size();
    auto [stop, status] = std::from_chars(text.data() + at, end, magnitude, base);
    // at == text.size() rejects a lone sign, stop != end rejects trailing characters, and a
    // magnitude beyond uint64 fails inside from_chars.
    if (status != std::errc() || stop != end || at == text.size()) return false;

    int64_t low = 0;
    uint64_t high = 0;
    switch (kind) {
    case VexaHostKind::Int8: low = INT8_MIN; high = INT8_MAX; break;
    case VexaHostKind::Int16: low = INT16_MIN; high = INT16_MAX; break;
    case VexaHostKind::Int32: low = INT32_MIN; high = INT32_MAX; break;
    case VexaHostKind::Int64: low = INT64_MIN; high = INT64_MAX; break;
    case VexaHostKind::UInt8: high = UINT8_MAX; break;
    case VexaHostKind::UInt16: high = UINT16_MAX; break;
    case VexaHostKind::UInt32: high = UINT32_MAX; break;
    case VexaHostKind::UInt64: high = UINT64_MAX; break;
    default: return false;
    }
    int64_t value = 0;
    // Worked for Int8: low is -128, so the limit is 127. "-128" has magnitude 128, passes because
    // 127 > 127 is false, and builds -127 - 1 = -128, while "-129" fails. Unsigned kinds keep low
    // at 0, so only "-0" passes.
    if (negative) {
        // -low cannot be written for INT64_MIN: compare with its magnitude minus one.
        if (magnitude != 0 && (low == 0 || magnitude - 1 > uint64_t(-(low + 1)))) return false;
        value = magnitude == 0 ? 0 : -int64_t(magnitude - 1) - 1;
    } else if (magnitude > high) {
        return false;
    }
    // A negative value's two's-complement bits go through the casts below, which keep the value
    // because it is in range; -1 for Int16 becomes int16_t -1.
    uint64_t bits = negative ? uint64_t(value) : magnitude;
    switch (kind) {
    case VexaHostKind::Int8: slot.as_int8 = int8_t(bits); break;
    case VexaHostKind::Int16: slot.as_int16 = int16_t(bits); break;
    case VexaHostKind::Int32: slot.as_int32 = int32_t(bits); break;
    case VexaHostKind::Int64: slot.as_int64 = int64_t(bits); break;
    case VexaHostKind::UInt8: slot.as_uint8 = uint8_t(bits); break;
    case VexaHostKind::UInt16: slot.as_uint16 = uint16_t(bits); break;
    case VexaHostKind::UInt32: slot.as_uint32 = uint32_t(bits); break;
    // Only UInt64 reaches the default, since every other kind returned false in the range switch.
    default: slot.as_uint64 = bits; break;
    }
    return true;
}

// Reads `text` as a value of `kind` into `slot`; false when it is no such value or out of range.
bool ParseValue(const std::string& text, VexaHostKind kind, VexaRecorder::Slot& slot)
{
    switch (kind) {
    case VexaHostKind::None: case VexaHostKind::Text:
        return false;
    // Bool takes true/false or any integer in int64 range, with nonzero meaning true: "2" and "-1"
    // give true, and "1.0" fails.
    case VexaHostKind::Bool:
        if (text == "true" || text == "false") {
            slot.as_bool = text == "true";
            return true;
        } else {
            VexaRecorder::Slot number = {};
            if (!ParseInteger(text, VexaHostKind::Int64, number)) return false;
            slot.as_bool = number.as_int64 != 0;
            return true;
        }
    case VexaHostKind::Float: return ParseFloating(text, slot.as_float);
    case VexaHostKind::Double: return ParseFloating(text, slot.as_double);
    default: return ParseInteger(text, kind, slot);
    }
}

// A function's answer in the member the engine reads for the declared result.
VexaHostResult ToResult(const VexaRecorder::Slot& slot, VexaHostKind kind)
{
    // Zero-initialised so void results and unused members answer 0. Narrow integers are sign- or
    // zero-extended, so Int8 -5 becomes as_int -5 and UInt8 200 becomes as_uint 200.
    VexaHostResult result = {};
    switch (kind) {
    case VexaHostKind::Bool: result.as_bool = slot.as_bool; break;
    case VexaHostKind::Int8: result.as_int = slot.as_int8; break;
    case VexaHostKind::Int16: result.as_int = slot.as_int16; break;
    case VexaHostKind::Int32: result.as_int = slot.as_int32; break;
    case VexaHostKind::UInt8: result.as_uint = slot.as_uint8; break;
    case VexaHostKind::UInt16: result.as_uint = slot.as_uint16; break;
    case VexaHostKind::UInt32: result.as_uint = slot.as_uint32; break;
    case VexaHostKind::Int64: result.as_int64 = slot.as_int64; break;
    case VexaHostKind::UInt64: result.as_uint64 = slot.as_uint64; break;
    case VexaHostKind::Float: result.as_float = slot.as_float; break;
    case VexaHostKind::Double: result.as_double = slot.as_double; break;
    default: break;
    }
    return result;
}

std::string FormatFloat(float value)
{
    char digits[64];
    // std::to_chars without a format gives the shortest text that reads back to the same float; 64
    // characters is ample, and "?" marks a failure.
    auto [end, status] = std::to_chars(digits, digits + sizeof(digits), value);
    return status == std::errc() ? std::string(digits, end) : std::string("?");
}

void AppendQuoted(std::string& line, const char16_t* text)
{
    line += '"';
    // A null text prints as "". Backslash and quote get a backslash, so a"b prints as "a\"b".
    for (char c : platform::EncodeUtf8(text != nullptr ? text : u"")) {
        if (c == '\\' || c == '"') line += '\\';
        line += c;
    }
    line += '"';
}

} // namespace

std::string FormatHostCall(const std::string& name, const VexaFuncMap& binding,
                           const uint32_t* args)
{
    std::string line = name + "(";
    // args holds one word per declared parameter, in order; a string's word is an index into
    // binding.pool.
    for (int32_t i = 0; i < binding.param_types.GetCount(); ++i) {
        if (i > 0) line += ", ";
        uint32_t word = args[i];
        switch (*binding.param_types.GetItem(i)) {
        case VexaType_Bool: line += word != 0 ? "true" : "false"; break;
        case VexaType_String: AppendQuoted(line, binding.pool->Get(word)); break;
        case VexaType_UInt: case VexaType_UInt8: case VexaType_UInt16:
            line += std::to_string(word);
            break;
        case VexaType_Float: line += FormatFloat(std::bit_cast<float>(word)); break;
        // Int, Int8, Int16 and any other type print signed, so the word 0xFFFFFFFF prints as -1
        // here but as 4294967295 for the unsigned types.
        default: line += std::to_string(int32_t(word)); break;
        }
    }
    return line + ")";
}

void VexaRecorder::Record(const VexaFuncMap& binding, const uint32_t* args,
                          VexaHostResult& result)
{
    // binding.object is the Function that BindFunction registered, so this cast matches every
    // binding made by this class.
    const Function* function = static_cast<const Function*>(binding.object);
    std::string line = FormatHostCall(function->name, binding, args) + "\n";
    std::fwrite(line.data(), 1, line.size(), function->recorder->output);
    // A function declared without "= value" answers the zeroed default.
    result = function->answer;
}

bool VexaRecorder::BindLine(VexaEngine& engine, const std::u16string& line, std::string& error)
{
    const char16_t* text = line.c_str();
    int length = int(line.size());
    String type_text;
    String name;
    VexaParse head(&engine, text, length);
    VexaTokenType type = head.GetToken(type_text);
    // The first token is read as the type and the second as the name.
    if (type == VexaToken_End) return true;  // nothing but space and comments
    if (head.GetToken(name) == VexaToken_End) {
        error = "a declaration needs a type and a name";
        return false;
    }
    std::u16string name16(name.GetText(), size_t(name.GetLength()));

    // A function when a "(" follows the name, as the engine reads it; else a variable.
    VexaParse parse = head;
    String token;
    bool is_function = parse.SkipUntil(VexaToken_LeftParen, token);
    if (is_function && !parse.SkipUntil(VexaToken_RightParen, token)) {
        error = "the parameter list has no \")\"";
        return false;
    }
    // SkipUntil may have read to the line's end looking for "(", so a variable resumes reading
    // right after its name.
    if (!is_function) parse = head;

    // What may follow: nothing, or "= value".
    size_t declaration_end = line.size();
    std::string value;
    VexaTokenType next = parse.GetToken(token);
    if (next == VexaToken_Assign) {
        // With the cursor just past "=", one less is the offset of "=" itself. The engine then
        // gets only the text before it, so "int Flag = 3" gives "int Flag ".
        declaration_end = size_t(parse.cursor - text) - 1;
        if (!ReadValueText(parse, value)) {
            error = "\"=\" must be followed by one number, true or false";
            return false;
        }
    } else if (next != VexaToken_End) {
        error = "unexpected text after the declaration: \"" + ToUtf8(token) + "\"";
        return false;
    }
    std::u16string declaration = line.substr(0, declaration_end);
    // Each byte of the value text widens to one UTF-16 unit.
    std::u16string value16(value.begin(), value.end());
    return is_function ? BindFunction(engine, declaration, type, name16, value16, error)
                       : BindVariable(engine, declaration, type, value16, error);
}

bool VexaRecorder::BindFunction(VexaEngine& engine, const std::u16string& declaration,
                                VexaTokenType type, const std::u16string& name,
                                const std::u16string& value, std::string& error)
{
    // If any later step fails, the unique_ptr frees the Function; it joins functions only after
    // the engine accepts the declaration.
    auto function = std::make_unique<Function>();
    function->recorder = this;
    function->name = platform::EncodeUtf8(name);

    VexaHostFunction host;
    host.thunk = &VexaRecorder::Record;
    host.object = function.get();
    host.has_function = true;
    host.needs_object = true;
    // The result kind is None for void or string results, so such functions cannot take "= value".
    host.result = GetValueKind(type);

    // The parameter words, read as the engine reads them.
    VexaParse parse(&engine, declaration.c_str(), int(declaration.size()));
    String token;
    parse.GetToken(token);
    parse.GetToken(token);
    parse.SkipUntil(VexaToken_LeftParen, token);
    for (VexaTokenType kind = parse.GetToken(token); kind != VexaToken_RightParen &&
                                                     kind != VexaToken_End;
         kind = parse.GetToken(token)) {
        VexaHostKind param = GetParamKind(kind);
        // Commas, parameter names and 64-bit or double types add no parameter.
        if (param == VexaHostKind::None) continue;
        // Too many parameters fail the line instead of being dropped.
        if (host.param_count == vexa_max_host_params) {
            error = "more than " + std::to_string(vexa_max_host_params) + " parameters";
            return false;
        }
        host.params[host.param_count++] = param;
    }

    if (!value.empty()) {
        Slot slot = {};
        std::string text = platform::EncodeUtf8(value);
        // The value is checked against the result kind, so "= 300" for an int8 result fails here.
        if (!ParseValue(text, host.result, slot)) {
            error = "\"" + text + "\" is no value of the function's result type";
            return false;
        }
        function->answer = ToResult(slot, host.result);
    }
    if (!engine.MapHostFunction(declaration.c_str(), host)) {
        error = "the engine refused the declaration";
        return false;
    }
    // The unique_ptr keeps the Function's address fixed when the vector grows, which matters
    // because the engine holds host.object.
    functions.push_back(std::move(function));
    return true;
}

bool VexaRecorder::BindVariable(VexaEngine& engine, const std::u16string& declaration,
                                VexaTokenType type, const std::u16string& value,
                                std::string& error)
{
    // The slot starts zeroed, so a variable without "= value" reads 0.
    auto slot = std::make_unique<Slot>();
    *slot = {};
    VexaHostKind kind = GetValueKind(type);
    if (!value.empty()) {
        std::string text = platform::EncodeUtf8(value);
        // A type mapped to None fails here when a value is given.
        if (!ParseValue(text, kind, *slot)) {
            error = "\"" + text + "\" is no value of the variable's type";
            return false;
        }
    }
    VexaHostVariable variable;
    // The engine reads and writes the variable directly at this address for as long as the
    // recorder holds the slot.
    variable.address = slot.get();
    // A type no term reads is bound over plain int storage.
    variable.kind = kind == VexaHostKind::None ? VexaHostKind::Int32 : kind;
    variable.size = GetKindSize(variable.kind);
    if (!engine.MapHostVariable(declaration.c_str(), variable)) {
        error = "the engine refused the declaration";
        return false;
    }
    variables.push_back(std::move(slot));
    return true;
}

} // namespace qel
