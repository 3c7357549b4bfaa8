/*
 * Implements printf-style formatting into fixed buffers of char or char16_t from an array of
 * tagged Arg values. WriteAll walks the format and copies plain units through. For each "%" it
 * asks ParseField for the conversion, checks the arguments it needs with IsCount and Accepts, and
 * hands the work to PutInteger, PutFloat, PutPointer or PutPadded. All of these write through one
 * Output, which silently clips at the buffer's end. A conversion whose arguments do not fit is
 * copied out as its own text and consumes nothing. The result is the number of units written, not
 * counting the terminator.
 */
#include "engine/core/Format.h"

#include <cstdio>

#include "engine/core/String.h"

namespace qel::format {

const char16_t* Arg::TextOf(const qel::String& text) { return text.GetText(); }

void FormatDoesNotFitItsArguments() {}

namespace {

// Appends units to a buffer that is cut at its end; one unit is always kept for the terminator.
template <class Unit>
class Output {
public:
    // capacity_ is one less than size, so a size of 1 holds only the terminator and Put writes
    // nothing.
    Output(Unit* buffer, int size) : buffer_(buffer), capacity_(size - 1) {}

    void Put(Unit c) {
        // Units past the capacity are dropped, not counted, so the result is the clipped length.
        if (used_ < capacity_) buffer_[used_++] = c;
    }
    void Repeat(Unit c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
    template <class Source>
    void PutAll(const Source* text, int count) {
        for (int i = 0; i < count; ++i) Put(static_cast<Unit>(text[i]));
    }
    int Finish() {
        // used_ never exceeds size - 1, so the terminator always lands inside the buffer.
        buffer_[used_] = 0;
        return used_;
    }

private:
    Unit* buffer_;
    int capacity_;
    int used_ = 0;
};

template <class Unit, class Source>
void PutPadded(Output<Unit>& out, const Field& field, const Source* body, int body_length) {
    // No padding when the body is as wide as the width or wider; the body is never cut to fit.
    int pad = field.width > body_length ? field.width - body_length : 0;
    if (!field.left) out.Repeat(' ', pad);
    out.PutAll(body, body_length);
    if (field.left) out.Repeat(' ', pad);
}

template <class Text>
int TextLength(const Text* text, int limit) {
    int n = 0;
    if (text == nullptr) return 0;
    while (text[n] != 0 && (limit < 0 || n < limit)) ++n;
    return n;
}

// Integer conversions: sign or prefix, zero padding from the precision or the '0' flag, width.
template <class Unit>
void PutInteger(Output<Unit>& out, const Field& field, const Arg& arg) {
    bool negative = false;
    // Negative signed values under d or i are turned into their magnitude below.
    unsigned long long magnitude = arg.u;
    char conversion = field.conversion;
    if ((conversion == 'd' || conversion == 'i') && arg.kind == ArgKind::Signed && arg.i < 0) {
        negative = true;
        magnitude = 0ULL - arg.u;  // wraps, so the most negative value is exact too
    }
    // Unsigned conversions of a negative number show it in its own width, as the C library does.
    if (!(conversion == 'd' || conversion == 'i') && arg.kind == ArgKind::Signed && arg.bytes < 8)
        magnitude &= (1ULL << (arg.bytes * 8)) - 1;
    unsigned base = conversion == 'x' || conversion == 'X' ? 16 : conversion == 'o' ? 8 : 10;
    const char* digits = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char scratch[80];
    int n = 0;
    // Precision 0 with value 0 prints no digits at all, as in C.
    if (!(magnitude == 0 && field.precision == 0)) {
        do {
            scratch[n++] = digits[magnitude % base];
            magnitude /= base;
        } while (magnitude != 0);
    }
    int digit_count = n;
    int zeros = field.precision > digit_count ? field.precision - digit_count : 0;
    // "%#o" forces a leading zero only when the digits do not already start with one. 8 prints as
    // "010", and 0 with precision 0 prints "0".
    if (conversion == 'o' && field.alternate && zeros == 0 && (digit_count == 0 || scratch[n - 1] != '0'))
        zeros = 1;
    char prefix[3] = {};
    int prefix_length = 0;
    if (negative) prefix[prefix_length++] = '-';
    else if (field.plus && (conversion == 'd' || conversion == 'i')) prefix[prefix_length++] = '+';
    else if (field.space && (conversion == 'd' || conversion == 'i')) prefix[prefix_length++] = ' ';
    // No "0x" for zero, as in C; the prefix uses the conversion's own case.
    if (field.alternate && base == 16 && arg.u != 0) {
        prefix[prefix_length++] = '0';
        prefix[prefix_length++] = conversion;
    }
    int body = prefix_length + zeros + digit_count;
    int pad = field.width > body ? field.width - body : 0;
    // The '0' flag turns the padding into zeros after the prefix, unless the field is left-aligned
    // or has a precision. For example, -42 under "%06d" gives prefix "-", zeros 3 and digits "42",
    // making "-00042".
    if (field.zero && !field.left && field.precision < 0) {
        zeros += pad;
        pad = 0;
    }
    if (!field.left) out.Repeat(' ', pad);
    out.PutAll(prefix, prefix_length);
    out.Repeat('0', zeros);
    for (int i = n - 1; i >= 0; --i) out.Put(static_cast<Unit>(scratch[i]));
    if (field.left) out.Repeat(' ', pad);
}

// Floating point goes through the C library on a narrow field rebuilt from the parsed one.
template <class Unit>
void PutFloat(Output<Unit>& out, const Field& field, double value) {
    char narrow[16];
    int n = 0;
    // The rebuilt format is at most "%-+ #0*.*" plus the conversion and a terminator, 11 units,
    // which fits narrow.
    narrow[n++] = '%';
    if (field.left) narrow[n++] = '-';
    if (field.plus) narrow[n++] = '+';
    if (field.space) narrow[n++] = ' ';
    if (field.alternate) narrow[n++] = '#';
    if (field.zero) narrow[n++] = '0';
    narrow[n++] = '*';
    narrow[n++] = '.';
    narrow[n++] = '*';
    narrow[n++] = field.conversion;
    narrow[n] = 0;
    char text[4200 + 360];
    // A missing precision becomes 6, the C default.
    int precision = field.precision < 0 ? 6 : field.precision;
    int length = std::snprintf(text, sizeof text, narrow, field.width < 0 ? 0 : field.width, precision, value);
    if (length < 0) return;
    // snprintf reports the full length even when it clipped, so the count is cut to what the text
    // buffer holds.
    if (length >= static_cast<int>(sizeof text)) length = static_cast<int>(sizeof text) - 1;
    out.PutAll(text, length);
}

template <class Unit>
void PutPointer(Output<Unit>& out, const Field& field, const void* pointer) {
    Field hex = field;
    hex.conversion = 'x';
    hex.alternate = true;
    Arg arg;
    arg.kind = ArgKind::Unsigned;
    arg.u = reinterpret_cast<std::uintptr_t>(pointer);
    // A null pointer prints "(nil)" padded to the width; otherwise it prints as "%#x" with the
    // field's flags and width.
    if (arg.u == 0) {
        PutPadded(out, field, "(nil)", 5);
        return;
    }
    PutInteger(out, hex, arg);
}

// Only integer arguments can supply a width or precision from "*".
bool IsCount(const Arg& arg) { return arg.kind == ArgKind::Signed || arg.kind == ArgKind::Unsigned; }

template <class Unit>
int WriteAll(Unit* buffer, int size, const Unit* format, const Arg* args, int count) {
    // Nothing is written when there is no buffer or no room, not even a terminator.
    if (buffer == nullptr || size <= 0) return 0;
    Output<Unit> out(buffer, size);
    // A null format gives an empty, terminated text.
    if (format == nullptr) return out.Finish();
    // wide tells Accepts and the 's' case which text kind the Unit width calls for.
    constexpr bool wide = sizeof(Unit) == 2;
    int next = 0;
    for (const Unit* p = format; *p != 0;) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        Field field = ParseField(p);
        const Unit* start = p;
        if (field.conversion == 0) {  // the format ends inside a conversion: keep it as text
            // The unfinished conversion is copied as text and the walk ends.
            out.PutAll(start, field.length);
            break;
        }
        p += field.length;
        if (field.conversion == '%') {
            out.Put('%');
            continue;
        }
        // Arguments are consumed only when the whole conversion fits, so one bad conversion
        // does not shift the arguments of the ones after it.
        int needed = (field.width_from_arg ? 1 : 0) + (field.precision_from_arg ? 1 : 0) + 1;
        // For example, "%*d" needs 2 arguments; if the first is text, the whole "%*d" is copied
        // and next stays where it was.
        bool fits = next + needed <= count;
        int at = next;
        if (fits && field.width_from_arg && !IsCount(args[at++])) fits = false;
        if (fits && field.precision_from_arg && !IsCount(args[at++])) fits = false;
        if (fits && !Accepts(field.conversion, args[at].kind, wide)) fits = false;
        if (!fits) {
            out.PutAll(start, field.length);
            continue;
        }
        if (field.width_from_arg) {
            long long w = args[next++].i;
            // A negative width from an argument means left alignment with its magnitude, as in C.
            if (w < 0) {
                field.left = true;
                w = -w;
            }
            // Widths are capped at 4096.
            field.width = w > 4096 ? 4096 : static_cast<int>(w);
        }
        if (field.precision_from_arg) {
            long long precision = args[next++].i;
            // A negative precision from an argument counts as no precision; large ones are capped
            // at 4096.
            field.precision = precision < 0 ? -1 : precision > 4096 ? 4096 : static_cast<int>(precision);
        }
        const Arg& arg = args[next++];
        switch (field.conversion) {
            case 's':
                if (wide) {
                    // The precision limits how many units of the text are taken before padding.
                    PutPadded(out, field, arg.text16, TextLength(arg.text16, field.precision));
                } else {
                    PutPadded(out, field, arg.text8, TextLength(arg.text8, field.precision));
                }
                break;
            case 'c': {
                // The argument's integer value is narrowed to one unit of the output's type.
                Unit c = static_cast<Unit>(arg.u);
                PutPadded(out, field, &c, 1);
                break;
            }
            case 'p':
                PutPointer(out, field,
                           arg.kind == ArgKind::Text16  ? static_cast<const void*>(arg.text16)
                           : arg.kind == ArgKind::Text8 ? static_cast<const void*>(arg.text8)
                                                        : arg.pointer);
                break;
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
                PutFloat(out, field, arg.f);
                break;
            default:
                // Every other accepted conversion goes through PutInteger.
                PutInteger(out, field, arg);
                break;
        }
    }
    // Returns the units kept, excluding the terminator, which may be fewer than the full text when
    // it was clipped.
    return out.Finish();
}

}  // namespace

int Write(char16_t* buffer, int size, const char16_t* format, const Arg* args, int count) {
    // The UTF-16 form; size counts char16_t units, terminator included.
    return WriteAll(buffer, size, format, args, count);
}

int Write(char* buffer, int size, const char* format, const Arg* args, int count) {
    // The narrow form; size counts bytes, terminator included.
    return WriteAll(buffer, size, format, args, count);
}

}  // namespace qel::format
