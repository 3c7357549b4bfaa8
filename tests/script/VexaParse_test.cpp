/*
 * Tests the tokenizer on its own, without an engine. GetToken returns each token's kind and fills
 * its text, PeekToken returns the next token without consuming it, and SkipUntil consumes tokens
 * up to and including one of the given kind. The expected kinds are compared as plain ints.
 */
#include "engine/script/VexaParse.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace qel;

namespace {

// Reads until VexaToken_End and pairs each kind with a copy of its text, since the same String is
// refilled on every call.
std::vector<std::pair<int, std::u16string>> ReadAll(VexaParse& parse)
{
    std::vector<std::pair<int, std::u16string>> tokens;
    String text;
    for (VexaTokenType kind; (kind = parse.GetToken(text)) != VexaToken_End;)
        tokens.push_back({kind, std::u16string(text.GetText(), size_t(text.GetLength()))});
    return tokens;
}

TEST(VexaParse, SkipsSpaceAndCommentsAndStopsAtStrangeCharacters)
{
    // The leading byte order mark and both comments give no tokens, and the # ends the reading as
    // if the text ended there.
    VexaParse parse(nullptr, u"\uFEFFfunc main() // x\n{ /* y */ A(1); # B(2);", -1);
    EXPECT_EQ(ReadAll(parse), (std::vector<std::pair<int, std::u16string>>{
                                  {65, u"func"}, {5, u"main"}, {38, u"("}, {39, u")"}, {36, u"{"},
                                  {5, u"A"}, {38, u"("}, {6, u"1"}, {39, u")"}, {34, u";"}}));
    // The cursor stays behind the unrecognised character.
    EXPECT_EQ(std::u16string(parse.cursor), u" B(2);");
}

TEST(VexaParse, EndKeepsTheTokenTextAndHonoursTheLength)
{
    // A length of 3 limits the reading to "abc"; at End the text still holds the last token, and a
    // null text with length -1 ends at once.
    VexaParse parse(nullptr, u"abc def", 3);
    String text;
    EXPECT_EQ(parse.GetToken(text), VexaToken_Identifier);
    EXPECT_EQ(parse.GetToken(text), VexaToken_End);
    EXPECT_TRUE(text == u"abc");

    VexaParse empty(nullptr, nullptr, -1);
    EXPECT_EQ(empty.GetToken(text), VexaToken_End);
}

TEST(VexaParse, PeekAndSkipUntil)
{
    VexaParse parse(nullptr, u"a b ( c ) d", -1);
    String text;
    EXPECT_EQ(parse.PeekToken(text), VexaToken_Identifier);
    EXPECT_TRUE(text == u"a");
    EXPECT_EQ(parse.PeekToken(text), VexaToken_Identifier);
    // The two peeks above return the same token; SkipUntil then passes a, b, ( and c, leaves ")"
    // in text, and fails once no ")" remains.
    EXPECT_TRUE(parse.SkipUntil(VexaToken_RightParen, text));
    EXPECT_TRUE(text == u")");
    EXPECT_EQ(parse.GetToken(text), VexaToken_Identifier);
    EXPECT_TRUE(text == u"d");
    EXPECT_FALSE(parse.SkipUntil(VexaToken_RightParen, text));
}

} // namespace
