// The story unit: wait states and steps, the script stack, skipping, the end of a run.
#include "GameUnitFixture.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "game/story/BackManage.h"
#include "game/story/CharManage.h"
#include "game/story/Config.h"
#include "game/story/SkipMode.h"

namespace story_test {
namespace {

TEST_F(GameUnitTest, StatesOutsideTheRangeAreLoggedAndChangeNothing) {
    Start({{u"a", u"func main() { MSG(\"one\"); }"}});
    Frame();
    ASSERT_EQ(unit_->state, avg::gsMessage);
    for (int value : {0, 12, -1}) {
        log_.Clear();
        unit_->SetState(avg::GameState(value));
        EXPECT_EQ(unit_->state, avg::gsMessage);
        EXPECT_TRUE(unit_->step.IsSet());
        EXPECT_TRUE(log_.Has(u"不正常的游戏状态" + std::u16string(value == 0 ? u"0" : value == 12 ? u"12" : u"-1")));
    }
    // A second message state restarts the wait.
    unit_->wait_duration = 5;
    unit_->SetState(avg::gsMessage);
    EXPECT_EQ(unit_->wait_duration, 0);
}

TEST_F(GameUnitTest, AutoContinueAdvancesAfterTheTextAndTheVoice) {
    struct Case {
        double end_wait;
        double voice_end;
        bool advances;
    };
    for (const Case& c : {Case{0.5, 0, true}, Case{0.5, 1.0, true}, Case{0, 0, false}, Case{-0.5, 0, false}}) {
        SCOPED_TRACE(c.end_wait);
        Start({{u"a", u"func main() { MSG(\"one\"); MSG(\"two\"); }"}});
        avg::ConfigGlobals.audio.auto_continue = true;
        avg::ConfigGlobals.graphics.end_wait_time = c.end_wait;
        Frame();
        ASSERT_EQ(Message(), u"one");
        unit_->char_manage->voice_end_time = qel::GetDoubleTime() + c.voice_end;
        // Before the voice ends and the wait runs out, the message stays.
        const double due = c.voice_end + c.end_wait;
        while (qel::GetDoubleTime() < unit_->char_manage->voice_end_time + std::max(c.end_wait, 0.0) - 0.05) Frame();
        EXPECT_EQ(Message(), u"one");
        Frames(int(60 * (due > 0 ? 0.2 : 1.0)) + 2);
        EXPECT_EQ(Message(), c.advances ? u"two" : u"one");
        flow_.reset();
    }
}

TEST_F(GameUnitTest, WaitPausesOnlyForPositiveTimesAndEndsPastItsWakeTime) {
    // WAIT(0) and WAIT(-1) neither pause nor set the state: the script runs on in the same frame.
    Start({{u"a", u"func main() { WAIT(0); WAIT(-1); RSET(\"FL_A\", \"1\"); HOLD(); }"}});
    Frame();
    EXPECT_EQ(Var(u"FL_A"), 1);
    EXPECT_EQ(unit_->state, avg::gsNone);
    flow_.reset();

    Start({{u"a", u"func main() { WAIT(0.5); RSET(\"FL_A\", \"1\"); HOLD(); }"}});
    Frame();
    ASSERT_EQ(unit_->state, avg::gsWait);
    const double wake = unit_->wait_duration;
    while (qel::GetDoubleTime() + 1.0 / 60 <= wake) {
        Frame();
        ASSERT_EQ(Var(u"FL_A"), 0);
    }
    Frame();
    EXPECT_EQ(Var(u"FL_A"), 1);
    flow_.reset();

    // Under a skip the wait ends on its first step.
    Start({{u"a", u"func main() { WAIT(100); RSET(\"FL_A\", \"1\"); HOLD(); }"}});
    Frame();
    unit_->StartSkip(false);
    Frame();
    EXPECT_EQ(Var(u"FL_A"), 1);
}

TEST_F(GameUnitTest, SkipAdvancesOneMessageAFrameAndTheReadOnlySkipStopsAtAnUnreadOne) {
    const std::u16string script = u"func main() { MSG(\"a\"); MSG(\"b\"); MSG(\"c\"); MSG(\"d\"); }";
    Start({{u"a", script}});
    Frame();
    unit_->StartSkip(false);
    Frame();
    EXPECT_EQ(Message(), u"b");
    Frame();
    EXPECT_EQ(Message(), u"c");
    flow_.reset();

    Start({{u"a", script}});
    avg::history::MsgHistory* record = unit_->dialog_box->GetHistory();
    ASSERT_NE(record, nullptr);
    for (const char16_t* text : {u"a", u"b", u"c", u"d"}) record->CollectMessage(qel::String(text));
    record->MarkMessageRead(qel::String(u"a"));
    record->MarkMessageRead(qel::String(u"b"));
    Frame();
    unit_->StartSkip(true);
    Frames(5);
    EXPECT_EQ(Message(), u"c");
    EXPECT_FALSE(avg::SkipMode);
    EXPECT_EQ(unit_->state, avg::gsMessage);
}

TEST_F(GameUnitTest, ACalledScriptReturnsAfterTheCallWithTheVariablesKept) {
    Start({{u"a", u"func main() { RSET(\"FL_A\", \"1\"); EXT_CALLX(\"B\"); RADD(\"FL_A\", \"10\"); MSG(\"back\"); }"},
           {u"b", u"func main() { RADD(\"FL_A\", \"100\"); EXT_CALLX(\"c\"); RADD(\"FL_A\", \"1000\"); RET(); }"},
           {u"c", u"func main() { RADD(\"FL_A\", \"10000\"); RET(); }"}});
    Frames(12);
    EXPECT_EQ(Message(), u"back");
    EXPECT_EQ(Var(u"FL_A"), 11111);
    EXPECT_EQ(Text(unit_->script_name), u"a");
    EXPECT_EQ(unit_->script_stack.GetCount(), 0);
    // The quick save after each call sees the called script and an engine without frames.
    ASSERT_EQ(unit_->saves.size(), 2u);
    EXPECT_EQ(unit_->saves[0].script, u"b");
    EXPECT_EQ(unit_->saves[0].callers, 1);
    EXPECT_FALSE(unit_->saves[0].engine_has_frame);
    EXPECT_EQ(unit_->saves[1].script, u"c");
    EXPECT_EQ(unit_->saves[1].callers, 2);
}

TEST_F(GameUnitTest, AReturnIntoAFunctionContinuesThatFunction) {
    Start({{u"a", u"func inner() { EXT_CALLX(\"b\"); RADD(\"FL_B\", \"1\"); } "
                  u"func main() { inner(); MSG(\"after inner\"); }"},
           {u"b", u"func main() { RET(); }"}});
    Frames(8);
    EXPECT_EQ(Var(u"FL_B"), 1);
    EXPECT_EQ(Message(), u"after inner");
}

TEST_F(GameUnitTest, AReturnWithoutCallerIsLoggedOnceAndTheStoryStandsStill) {
    Start({{u"a", u"func main() { RADD(\"FL_A\", \"1\"); RET(); }"}});
    Frames(10);
    int lines = 0;
    for (const std::u16string& line : log_.Infos()) lines += line == u"堆栈中无上级脚本<a>!";
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(Var(u"FL_A"), 1);
    EXPECT_FALSE(unit_->step.IsSet());
    EXPECT_EQ(flow_->GetActiveObject(), unit_);
}

TEST_F(GameUnitTest, ExitGotoFlagRunsMainFromTheLabel) {
    struct Case {
        const char16_t* call;
        int expected;
    };
    const std::u16string target = u"func main() { RADD(\"FL_R\", \"1\"); Start: RADD(\"FL_R\", \"10\"); "
                                  u"F_X: RADD(\"FL_R\", \"100\"); MSG(\"end\"); }";
    for (const Case& c : {Case{u"ExitGotoFlag(\"t\", \"X\");", 100}, Case{u"ExitGotoFlag(\"T\", \"\");", 110},
                          Case{u"ExitGotoFlag(\"t\", \"Missing\");", 111}}) {
        SCOPED_TRACE(testing::Message() << c.expected);
        Start({{u"a", u"func main() { " + std::u16string(c.call) + u" RSET(\"FL_R\", \"-1\"); }"}, {u"t", target}});
        Frames(4);
        EXPECT_EQ(Var(u"FL_R"), c.expected);
        EXPECT_EQ(Message(), u"end");
        EXPECT_EQ(Text(unit_->script_name), u"t");
        flow_.reset();
    }
    // Into the running script: its functions are replaced outside the running command.
    Start({{u"a", u"func main() { RADD(\"FL_R\", \"1\"); if (RGET(\"FL_R\") == 1) { ExitGotoFlag(\"a\", \"Y\"); } "
                  u"RADD(\"FL_R\", \"5\"); F_Y: RADD(\"FL_R\", \"10\"); MSG(\"end\"); }"}});
    Frames(4);
    EXPECT_EQ(Var(u"FL_R"), 11);
    EXPECT_EQ(Message(), u"end");
}

TEST_F(GameUnitTest, GotoFadesTheStageOutAndTheNextUnitKeepsTheVariables) {
    Start({{u"a", u"func main() { RSET(\"FL_K\", \"7\"); EXT_GOTO(\"b\"); RSET(\"FL_K\", \"0\"); }"},
           {u"b", u"func main() { RADD(\"FL_K\", \"1\"); WAIT(100); }"}});
    Frame();
    ASSERT_EQ(unit_->state, avg::gsFadeOut);
    EXPECT_FALSE(unit_->qel::FlowObject::OnMouseLeftDown.IsSet());
    EXPECT_FALSE(unit_->qel::FlowObject::OnKeyDown.IsSet());
    float previous = 1.0f;
    for (int i = 0; i < 60 * 3 - 2; ++i) {
        Frame();
        ASSERT_EQ(flow_->GetActiveObject(), unit_);
        const float alpha = unit_->back_manage->Alpha;
        EXPECT_LE(alpha, previous);
        EXPECT_EQ(unit_->char_manage->Alpha, alpha);
        EXPECT_EQ(unit_->dialog_box->Alpha, alpha);
        previous = alpha;
    }
    EXPECT_LT(previous, 0.05f);
    Frames(4);
    ASSERT_NE(Unit(), nullptr);
    ASSERT_NE(Unit(), unit_);
    Frame();
    EXPECT_EQ(Var(u"FL_K"), 8);
    EXPECT_EQ(Text(Unit()->script_name), u"b");
}

TEST_F(GameUnitTest, AMissingScriptEndsTheRun) {
    Start({{u"a", u"func main() { EXT_CALLX(\"nowhere\"); }"}});
    for (int i = 0; i < 6 && flow_->GetActiveObject() != nullptr; ++i) Frame();
    EXPECT_EQ(flow_->GetActiveObject(), nullptr);
    EXPECT_EQ(flow_->flow_state, qel::FlowObject::fosExit);
}

TEST_F(GameUnitTest, AUnitDeletedWhileWaitingLeavesNothingBehind) {
    Start({{u"a", u"func main() { EXT_CALLX(\"b\"); }"}, {u"b", u"func main() { WAIT(5); }"}});
    Frames(4);
    ASSERT_EQ(unit_->state, avg::gsWait);
    ASSERT_EQ(unit_->script_stack.GetCount(), 1);
    flow_->Clear();
    EXPECT_EQ(flow_->GetActiveObject(), nullptr);
}

}  // namespace
}  // namespace story_test
