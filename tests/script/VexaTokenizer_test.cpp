/*
 * Tests the tokenizer by cutting whole strings into (kind, length) pairs and comparing them with
 * tables. CutAll calls GetToken at each position with the remaining length and advances by the
 * length returned, checking that each token is at least one unit long and ends inside the text.
 * The tables cover constants, space and comments, operators and keywords. GetTokenWord maps a kind
 * back to a spelling, and the last test feeds every spelling back through the tokenizer.
 */
#include "engine/script/VexaTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace qel;

namespace {

using Cut = std::vector<std::pair<int, uint32_t>>;  // kind, length

Cut CutAll(const std::u16string& text)
{
    Cut cut;
    VexaTokenizer tokenizer;
    uint32_t pos = 0;
    while (pos < text.size()) {
        uint32_t length = 0;
        VexaTokenType kind = tokenizer.GetToken(text.data() + pos, uint32_t(text.size() - pos), length);
        EXPECT_GE(length, 1u);
        EXPECT_LE(pos + length, text.size());
        cut.push_back({kind, length});
        pos += length;
    }
    return cut;
}

struct TokenCase {
    std::u16string text;
    Cut tokens;
};

class TokenTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, CutsAsTheLanguageSays)
{
    EXPECT_EQ(CutAll(GetParam().text), GetParam().tokens);
}

// A digit followed by x makes one kind-12 token even with no hex digits after it. 1e5 splits,
// because an exponent is only read after a dot, and .5 splits at the dot. Unclosed quotes stop
// before the newline. An unclosed triple quote runs to the end of the text, while "" followed by
// more text is read as an empty string first.
INSTANTIATE_TEST_SUITE_P(Constants, TokenTable, ::testing::Values(
    TokenCase{u"0x", {{12, 2}}},
    TokenCase{u"7x1F", {{12, 4}}},
    TokenCase{u"0xZ", {{12, 2}, {5, 1}}},
    TokenCase{u"12", {{6, 2}}},
    TokenCase{u"1.5", {{8, 3}}},
    TokenCase{u"1.5f", {{7, 4}}},
    TokenCase{u"1.5e-3F", {{7, 7}}},
    TokenCase{u"1.", {{8, 2}}},
    TokenCase{u"1.5e", {{8, 4}}},
    TokenCase{u"1e5", {{6, 1}, {5, 2}}},
    TokenCase{u".5", {{32, 1}, {6, 1}}},
    TokenCase{u"'a'", {{6, 3}}},
    TokenCase{u"'\\''", {{6, 4}}},
    TokenCase{u"'\\\\'x", {{6, 4}, {5, 1}}},
    TokenCase{u"'\n", {{11, 1}, {2, 1}}},
    TokenCase{u"'ab", {{11, 3}}},
    TokenCase{u"\"a\\\"b\" c", {{9, 6}, {2, 1}, {5, 1}}},
    TokenCase{u"\"ab\n", {{11, 3}, {2, 1}}},
    TokenCase{u"\"\"", {{9, 2}}},
    TokenCase{u"\"\"\"ab", {{9, 2}, {11, 3}}},
    TokenCase{u"\"\"\"a\nb\n\"\"\";", {{10, 10}, {34, 1}}},
    TokenCase{u"\"\"\"a\nb\n", {{10, 7}}},
    TokenCase{u"\"\"\"\"\"\"", {{10, 6}}}));

INSTANTIATE_TEST_SUITE_P(SpaceAndComments, TokenTable, ::testing::Values(
    TokenCase{u"\uFEFFfunc", {{2, 1}, {65, 4}}},
    TokenCase{u" \t\r\n x", {{2, 5}, {5, 1}}},
    TokenCase{u"a // note", {{5, 1}, {2, 1}, {3, 7}}},
    TokenCase{u"// x\ny", {{3, 5}, {5, 1}}},
    TokenCase{u"/*", {{4, 2}}},
    TokenCase{u"/*/ x */y", {{4, 8}, {5, 1}}},
    TokenCase{u"/**/", {{4, 4}}},
    TokenCase{u"/", {{16, 1}}},
    TokenCase{u"/=", {{22, 2}}}));

// The longest operator wins (>>>= is 4 long), "and" has the same kind as &&, and keywords ignore
// case but not trailing letters (gotoX is a name). int32 and uint32 share kinds with int and uint,
// and every character outside the language is one kind-0 unit.
INSTANTIATE_TEST_SUITE_P(WordsAndNames, TokenTable, ::testing::Values(
    TokenCase{u">>=", {{28, 3}}},
    TokenCase{u">>>=", {{29, 4}}},
    TokenCase{u"<<x", {{46, 2}, {5, 1}}},
    TokenCase{u"!=", {{50, 2}}},
    TokenCase{u"!x", {{81, 1}, {5, 1}}},
    TokenCase{u"&& and", {{82, 2}, {2, 1}, {82, 3}}},
    TokenCase{u"goto GOTO Goto gotoX", {{63, 4}, {2, 1}, {63, 4}, {2, 1}, {5, 4}, {2, 1}, {5, 5}}},
    TokenCase{u"int32 uint32 int8", {{67, 5}, {2, 1}, {72, 6}, {2, 1}, {68, 4}}},
    TokenCase{u"inout in _x9", {{95, 5}, {2, 1}, {93, 2}, {2, 1}, {5, 3}}},
    TokenCase{u"# $\\\u4E2D", {{0, 1}, {2, 1}, {0, 1}, {0, 1}, {0, 1}}},
    TokenCase{u"F(int,string)", {{5, 1}, {38, 1}, {67, 3}, {35, 1}, {66, 6}, {39, 1}}}));

// An 80-unit run of letters comes out as one name token of full length.
TEST(VexaTokenizer, LongIdentifierIsNotLookedUp)
{
    std::u16string name(80, u'a');
    EXPECT_EQ(CutAll(name), (Cut{{5, 80}}));
}

// Kinds with two spellings, such as 82 for && and and, give the first one. Names, kind 0 and
// values out of range give null.
TEST(VexaTokenizer, TokenWordGivesTheFirstOfAPair)
{
    EXPECT_EQ(std::u16string(GetTokenWord(82)), u"&&");
    EXPECT_EQ(std::u16string(GetTokenWord(67)), u"int");
    EXPECT_EQ(std::u16string(GetTokenWord(72)), u"uint");
    EXPECT_EQ(std::u16string(GetTokenWord(63)), u"goto");
    EXPECT_EQ(std::u16string(GetTokenWord(91)), u"case");
    EXPECT_EQ(std::u16string(GetTokenWord(66)), u"string");
    EXPECT_EQ(GetTokenWord(5), nullptr);
    EXPECT_EQ(GetTokenWord(0), nullptr);
    EXPECT_EQ(GetTokenWord(99), nullptr);
    EXPECT_EQ(GetTokenWord(-1), nullptr);
}

TEST(VexaTokenizer, EveryWordCutsToItsOwnNumber)
{
    // Every kind from 13 to 98 has a word, and cutting that word alone gives back exactly that
    // kind and the whole length.
    for (int32_t token = 13; token <= 98; ++token) {
        const char16_t* word = GetTokenWord(token);
        ASSERT_NE(word, nullptr) << token;
        EXPECT_EQ(CutAll(word), (Cut{{token, uint32_t(std::u16string(word).size())}})) << token;
    }
}

} // namespace
