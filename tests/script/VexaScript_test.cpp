#include "engine/script/VexaCommand.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaFunc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Utf8.h"
#include "support/LogRecorder.h"

using namespace qel;

namespace {

// The run interrupt's answer (SetVexaRunInterrupt).
bool interrupted = false;
bool Interrupted() { return interrupted; }

// Scripts compiled and run against recording host functions A, B and C (one int each), MES (a
// string), S (two strings), Wait (pauses the engine), Again (jumps to L and runs on inside its
// call) and Q (an int, answered), with the host variables X and Y.
class VexaScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.reset(static_cast<VexaEngine*>(CreateVexaEngine()));
        ASSERT_TRUE(engine->MapMemberFunction(u"void A(int)", this, &VexaScript::A));
        ASSERT_TRUE(engine->MapMemberFunction(u"void B(int)", this, &VexaScript::B));
        ASSERT_TRUE(engine->MapMemberFunction(u"void C(int)", this, &VexaScript::C));
        ASSERT_TRUE(engine->MapMemberFunction(u"void MES(string)", this, &VexaScript::Mes));
        ASSERT_TRUE(engine->MapMemberFunction(u"void Wait()", this, &VexaScript::Wait));
        ASSERT_TRUE(engine->MapMemberFunction(u"void Again()", this, &VexaScript::Again));
        ASSERT_TRUE(engine->MapMemberFunction(u"uint Q(int)", this, &VexaScript::Q));
        ASSERT_TRUE(engine->MapMemberFunction(u"void S(string,string)", this, &VexaScript::S));
        ASSERT_TRUE(engine->MapProperty(u"int X", &x));
        ASSERT_TRUE(engine->MapProperty(u"int Y", &y));
    }

    void A(int32_t n)
    {
        calls.push_back(u"A" + Number(n));
        if (calls.size() == interrupt_after) interrupted = true;
    }
    void B(int32_t n) { calls.push_back(u"B" + Number(n)); }
    void C(int32_t n) { calls.push_back(u"C" + Number(n)); }
    void Mes(const char16_t* text) { calls.push_back(u"MES " + std::u16string(text)); }
    void Wait() { engine->Pause(); }
    // Jumps to the label L and runs on from there inside its call, as a choice's jump does.
    void Again()
    {
        calls.push_back(u"Again");
        if (engine->Goto(u"L")) engine->Resume(nullptr);
    }
    uint32_t Q(int32_t n) { return uint32_t(n); }
    void S(const char16_t* a, const char16_t* b) { calls.push_back(u"S " + std::u16string(a) + u" " + b); }

    static std::u16string Number(int32_t n)
    {
        std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    }

    bool Compile(const std::u16string& text) { return engine->AddScript(text.c_str(), -1); }

    // The line of the command the engine stands before; 0 without a frame.
    int32_t LineStoodAt() const
    {
        String name;
        int index = -1;
        return engine->GetPosition(name, index) ? engine->GetCommandLine(name, index) : 0;
    }

    std::vector<std::u16string> RunMain()
    {
        calls.clear();
        EXPECT_TRUE(engine->Run(u"main"));
        return calls;
    }

    // The commands of a function, one letter each: h host call, g jump, c conditional jump,
    // r return, s script call.
    std::string Shape(const char16_t* name) const
    {
        std::string shape;
        VexaFunc* func = engine->FindScriptFunc(name);
        for (int32_t i = 0; func != nullptr && i < func->GetCommandCount(); ++i) {
            VexaCommand* command = func->commands.GetObject(i);
            shape += dynamic_cast<VexaSystemFuncCallFixed*>(command) ? 'h'
                   : dynamic_cast<VexaGoto*>(command)               ? 'g'
                   : dynamic_cast<VexaCompGoto*>(command)           ? 'c'
                   : dynamic_cast<VexaReturn*>(command)             ? 'r'
                   : dynamic_cast<VexaScriptFuncCall*>(command)     ? 's'
                                                                     : '?';
        }
        return shape;
    }

    // The commands of every script function, in name order, with the function's labels after
    // them: "R: A(0) | main: if(main_0_end) A(1) R() goto(L) return L@3 main_0_end@2".
    std::string Listing() const
    {
        std::string listing;
        engine->script_funcs.ForEach([&](const String& name, const VexaFunc& func) {
            listing += (listing.empty() ? "" : " | ") + Utf8(name) + ":";
            for (int32_t i = 0; i < func.GetCommandCount(); ++i) {
                VexaCommand* command = func.commands.GetObject(i);
                listing += " ";
                if (auto* call = dynamic_cast<VexaSystemFuncCallFixed*>(command)) {
                    listing += HostName(call->binding) + "(";
                    for (int32_t a = 0; a < call->binding->param_types.GetCount(); ++a) {
                        const uint32_t word = call->args[size_t(a)];
                        listing += a > 0 ? ", " : "";
                        listing += *call->binding->param_types.GetItem(a) == VexaToken_StringType
                                       ? "\"" + Utf8(String(engine->literal_pool.Get(word))) + "\""
                                       : std::to_string(int32_t(word));
                    }
                    listing += ")";
                } else if (auto* jump = dynamic_cast<VexaGoto*>(command)) {
                    listing += "goto(" + Utf8(jump->label) + ")";
                } else if (auto* branch = dynamic_cast<VexaCompGoto*>(command)) {
                    listing += "if(" + Utf8(branch->label) + ")";
                } else if (dynamic_cast<VexaReturn*>(command)) {
                    listing += "return";
                } else if (auto* call = dynamic_cast<VexaScriptFuncCall*>(command)) {
                    listing += Utf8(call->target->name) + "()";
                }
            }
            for (int32_t i = 0; i < func.labels.GetCount(); ++i)
                listing += " " + Utf8(func.labels.GetItem(i)->key) + "@" + std::to_string(func.labels.GetItem(i)->value);
        });
        return listing;
    }

    std::string HostName(const VexaFuncMap* binding) const
    {
        std::string found;
        engine->func_map.ForEach([&](const String& name, const VexaFuncMap& bound) {
            if (&bound == binding) found = Utf8(name);
        });
        return found;
    }

    static std::string Utf8(const String& text)
    {
        return platform::EncodeUtf8(std::u16string_view(text.GetText() != nullptr ? text.GetText() : u"",
                                                        size_t(text.GetLength())));
    }

    std::unique_ptr<VexaEngine> engine;
    std::vector<std::u16string> calls;
    size_t interrupt_after = 0;  // A sets the run interrupt at that call (0: never)
    int32_t x = 0;
    int32_t y = 0;
    test::LogRecorder log;
};

using Calls = std::vector<std::u16string>;

TEST_F(VexaScript, EmptyAndStrayTextsCompileNothing)
{
    EXPECT_TRUE(Compile(u"  // nothing\n /* at all */ "));
    EXPECT_TRUE(Compile(u"A(1); func main() { A(1); }"));
    EXPECT_TRUE(Compile(u"enum const func main() { A(1); } stray func later() { B(1); }"));
    EXPECT_NE(engine->FindScriptFunc(u"main"), nullptr);
    EXPECT_EQ(engine->FindScriptFunc(u"later"), nullptr);
    EXPECT_FALSE(engine->AddScript(nullptr, -1));
    EXPECT_FALSE(engine->AddScript(u"func f() {}", 0));
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(VexaScript, LabelsJumpsAndUnbracedBodies)
{
    ASSERT_TRUE(Compile(u"func main() { A(1); L: B(2); X = 5; goto L; }"));
    EXPECT_EQ(Shape(u"main"), "hhg");
    EXPECT_EQ(engine->FindScriptFunc(u"main")->FindLabel(u"L"), 1);

    ASSERT_TRUE(Compile(u"func one() A(1); func two() { while (1) { A(2); } switch case }"));
    EXPECT_EQ(Shape(u"one"), "h");
    EXPECT_EQ(Shape(u"two"), "h");
}

TEST_F(VexaScript, IfElseLowersToJumpsAndLabels)
{
    ASSERT_TRUE(Compile(u"func main() { if (X == 1) { A(1); } else { B(1); } C(1); }"));
    EXPECT_EQ(Shape(u"main"), "chghh");
    VexaFunc* main = engine->FindScriptFunc(u"main");
    EXPECT_TRUE(static_cast<VexaCompGoto*>(main->commands.GetObject(0))->label == u"main_0_else");
    EXPECT_TRUE(static_cast<VexaGoto*>(main->commands.GetObject(2))->label == u"main_0_end");
    EXPECT_EQ(main->FindLabel(u"main_0_else"), 3);
    EXPECT_EQ(main->FindLabel(u"main_0_end"), 4);

    x = 1;
    EXPECT_EQ(RunMain(), (Calls{u"A1", u"C1"}));
    x = 2;  // the variable is read when the condition runs
    EXPECT_EQ(RunMain(), (Calls{u"B1", u"C1"}));
}

TEST_F(VexaScript, UnbracedIfBodiesEatTheNextStatement)
{
    ASSERT_TRUE(Compile(u"func one() { A(0); if (X == 1) A(1); B(1); }"
                        u"func two() { if (X == 1) if (Y == 1) A(1); B(1); C(1); }"
                        u"func three() { if (X == 1) {A(1);} else if (Y == 1) {B(1);} C(1); A(9); }"));
    x = 1;
    y = 1;
    EXPECT_TRUE(engine->Run(u"one"));
    EXPECT_TRUE(engine->Run(u"two"));
    EXPECT_TRUE(engine->Run(u"three"));
    EXPECT_EQ(calls, (Calls{u"A0", u"A1", u"B1", u"A1", u"C1", u"A1", u"A9"}));
    EXPECT_EQ(Shape(u"one"), "hchh");
    // The inner if of "three" is labelled by its own position.
    EXPECT_EQ(engine->FindScriptFunc(u"three")->FindLabel(u"three_3_end"), 5);
}

TEST_F(VexaScript, ScriptCallsResolveOnlyEarlierFunctions)
{
    ASSERT_TRUE(Compile(u"func sub() { B(1); return; B(2); }"
                        u"func main() { A(1); sub(); later(); main(); A(2); }"
                        u"func later() { C(1); }"));
    EXPECT_EQ(log.Infos(), (Calls{u"脚本调用函数没有找到相应的真实函数映射与脚本函数<later>",
                                  u"脚本调用函数没有找到相应的真实函数映射与脚本函数<main>"}));
    EXPECT_EQ(RunMain(), (Calls{u"A1", u"B1", u"A2"}));

    // A host call whose arguments do not fit falls back to a script function of the name.
    ASSERT_TRUE(Compile(u"func C() { B(7); } func again() { C(\"text\"); }"));
    calls.clear();
    EXPECT_TRUE(engine->Run(u"again"));
    EXPECT_EQ(calls, (Calls{u"B7"}));
}

// A call of a script function reads its parentheses: an unbraced body ends at the ";" after them,
// and what stands between them is passed over with a note (a script function takes no arguments),
// but never what starts a statement: that compiles as it stands, also after a lost ")".
TEST_F(VexaScript, ScriptCallsReadTheirParentheses)
{
    ASSERT_TRUE(Compile(u"func R() { A(1); }\n"
                        u"func main() { if (X == 0) R(); B(2); if (X == 1) R(); else R(); C(3); }"));
    EXPECT_EQ(engine->compile_note_count, 0);
    EXPECT_EQ(Shape(u"main"), "cshcsgsh");
    EXPECT_EQ(RunMain(), (Calls{u"A1", u"B2", u"A1", u"C3"}));

    engine->Clear();
    ASSERT_TRUE(Compile(u"func R() { }\nfunc main() {\n\tR(1, \"a\");\n\tR(;\n\tB(3);\n\tR(A(4)\n);\n"
                        u"\tR(2,\n\tC(5);\n}"));
    EXPECT_EQ(Shape(u"main"), "sshshsh");
    EXPECT_EQ(RunMain(), (Calls{u"B3", u"A4", u"C5"}));
    // Words in the parentheses are passed over; a "(" that no ")" closes is named, and so is one
    // whose ")" comes after statements (a call given as an argument), which compile on their own.
    using K = VexaCompileNoteKind;
    const struct {
        K kind;
        int32_t line, end_line;
    } expected[] = {{K::ScriptCallArguments, 3, 3}, {K::ScriptCallUnclosed, 4, 0}, {K::ScriptCallStatements, 6, 7},
                    {K::ScriptCallUnclosed, 8, 8}};
    ASSERT_EQ(engine->compile_notes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine->compile_notes[i].kind, expected[i].kind);
        EXPECT_TRUE(engine->compile_notes[i].name == u"R");
        EXPECT_EQ(engine->compile_notes[i].line, expected[i].line);
        EXPECT_EQ(engine->compile_notes[i].end_line, expected[i].end_line);
    }
}

// A lost ")" reads the next statements into the call: the note says so also when the ")" it ran
// to stands on the same line, and a stray word at the top names the function that ended before it.
TEST_F(VexaScript, NotesSayWhatALostParenthesisTook)
{
    ASSERT_TRUE(Compile(u"func main() {\n\tMES(1; A(2);\n\tMES(2);\n}"));
    ASSERT_EQ(engine->compile_notes.size(), 2u);
    EXPECT_EQ(engine->compile_notes[0].kind, VexaCompileNoteKind::CallDoesNotFit);
    EXPECT_TRUE(engine->compile_notes[0].ran_on);
    EXPECT_EQ(engine->compile_notes[0].end_line, 2);
    EXPECT_FALSE(engine->compile_notes[1].ran_on);  // its list ends at its own ")"

    engine->Clear();
    ASSERT_TRUE(Compile(u"func first() { }\nfunc main()\n{\n\tif (X == 1 {\n\t\tA(1);\n\t} else {\n\t\tB(2);\n\t}\n"
                        u"\tC(3);\n}\n"));
    ASSERT_FALSE(engine->compile_notes.empty());
    const VexaCompileNote& last = engine->compile_notes.back();
    EXPECT_EQ(last.kind, VexaCompileNoteKind::ScriptEnd);
    EXPECT_EQ(last.line, 9);
    EXPECT_TRUE(last.func == u"main");
    EXPECT_EQ(last.end_line, 8);
}

// Each command knows the line it was compiled from, and the engine tells it by function and
// index; 0 where there is no such command.
// Texts an author breaks (a quote, a parenthesis or a brace lost, characters of no token) compile
// as the language reads them: an unrecognised character is read as the end where it stands, and
// the reading goes on behind it. The commands are those the compiler gave before it noted what it
// leaves out; the notes never change what compiles.
TEST_F(VexaScript, BrokenTextsCompileAsTheLanguageReadsThem)
{
    struct Case {
        const char16_t* text;
        bool compiles;
        const char* listing;
    };
    const Case cases[] = {
        {u"func main()\n{\n\tMES(\u4E09\u3002);\n\tA(1);\n}", true,
         "main: A(1)"},
        {u"func main()\n{\n\tMES(\u4E09);\n\tA(1);\n}", true,
         "main: A(1)"},
        {u"func main()\n{\n\tMES(\u201C\u4E09\u3002\u201D);\n\tA(1);\n}", false,
         ""},
        {u"func main()\n{\n\tS(\u4E09, \u56DB);\n\tS(\u4E09 \u56DB);\n\tS(\"a\", \u4E09);\n\tA(1);\n}", true,
         "main: A(1)"},
        {u"func main()\n{\n\tA(1 \u4E09 2);\n\tB(2) \u4E09;\n\tC(3);\n}", false,
         ""},
        {u"func main()\n{\n\tif (X == 1) MES(\u4E09\u3002);\n\tA(1);\n\tB(2);\n}", true,
         "main: if(main_0_end) A(1) B(2) main_0_end@1"},
        {u"func main()\n{\n\tif (X == 1) A(1) \u4E09;\n\tB(2);\n\tC(3);\n}", true,
         "main: if(main_0_end) A(1) B(2) C(3) main_0_end@2"},
        {u"func main()\n{\n\tif (X == 1 \u4E09) A(1);\n\tB(2);\n\tC(3);\n}", true,
         "main: if(main_0_end) B(2) C(3) main_0_end@1"},
        {u"func main()\n{\n\tif (X == 1 \u4E09) {\n\t\tA(1);\n\t}\n\tB(2);\n}", true,
         "main: if(main_0_end) main_0_end@1"},
        {u"func main()\n{\n\tif (X == \u4E09) {\n\t\tA(1);\n\t}\n\tB(2);\n}", false,
         ""},
        {u"func R()\n{\n\tA(0);\n}\nfunc main()\n{\n\tR(\u4E09);\n\tif (X == 1) R(\u4E09\u3002);\n\tA(1);\n\tB(2);\n}", false,
         "R: A(0)"},
        {u"func MES()\n{\n\tA(7);\n}\nfunc main()\n{\n\tMES(\u4E09\u3002);\n\tif (X == 1) MES(\u4E09\u3002);\n\tA(1);\n\tB(2);\n}", true,
         "MES: A(7) | main: MES() if(main_1_end) MES() A(1) B(2) main_1_end@3"},
        {u"func main()\n{\n\tint v = \u4E09;\n\tgoto \u4E09;\n\tA(1);\n}", true,
         "main: A(1)"},
        {u"func main()\n{\n\tMES(\"a);\n\tA(1);\n\tMES(\"b\");\n}", true,
         "main: MES(\"b\")"},
        {u"func main()\n{\n\tMES(\"a\";\n\tA(1);\n\tMES(\"b\");\n\tC(3);\n}", true,
         "main: MES(\"a\") MES(\"b\") C(3)"},
        {u"func main()\n{\n\tMES(\"a\"\n\tA(1);\n\tMES(\"b\");\n\tC(3);\n}", true,
         "main: MES(\"a\") MES(\"b\") C(3)"},
        {u"func main()\n{\n\tMES(a);\n\tMES(a b);\n\tA(1, 2);\n\tB();\n\tC(3);\n}", true,
         "main: A(1)"},
        {u"func main()\n{\n\tif (X == 1 {\n\t\tA(1);\n\t} else {\n\t\tB(2);\n\t}\n\tC(3);\n}", true,
         "main: if(main_0_end) main_0_end@1"},
        {u"func R()\n{\n}\nfunc main()\n{\n\tR(;\n\tB(3);\n\tR(A(4));\n\tR(A(4);\n\tC(5);\n}", true,
         "R: | main: R() B(3) R() A(4) R() A(4) C(5)"},
        {u"func R()\n{\n}\nfunc main()\n{\n\tif (X == 1) R(A(4));\n\tB(3);\n\tif (X == 1) R(5;\n\tC(5);\n}", true,
         "R: | main: if(main_0_end) R() B(3) if(main_3_end) R() C(5) main_0_end@2 main_3_end@5"},
        {u"func main()\n{\n\tA\uFF081\uFF09;\n\tB(2);\n}", false,
         ""},
        {u"func main()\n{\n\tif (X == 1) if (Y) A(1);\n\tB(2);\n}", true,
         "main: if(main_0_end) A(1) B(2) main_0_end@1"},
        {u"func main() A(\u4E09\u3002);\nfunc two()\n{\n\tB(1);\n}\n", true,
         "main: | two: B(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(String(c.text)));
        engine->Clear();
        EXPECT_EQ(Compile(c.text), c.compiles);
        EXPECT_EQ(Listing(), c.listing);
    }
}

// Each command knows the line it was compiled from.
TEST_F(VexaScript, CommandsKnowTheirLines)
{
    ASSERT_TRUE(Compile(u"func R() { }\nfunc main()\n{\n\tA(1);\n\tif (X == 1)\n\t\tB(2);\n\telse\n\t\tR();\n"
                        u"\tgoto L;\nL:\treturn;\n}\n"));
    const VexaFunc* main = engine->FindScriptFunc(u"main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Shape(u"main"), "hchgsgr");
    EXPECT_EQ(main->command_lines, (std::vector<int32_t>{4, 5, 6, 7, 8, 9, 10}));
    const std::pair<int, int32_t> lines[] = {{0, 4}, {4, 8}, {6, 10}, {7, 0}, {-1, 0}};
    for (const auto& [index, line] : lines) EXPECT_EQ(engine->GetCommandLine(u"main", index), line) << index;
    EXPECT_EQ(engine->GetCommandLine(u"R", 0), 0);  // no commands
    EXPECT_EQ(engine->GetCommandLine(u"none", 0), 0);
}

// A bounded run stops before the command past its bound, paused where it is; an engine as made
// has no bound.
TEST_F(VexaScript, ABoundedRunStopsWhereItIs)
{
    ASSERT_TRUE(Compile(u"func main()\n{\nL:\tA(1);\n\tgoto L;\n}\n"));
    EXPECT_LT(engine->run_budget, 0);
    engine->run_budget = 5;
    EXPECT_EQ(RunMain(), (Calls{u"A1", u"A1", u"A1"}));
    EXPECT_TRUE(engine->run_budget_spent);
    EXPECT_FALSE(engine->run_nested_too_deep);
    EXPECT_EQ(engine->run_state, VexaRunState_Paused);
    String name;
    int index = -1;
    ASSERT_TRUE(engine->GetPosition(name, index));
    EXPECT_TRUE(name == u"main");
    EXPECT_EQ(index, 1);  // the goto, on line 4

    engine->Clear();
    engine->run_budget = 3;
    engine->run_budget_spent = false;
    ASSERT_TRUE(Compile(u"func main() { A(1); A(2); A(3); }"));
    EXPECT_EQ(RunMain(), (Calls{u"A1", u"A2", u"A3"}));
    EXPECT_FALSE(engine->run_budget_spent);  // it came to its end within the bound
}

// A host call that runs the engine again inside itself, in a loop, nests a run in a run each
// time: a bounded run stops where the runs nest too deep, as at its bound, before the program's
// stack runs out, and says it was the nesting; where it stands it can go on from.
TEST_F(VexaScript, RunsNestedTooDeepStopAsAtTheBound)
{
    ASSERT_TRUE(Compile(u"func main()\n{\nL:\tAgain();\n}\n"));
    engine->run_budget = 1000000;
    EXPECT_EQ(RunMain().size(), size_t(VexaEngine::kMaxBoundedRunDepth));
    EXPECT_TRUE(engine->run_budget_spent);
    EXPECT_TRUE(engine->run_nested_too_deep);
    EXPECT_EQ(engine->run_state, VexaRunState_Paused);
    EXPECT_EQ(LineStoodAt(), 3);

    // Resumed outside the nesting, with a budget of its own, it goes on.
    engine->run_budget = 3;
    engine->run_budget_spent = false;
    calls.clear();
    EXPECT_TRUE(engine->Resume(nullptr));
    EXPECT_EQ(calls, (Calls{u"Again", u"Again", u"Again"}));
    EXPECT_TRUE(engine->run_budget_spent);
    EXPECT_FALSE(engine->run_nested_too_deep);  // its count, this time
}

// The run interrupt is asked before each command: once it answers true the run stops, paused,
// before the next command, in every engine, bounded or not; a resume goes on from there once it
// answers false.
TEST_F(VexaScript, AnInterruptStopsTheRunBeforeItsNextCommand)
{
    ASSERT_TRUE(Compile(u"func main()\n{\nL:\tA(1);\n\tA(2);\n\tgoto L;\n}\n"));
    struct Unset {
        ~Unset()
        {
            SetVexaRunInterrupt(nullptr);
            interrupted = false;
        }
    } unset;
    SetVexaRunInterrupt(&Interrupted);
    interrupt_after = 3;
    engine->run_budget = 1000;  // a run the interrupt does not stop ends here
    EXPECT_EQ(RunMain(), (Calls{u"A1", u"A2", u"A1"}));
    EXPECT_FALSE(engine->run_budget_spent);
    EXPECT_EQ(engine->run_state, VexaRunState_Paused);
    EXPECT_EQ(LineStoodAt(), 4);  // before A(2)

    interrupted = false;
    engine->run_budget = 2;
    calls.clear();
    EXPECT_TRUE(engine->Resume(nullptr));
    EXPECT_EQ(calls, (Calls{u"A2"}));
}

TEST_F(VexaScript, FailuresStopTheCompile)
{
    ASSERT_TRUE(Compile(u"func main() { A(1); }"));
    EXPECT_FALSE(Compile(u"func ok() { A(2); } func main() { B(1); } func after() { }"));
    EXPECT_NE(engine->FindScriptFunc(u"ok"), nullptr);
    EXPECT_EQ(engine->FindScriptFunc(u"after"), nullptr);
    EXPECT_EQ(Shape(u"main"), "h");
    EXPECT_EQ(log.Infos(), (Calls{u"脚本函数名称重复: main"}));

    log.Clear();
    EXPECT_FALSE(Compile(u"func f() { L: A(1); L: A(2); }"));
    EXPECT_EQ(log.Errors(), (Calls{u"添加跳转标识符<L>失败，这个标识符重复了！", u"冒号后面的字段无法解析!"}));
    EXPECT_EQ(log.Infos(), (Calls{u"解晰函数<f>失败!"}));
    EXPECT_EQ(engine->FindScriptFunc(u"f"), nullptr);

    for (const char16_t* text : {u"func g() { if (X) { A(1); } }", u"func g() { if (!X == 1) A(1); }"}) {
        log.Clear();
        EXPECT_FALSE(Compile(text));
        EXPECT_EQ(log.Errors(), (Calls{u"if解析错误"}));
    }
    EXPECT_FALSE(Compile(u"func g() { A(1);"));
    EXPECT_FALSE(Compile(u"func g() { A(1); # }"));
    EXPECT_EQ(engine->FindScriptFunc(u"g"), nullptr);
}

// What a compile leaves out is noted with its line (and where a passed-over stretch ends), also
// where the language lets the compile go on; a clean script has no note.
TEST_F(VexaScript, CompilesNoteWhatTheyLeaveOutWithTheLine)
{
    using K = VexaCompileNoteKind;
    struct Note {
        K kind;
        int32_t line, end_line;
        std::u16string name;
        bool operator==(const Note&) const = default;
    };
    struct Case {
        const char* what;
        const char16_t* text;
        bool compiles;
        std::vector<Note> notes;
    };
    const Case cases[] = {
        {"clean", u"func main()\n{\n\tA(1); // note\n\tif (X == 1) {\n\t\tB(2);\n\t} else C(3);\n\tint v = 2;\n}\n",
         true, {}},
        {"unknown command", u"func main()\n{\n\tA(1);\n\tMSE(\"a\");\n}\n", true, {{K::UnknownCall, 4, 0, u"MSE"}}},
        {"function defined later", u"func main() { Later(); }\nfunc Later() { }", true,
         {{K::UnknownCall, 1, 0, u"Later"}}},
        {"closing quote", u"func main()\n{\n\tMES(\"a);\n\tB(2);\n}\n", true,
         {{K::Unterminated, 3, 0, u""}, {K::CallUnterminated, 3, 4, u"MES"}}},
        {"a number for a text", u"func main()\n{\n\tMES(1);\n}\n", true, {{K::CallDoesNotFit, 3, 3, u"MES"}}},
        {"if without its )", u"func main()\n{\n\tif (X == 1 {\n\t\tA(1);\n\t}\n\tB(2);\n}\n", true,
         {{K::ConditionUnclosed, 3, 4, u""}, {K::StatementTail, 5, 6, u""}}},
        {"if without its ) up to the end", u"func main()\n{\n\tif (X == 1;\n", false,
         {{K::ConditionUnclosed, 3, 0, u""}, {K::FunctionUnclosed, 1, 0, u"main"}}},
        {"call without its )", u"func main()\n{\n\tMES(\"a\";\n\tMES(\"b\");\n\tMES(\"c\");\n}\n", true,
         {{K::CallUnclosed, 3, 4, u"MES"}}},
        {"call without its ) and ;", u"func main()\n{\n\tMES(\"a\"\n\tMES(\"b\");\n}\n", true,
         {{K::CallUnclosed, 3, 4, u"MES"}}},
        {"call without its ) before a block", u"func main()\n{\n\tA(1\n\tif (X == 1) { B(2); }\n}\n", true,
         {{K::CallUnclosed, 3, 4, u"A"}}},
        {"call without its ) at the end", u"func main()\n{\n\tA(1\n", false,
         {{K::CallUnclosed, 3, 0, u"A"}, {K::FunctionUnclosed, 1, 0, u"main"}}},
        {"commas only", u"func main() {\n\tA(1,, ,);\n}", true, {}},
        {"surplus arguments", u"func main() {\n\tA(1, 2, 3.5,\n-4);\n\tif (X == 1) B(2, 3);\n}", true,
         {{K::CallSurplusArguments, 2, 3, u"A"}, {K::CallSurplusArguments, 4, 4, u"B"}}},
        {"surplus arguments of a term", u"func main() {\n\tif (Q(1 2) == 0) A(1);\n}", true,
         {{K::CallSurplusArguments, 2, 2, u"Q"}}},
        {"goto without its label", u"func R() {\n\tgoto L;\nL:\n}\nfunc main() {\n\tif (X == 1) {\n\t\tgoto L;\n"
                                   u"\t} else {\n\t\tgoto Elsewhere;\n\t}\n\tgoto L;\n}", true,
         {{K::MissingLabel, 7, 0, u"L"}, {K::MissingLabel, 9, 0, u"Elsewhere"}, {K::MissingLabel, 11, 0, u"L"}}},
        {"script call holding a call", u"func R() { }\nfunc main() {\n\tR(A(4)\n);\n}", true,
         {{K::ScriptCallStatements, 3, 4, u"R"}}},
        {"script call without its )", u"func R() { }\nfunc main()\n{\n\tR(\n\tMES(\"after\");\n}\n", true,
         {{K::ScriptCallUnclosed, 4, 0, u"R"}}},
        {"second comparison", u"func main() { if (X == 1 && Y == 2) { A(1); } }", true,
         {{K::ConditionTail, 1, 1, u""}}},
        {"peeked once", u"func main()\n{\n\tif (X == 1) A(1) \"b;\n\tB(2);\n}\n", true,
         {{K::Unterminated, 3, 0, u""}, {K::StatementTail, 3, 4, u""}}},
        {"name alone", u"func main() {\n\tMES \"a\";\n}", true, {{K::NameAlone, 2, 0, u"MES"}}},
        {"stray word on top", u"func main() { A(1); } }\nfunc other() { }", true, {{K::ScriptEnd, 1, 1, u"}"}}},
        {"stray word first", u"\nA(1);\nfunc main() { }", true, {{K::ScriptEnd, 2, 0, u"A"}}},
        {"missing }", u"func main()\n{\n\tif (X == 1) {\n\t\tA(1);\n\tB(2);\n}\n", false,
         {{K::FunctionUnclosed, 1, 0, u"main"}}},
        {"missing } after a note", u"func main()\n{\n\tMSE(1);\n\tif (X == 1) {\n\t\tA(1);\n}\n", false,
         {{K::UnknownCall, 3, 0, u"MSE"}, {K::FunctionUnclosed, 1, 0, u"main"}}},
        {"missing } after a failed inner if", u"func main()\n{\n\tif (X == 1) if (Y) A(1);\n", false,
         {{K::BadCondition, 3, 0, u""}, {K::FunctionUnclosed, 1, 0, u"main"}}},
        {"unknown characters", u"\nfunc main()\n{\n\tA\uFF081\uFF09;\n}\n", false,
         {{K::UnknownCharacter, 4, 0, u"\uFF08"}, {K::UnknownCharacter, 4, 0, u"\uFF09"},
          {K::FunctionFailed, 2, 0, u"main"}}},
        {"no comparison", u"func main() {\n\tif (X) { A(1); }\n}", false,
         {{K::BadCondition, 2, 0, u""}, {K::FunctionFailed, 1, 0, u"main"}}},
        {"label twice", u"func main() {\nL: A(1);\nL: A(2);\n}", false,
         {{K::DuplicateLabel, 3, 0, u"L"}, {K::FunctionFailed, 1, 0, u"main"}}},
        {"function twice", u"func main() { }\nfunc main() { }", false, {{K::DuplicateFunction, 2, 0, u"main"}}},
        {"declarations", u"func main() {\n\tint v;\n\tint v;\n\tint w = \"s\";\n}", true,
         {{K::BadDeclaration, 3, 0, u"v"}, {K::BadInitialiser, 4, 0, u"w"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->Clear();
        EXPECT_EQ(Compile(c.text), c.compiles);
        std::vector<Note> notes;
        for (const VexaCompileNote& note : engine->compile_notes)
            notes.push_back({note.kind, note.line, note.end_line,
                             std::u16string(note.name.GetText() != nullptr ? note.name.GetText() : u"",
                                            size_t(note.name.GetLength()))});
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(engine->compile_note_count, int64_t(c.notes.size()));
    }

    // Past the notes kept only the count goes on.
    std::u16string many = u"func main() {";
    for (size_t i = 0; i < VexaEngine::kKeptCompileNotes + 44; ++i) many += u" Z();";
    many += u" }";
    engine->Clear();
    EXPECT_TRUE(Compile(many));
    EXPECT_EQ(engine->compile_notes.size(), VexaEngine::kKeptCompileNotes);
    EXPECT_EQ(engine->compile_note_count, int64_t(VexaEngine::kKeptCompileNotes + 44));
}

// A label the compiler makes for an if is never taken for one the script wrote: the if fails
// instead of jumping to the script's label (which looped for ever). A long function name does not
// make two ifs share their labels.
TEST_F(VexaScript, GeneratedLabelsNeverTakeAnother)
{
    for (const char16_t* text : {u"func main() { main_1_end: A(7); if (X == 2) A(2); B(1); }",
                                 u"func main() { A(7); main_1_else: if (X == 2) A(2); else A(3); }"}) {
        log.Clear();
        EXPECT_FALSE(Compile(text));
        EXPECT_EQ(engine->FindScriptFunc(u"main"), nullptr);
        ASSERT_EQ(log.Errors().size(), 2u);
        EXPECT_EQ(log.Errors()[1], u"if解析错误");
        EXPECT_EQ(log.Infos(), (Calls{u"解晰函数<main>失败!"}));
    }

    std::u16string name(3000, u'f');
    ASSERT_TRUE(Compile(u"func " + name + u"() { if (X == 1) { A(1); } if (X == 1) { A(2); } B(3); }"));
    for (int32_t value : {0, 1}) {
        x = value;
        calls.clear();
        EXPECT_TRUE(engine->Run(String(name.c_str())));
        EXPECT_EQ(calls, (value == 0 ? Calls{u"B3"} : Calls{u"A1", u"A2", u"B3"}));
    }
}

// Ifs within ifs: real scripts nest a few levels and far more still compile; text nested deeper
// than the bound fails the function with one line of its own, before it can exhaust the stack.
TEST_F(VexaScript, NestingIsBounded)
{
    auto nested = [](int depth) {
        std::u16string text = u"func main() { ";
        for (int i = 0; i < depth; ++i) text += u"if (X == 1) { ";
        text += u"A(1); ";
        for (int i = 0; i < depth; ++i) text += u"} ";
        return text + u"B(2); }";
    };
    x = 1;
    ASSERT_TRUE(Compile(nested(300)));
    EXPECT_EQ(RunMain(), (Calls{u"A1", u"B2"}));

    engine->Clear();
    log.Clear();
    EXPECT_FALSE(Compile(nested(11562)));
    EXPECT_EQ(engine->FindScriptFunc(u"main"), nullptr);
    EXPECT_EQ(log.Errors(), (Calls{u"函数<main>的语句嵌套超过512层"}));
    EXPECT_EQ(log.Infos(), (Calls{u"解晰函数<main>失败!"}));
}

TEST_F(VexaScript, NameOrGotoAtTheEndCompilesNothing)
{
    EXPECT_TRUE(Compile(u"func f() A"));
    EXPECT_TRUE(Compile(u"func g() goto"));
    EXPECT_EQ(Shape(u"f") + Shape(u"g"), "");
    ASSERT_NE(engine->FindScriptFunc(u"g"), nullptr);
    EXPECT_FALSE(Compile(u"func h() { A"));  // the text ends inside the block
    EXPECT_EQ(engine->FindScriptFunc(u"h"), nullptr);
}

TEST_F(VexaScript, ClearIsRefusedWhileCompiling)
{
    ASSERT_TRUE(Compile(u"func sub() { A(1); }"));
    auto hook = [](void* object, const char16_t*) {
        static_cast<VexaEngine*>(object)->Clear();
        return false;
    };
    engine->OnParseHostCall.Set(hook, engine.get());
    ASSERT_TRUE(Compile(u"func main() { B(2); sub(); }"));
    EXPECT_EQ(log.Errors(), (Calls{u"脚本正在编译，不能清除脚本函数"}));
    EXPECT_EQ(RunMain(), (Calls{u"B2", u"A1"}));
    engine->OnParseHostCall = MethodBinding<bool(const char16_t*)>();
    engine->Clear();
    EXPECT_EQ(engine->FindScriptFunc(u"sub"), nullptr);
}

// Resume with a name: the top function's name continues it, another function's name (the empty
// name included: no function has it) discards the stack and runs that function from its start.
TEST_F(VexaScript, ResumeByName)
{
    ASSERT_TRUE(Compile(u"func other() { C(1); } func main() { A(1); Wait(); A(2); }"));
    struct Case { const char16_t* name; bool result; Calls after; };
    const Case cases[] = {
        {u"main", true, {u"A2"}},
        {u"other", true, {u"C1"}},
        {u"", false, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunMain(), (Calls{u"A1"}));
        calls.clear();
        log.Clear();
        EXPECT_EQ(engine->Resume(c.name), c.result) << c.after.size();
        EXPECT_EQ(calls, c.after);
        EXPECT_EQ(engine->call_stack.GetCount(), 0);
    }
    EXPECT_EQ(log.Infos(), (Calls{u"没有找到起始函数<>"}));
    EXPECT_FALSE(engine->Resume(u""));  // on an empty stack the empty name is still a name
    EXPECT_EQ(log.Infos(), (Calls{u"没有找到起始函数<>", u"没有找到起始函数<>"}));
}

TEST_F(VexaScript, DeclarationsCompileNoCommand)
{
    ASSERT_TRUE(Compile(u"func main() { int v; int w = 3; uint u = X; int v; float f = \"s\"; void q; A(1); }"));
    EXPECT_EQ(Shape(u"main"), "h");
    EXPECT_EQ(log.Errors(), (Calls{u"添加变量失败，变量名称<v>重复！", u"函数<main>的变量<v>定义式无法解析",
                                   u"函数<main>的变量<f>定义时的赋值式无法解析"}));
    EXPECT_EQ(engine->FindScriptFunc(u"main")->locals.GetCount(), 4);
}

// The initialiser's term gives the variable its value, converted to the variable's type.
TEST_F(VexaScript, DeclarationsTakeTheirInitialValue)
{
    x = -7;
    y = 3;
    ASSERT_TRUE(Compile(u"func main() { int a = 3; int b = -5; uint c = X; int8 d = 300; float e = 2.5; "
                        u"bool f = true; double g = Y; int64 h = -1.75; uint16 i; }"));
    VexaFunc* main = engine->FindScriptFunc(u"main");
    auto read = [&](const char16_t* name) -> const void* { return main->locals.Find(name)->Get(); };
    EXPECT_EQ(*static_cast<const int32_t*>(read(u"a")), 3);
    EXPECT_EQ(*static_cast<const int32_t*>(read(u"b")), -5);
    EXPECT_EQ(*static_cast<const uint32_t*>(read(u"c")), uint32_t(-7));
    EXPECT_EQ(*static_cast<const int8_t*>(read(u"d")), int8_t(44));  // wraps to the width
    EXPECT_EQ(*static_cast<const float*>(read(u"e")), 2.5f);
    EXPECT_TRUE(*static_cast<const bool*>(read(u"f")));
    EXPECT_EQ(*static_cast<const double*>(read(u"g")), 3.0);
    EXPECT_EQ(*static_cast<const int64_t*>(read(u"h")), -1);  // toward zero
    EXPECT_EQ(*static_cast<const uint16_t*>(read(u"i")), 0);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(VexaScript, HookRunsAcceptedCallsWhileCompiling)
{
    int asked = 0;
    auto hook = [](void* object, const char16_t* name) {
        ++*static_cast<int*>(object);
        return std::u16string(name).rfind(u"MES", 0) == 0;
    };
    engine->OnParseHostCall.Set(hook, &asked);
    ASSERT_TRUE(Compile(u"func main() { MES(\"one\"); A(1); MES(\"two\"); }"));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(calls, (Calls{u"MES one", u"MES two"}));
    EXPECT_EQ(RunMain(), (Calls{u"MES one", u"A1", u"MES two"}));
}

TEST_F(VexaScript, PausedScriptsResumeAfterTheHostCall)
{
    ASSERT_TRUE(Compile(u"func main() { Top: A(x); Wait(); if (X < 3) { goto Top; } B(1); }"));
    // "A(x)" does not fit an int parameter and no script function A exists: left out.
    EXPECT_EQ(Shape(u"main"), "hcgh");
    x = 0;
    EXPECT_TRUE(engine->Run(u"main"));
    int resumes = 0;
    while (engine->run_state == VexaRunState_Paused && resumes < 10) {
        ++x;
        EXPECT_TRUE(engine->Resume(nullptr));
        ++resumes;
    }
    EXPECT_EQ(resumes, 3);
    EXPECT_EQ(calls, (Calls{u"B1"}));
}

} // namespace
