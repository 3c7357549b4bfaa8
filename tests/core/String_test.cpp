/*
 * Tests qel::String and the free char16_t helpers: empty, null and default strings behaving alike,
 * copies sharing a buffer until one changes, edits fed from a string's own buffer, ordinal
 * comparison, clamped edits, number parsing and formatting, ASCII-only case mapping, and code-page
 * conversion with its error logs.
 */
#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/LogRecorder.h"
#include "support/TextPrinters.h"

using qel::String;

TEST(String, EmptyNullAndDefaultAreAlike) {
    String from_empty(u"");
    String from_null(static_cast<const char16_t*>(nullptr));
    String made;
    // Each form has zero length, null text, 0 at index 0 and a null Duplicate.
    for (const String* s : {&from_empty, &from_null, &made}) {
        EXPECT_EQ(s->Length, 0);
        EXPECT_EQ(s->GetText(), nullptr);
        EXPECT_EQ(s->GetChar(0), 0);
        EXPECT_EQ(s->Duplicate(), nullptr);
    }
    EXPECT_EQ(String(u'\0').Length, 0);
    EXPECT_EQ(String(u'x'), u"x");
}

TEST(String, CopiesShareUntilOneChanges) {
    String a(u"abc");
    String b = a;
    // A copy shares the buffer pointer; Append, MakeUpper, Delete and Insert on a copy leave the
    // original unchanged.
    EXPECT_EQ(a.GetText(), b.GetText());
    b.Append(u"d");
    EXPECT_EQ(a, u"abc");
    EXPECT_EQ(b, u"abcd");

    String c = a;
    c.MakeUpper();
    EXPECT_EQ(a, u"abc");
    EXPECT_EQ(c, u"ABC");

    String d = a;
    d.Delete(0, 1);
    d.Insert(0, u"X");
    EXPECT_EQ(a, u"abc");
    EXPECT_EQ(d, u"Xbc");

    String empty(u"");
    String copy = empty;
    copy.Append(u"z");
    EXPECT_EQ(empty.Length, 0);
    EXPECT_EQ(copy, u"z");
}

TEST(String, SetFromOwnBuffer) {
    String a(u"hello");
    // Trace: "ell", then its first 2 units "el", then appended to itself "elel"; inserting all of
    // "elel" after the first 'e' gives e + elel + lel.
    a.Set(a.GetText() + 1, 3);  // a part of its own buffer
    EXPECT_EQ(a, u"ell");
    a.Set(a.GetText(), 2);
    EXPECT_EQ(a, u"el");
    a.Append(a.GetText());
    EXPECT_EQ(a, u"elel");
    a.Insert(1, a);
    EXPECT_EQ(a, u"eelellel");
    a = a;
    EXPECT_EQ(a, u"eelellel");
}

TEST(String, Compare) {
    String empty;
    String other_empty(u"");
    String b(u"B");
    EXPECT_EQ(empty.Compare(other_empty), 0);
    // A String with null text ranks below the non-null literal u"" and equals nullptr; CompareStr
    // keeps the same order.
    EXPECT_EQ(empty.Compare(u""), -1);
    EXPECT_EQ(empty.Compare(static_cast<const char16_t*>(nullptr)), 0);
    EXPECT_EQ(b.Compare(static_cast<const char16_t*>(nullptr)), 1);
    EXPECT_EQ(b.Compare(u""), 1);
    EXPECT_LT(empty.Compare(b), 0);
    EXPECT_LT(b.Compare(u"a"), 0);  // ordinal: 'B' before 'a'
    EXPECT_LT(String(u"\u4E00").Compare(String(u"\u9000")), 0);
    EXPECT_GT(String(u"\u9000").Compare(u"\u4E00"), 0);
    EXPECT_LT(String(u"ab").Compare(String(u"abc")), 0);
    EXPECT_EQ(String(u"abc").Compare(u"abc"), 0);

    EXPECT_EQ(qel::CompareStr(nullptr, nullptr), 0);
    EXPECT_EQ(qel::CompareStr(nullptr, u""), -1);
    EXPECT_EQ(qel::CompareStr(u"", nullptr), 1);
    // The result is the difference of the first differing units: 0xFFFF - 'a'.
    EXPECT_EQ(qel::CompareStr(u"\uFFFF", u"a"), 0xFFFF - 'a');
    EXPECT_EQ(qel::CompareStrN(u"abX", u"abY", 2), 0);
    EXPECT_EQ(qel::CompareStrN(u"ab", u"ab", 100), 0);  // stops where both end
    EXPECT_EQ(qel::CompareStrN(u"a", u"b", 0), 0);
}

TEST(String, InsertDeleteFind) {
    String s(u"abc");
    // The count clamps at the end; deleting every unit leaves null text; a negative count or a
    // start at the length removes nothing; Insert clamps its index into [0, length].
    s.Delete(1, 100);
    EXPECT_EQ(s, u"a");
    s = u"abc";
    s.Delete(0, 3);
    EXPECT_EQ(s.GetText(), nullptr);
    s = u"abc";
    s.Delete(1, -5);  // a negative count removes nothing
    s.Delete(3, 1);
    EXPECT_EQ(s, u"abc");
    s.Delete(1, 1);
    EXPECT_EQ(s, u"ac");
    s = u"abc";
    s.Insert(10, u"x");
    EXPECT_EQ(s, u"abcx");
    s.Insert(-3, u"<");
    EXPECT_EQ(s, u"<abcx");

    String t(u"abcabc");
    // The index is counted from the start given: from 2, the 'c' at 2 is reported as 0; from the
    // length nothing is found, and an empty pattern gives -1.
    EXPECT_EQ(t.FindChar(2, u'c'), 0);
    EXPECT_EQ(t.FindChar(u'c'), 2);
    EXPECT_EQ(t.FindChar(6, u'c'), -1);
    EXPECT_EQ(t.FindString(String(u"ca")), 2);
    EXPECT_EQ(t.FindString(String()), -1);

    String r(u"aabb");
    // Removing "ab" from "aabb" leaves "ab", which is removed too, so the string ends empty; with
    // nothing to remove the result is false.
    EXPECT_TRUE(r.RemoveAll(String(u"ab")));
    EXPECT_EQ(r.Length, 0);
    EXPECT_FALSE(r.RemoveAll(String(u"ab")));
}

TEST(String, NumbersAndCase) {
    EXPECT_EQ(String(-42), u"-42");
    EXPECT_EQ(String(static_cast<std::int64_t>(INT64_MIN)), u"-9223372036854775808");
    // A '-' and digits are read up to the first other unit; '+' or a leading space gives 0;
    // overflow wraps, so 2^31 reads as INT32_MIN and 2^32 + 1 as 1.
    EXPECT_EQ(qel::ParseInt(u"-12ab"), -12);
    EXPECT_EQ(qel::ParseInt(u"+5"), 0);
    EXPECT_EQ(qel::ParseInt(u" 5"), 0);
    EXPECT_EQ(qel::ParseInt(nullptr), 0);
    EXPECT_EQ(qel::ParseUInt(u"4294967297"), 1u);  // wraps
    EXPECT_EQ(qel::ParseInt(u"2147483648"), INT32_MIN);
    EXPECT_FLOAT_EQ(qel::ParseFloat(u"3.25x"), 3.25f);
    EXPECT_FLOAT_EQ(qel::ParseFloat(u"1.2.3"), 1.2f);
    EXPECT_DOUBLE_EQ(qel::ParseDouble(u"-0.5"), -0.5);
    EXPECT_TRUE(qel::ParseBool(u"true"));
    EXPECT_TRUE(qel::ParseBool(u"T"));
    EXPECT_FALSE(qel::ParseBool(u"yes"));

    char16_t small[4];
    // Four units hold "-12" and a terminator, so the number is cut; zero units give null.
    // UINT64_MAX needs 20 digits plus a terminator.
    EXPECT_EQ(qel::FormatInt64(small, 4, -12345), small);
    EXPECT_EQ(std::u16string(small), u"-12");
    EXPECT_EQ(qel::FormatInt64(small, 0, 1), nullptr);
    char16_t big[24];
    EXPECT_EQ(std::u16string(qel::FormatUInt64(big, 24, UINT64_MAX)), u"18446744073709551615");

    String mixed(u"aZ\u00E9");
    // Only ASCII letters change case; é stays as it is.
    mixed.MakeUpper();
    EXPECT_EQ(mixed, u"AZ\u00E9");
    mixed.MakeLower();
    EXPECT_EQ(mixed, u"az\u00E9");
}

TEST(String, FreeTextFunctions) {
    char16_t buffer[8];
    // CopyStrN copies 3 units and terminates; a null source gives an empty string; FindCharN over
    // 3 units does not reach the 'd' at index 3; SwapBytes turns 0x4100 into 0x0041.
    qel::CopyStrN(buffer, u"abcdef", 3);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    qel::CopyStrN(buffer, nullptr, 3);
    EXPECT_EQ(buffer[0], 0);
    qel::CopyStr(buffer, u"ab");
    qel::AppendStr(buffer, u"cd");
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    EXPECT_EQ(qel::FindLastChar(buffer, u'c'), buffer + 2);
    EXPECT_EQ(qel::FindCharN(buffer, u'd', 3), nullptr);
    EXPECT_EQ(qel::GetStrLen(nullptr), 0);
    char16_t swapped[] = {0x4100, 0x4200, 0};
    qel::SwapBytes(swapped, 2);
    EXPECT_EQ(std::u16string(swapped), u"AB");
    EXPECT_EQ(u"x" + String(u"y"), u"xy");
}

TEST(String, CodePages) {
    const char gbk[] = "\xD6\xD0\xCE\xC4";
    String chinese(936, gbk, 4);
    EXPECT_EQ(chinese, u"中文");
    // Page 0 means the system page and length -1 a zero-terminated source.
    EXPECT_EQ(String(0, gbk, -1), u"中文");  // the system page is 936
    EXPECT_EQ(String(936, "AB", 2).Length, 2);

    char* bytes = nullptr;
    // The byte count includes the terminator (4 + 1, and 2 + 1 for "AB"); an empty string gives 0
    // and a null pointer; the caller frees the bytes with delete[].
    EXPECT_EQ(chinese.ToMultiByte(&bytes, 936), 5);
    EXPECT_STREQ(bytes, gbk);
    delete[] bytes;
    EXPECT_EQ(String(u"AB").ToMultiByte(&bytes, 936), 3);
    delete[] bytes;
    EXPECT_EQ(String().ToMultiByte(&bytes, 936), 0);
    EXPECT_EQ(bytes, nullptr);

    // A user-defined GBK pair cannot be mapped; it becomes U+FFFD and the rest still converts.
    EXPECT_EQ(String(936, "A\xAA\xA1" "B", 4), u"A\uFFFDB");

    qel::test::LogRecorder log;
    String kept(u"kept");
    // A negative page and an unsupported page each log a different error and leave the string
    // unchanged.
    kept.SetMultiByte(-7, "x", 1);
    kept.SetMultiByte(60999, "x", 1);
    EXPECT_EQ(kept, u"kept");
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u"无效的代码页<-7>", u"无法支持的代码页<60999>"}));

    char16_t wide[4];
    // Four units hold the two characters and a terminator.
    EXPECT_TRUE(qel::ConvertToWideChar(936, wide, 4, gbk, -1));
    EXPECT_EQ(std::u16string(wide), u"中文");
}
