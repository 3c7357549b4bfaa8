// vexa --decls FILE SCRIPT...
//
// A runner for script authors and tests. Each line of the declarations file binds one host
// function ("void Show(int,string)", optionally "= N": the value it answers, else 0) or host
// variable ("int Count", optionally "= N": its value) to a recorder. The scripts (UTF-16LE with a
// byte-order mark, or UTF-8) are compiled in order into one engine and "main" runs; every host
// call prints one line NAME(arg, ...) to standard output. Log lines go to standard error. The exit
// status is 0 when everything compiled and ran, 1 when compiling or running failed, 2 for a usage
// or file error.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LogFrontEnds.h"
#include "engine/platform/Utf8.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaParse.h"

using namespace qel;

namespace {

// For each function, holds the printed name and the number after "="; RecordCall converts that
// number to the declared result type on every call.
struct HostFunction {
    std::string name;
    double value = 0;
};

struct HostVariable {
    // Eight bytes aligned to 8 fit the largest kinds (int64, uint64, double); they start zeroed,
    // so a variable without a value reads 0.
    alignas(8) unsigned char bytes[8] = {};
};

void PrintError(const std::u16string& text)
{
    std::string line = platform::EncodeUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void PrintError8(const char* text)
{
    // A null text prints an empty line.
    std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
}

std::u16string Wide(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

// Every log callback writes to standard error: the first accepts any call by returning true, the
// second does nothing, and the third ends the line.
const LogPlugInInterface stderr_log = {
    [](const char16_t*, const char16_t*, int, bool) { return true; },
    [] {},
    [] { std::fputc('\n', stderr); },
    [](const char16_t* text, int length) {
        // A negative length means the text runs to its terminator.
        std::string bytes = platform::EncodeUtf8(length < 0 ? Wide(text) : std::u16string(text, size_t(length)));
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    },
    [](const char16_t* text) { PrintError(Wide(text)); },
    [](int, const char* text, int length) { std::fwrite(text, 1, length < 0 ? std::strlen(text) : size_t(length), stderr); },
    [](int, const char* text) { PrintError8(text); },
    [](const char16_t* text) { PrintError(Wide(text)); },
    [](int, const char* text) { PrintError8(text); },
    [](const char16_t* text) { PrintError(Wide(text)); },
    [](int, const char* text) { PrintError8(text); },
};

// Returns false only when the file cannot be opened.
bool ReadText(const char* path, std::u16string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // FF FE marks UTF-16LE, read as two bytes per unit with the low byte first, so FF FE 41 00
    // gives "A". An odd trailing byte is dropped, and any other file is decoded as UTF-8.
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        text.clear();
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    } else {
        text = platform::DecodeUtf8(bytes);
    }
    return true;
}

std::string Quoted(const char16_t* text)
{
    std::string out = "\"";
    // A null text prints as "". Backslash and quote get a backslash.
    for (char c : platform::EncodeUtf8(Wide(text))) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Formats one argument word by its declared type: a string word indexes the literal pool, a float
// word is reinterpreted as float bits, unsigned types print unsigned, and every other type prints
// signed.
std::string FormatWord(VexaTokenType type, uint32_t word, const VexaLiteralPool& pool)
{
    char buffer[64];
    switch (type) {
    case VexaType_Bool: return word != 0 ? "true" : "false";
    case VexaType_String: return Quoted(pool.Get(word));
    case VexaType_Float: {
        auto end = std::to_chars(buffer, buffer + sizeof buffer, std::bit_cast<float>(word)).ptr;
        return std::string(buffer, end);
    }
    case VexaType_UInt: case VexaType_UInt8: case VexaType_UInt16:
        return std::to_string(word);
    default:
        return std::to_string(int32_t(word));
    }
}

// Prints the call, then answers the declared value.
void RecordCall(const VexaFuncMap& binding, const uint32_t* args, VexaHostResult& result)
{
    // binding.object is the HostFunction set in BindFunction.
    const auto* host = static_cast<const HostFunction*>(binding.object);
    std::string line = host->name + "(";
    for (int32_t i = 0; i < binding.param_types.GetCount(); ++i) {
        if (i > 0) line += ", ";
        line += FormatWord(*binding.param_types.GetItem(i), args[i], *binding.pool);
    }
    line += ")\n";
    std::fwrite(line.data(), 1, line.size(), stdout);

    // 32-bit integer results pass through int64 first, so -1 declared for uint answers 4294967295,
    // 4294967296 for int wraps to 0, and 2.9 truncates to 2.
    double v = host->value;
    switch (binding.return_type) {
    case VexaType_Bool: result.as_bool = v != 0; break;
    case VexaType_Int: case VexaType_Int8: case VexaType_Int16: result.as_int = int32_t(int64_t(v)); break;
    case VexaType_UInt: case VexaType_UInt8: case VexaType_UInt16: result.as_uint = uint32_t(int64_t(v)); break;
    case VexaType_Int64: result.as_int64 = int64_t(v); break;
    case VexaType_UInt64: result.as_uint64 = uint64_t(v); break;
    case VexaType_Float: result.as_float = float(v); break;
    case VexaType_Double: result.as_double = v; break;
    // Void and string results leave result untouched.
    default: break;
    }
}

// 8- and 16-bit integers widen to one 32-bit word; 64-bit, double and non-type words give None.
VexaHostKind ParamKind(VexaTokenType type)
{
    switch (type) {
    case VexaType_Bool: return VexaHostKind::Bool;
    case VexaType_String: return VexaHostKind::Text;
    case VexaType_Int: case VexaType_Int8: case VexaType_Int16: return VexaHostKind::Int32;
    case VexaType_UInt: case VexaType_UInt8: case VexaType_UInt16: return VexaHostKind::UInt32;
    case VexaType_Float: return VexaHostKind::Float;
    default: return VexaHostKind::None;
    }
}

// Takes int32_t so a token type can be passed straight in.
VexaHostKind ValueKind(int32_t type)
{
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

// Bool counts as 1 byte here; None and Text give 0.
size_t ValueSize(VexaHostKind kind)
{
    switch (kind) {
    case VexaHostKind::Bool: case VexaHostKind::Int8: case VexaHostKind::UInt8: return 1;
    case VexaHostKind::Int16: case VexaHostKind::UInt16: return 2;
    case VexaHostKind::Int32: case VexaHostKind::UInt32: case VexaHostKind::Float: return 4;
    case VexaHostKind::Int64: case VexaHostKind::UInt64: case VexaHostKind::Double: return 8;
    default: return 0;
    }
}

template <class T>
void Store(HostVariable& variable, T value)
{
    // Only the first sizeof(T) bytes are written; the rest keep their zeros.
    std::memcpy(variable.bytes, &value, sizeof(T));
}

// Integer kinds convert through int64 as in RecordCall, so 300 stored as Int8 becomes 44. None and
// Text store nothing and leave zeros.
void StoreValue(HostVariable& variable, VexaHostKind kind, double v)
{
    switch (kind) {
    case VexaHostKind::Bool: Store(variable, v != 0); break;
    case VexaHostKind::Int8: Store(variable, int8_t(int64_t(v))); break;
    case VexaHostKind::UInt8: Store(variable, uint8_t(int64_t(v))); break;
    case VexaHostKind::Int16: Store(variable, int16_t(int64_t(v))); break;
    case VexaHostKind::UInt16: Store(variable, uint16_t(int64_t(v))); break;
    case VexaHostKind::Int32: Store(variable, int32_t(int64_t(v))); break;
    case VexaHostKind::UInt32: Store(variable, uint32_t(int64_t(v))); break;
    case VexaHostKind::Int64: Store(variable, int64_t(v)); break;
    case VexaHostKind::UInt64: Store(variable, uint64_t(v)); break;
    case VexaHostKind::Float: Store(variable, float(v)); break;
    case VexaHostKind::Double: Store(variable, v); break;
    default: break;
    }
}

// The number after "=", or 0; "= N" is cut off the declaration.
double TakeValue(std::u16string& declaration, size_t from)
{
    // Looks for "=" at or after from. strtod reads the rest, so "= 2.5" gives 2.5 and non-numeric
    // text gives 0. The declaration is cut at "=", and any spaces before it remain.
    size_t equals = declaration.find(u'=', from);
    if (equals == std::u16string::npos) return 0;
    std::string number = platform::EncodeUtf8(declaration.substr(equals + 1));
    declaration.erase(equals);
    return std::strtod(number.c_str(), nullptr);
}

class Runner {
public:
    // The engine from CreateVexaEngine is owned by the unique_ptr and destroyed with the Runner.
    Runner() : engine(static_cast<VexaEngine*>(CreateVexaEngine())) {}

    bool Bind(std::u16string declaration)
    {
        // A line with neither "(" nor ")" is a variable; otherwise it is a function. Its "=" is
        // looked for from the first ")" when there is one, so only an "=" after the parameter list
        // counts.
        size_t close = declaration.find(u')');
        if (close == std::u16string::npos && declaration.find(u'(') == std::u16string::npos)
            return BindVariable(declaration);
        double value = TakeValue(declaration, close == std::u16string::npos ? 0 : close);
        return BindFunction(declaration, value);
    }

    bool BindFunction(const std::u16string& declaration, double value)
    {
        // The declaration's words, read as the engine reads them, give the adapter's signature.
        VexaParse parse(nullptr, declaration.c_str(), int(declaration.size()));
        String word;
        VexaHostFunction host;
        host.result = ValueKind(parse.GetToken(word));
        String name;
        parse.GetToken(name);
        parse.SkipUntil(VexaToken_LeftParen, word);
        // Commas, names and unsupported types are skipped, and parameters past
        // vexa_max_host_params are dropped without an error.
        for (VexaTokenType token; (token = parse.GetToken(word)) != VexaToken_End && token != VexaToken_RightParen;) {
            VexaHostKind kind = ParamKind(token);
            if (kind != VexaHostKind::None && host.param_count < vexa_max_host_params)
                host.params[host.param_count++] = kind;
        }
        auto record = std::make_unique<HostFunction>();
        // A name token with no text gives an empty printed name.
        record->name = platform::EncodeUtf8(std::u16string(name.GetText() != nullptr ? name.GetText() : u"",
                                                           size_t(name.GetLength())));
        record->value = value;
        host.thunk = &RecordCall;
        host.object = record.get();
        host.has_function = true;
        host.needs_object = true;
        // The record is stored before mapping, so host.object stays valid; it is kept even when
        // MapHostFunction refuses.
        functions.push_back(std::move(record));
        return engine->MapHostFunction(declaration.c_str(), host);
    }

    bool BindVariable(std::u16string declaration)
    {
        // The value is cut off first, so the type token and the mapped declaration come from the
        // shortened text.
        double value = TakeValue(declaration, 0);
        VexaParse parse(nullptr, declaration.c_str(), int(declaration.size()));
        String word;
        VexaHostKind kind = ValueKind(parse.GetToken(word));
        auto variable = std::make_unique<HostVariable>();
        StoreValue(*variable, kind, value);
        VexaHostVariable host;
        host.address = variable->bytes;
        host.kind = kind;
        // Kinds with no value mapping get size 0 and have nothing stored.
        host.size = ValueSize(kind);
        variables.push_back(std::move(variable));
        return engine->MapHostVariable(declaration.c_str(), host);
    }

    std::unique_ptr<VexaEngine> engine;

private:
    std::vector<std::unique_ptr<HostFunction>> functions;
    std::vector<std::unique_ptr<HostVariable>> variables;
};

int Usage()
{
    // Exit status 2 marks a usage error.
    std::fprintf(stderr, "usage: vexa --decls FILE SCRIPT...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Needs --decls, the declarations file and at least one script.
    if (argc < 4 || std::strcmp(argv[1], "--decls") != 0) return Usage();
    // Installed before the Runner creates its engine, so logging goes to standard error from the
    // engine's creation on.
    SetLogInterface(&stderr_log);
    Runner runner;

    std::u16string declarations;
    if (!ReadText(argv[2], declarations)) {
        std::fprintf(stderr, "vexa: cannot read %s\n", argv[2]);
        return 2;
    }
    bool bound = true;
    size_t start = 0;
    // <= lets the text after the last newline be read even when empty; an empty file or a trailing
    // newline yields one empty line, which the blank test skips.
    while (start <= declarations.size()) {
        size_t end = declarations.find(u'\n', start);
        if (end == std::u16string::npos) end = declarations.size();
        std::u16string line = declarations.substr(start, end - start);
        // Drops the \r of CRLF files and trailing spaces and tabs.
        while (!line.empty() && (line.back() == u'\r' || line.back() == u' ' || line.back() == u'\t'))
            line.pop_back();
        // Lines holding only spaces, tabs or U+FEFF are skipped rather than bound.
        if (line.find_first_not_of(u" \t\uFEFF") != std::u16string::npos && !runner.Bind(line)) {
            PrintError(u"vexa: cannot bind \u201C" + line + u"\u201D");
            // Binding goes on so that every bad line is reported before exiting with 2.
            bound = false;
        }
        start = end + 1;
    }
    if (!bound) return 2;

    // Scripts are compiled into the same engine in argument order; the first one that fails stops
    // the run with status 1.
    for (int i = 3; i < argc; ++i) {
        std::u16string script;
        if (!ReadText(argv[i], script)) {
            std::fprintf(stderr, "vexa: cannot read %s\n", argv[i]);
            return 2;
        }
        if (!runner.engine->AddScript(script.c_str(), int(script.size()))) return 1;
    }
    int status = runner.engine->Run(u"main") ? 0 : 1;
    // Standard output is flushed before the log interface is cleared; the Runner and its engine
    // are destroyed only when main returns.
    std::fflush(stdout);
    SetLogInterface(nullptr);
    return status;
}
