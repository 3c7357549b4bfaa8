/*
 * Tests of the string formatter. Formats written in the source go in as qel::FormatString and are
 * matched against their argument types by the constexpr Check. Formats that come as data go
 * through RuntimeFormat and are checked as they are written. Output is always cut to the buffer
 * and ended with a zero, and String::Format and FormatStr8 follow the same rules.
 */
#include "engine/core/Format.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/String.h"

namespace {

// Writes into a fixed 256-unit buffer and returns the text up to its terminating zero, so every
// expected string must fit in 255 units.
template <class... Args>
std::u16string Formatted(qel::FormatString<Args...> format, const Args&... args) {
    char16_t buffer[256];
    qel::FormatStr(buffer, 256, format, args...);
    return buffer;
}

// The size-less overload of FormatStr takes the buffer's length from the array, here 64 units.
std::u16string FromData(const char16_t* format, int value) {
    char16_t buffer[64];
    qel::FormatStr(buffer, qel::RuntimeFormat(format), value);
    return buffer;
}

}  // namespace

TEST(Format, Conversions) {
    const char16_t* null_text = nullptr;
    qel::String name(u"名字");
    EXPECT_EQ(Formatted(u"<%s>", u"文件"), u"<文件>");
    EXPECT_EQ(Formatted(u"<%s>", name), u"<名字>");
    EXPECT_EQ(Formatted(u"<%s|%s>", null_text, qel::String()), u"<|>");
    EXPECT_EQ(Formatted(u"%d %u %i", -5, 7u, 3LL), u"-5 7 3");
    // Both 64-bit spellings are accepted, and INT64_MIN prints in full with no overflow in the
    // sign handling.
    EXPECT_EQ(Formatted(u"%I64d %lld", INT64_MIN, 1LL), u"-9223372036854775808 1");
    EXPECT_EQ(Formatted(u"%05d|%-4d|%+d|%x|%#X|%o", 42, 7, 3, 255u, 255u, 8), u"00042|7   |+3|ff|0XFF|10");
    EXPECT_EQ(Formatted(u"%.3d|%*d|%.2s", 5, 4, 1, u"abc"), u"005|   1|ab");
    EXPECT_EQ(Formatted(u"%c%c", u'中', 'a'), u"中a");
    EXPECT_EQ(Formatted(u"%f %.2f %g", 1.5, 2.0f, 0.25), u"1.500000 2.00 0.25");
    EXPECT_EQ(Formatted(u"100%%"), u"100%");
    // A negative int under %x or %u prints as its 32-bit unsigned pattern: -1 gives ffffffff and
    // 4294967295.
    EXPECT_EQ(Formatted(u"%x %u %d", -1, -1, -2147483647 - 1), u"ffffffff 4294967295 -2147483648");
    EXPECT_EQ(Formatted(u"%d %s", name.Length, name), u"2 名字");
}

TEST(Format, CutsAtTheBuffer) {
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    // A four-unit buffer holds three characters plus the zero, and the return value counts what
    // was written (3), not the 6 the whole text needed.
    EXPECT_EQ(qel::FormatStr(small, u"%s", u"abcdef"), 3);
    EXPECT_EQ(std::u16string(small), u"abc");
    char16_t one[1] = {u'x'};
    // A one-unit buffer has room only for the terminator, so nothing is counted and that unit is
    // zeroed.
    EXPECT_EQ(qel::FormatStr(one, u"%d", 12345), 0);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(qel::FormatStr(nullptr, 10, u"%d", 1), 0);

    std::u16string long_text(3000, u'a');
    qel::String s;
    // Each Format or AppendFormat call adds at most 1023 units, so two calls give 2046.
    s.Format(u"%s", long_text.c_str());
    EXPECT_EQ(s.Length, 1023);
    s.AppendFormat(u"%s", long_text.c_str());
    EXPECT_EQ(s.Length, 2046);
    char16_t wide[8];
    // Padding is cut like any other text: the buffer fills with seven spaces, and the digit after
    // them never fits.
    qel::FormatStr(wide, u"%20d", 1);
    EXPECT_EQ(std::u16string(wide), u"       ");
}

TEST(Format, FormatsFromDataAreCheckedWhileWritten) {
    EXPECT_EQ(FromData(u"n=%d", 4), u"n=4");
    EXPECT_EQ(FromData(u"%s!", 4), u"%s!");      // wrong kind: the conversion stays as text
    EXPECT_EQ(FromData(u"%d %d", 4), u"4 %d");   // missing argument
    EXPECT_EQ(FromData(u"tail %", 4), u"tail %");
    EXPECT_EQ(FromData(nullptr, 4), u"");
    const char16_t* kinds = nullptr;
    EXPECT_EQ(FromData(kinds, 1), u"");
}

// Check runs in static_assert, so a format must agree with the ArgKind list in count and in kind
// at compile time, and a 16-bit format refuses an 8-bit string.
TEST(Format, CompileTimeCheck) {
    using qel::format::ArgKind;
    using qel::format::Check;
    constexpr ArgKind text[] = {ArgKind::Text16};
    constexpr ArgKind number[] = {ArgKind::Signed};
    static_assert(Check<char16_t>(u"%s", text, 1));
    static_assert(!Check<char16_t>(u"%d", text, 1));
    static_assert(!Check<char16_t>(u"%s", number, 1));
    static_assert(!Check<char16_t>(u"%d %d", number, 1));
    static_assert(!Check<char16_t>(u"", number, 1));
    static_assert(!Check<char16_t>(u"%f", number, 1));
    constexpr ArgKind narrow[] = {ArgKind::Text8};
    static_assert(Check<char>("%s", narrow, 1));
    static_assert(!Check<char16_t>(u"%s", narrow, 1));
    SUCCEED();
}

TEST(Format, EightBit) {
    char buffer[16];
    const char* null_text = nullptr;
    // The 8-bit path prints a null char pointer as nothing, as the 16-bit path does.
    qel::FormatStr8(buffer, 16, "%s:%d:%s", "ab", 3, null_text);
    EXPECT_STREQ(buffer, "ab:3:");
    qel::FormatStr8(buffer, 4, "%s", "abcdef");
    EXPECT_STREQ(buffer, "abc");
}
