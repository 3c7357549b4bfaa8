/*
 * Engine paths, which are UTF-16 with backslashes, are turned into host paths by matching each
 * part against the folders that exist, ignoring case, and host paths are turned back into engine
 * form. Names read from data are checked so they cannot reach outside their folder. The UTF-8
 * conversion both paths rely on is also checked.
 */
#include "engine/platform/HostPath.h"

#include <gtest/gtest.h>

#include "engine/platform/Utf8.h"
#include "support/TempFolder.h"

using namespace qel::platform;

TEST(HostPath, FindsNamesWhoseCaseDiffers) {
    kestrin_test::TempFolder temp;
    temp.WriteFile("Data.KAR", "x");
    temp.WriteFile("BGM/bgm27.ogg", "x");
    std::string root = temp.Path().string();
    // Each existing part takes its on-disk spelling, whatever case was asked for, and a trailing
    // separator survives.
    EXPECT_EQ(ToHostPath(temp.EnginePath() + u"\\data.kar"), root + "/Data.KAR");
    EXPECT_EQ(ToHostPath(temp.EnginePath() + u"\\bgm\\BGM27.OGG"), root + "/BGM/bgm27.ogg");
    EXPECT_EQ(ToHostPath(temp.EnginePath() + u"/Bgm/"), root + "/BGM/");
    // Parts that exist nowhere keep their case, so that new files get the names asked for.
    EXPECT_EQ(ToHostPath(temp.EnginePath() + u"\\bgm\\New\\Save.TDF"), root + "/BGM/New/Save.TDF");
}

// Three names differ only in case; an exact match wins, otherwise the same one file must come back
// on every run.
TEST(HostPath, PrefersTheExactNameAndPicksOneMatchDeterministically) {
    kestrin_test::TempFolder temp;
    temp.WriteFile("a.txt", "1");
    temp.WriteFile("A.TXT", "2");
    temp.WriteFile("A.txt", "3");
    std::string root = temp.Path().string();
    EXPECT_EQ(ToHostPath(temp.EnginePath() + u"\\a.txt"), root + "/a.txt");
    EXPECT_EQ(ToHostPath(temp.EnginePath() + u"\\a.Txt"), root + "/A.TXT");
}

TEST(HostPath, EngineFormOfHostPaths) {
    // Separators are swapped both ways, non-ASCII names pass unchanged, and a relative engine path
    // stays relative.
    EXPECT_EQ(ToEnginePath("/home/user/游戏"), u"\\home\\user\\游戏");
    EXPECT_EQ(ToHostPath(u"relative\\name"), "relative/name");
}

TEST(HostPath, NamesFromDataStayInsideTheirFolder) {
    // Inside means no part is exactly "..", no root and no drive; either separator counts, dots
    // within a part are allowed, and the empty name is inside.
    struct Case { const char16_t* name; bool inside; } cases[] = {
        {u"BG\\bg01.kpt", true}, {u"a..b\\c..", true}, {u"", true}, {u".\\x", true},
        {u"..", false}, {u"..\\Save.TDF", false}, {u"a\\..\\..\\b", false}, {u"a/../b", false},
        {u"a\\..", false}, {u"\\etc\\passwd", false}, {u"/etc/passwd", false},
        {u"C:\\Windows", false}, {u"c:x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNameInsideFolder(c.name), c.inside) << EncodeUtf8(c.name);
    }
}

TEST(Utf8, RoundTripsAndReplacesWhatIsMalformed) {
    std::u16string text = u"Kestrin 中文 \U0001F600";
    EXPECT_EQ(DecodeUtf8(EncodeUtf8(text)), text);
    // A lone high surrogate becomes the three bytes of U+FFFD, and the next character is kept.
    EXPECT_EQ(EncodeUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
    // Each bad byte gets its own U+FFFD, so the three-byte surrogate gives three.
    struct Case { const char* bytes; const char16_t* text; } cases[] = {
        {"\xC0\xAF", u"\uFFFD\uFFFD"},      // overlong
        {"\xE4\xB8", u"\uFFFD\uFFFD"},      // cut short
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"a\xFF" "b", u"a\uFFFDb"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.text) << c.bytes;
}
