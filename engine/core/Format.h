#pragma once
// The printf-style formatter of the engine, over char16_t (and over char for 8-bit log lines).
//
// Conversions keep their Windows meaning: in a char16_t format "%s" takes a UTF-16 text
// (const char16_t* or qel::String); in a char format "%s" takes a const char* text. A null text
// prints as empty. Supported: %d %i %u %x %X %o %c %s %f %F %e %E %g %G %a %A %p %% with the flags
// "-+ #0", a width and a precision (numbers or '*'), and the length modifiers h hh l ll L z j t I64
// I32, which are accepted and ignored: the argument's own type gives its size.
//
// A literal format is checked against its arguments when the program is compiled. A format that
// comes from data is wrapped in RuntimeFormat(...) and checked while it is written: a conversion
// without a fitting argument is copied into the output as it stands, and formatting goes on.
// Output is always cut at the buffer and terminated; nothing is written past it.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace qel {

class String;

namespace format {

// What an argument is, as far as the conversions care.
enum class ArgKind : unsigned char { None, Signed, Unsigned, Char, Float, Text16, Text8, Pointer };

template <class T>
constexpr ArgKind KindOf() {
    using U = std::remove_cvref_t<std::decay_t<T>>;
    if constexpr (requires { typename U::PropertyValue; }) {
        // A property is formatted by its value; a string value would be a temporary whose text
        // dies before it is written, so string properties are passed by their string instead.
        if constexpr (std::is_same_v<typename U::PropertyValue, qel::String>) return ArgKind::None;
        else return KindOf<typename U::PropertyValue>();
    } else if constexpr (std::is_same_v<U, qel::String>) {
        return ArgKind::Text16;
    } else if constexpr (std::is_same_v<U, const char16_t*> || std::is_same_v<U, char16_t*>) {
        return ArgKind::Text16;
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        return ArgKind::Text8;
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        return ArgKind::Pointer;
    } else if constexpr (std::is_same_v<U, char16_t> || std::is_same_v<U, char>) {
        return ArgKind::Char;
    } else if constexpr (std::is_same_v<U, bool>) {
        return ArgKind::Unsigned;
    } else if constexpr (std::is_enum_v<U>) {
        return std::is_signed_v<std::underlying_type_t<U>> ? ArgKind::Signed : ArgKind::Unsigned;
    } else if constexpr (std::is_integral_v<U>) {
        return std::is_signed_v<U> ? ArgKind::Signed : ArgKind::Unsigned;
    } else if constexpr (std::is_floating_point_v<U>) {
        return ArgKind::Float;
    } else if constexpr (std::is_pointer_v<U>) {
        return ArgKind::Pointer;
    } else {
        return ArgKind::None;
    }
}

// One argument, type-erased for the writer.
struct Arg {
    ArgKind kind = ArgKind::None;
    unsigned char bytes = 8;  // the size of an integer argument, so %x of -1 gives "ffffffff"
    union {
        long long i;
        unsigned long long u;
        double f;
        const char16_t* text16;
        const char* text8;
        const void* pointer;
    };

    Arg() : u(0) {}
    template <class T>
    explicit Arg(const T& value) : u(0) {
        using U = std::remove_cvref_t<std::decay_t<T>>;
        constexpr ArgKind k = KindOf<T>();
        static_assert(k != ArgKind::None, "this type cannot be formatted");
        kind = k;
        if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) bytes = sizeof(U);
        if constexpr (requires { typename U::PropertyValue; }) {
            *this = Arg(static_cast<typename U::PropertyValue>(value));
        } else if constexpr (std::is_same_v<U, qel::String>) {
            text16 = TextOf(value);
        } else if constexpr (k == ArgKind::Text16) {
            text16 = value;
        } else if constexpr (k == ArgKind::Text8) {
            text8 = value;
        } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
            pointer = nullptr;
        } else if constexpr (k == ArgKind::Pointer) {
            pointer = static_cast<const void*>(value);
        } else if constexpr (k == ArgKind::Float) {
            f = static_cast<double>(value);
        } else if constexpr (k == ArgKind::Char) {
            u = static_cast<std::make_unsigned_t<U>>(value);
        } else if constexpr (std::is_enum_v<U>) {
            if constexpr (k == ArgKind::Signed) i = static_cast<long long>(value);
            else u = static_cast<unsigned long long>(value);
        } else if constexpr (k == ArgKind::Signed) {
            i = value;
        } else {
            u = value;
        }
    }

    static const char16_t* TextOf(const qel::String& text);
};

// True when a conversion letter accepts an argument of that kind.
constexpr bool Accepts(char conversion, ArgKind kind, bool wide) {
    switch (conversion) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
            return kind == ArgKind::Signed || kind == ArgKind::Unsigned || kind == ArgKind::Char;
        case 'c':
            return kind == ArgKind::Char || kind == ArgKind::Signed || kind == ArgKind::Unsigned;
        case 's':
            return kind == (wide ? ArgKind::Text16 : ArgKind::Text8);
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
            return kind == ArgKind::Float;
        case 'p':
            return kind == ArgKind::Pointer || kind == ArgKind::Text16 || kind == ArgKind::Text8;
        default:
            return false;
    }
}

// One parsed conversion.
struct Field {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = -1;      // -1: none
    int precision = -1;  // -1: none
    bool width_from_arg = false, precision_from_arg = false;
    char conversion = 0;  // 0: the format ends inside the conversion
    int length = 0;       // units of the format that the conversion takes, '%' included
};

// Parses the conversion that starts at format[0] == '%'. '%%' gives conversion '%'.
template <class Unit>
constexpr Field ParseField(const Unit* format) {
    Field field;
    int n = 1;
    for (;; ++n) {
        Unit c = format[n];
        if (c == '-') field.left = true;
        else if (c == '+') field.plus = true;
        else if (c == ' ') field.space = true;
        else if (c == '#') field.alternate = true;
        else if (c == '0') field.zero = true;
        else break;
    }
    if (format[n] == '*') {
        field.width_from_arg = true;
        ++n;
    } else {
        while (format[n] >= '0' && format[n] <= '9') {
            int digit = format[n] - '0';
            field.width = (field.width < 0 ? 0 : field.width) * 10 + digit;
            if (field.width > 4096) field.width = 4096;
            ++n;
        }
    }
    if (format[n] == '.') {
        ++n;
        field.precision = 0;
        if (format[n] == '*') {
            field.precision_from_arg = true;
            ++n;
        } else {
            while (format[n] >= '0' && format[n] <= '9') {
                field.precision = field.precision * 10 + (format[n] - '0');
                if (field.precision > 4096) field.precision = 4096;
                ++n;
            }
        }
    }
    for (;;) {  // length modifiers: the argument's own type decides, so they are only skipped
        Unit c = format[n];
        if (c == 'h' || c == 'l' || c == 'L' || c == 'z' || c == 'j' || c == 't' || c == 'q') {
            ++n;
        } else if (c == 'I' && format[n + 1] == '6' && format[n + 2] == '4') {
            n += 3;
        } else if (c == 'I' && format[n + 1] == '3' && format[n + 2] == '2') {
            n += 3;
        } else {
            break;
        }
    }
    Unit c = format[n];
    if (c == 0) {
        field.length = n;
        return field;
    }
    field.conversion = (c > 0 && c < 128) ? static_cast<char>(c) : '?';
    field.length = n + 1;
    return field;
}

// Checks a whole format against the argument kinds. Used at compile time for literal formats.
template <class Unit>
constexpr bool Check(const Unit* format, const ArgKind* kinds, int count) {
    if (format == nullptr) return count == 0;
    constexpr bool wide = sizeof(Unit) == 2;
    int next = 0;
    for (const Unit* p = format; *p != 0;) {
        if (*p != '%') {
            ++p;
            continue;
        }
        Field field = ParseField(p);
        if (field.conversion == 0) return false;
        p += field.length;
        if (field.conversion == '%') continue;
        if (field.width_from_arg) {
            if (next >= count || (kinds[next] != ArgKind::Signed && kinds[next] != ArgKind::Unsigned))
                return false;
            ++next;
        }
        if (field.precision_from_arg) {
            if (next >= count || (kinds[next] != ArgKind::Signed && kinds[next] != ArgKind::Unsigned))
                return false;
            ++next;
        }
        if (next >= count || !Accepts(field.conversion, kinds[next], wide)) return false;
        ++next;
    }
    return next == count;
}

// Reached only while compiling a literal format that does not fit its arguments.
void FormatDoesNotFitItsArguments();

// A format from data, checked while it is written.
template <class Unit>
struct RuntimeText {
    const Unit* text;
};

template <class Unit, class... Args>
class BasicFormatString {
public:
    template <class T>
        requires std::is_convertible_v<const T&, const Unit*>
    consteval BasicFormatString(const T& text) : text_(text) {
        constexpr ArgKind kinds[sizeof...(Args) + 1] = {KindOf<Args>()..., ArgKind::None};
        if (!Check<Unit>(text_, kinds, static_cast<int>(sizeof...(Args)))) {
            FormatDoesNotFitItsArguments();
        }
    }
    BasicFormatString(RuntimeText<Unit> text) : text_(text.text) {}

    const Unit* Get() const { return text_; }

private:
    const Unit* text_;
};

// Writes the formatted text into buffer (size units, terminator included). Returns the units
// written before the terminator; the output is cut at size - 1. A size <= 0 or a null buffer
// writes nothing and returns 0.
int Write(char16_t* buffer, int size, const char16_t* format, const Arg* args, int count);
int Write(char* buffer, int size, const char* format, const Arg* args, int count);

template <class Unit, class... Args>
int WriteArgs(Unit* buffer, int size, const Unit* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return Write(buffer, size, format, nullptr, 0);
    } else {
        const Arg list[] = {Arg(args)...};
        return Write(buffer, size, format, list, static_cast<int>(sizeof...(Args)));
    }
}

}  // namespace format

// A char16_t format checked against the argument types Args.
template <class... Args>
using FormatString = format::BasicFormatString<char16_t, std::type_identity_t<Args>...>;
// A char format (8-bit log lines), checked the same way.
template <class... Args>
using FormatString8 = format::BasicFormatString<char, std::type_identity_t<Args>...>;

// Marks a format that comes from data: checked while it is written instead of when compiled.
inline format::RuntimeText<char16_t> RuntimeFormat(const char16_t* text) { return {text}; }
inline format::RuntimeText<char> RuntimeFormat(const char* text) { return {text}; }

// Formats into buffer, which holds size units; the result is cut at the buffer and always
// terminated. A null buffer does nothing. Returns the units written before the terminator.
template <class... Args>
int FormatStr(char16_t* buffer, int size, FormatString<Args...> format, const Args&... args) {
    return format::WriteArgs<char16_t>(buffer, size, format.Get(), args...);
}
template <std::size_t N, class... Args>
int FormatStr(char16_t (&buffer)[N], FormatString<Args...> format, const Args&... args) {
    return format::WriteArgs<char16_t>(buffer, static_cast<int>(N), format.Get(), args...);
}
template <class... Args>
int FormatStr8(char* buffer, int size, FormatString8<Args...> format, const Args&... args) {
    return format::WriteArgs<char>(buffer, size, format.Get(), args...);
}

}  // namespace qel
