/*
 * Tests how the engine runs script functions built command by command through the VexaAssembly
 * helpers, without parsing statements. It covers gotos and labels, returns, nested script calls,
 * pausing and resuming, restarting inside a host call, and what is refused while running. The
 * fixture binds two host functions, A and Hook, that record their argument in calls. Hook then
 * runs on_hook, which lets a test act on the engine from inside a running command, and LogRecorder
 * collects the engine's messages for comparison.
 */
#include "engine/script/VexaCommand.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaFunc.h"
#include "engine/script/VexaParse.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/VexaAssembly.h"
#include "support/LogRecorder.h"

using namespace qel;

namespace {

// An engine with recording host functions and functions assembled command by command.
class VexaRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh engine per test; both bindings call back into this fixture as the host object.
        engine.reset(static_cast<VexaEngine*>(CreateVexaEngine()));
        ASSERT_TRUE(engine->MapMemberFunction(u"void A(int)", this, &VexaRun::A));
        ASSERT_TRUE(engine->MapMemberFunction(u"void Hook(int)", this, &VexaRun::Hook));
    }

    void A(int32_t n) { calls.push_back(n); }
    // Records first and then runs on_hook, so a pause in the hook still counts this call and
    // leaves the engine before the command after Hook.
    void Hook(int32_t n)
    {
        calls.push_back(n);
        if (on_hook) on_hook();
    }

    VexaFunc* Func(const char16_t* name) { return test::AddTestFunc(*engine, name); }
    void Call(VexaFunc* func, const char16_t* text) { test::AddTestCall(*engine, func, text); }

    std::unique_ptr<VexaEngine> engine;
    std::vector<int32_t> calls;
    std::function<void()> on_hook;
    test::LogRecorder log;
};

// Labels are looked up when the goto runs, so a goto may come before its label, and goto End jumps
// to a label after the last command, which ends the function.
TEST_F(VexaRun, LabelsResolveWhenTheJumpRuns)
{
    // main: A(1); goto L; A(2); L: A(3); goto End; A(4); End:
    VexaFunc* main = Func(u"main");
    Call(main, u"A(1)");
    main->AddGoto(u"L");
    Call(main, u"A(2)");
    ASSERT_TRUE(main->AddGotoFlag(u"L"));
    Call(main, u"A(3)");
    main->AddGoto(u"End");
    Call(main, u"A(4)");
    ASSERT_TRUE(main->AddGotoFlag(u"End"));
    // A second label of the same name is refused with a logged error, and the first stays in
    // effect.
    EXPECT_FALSE(main->AddGotoFlag(u"L"));
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u"添加跳转标识符<L>失败，这个标识符重复了！"}));

    EXPECT_TRUE(engine->Run(u"main"));
    EXPECT_EQ(calls, (std::vector<int32_t>{1, 3}));
    // After a run reaches its end the call stack is empty, while run_state still reads Running.
    EXPECT_TRUE(engine->call_stack.GetCount() == 0);
    EXPECT_EQ(engine->run_state, VexaRunState_Running);
}

TEST_F(VexaRun, MissingLabelFailsTheRun)
{
    VexaFunc* main = Func(u"main");
    Call(main, u"A(1)");
    main->AddGoto(u"Nowhere");
    // Drops what building the function logged, so only the run's messages are compared.
    log.Clear();
    EXPECT_FALSE(engine->Run(u"main"));
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u"在函数<main>没有找到跳转标识<Nowhere>"}));
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{
                               u"VexaEngine执行GOTO时，指令索引<main>:<-1>不正确！",
                               u"运行出错！<main><1>"}));
    String name;
    int index = 0;
    // The failed goto leaves the engine at index 2, past the goto at index 1.
    ASSERT_TRUE(engine->GetPosition(name, index));
    EXPECT_EQ(index, 2);

    // Run with an unknown function name and Resume with nothing to resume both fail with a logged
    // message.
    EXPECT_FALSE(engine->Run(u"missing"));
    EXPECT_TRUE(log.Has(u"没有找到起始函数<missing>"));
    EXPECT_FALSE(engine->Resume(nullptr));
    EXPECT_TRUE(log.Has(u"不知道从那里开始运行"));
}

TEST_F(VexaRun, PauseAndResume)
{
    VexaFunc* main = Func(u"main");
    Call(main, u"A(1)");
    Call(main, u"Hook(2)");
    on_hook = [&] { engine->Pause(); };
    // A Pause inside a host call stops the run after that call; Run still answers true, and the
    // position is the next command, index 2.
    EXPECT_TRUE(engine->Run(u"main"));
    EXPECT_EQ(engine->run_state, VexaRunState_Paused);
    String name;
    int index = -1;
    ASSERT_TRUE(engine->GetPosition(name, index));
    EXPECT_TRUE(name == u"main");
    EXPECT_EQ(index, 2);
    // on_hook is cleared first so the resumed run reaches the end, after which GetPosition has no
    // frame to report.
    on_hook = nullptr;
    EXPECT_TRUE(engine->Resume(nullptr));
    EXPECT_TRUE(engine->call_stack.GetCount() == 0);
    EXPECT_FALSE(engine->GetPosition(name, index));
    EXPECT_EQ(calls, (std::vector<int32_t>{1, 2}));
}

TEST_F(VexaRun, ReturnsFromNestedAndBottomFunctions)
{
    // sub: A(10); return; A(11)    main: A(1); sub(); A(2); return; A(3)
    VexaFunc* sub = Func(u"sub");
    Call(sub, u"A(10)");
    sub->AddReturn();
    Call(sub, u"A(11)");
    VexaFunc* main = Func(u"main");
    Call(main, u"A(1)");
    // sub's return goes back to the command after the call, and main's return ends the run, so
    // A(11) and A(3) never run.
    main->AddScriptFuncCall(sub);
    Call(main, u"A(2)");
    main->AddReturn();
    Call(main, u"A(3)");
    EXPECT_TRUE(engine->Run(u"main"));
    EXPECT_EQ(calls, (std::vector<int32_t>{1, 10, 2}));
    EXPECT_TRUE(engine->call_stack.GetCount() == 0);
}

TEST_F(VexaRun, HostCallRestartsTheEngineInsideItsCall)
{
    // main: Hook(1); A(2)    other: A(20); L: A(21); Hook(22); A(23)
    VexaFunc* main = Func(u"main");
    Call(main, u"Hook(1)");
    Call(main, u"A(2)");
    VexaFunc* other = Func(u"other");
    Call(other, u"A(20)");
    ASSERT_TRUE(other->AddGotoFlag(u"L"));
    Call(other, u"A(21)");
    Call(other, u"Hook(22)");
    Call(other, u"A(23)");
    int hooks = 0;
    // The first Hook stops the run, starts other at L and resumes inside the host call; the second
    // Hook, in that nested run, pauses it. main's A(2) never runs, and the engine stays paused in
    // other at index 3, after Hook(22) at index 2.
    on_hook = [&] {
        if (++hooks == 1) {
            engine->Stop();
            ASSERT_TRUE(engine->Start(u"other", u"L"));
            EXPECT_TRUE(engine->Resume(nullptr));  // a nested run
        } else {
            engine->Pause();
        }
    };
    EXPECT_TRUE(engine->Run(u"main"));
    EXPECT_EQ(calls, (std::vector<int32_t>{1, 21, 22}));
    EXPECT_EQ(engine->run_state, VexaRunState_Paused);
    String name;
    int index = 0;
    ASSERT_TRUE(engine->GetPosition(name, index));
    EXPECT_TRUE(name == u"other");
    EXPECT_EQ(index, 3);
}

TEST_F(VexaRun, ClearIsRefusedWhileRunning)
{
    VexaFunc* main = Func(u"main");
    Call(main, u"Hook(1)");
    Call(main, u"A(2)");
    // Clear called from a host call is refused with an error and the run goes on to A(2); the same
    // call after the run removes the functions and leaves the engine Stopped.
    on_hook = [&] { engine->Clear(); };
    EXPECT_TRUE(engine->Run(u"main"));
    EXPECT_EQ(calls, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u"脚本正在运行，不能清除脚本函数"}));
    on_hook = nullptr;
    engine->Clear();
    EXPECT_EQ(engine->FindScriptFunc(u"main"), nullptr);
    EXPECT_EQ(engine->run_state, VexaRunState_Stopped);
}

TEST_F(VexaRun, GotoMovesWithoutRunning)
{
    String name;
    // Goto with no current function and an empty call stack fails; Start fails for a label the
    // function lacks; RunFrom starts at L, so A(1) is skipped.
    EXPECT_FALSE(engine->Goto(u"L"));
    EXPECT_TRUE(log.Has(u"跳转时，虚拟机的当前运行函数不存在！呼叫堆栈中也没有函数！"));
    VexaFunc* main = Func(u"main");
    Call(main, u"A(1)");
    ASSERT_TRUE(main->AddGotoFlag(u"L"));
    Call(main, u"A(2)");
    EXPECT_FALSE(engine->Start(u"main", u"Q"));
    EXPECT_TRUE(log.Has(u"没有在函数<main>内找到跳转标识<Q>"));
    EXPECT_TRUE(engine->RunFrom(u"main", u"L"));
    EXPECT_EQ(calls, (std::vector<int32_t>{2}));
}

TEST_F(VexaRun, StringArgumentsOutliveTheScriptText)
{
    // seen is static so the captureless lambda can reach it, and is cleared so that earlier runs
    // do not add to it.
    static std::vector<const char16_t*> seen;
    seen.clear();
    ASSERT_TRUE(engine->MapFunction(u"void Say(string, string)",
                                    +[](const char16_t* a, const char16_t* b) {
                                        seen.push_back(a);
                                        seen.push_back(b);
                                    }));
    VexaFunc* main = Func(u"main");
    {
        // The call text is freed before the runs, so the string arguments must not point into it;
        // both runs must hand the host the same pointer for the same literal, and a non-null empty
        // text for "".
        auto text = std::make_unique<std::u16string>(u"Say(\"hello\", \"\")");
        Call(main, text->c_str());
    }
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(engine->Run(u"main"));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(std::u16string(seen[0]), u"hello");
    ASSERT_NE(seen[1], nullptr);
    EXPECT_EQ(std::u16string(seen[1]), u"");
    EXPECT_EQ(seen[0], seen[2]);  // the same text at the same address on every run
}

TEST_F(VexaRun, LocalVariables)
{
    VexaFunc* main = Func(u"main");
    VexaFunc* sub = Func(u"sub");
    // Locals belong to one function, so main and sub may each have a v; a second v in main,
    // whatever its type, and a void variable are each refused with an error.
    EXPECT_NE(main->AddValue(VexaType_Int, u"v"), nullptr);
    EXPECT_NE(sub->AddValue(VexaType_String, u"v"), nullptr);
    EXPECT_EQ(main->AddValue(VexaType_Float, u"v"), nullptr);
    EXPECT_EQ(main->AddValue(VexaType_Void, u"w"), nullptr);
    EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u"添加变量失败，变量名称<v>重复！",
                                                          u"变量<w>的类型无法实别，id=77"}));
}

} // namespace
