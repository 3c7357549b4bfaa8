/*
 * Checks how host functions and variables are bound to the script engine from declaration text. It
 * covers the parameter and result type ids a declaration yields, which declarations and host
 * signatures are refused and with which logged line, and how a compiled call decodes its 32-bit
 * argument words into host arguments. Bindings are made with MapFunction, MapMemberFunction and
 * MapProperty and looked up with FindFuncMap or FindPropertyMap. They are exercised by running a
 * VexaSystemFuncCallFixed built by CallOf, or by reading a value from CreateVexaFuncMapValue or
 * CreateVexaPropertyValue. Each test makes its own engine through NewEngine, and a LogRecorder in
 * scope collects what the engine logs.
 */
#include "engine/script/VexaCommand.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaValue.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "support/LogRecorder.h"

using namespace qel;

namespace {

// Host object for member bindings: Show records one text line per call, so a test can compare the
// decoded arguments, and Status answers a constant all-ones word to check that a uint result
// reaches the script unchanged.
struct Recorder {
    std::vector<std::u16string> calls;

    void Show(int32_t number, const char16_t* text, float scale, bool flag)
    {
        // Only the sign of number and whether scale is exactly 2.5 enter the line, so the words
        // (-3, hello, 2.5f, 5) give "Show hello - 2.5 T"; the exact number is kept in last_number
        // for its own check.
        calls.push_back(u"Show " + std::u16string(text) + u" " +
                        std::u16string(number < 0 ? u"-" : u"+") + u" " +
                        std::u16string(scale == 2.5f ? u"2.5" : u"?") + (flag ? u" T" : u" F"));
        last_number = number;
    }
    uint32_t Status(const char16_t*) const { return 0xFFFFFFFFu; }

    int32_t last_number = 0;
};

// Lets a test bind Recorder's member functions with a pointer to a derived object as the host
// object.
struct Derived : Recorder {};

// Free host functions with fixed behaviour: Wide and Big give results wider than 32 bits, Keep
// stores its text in free_text for a later check, and Nothing, TakesFloat and Answer serve as
// signatures that a declaration does or does not match.
std::u16string free_text;
double Wide(uint32_t n) { return n + 0.25; }
int64_t Big() { return -(int64_t(1) << 40); }
void Keep(const char16_t* text) { free_text = text; }
void Nothing() {}
void TakesFloat(float) {}
int32_t Answer() { return 42; }

// CreateVexaEngine hands back an interface pointer; the cast gives tests the engine's public
// fields, and the unique_ptr deletes the engine at the end of the test.
std::unique_ptr<VexaEngine> NewEngine()
{
    return std::unique_ptr<VexaEngine>(static_cast<VexaEngine*>(CreateVexaEngine()));
}

// A compiled call of `name` with the given words, as the compiler makes it.
std::unique_ptr<VexaSystemFuncCallFixed> CallOf(VexaEngine& engine, const char16_t* name,
                                                std::vector<uint32_t> words)
{
    // Builds the command as a compile would: one 32-bit word per parameter and args_size in bytes,
    // so four words give 16, as the Show test checks; no words give a null argument array and a
    // size of 0.
    const VexaFuncMap* binding = engine.FindFuncMap(name);
    // A missing binding is reported but does not stop the helper; the command is still made with
    // the null binding.
    EXPECT_NE(binding, nullptr);
    uint32_t* args = words.empty() ? nullptr : new uint32_t[words.size()];
    for (size_t i = 0; i < words.size(); ++i) args[i] = words[i];
    return std::make_unique<VexaSystemFuncCallFixed>(binding, args, int(4 * words.size()));
}

std::vector<int32_t> ParamsOf(VexaEngine& engine, const char16_t* name)
{
    // An unbound name answers {-1}, a list no expectation here uses, so a comparison with the
    // expected ids fails visibly.
    const VexaFuncMap* binding = engine.FindFuncMap(name);
    if (binding == nullptr) return {-1};
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < binding->param_types.GetCount(); ++i) ids.push_back(*binding->param_types.GetItem(i));
    return ids;
}

// A double or int64 parameter leaves no id, so H ends with no parameters and K keeps two of its
// three; the comments and extra spaces in K's declaration are skipped, and parameter names may be
// given or left out.
TEST(VexaBinding, DeclarationsGiveTheirParameterIds)
{
    auto engine = NewEngine();
    test::LogRecorder log;
    EXPECT_TRUE(engine->MapFunction(u"void F(int a, string b)", +[](int32_t, const char16_t*) {}));
    EXPECT_TRUE(engine->MapFunction(u"void G()", &Nothing));
    EXPECT_TRUE(engine->MapFunction(u"void H(double)", &Nothing));
    EXPECT_TRUE(engine->MapFunction(u"int  RGET(string)", +[](const char16_t*) { return 1; }));
    EXPECT_TRUE(engine->MapFunction(u"void EffectStart(int, string)", +[](int32_t, const char16_t*) {}));
    EXPECT_TRUE(engine->MapFunction(u"void /* a */ K ( uint8 , // b\n int64 x, bool )",
                                    +[](uint32_t, bool) {}));
    EXPECT_EQ(ParamsOf(*engine, u"F"), (std::vector<int32_t>{67, 66}));
    EXPECT_EQ(ParamsOf(*engine, u"G"), (std::vector<int32_t>{}));
    EXPECT_EQ(ParamsOf(*engine, u"H"), (std::vector<int32_t>{}));
    EXPECT_EQ(ParamsOf(*engine, u"RGET"), (std::vector<int32_t>{66}));
    EXPECT_EQ(engine->FindFuncMap(u"RGET")->return_type, 67);
    EXPECT_EQ(ParamsOf(*engine, u"EffectStart"), (std::vector<int32_t>{67, 66}));
    EXPECT_EQ(ParamsOf(*engine, u"K"), (std::vector<int32_t>{73, 61}));
    // Dropping those parameters logs nothing, and neither does any binding here.
    EXPECT_EQ(log.Count(), 0u);
}

// The bindings listed as declarations bind the same again: name, result and parameter types.
TEST(VexaBinding, ListedDeclarationsBindTheSame)
{
    auto engine = NewEngine();
    int x = 0;
    uint8_t small = 0;
    ASSERT_TRUE(engine->MapFunction(u"void F(int a, string b)", +[](int32_t, const char16_t*) {}));
    ASSERT_TRUE(engine->MapFunction(u"void H(double)", &Nothing));
    ASSERT_TRUE(engine->MapFunction(u"void /* a */ K ( uint8 , // b\n int64 x, bool )", +[](uint32_t, bool) {}));
    ASSERT_TRUE(engine->MapFunction(u"int  RGET(string)", +[](const char16_t*) { return 1; }));
    ASSERT_TRUE(engine->MapFunction(u"uint32 U(float)", +[](float) { return 1u; }));
    ASSERT_TRUE(engine->MapFunction(u"Name N()", &Nothing));  // a result no term reads
    ASSERT_TRUE(engine->MapProperty(u"int X", &x));
    ASSERT_TRUE(engine->MapProperty(u"uint8 Small", &small));
    std::vector<std::u16string> lines;
    // ListDeclarations gives one line per binding in name order, functions before properties,
    // rebuilt from the bound types: parameter names and the dropped double or int64 parameters are
    // gone, uint32 is written uint, and N's result declared as Name is written void.
    for (const String& line : engine->ListDeclarations()) lines.emplace_back(line.GetText(), size_t(line.GetLength()));
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"void F(int,string)", u"void H()", u"void K(uint8,bool)",
                                                  u"void N()", u"int RGET(string)", u"uint U(float)", u"uint8 Small",
                                                  u"int X"}));

    // Binding the listed lines on a fresh engine must give the same result and parameter ids as
    // the first one; H and N are not rebound.
    auto again = NewEngine();
    ASSERT_TRUE(again->MapFunction(lines[0].c_str(), +[](int32_t, const char16_t*) {}));
    ASSERT_TRUE(again->MapFunction(lines[2].c_str(), +[](uint32_t, bool) {}));
    ASSERT_TRUE(again->MapFunction(lines[4].c_str(), +[](const char16_t*) { return 1; }));
    ASSERT_TRUE(again->MapFunction(lines[5].c_str(), +[](float) { return 1u; }));
    for (const char16_t* name : {u"F", u"K", u"RGET", u"U"}) {
        // char(name[0]) narrows the first UTF-16 unit, which is enough to tell these one-letter
        // ASCII names apart in a failure message.
        SCOPED_TRACE(testing::Message() << char(name[0]));
        EXPECT_EQ(ParamsOf(*again, name), ParamsOf(*engine, name));
        EXPECT_EQ(again->FindFuncMap(name)->return_type, engine->FindFuncMap(name)->return_type);
    }
}

TEST(VexaBinding, UnclosedAndDuplicateDeclarationsBindNothing)
{
    auto engine = NewEngine();
    test::LogRecorder log;
    // An unclosed parameter list binds nothing and logs nothing; the call only answers false.
    EXPECT_FALSE(engine->MapFunction(u"void F(int", +[](int32_t) {}));
    EXPECT_EQ(engine->FindFuncMap(u"F"), nullptr);
    EXPECT_EQ(log.Count(), 0u);

    EXPECT_TRUE(engine->MapFunction(u"int F(int)", +[](int32_t n) { return n; }));
    // A second binding of a bound name is refused with an info line and leaves the first in place,
    // so F keeps the result id of its first declaration.
    EXPECT_FALSE(engine->MapFunction(u"void F(int)", +[](int32_t) {}));
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{u"重复函数名映射：“void F(int)”"}));
    EXPECT_EQ(engine->FindFuncMap(u"F")->return_type, 67);

    int x = 0;
    EXPECT_TRUE(engine->MapProperty(u"int X", &x));
    EXPECT_FALSE(engine->MapProperty(u"int X", &x));
    EXPECT_TRUE(log.Has(u"重复属性名映射：“int X”"));
    // A declaration with a type and no name, or a null declaration, is refused; here only the
    // result is checked.
    EXPECT_FALSE(engine->MapProperty(u"int", &x));
    EXPECT_FALSE(engine->MapProperty(nullptr, &x));
    EXPECT_FALSE(engine->MapFunction(nullptr, &Nothing));
}

TEST(VexaBinding, MismatchedSignaturesAreRefused)
{
    auto engine = NewEngine();
    test::LogRecorder log;
    Recorder recorder;
    // Host signatures are checked against the declaration: a differing parameter count or type, or
    // a declared result the host function lacks or gives in another type, is refused with an error
    // naming the declaration; a null host function, or a null object with a member function,
    // counts as no host function.
    EXPECT_FALSE(engine->MapFunction(u"void A(int)", &TakesFloat));
    EXPECT_FALSE(engine->MapFunction(u"void B(float, float)", &TakesFloat));
    EXPECT_FALSE(engine->MapFunction(u"void C()", &TakesFloat));
    EXPECT_FALSE(engine->MapFunction(u"int D()", &Nothing));
    EXPECT_FALSE(engine->MapFunction(u"uint E()", &Answer));
    EXPECT_FALSE(engine->MapMemberFunction(u"void S(int,string,float,bool)",
                                           static_cast<Recorder*>(nullptr), &Recorder::Show));
    EXPECT_FALSE(engine->MapFunction(u"void N()", static_cast<void (*)()>(nullptr)));
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{
                                u"函数映射“void A(int)”的参数与宿主函数不符",
                                u"函数映射“void B(float, float)”的参数与宿主函数不符",
                                u"函数映射“void C()”的参数与宿主函数不符",
                                u"函数映射“int D()”的返回类型与宿主函数不符",
                                u"函数映射“uint E()”的返回类型与宿主函数不符",
                                u"函数映射“void S(int,string,float,bool)”没有宿主函数",
                                u"函数映射“void N()”没有宿主函数",
                            }));
    // No refused declaration leaves a binding behind.
    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E", u"S", u"N"})
        EXPECT_EQ(engine->FindFuncMap(name), nullptr);
    // A result that no script reads is not checked.
    EXPECT_TRUE(engine->MapFunction(u"void Q()", &Answer));
}

TEST(VexaBinding, MemberAndFreeBindingsDecodeTheWords)
{
    auto engine = NewEngine();
    Derived recorder;
    ASSERT_TRUE(engine->MapMemberFunction(u"void Show(int,string,float,bool)", &recorder,
                                          &Recorder::Show));
    ASSERT_TRUE(engine->MapMemberFunction(u"uint MUS_STA(string)",
                                          static_cast<const Recorder*>(&recorder), &Recorder::Status));
    ASSERT_TRUE(engine->MapFunction(u"void Keep(string)", &Keep));
    // literal_pool.Add returns the index word that a string argument carries; the call turns it
    // back into the pool's text.
    uint32_t hello = engine->literal_pool.Add(u"hello", 5);

    // Each argument is one 32-bit word: -3 as its two's-complement pattern, the text by its pool
    // index, the float by its bits, and 5 as a true bool.
    auto show = CallOf(*engine, u"Show", {uint32_t(-3), hello, std::bit_cast<uint32_t>(2.5f), 5});
    EXPECT_EQ(show->args_size, 16);
    EXPECT_TRUE(show->Run());
    EXPECT_EQ(recorder.calls, (std::vector<std::u16string>{u"Show hello - 2.5 T"}));
    EXPECT_EQ(recorder.last_number, -3);

    auto status = CallOf(*engine, u"MUS_STA", {hello});
    ASSERT_TRUE(status->Run());
    // The all-ones result arrives unchanged in result.as_uint.
    EXPECT_EQ(status->result.as_uint, 0xFFFFFFFFu);

    auto keep = CallOf(*engine, u"Keep", {hello});
    // For the void free function only the effect on free_text is checked, not Run's answer.
    keep->Run();
    EXPECT_EQ(free_text, u"hello");
}

TEST(VexaBinding, StringArgumentsOutliveTheScriptText)
{
    auto engine = NewEngine();
    const char16_t* seen = nullptr;
    // A lambda converts to a plain function pointer only without captures, so it reaches the local
    // seen through this static slot, set just before.
    static const char16_t** seen_slot;
    seen_slot = &seen;
    ASSERT_TRUE(engine->MapFunction(u"void Keep(string)", +[](const char16_t* text) { *seen_slot = text; }));

    std::vector<uint32_t> indexes;
    {
        // The pool is filled from a text freed at the end of this block, and the test expects both
        // indexes to stay readable after it; the second entry is the empty text between the last
        // two quotes, at offset 9 with length 0.
        auto script = std::make_unique<std::u16string>(u"\"first\" \"\"");
        indexes.push_back(engine->literal_pool.Add(script->data() + 1, 5));
        indexes.push_back(engine->literal_pool.Add(script->data() + 9, 0));
    }
    // Many more texts must not move the first one.
    const char16_t* first = engine->literal_pool.Get(indexes[0]);
    // A thousand further texts check that growing the pool does not move a text already handed
    // out, since a host function may keep the pointer.
    for (int i = 0; i < 1000; ++i) engine->literal_pool.Add(u"filler", 6);
    EXPECT_EQ(engine->literal_pool.Get(indexes[0]), first);

    CallOf(*engine, u"Keep", {indexes[0]})->Run();
    EXPECT_EQ(seen, first);
    EXPECT_EQ(std::u16string(seen), u"first");
    CallOf(*engine, u"Keep", {indexes[1]})->Run();
    // An empty literal must still reach the host as a non-null, empty text.
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(std::u16string(seen), u"");
}

TEST(VexaBinding, WideResultsReadAsDeclared)
{
    auto engine = NewEngine();
    ASSERT_TRUE(engine->MapFunction(u"double Wide(uint)", &Wide));
    ASSERT_TRUE(engine->MapFunction(u"int64 Big()", &Big));
    ASSERT_TRUE(engine->MapFunction(u"int8 Small()", +[]() -> int8_t { return -2; }));
    ASSERT_TRUE(engine->MapFunction(u"uint16 Half()", +[]() -> uint16_t { return 65535; }));

    // Each value's type id follows the declared result: int8 and uint16 results read back widened
    // to 32-bit values with the sign kept (-2) or not (65535), while double and int64 keep their
    // width; Wide(3) gives 3 + 0.25 = 3.25.
    std::unique_ptr<VexaValueInterface> wide(CreateVexaFuncMapValue(engine.get(), CallOf(*engine, u"Wide", {3}).release()));
    std::unique_ptr<VexaValueInterface> big(CreateVexaFuncMapValue(engine.get(), CallOf(*engine, u"Big", {}).release()));
    std::unique_ptr<VexaValueInterface> small(CreateVexaFuncMapValue(engine.get(), CallOf(*engine, u"Small", {}).release()));
    std::unique_ptr<VexaValueInterface> half(CreateVexaFuncMapValue(engine.get(), CallOf(*engine, u"Half", {}).release()));
    ASSERT_TRUE(wide && big && small && half);
    EXPECT_EQ(wide->type, 89);
    EXPECT_EQ(static_cast<VexaValue<double>*>(wide.get())->Read(), 3.25);
    EXPECT_EQ(big->type, 70);
    EXPECT_EQ(static_cast<VexaValue<int64_t>*>(big.get())->Read(), -(int64_t(1) << 40));
    EXPECT_EQ(small->type, 67);
    EXPECT_EQ(static_cast<VexaValue<int32_t>*>(small.get())->Read(), -2);
    EXPECT_EQ(half->type, 72);
    EXPECT_EQ(static_cast<VexaValue<uint32_t>*>(half.get())->Read(), 65535u);
}

TEST(VexaBinding, FunctionValueCallsOnEveryGet)
{
    auto engine = NewEngine();
    // counter is static so the captureless lambda can reach it, and is reset here so that earlier
    // runs in the same process do not shift the expected counts.
    static int counter;
    counter = 0;
    ASSERT_TRUE(engine->MapFunction(u"int Count()", +[]() { return ++counter; }));
    ASSERT_TRUE(engine->MapFunction(u"void V()", &Nothing));
    std::unique_ptr<VexaValueInterface> count(
        CreateVexaFuncMapValue(engine.get(), CallOf(*engine, u"Count", {}).release()));
    auto& value = *static_cast<VexaValue<int32_t>*>(count.get());
    // Each Read runs the bound call again, so two reads give 1 and then 2.
    EXPECT_EQ(value.Read(), 1);
    EXPECT_EQ(value.Read(), 2);
    auto v = CallOf(*engine, u"V", {});
    // A void binding gives no value to read, so no value object is made.
    EXPECT_EQ(CreateVexaFuncMapValue(engine.get(), v.get()), nullptr);
}

TEST(VexaBinding, HostVariablesReadAtTheirDeclaredWidth)
{
    auto engine = NewEngine();
    test::LogRecorder log;
    int8_t minus_one = -1;
    uint8_t all_ones = 255;
    int16_t shorty = -300;
    int32_t plain = 7;
    uint64_t huge = ~uint64_t(0);
    float real = 0.5f;
    bool flag = true;
    // Each declaration matches its variable's width and kind; narrow integers read widened to 32
    // bits with their sign (int8 -1, int16 -300) or without it (uint8 255), while the 64-bit,
    // float and bool variables keep their own type.
    ASSERT_TRUE(engine->MapProperty(u"int8 A", &minus_one));
    ASSERT_TRUE(engine->MapProperty(u"uint8 B", &all_ones));
    ASSERT_TRUE(engine->MapProperty(u"int16 C", &shorty));
    ASSERT_TRUE(engine->MapProperty(u"int D", &plain));
    ASSERT_TRUE(engine->MapProperty(u"uint64 E", &huge));
    ASSERT_TRUE(engine->MapProperty(u"float F", &real));
    ASSERT_TRUE(engine->MapProperty(u"bool G", &flag));
    // A string property over an int variable is accepted when bound, but no value can be made from
    // it, as checked below.
    ASSERT_TRUE(engine->MapProperty(u"string S", &plain));  // never read

    auto value = [&](const char16_t* name) {
        return std::unique_ptr<VexaValueInterface>(
            CreateVexaPropertyValue(engine.get(), *engine->FindPropertyMap(name)));
    };
    auto a = value(u"A");
    EXPECT_EQ(a->type, 67);
    EXPECT_EQ(static_cast<VexaValue<int32_t>*>(a.get())->Read(), -1);
    auto b = value(u"B");
    EXPECT_EQ(b->type, 72);
    EXPECT_EQ(static_cast<VexaValue<uint32_t>*>(b.get())->Read(), 255u);
    EXPECT_EQ(static_cast<VexaValue<int32_t>*>(value(u"C").get())->Read(), -300);
    auto d = value(u"D");
    EXPECT_EQ(static_cast<VexaValue<int32_t>*>(d.get())->Read(), 7);
    plain = -9;  // the variable is read at the moment of the comparison
    EXPECT_EQ(static_cast<VexaValue<int32_t>*>(d.get())->Read(), -9);
    EXPECT_EQ(value(u"E")->type, 75);
    EXPECT_EQ(static_cast<VexaValue<uint64_t>*>(value(u"E").get())->Read(), huge);
    EXPECT_EQ(static_cast<VexaValue<float>*>(value(u"F").get())->Read(), 0.5f);
    EXPECT_EQ(static_cast<VexaValue<bool>*>(value(u"G").get())->Read(), true);
    EXPECT_EQ(value(u"S"), nullptr);
    EXPECT_EQ(log.Count(), 0u);

    // Mismatches are refused with an error naming the declaration: a declared width or kind that
    // differs from the variable's, including bool over a uint8; a null variable counts as none.
    EXPECT_FALSE(engine->MapProperty(u"int8 W", &plain));
    EXPECT_FALSE(engine->MapProperty(u"float R", &plain));
    EXPECT_FALSE(engine->MapProperty(u"int I", &real));
    EXPECT_FALSE(engine->MapProperty(u"bool Z", &all_ones));
    EXPECT_FALSE(engine->MapProperty(u"int N", static_cast<int*>(nullptr)));
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{
                                u"属性映射“int8 W”的类型与宿主变量不符",
                                u"属性映射“float R”的类型与宿主变量不符",
                                u"属性映射“int I”的类型与宿主变量不符",
                                u"属性映射“bool Z”的类型与宿主变量不符",
                                u"属性映射“int N”没有宿主变量",
                            }));
}

// What a declaration's type word makes: a script variable of that type id for the twelve variable
// types, none for void or a word that names no type.
TEST(VexaValue, ScriptVariablesExistForTheTwelveTypes)
{
    // Each value is made without an engine, and each id must come back as the value's type.
    for (int32_t id : {61, 66, 67, 68, 69, 70, 72, 73, 74, 75, 76, 89}) {
        std::unique_ptr<VexaValueInterface> local(CreateVexaScriptValue(nullptr, id, u"main", u"v"));
        ASSERT_NE(local, nullptr) << id;
        EXPECT_EQ(local->type, id);
    }
    EXPECT_EQ(CreateVexaScriptValue(nullptr, 77, u"main", u"v"), nullptr);
    EXPECT_EQ(CreateVexaScriptValue(nullptr, 5, u"main", u"v"), nullptr);
}

} // namespace
