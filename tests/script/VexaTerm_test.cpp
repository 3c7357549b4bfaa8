/*
 * Tests how the script parser reads terms, call arguments and comparisons, using an engine whose
 * host functions are mapped in SetUp. Each helper builds a new VexaParse over its text. Pack takes
 * the opening parenthesis itself and asks ParseSystemFuncCall for the packed argument words of a
 * named mapping. Term parses one operand, and Holds compiles and runs one parenthesised condition.
 * The static counter is shared by the Next and Read mappings and is reset in each SetUp, so its
 * value counts how often a comparison called them. The log recorder collects messages so tests can
 * check which failures were reported.
 */
#include "engine/script/VexaComp.h"
#include "engine/script/VexaCommand.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaParse.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/LogRecorder.h"

using namespace qel;

namespace {

class VexaTerm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CreateVexaEngine returns a base pointer; the cast gives the fixture the VexaEngine
        // members the tests use, such as literal_pool and FindFuncMap.
        engine.reset(static_cast<VexaEngine*>(CreateVexaEngine()));
        // The unary plus turns each captureless lambda into a plain function pointer; the declared
        // signature string sets the type each argument is packed as, which is what the tests
        // check.
        ASSERT_TRUE(engine->MapFunction(u"void F(int,string,float)", +[](int32_t, const char16_t*, float) {}));
        ASSERT_TRUE(engine->MapFunction(u"void I(int)", +[](int32_t) {}));
        ASSERT_TRUE(engine->MapFunction(u"void U(uint)", +[](uint32_t) {}));
        ASSERT_TRUE(engine->MapFunction(u"void R(float)", +[](float) {}));
        ASSERT_TRUE(engine->MapFunction(u"void B(bool)", +[](bool) {}));
        ASSERT_TRUE(engine->MapFunction(u"void S(string)", +[](const char16_t*) {}));
        ASSERT_TRUE(engine->MapFunction(u"void II(int,int)", +[](int32_t, int32_t) {}));
        ASSERT_TRUE(engine->MapFunction(u"void V()", +[] {}));
        // Next increments and Read returns the shared counter, so comparing the two shows the
        // order and number of host calls.
        ASSERT_TRUE(engine->MapFunction(u"int Next()", +[] { return ++counter; }));
        ASSERT_TRUE(engine->MapFunction(u"int Read()", +[] { return counter; }));
        // The counter is static and outlives each fixture, so it is reset for every test.
        counter = 0;
    }

    // The words of a call of `name` written as "(args) rest"; empty when it does not fit.
    std::vector<uint32_t> Pack(const char16_t* name, const char16_t* args, std::u16string* rest = nullptr)
    {
        VexaParse parse(engine.get(), args, -1);
        String paren;
        // The left parenthesis is taken here, so the call parse starts at the first argument.
        EXPECT_EQ(parse.GetToken(paren), VexaToken_LeftParen);
        std::unique_ptr<VexaSystemFuncCallFixed> call(parse.ParseSystemFuncCall(engine->FindFuncMap(name)));
        // The cursor is copied even when the parse fails, so a test can see where the parser
        // stopped.
        if (rest != nullptr) *rest = parse.cursor;
        // A failed parse gives the single word 0xDEAD, while a successful call with no arguments
        // gives an empty vector.
        if (!call) return {0xDEAD};
        // args_size counts bytes and each argument takes one 4-byte word, so (-3, "a\tb", 2) gives
        // three words.
        return std::vector<uint32_t>(call->args.get(), call->args.get() + call->args_size / 4);
    }

    std::unique_ptr<VexaValueInterface> Term(const char16_t* text)
    {
        VexaParse parse(engine.get(), text, -1);
        // The caller owns the returned term; null means the text is not a term.
        return std::unique_ptr<VexaValueInterface>(parse.ParseTerm(nullptr));
    }

    // The result of the condition `text`; -1 when it does not compile.
    int Holds(const char16_t* text)
    {
        VexaParse parse(engine.get(), text, -1);
        std::unique_ptr<VexaCompInterface> comp(parse.ParseCompare(nullptr));
        // Compare's bool becomes 0 or 1, which leaves -1 free for a condition that does not
        // compile.
        return comp ? int(comp->Compare()) : -1;
    }

    // Float arguments are packed as their raw bits, so an expected word such as 2.0f is built with
    // bit_cast rather than written as the integer 2.
    static uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

    static inline int counter = 0;
    std::unique_ptr<VexaEngine> engine;
    test::LogRecorder log;
};

TEST_F(VexaTerm, ArgumentsPackByDeclaredType)
{
    // The three spellings show that commas are optional and that repeated, leading and trailing
    // commas are skipped; each must pack the same three words.
    for (const char16_t* args : {u"(-3, \"a\\tb\", 2)", u"(-3 \"a\\tb\" 2)", u"(,,-3,,\"a\\tb\",2,)"}) {
        std::vector<uint32_t> words = Pack(u"F", args);
        ASSERT_EQ(words.size(), 3u);
        EXPECT_EQ(int32_t(words[0]), -3);
        // A string argument packs as an index into the literal pool, and the escape \t is decoded
        // to a tab.
        EXPECT_EQ(std::u16string(engine->literal_pool.Get(words[1])), u"a\tb");
        // The integer literal 2 is converted to the declared float.
        EXPECT_EQ(words[2], Bits(2.0f));
    }
    EXPECT_EQ(Pack(u"S", u"(\"q\\\"\\\\\\'\\x\")"), (std::vector<uint32_t>{3}));
    EXPECT_EQ(std::u16string(engine->literal_pool.Get(3)), u"q\"\\'\\x");
    // An empty string literal still gets its own pool entry, at the next index.
    EXPECT_EQ(Pack(u"S", u"(\"\")"), (std::vector<uint32_t>{4}));
    EXPECT_EQ(std::u16string(engine->literal_pool.Get(4)), u"");
}

TEST_F(VexaTerm, NumbersFitOrNot)
{
    // none matches the word Pack returns for a failed parse.
    const uint32_t none = 0xDEAD;
    struct Case {
        const char16_t* name;
        const char16_t* args;
        uint32_t word;
    } cases[] = {
        {u"I", u"(2.9)", 2},
        {u"I", u"(-2.9)", uint32_t(-2)},
        {u"I", u"(2.5f)", 2},
        {u"I", u"('A')", 0},
        {u"I", u"(0x10)", none},
        {u"I", u"(1000000000000000000000.0)", none},
        {u"I", u"(4294968320.0)", 1024},
        {u"U", u"(-1)", none},
        {u"U", u"(7)", 7},
        {u"U", u"(3.7)", 3},
        {u"R", u"(1.5e2)", Bits(1.5f)},
        {u"R", u"(-4)", Bits(-4.0f)},
        {u"B", u"(5)", 5},
        {u"B", u"(true)", 1},
        {u"B", u"(false)", 0},
        {u"B", u"(yes)", none},
        {u"S", u"(\"\"\"here\"\"\")", none},
        {u"S", u"('c')", none},
        {u"I", u"(1, 2, 3)", 1},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words = Pack(c.name, c.args);
        EXPECT_EQ(words.front(), c.word) << std::string(c.args, c.args + std::u16string(c.args).size());
    }
    std::u16string rest;
    // The call fails, and the cursor is left just before " B", so the parser had read past "(1)
    // A(2)".
    EXPECT_EQ(Pack(u"II", u"(1) A(2) B", &rest), (std::vector<uint32_t>{none}));
    EXPECT_EQ(rest, u" B");
    // V takes no arguments: passing two still succeeds but packs no words, whereas a failure would
    // give the 0xDEAD word.
    EXPECT_TRUE(Pack(u"V", u"(1, 2)").empty());
}

TEST_F(VexaTerm, TermsMakeTheirLiterals)
{
    struct Case {
        const char16_t* text;
        int32_t type;
        double value;
    } cases[] = {
        {u"7", 72, 7}, {u"-7", 67, -7}, {u"7.5", 89, 7.5}, {u"7.5f", 76, 7.5},
        {u"-0.5f", 76, -0.5}, {u"true", 61, 1}, {u"false", 61, 0}, {u"'A'", 72, 0},
    };
    for (const Case& c : cases) {
        auto term = Term(c.text);
        ASSERT_NE(term, nullptr);
        EXPECT_EQ(term->type, c.type);
        const void* v = term->Get();
        // The type code chooses which C++ type the value pointer is read as, with bool as the last
        // case; so 7 is read as uint32_t, -7 as int32_t, and the char literal 'A' yields 0.
        double got = c.type == 72 ? *static_cast<const uint32_t*>(v)
                   : c.type == 67 ? *static_cast<const int32_t*>(v)
                   : c.type == 89 ? *static_cast<const double*>(v)
                   : c.type == 76 ? *static_cast<const float*>(v)
                                  : *static_cast<const bool*>(v);
        EXPECT_EQ(got, c.value);
    }
    // A minus before a name, a string, a lone ! and a hex constant are not terms.
    EXPECT_EQ(Term(u"-x"), nullptr);
    EXPECT_EQ(Term(u"\"s\""), nullptr);
    EXPECT_EQ(Term(u"!"), nullptr);
    EXPECT_EQ(Term(u"0x1"), nullptr);
    // These rejections log nothing, unlike the named terms in the next test.
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(VexaTerm, NamedTermsLogWhatTheyCannotRead)
{
    // The variables only give the mappings an address; the string and Odd types are ones a
    // comparison cannot read.
    int32_t text_variable = 0;
    int32_t odd_variable = 0;
    ASSERT_TRUE(engine->MapProperty(u"string Title", &text_variable));
    ASSERT_TRUE(engine->MapProperty(u"Odd Weird", &odd_variable));
    // TRUE is not the keyword true, so it is looked up as a property and not found.
    EXPECT_EQ(Term(u"TRUE"), nullptr);
    EXPECT_EQ(Term(u"Title"), nullptr);
    EXPECT_EQ(Term(u"Weird"), nullptr);
    EXPECT_EQ(Term(u"V()"), nullptr);
    EXPECT_EQ(Term(u"I(yes)"), nullptr);
    EXPECT_EQ(Term(u"Unknown()"), nullptr);
    // Six failures give five messages in order, so I(yes), whose argument does not fit, is the one
    // that adds none.
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{
                               u"没有找到属性映射<TRUE>",
                               u"if 比较指令暂时不支持<string>类型的数据进行比较",
                               u"if 比较指令暂时不支持<>类型的数据进行比较",
                               u"if中调用的函数返回类型无法支持",
                               u"if中的真实函数映射没有找到",
                           }));
}

TEST_F(VexaTerm, ComparisonsUseTheDomainOfBothTypes)
{
    int32_t x = -1;
    int64_t wide = -1;
    uint32_t one = 1;
    uint64_t zero = 0;
    float tenth = 0.1f;
    // NaN makes every comparison false except !=, including N == N.
    float nan = std::numeric_limits<float>::quiet_NaN();
    double two_and_half = 2.5;
    bool flag = true;
    // 16777217 is 2^24 + 1, the first int a float cannot hold, so the cases against 16777216.0f
    // hold only if the comparison is not done in float.
    int32_t big = 16777217;
    ASSERT_TRUE(engine->MapProperty(u"int X", &x));
    ASSERT_TRUE(engine->MapProperty(u"int64 W", &wide));
    ASSERT_TRUE(engine->MapProperty(u"uint One", &one));
    ASSERT_TRUE(engine->MapProperty(u"uint64 Zero", &zero));
    ASSERT_TRUE(engine->MapProperty(u"float T", &tenth));
    ASSERT_TRUE(engine->MapProperty(u"float N", &nan));
    ASSERT_TRUE(engine->MapProperty(u"double D", &two_and_half));
    ASSERT_TRUE(engine->MapProperty(u"bool G", &flag));
    ASSERT_TRUE(engine->MapProperty(u"int Big", &big));

    // X is -1. The unsigned literal 0 or the uint64 Zero makes the comparison unsigned, so -1
    // becomes 4294967295: (X < 0) is 0 and (X > 5) is 1, while against -1 it stays signed. An
    // int64 holds every uint, so (W < One) is a signed -1 < 1. Float T meets 0.1 as a double, and
    // 0.1f lies slightly above 0.1, so both == and < fail. Rows with -1 do not compile.
    struct Case {
        const char16_t* condition;
        int holds;
    } cases[] = {
        {u"(X < 0)", 0}, {u"(X > 5)", 1}, {u"(X < -1)", 0}, {u"(X == -1)", 1},
        {u"(X > Zero)", 1}, {u"(W < One)", 1},
        {u"(T == 0.1)", 0}, {u"(T < 0.1)", 0}, {u"(T == 0.1f)", 1},
        {u"(D > 2)", 1}, {u"(G == 1)", 1}, {u"(G == 2)", 0}, {u"(G > 0)", 1},
        {u"(N != 1)", 1}, {u"(N == N)", 0}, {u"(N < 1)", 0}, {u"(N >= 1)", 0},
        {u"(Big > 16777216.0f)", 1}, {u"(Big != 16777216.0f)", 1},
        {u"(1 == X)", 0}, {u"(X == 1 || X == -1)", 0}, {u"(-1 <= X)", 1},
        {u"(X)", -1}, {u"(!X == 1)", -1}, {u"(X = 1)", -1}, {u"(X == )", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Holds(c.condition), c.holds) << std::string(c.condition, c.condition + std::u16string(c.condition).size());
}

TEST_F(VexaTerm, ConditionsCallHostFunctionsEveryTime)
{
    // Next increments the counter and Read returns it, so equality holds only if the left side
    // runs first.
    VexaParse parse(engine.get(), u"(Next() == Read())", -1);
    std::unique_ptr<VexaCompInterface> comp(parse.ParseCompare(nullptr));
    ASSERT_NE(comp, nullptr);
    // The left call runs before the right one reads the state.
    EXPECT_TRUE(comp->Compare());
    // The second Compare calls both functions again instead of reusing the first results: the
    // counter reaches 2, and 2 == 2 still holds.
    EXPECT_TRUE(comp->Compare());
    EXPECT_EQ(counter, 2);
}

} // namespace
