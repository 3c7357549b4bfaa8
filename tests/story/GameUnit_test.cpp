// The story unit: wait states and steps, the script stack, skipping, the end of a run.
#include "GameUnitDrawFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Clock.h"
#include "engine/script/VexaEngine.h"
#include "game/story/BackManage.h"
#include "game/story/CharManage.h"
#include "game/story/Config.h"
#include "game/screens/VT3Button.h"
#include "game/story/SelectUnit.h"
#include "game/story/SkipMode.h"
#include "game/story/StoryFailure.h"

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

TEST_F(GameUnitDrawTest, GotoFadesTheStageOutAndTheNextUnitKeepsTheVariables) {
    // A red background, a green character over the right half, and the last message in its box.
    ArchiveFiles data;
    data.Add(u"Character\\AB\\AB01.KPT", SolidPicture(8, 8, {{0, 255, 0, 255}}));
    Start({{u"a", u"func main() { RSET(\"FL_K\", \"7\"); SetBackgroundColor(0, 128, 0, 0); "
                  u"SetPosition(0, 640, 0); SetCharacter(0, \"AB01\"); MES(\"好\"); EXT_GOTO(\"b\"); "
                  u"RSET(\"FL_K\", \"0\"); }"},
           {u"b", u"func main() { RADD(\"FL_K\", \"1\"); WAIT(100); }"}},
          {}, data);
    avg::data::LoadCharacterTable();
    avg::data::SetCharacter(u"AB", u"Name", 0);
    DrawFrames(30);
    ASSERT_EQ(unit_->state, avg::gsMessage);
    // Inside the first glyph: the page starts 24 pixels right of and 12 below the box's corner.
    const int text_x = int(unit_->dialog_box->GetTextArea().Left) + 24 + 4;
    const int glyph_y = int(unit_->dialog_box->GetTextArea().Top) + 12 + 4;
    struct Spot {
        const char* what;
        int x, y;
    };
    const Spot spots[] = {{"background", 200, 200}, {"character", 600, 200}, {"message", text_x, glyph_y}};
    std::vector<Pixel> full;
    for (const Spot& spot : spots) full.push_back(At(spot.x, spot.y));
    EXPECT_EQ(full[0], (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(full[1], (Pixel{0, 255, 0, 255}));
    EXPECT_TRUE(IsWhite(full[2]));

    unit_->Advance();
    DrawFrame();
    ASSERT_EQ(unit_->state, avg::gsFadeOut);
    EXPECT_FALSE(unit_->qel::FlowObject::OnMouseLeftDown.IsSet());
    EXPECT_FALSE(unit_->qel::FlowObject::OnKeyDown.IsSet());
    // Halfway the stage shows at about half its strength; on its last frame it is black.
    auto brightest = [](const Pixel& p) { return std::max({p[0], p[1], p[2]}); };
    DrawFrames(89);
    for (size_t i = 0; i < std::size(spots); ++i) {
        SCOPED_TRACE(spots[i].what);
        const Pixel half = At(spots[i].x, spots[i].y);
        EXPECT_GT(brightest(half), brightest(full[i]) / 4);
        EXPECT_LT(brightest(half), brightest(full[i]) * 3 / 4);
    }
    while (qel::GetDoubleTime() + 2.0 / 60 < unit_->wait_deadline) {
        DrawFrame();
        ASSERT_EQ(flow_->GetActiveObject(), unit_);
    }
    for (const Spot& spot : spots) EXPECT_TRUE(IsDark(At(spot.x, spot.y))) << spot.what;

    DrawFrames(4);
    ASSERT_NE(Unit(), nullptr);
    ASSERT_NE(Unit(), unit_);
    DrawFrame();
    EXPECT_EQ(Var(u"FL_K"), 8);
    EXPECT_EQ(Text(Unit()->script_name), u"b");
    for (const Spot& spot : spots) EXPECT_TRUE(IsDark(At(spot.x, spot.y))) << spot.what;
}

TEST_F(GameUnitDrawTest, TheChapterTitleShowsHalfALargeCharacterFromTheCornerAndFades) {
    avg::data::SetChapter(u"Route", u"第一章", u"A");
    Start({{u"a", u"func main() { HOLD(); }"}});
    DrawFrame();
    const double shown = qel::GetDoubleTime();
    const int edge = kLargeHeight / 2;
    const int right = edge + 2 * qel::test::kAdvance + kLargeHeight;  // three characters
    EXPECT_TRUE(IsWhite(At(edge, edge)));
    EXPECT_TRUE(IsWhite(At(right - 1, edge + kLargeHeight - 1)));
    for (auto [x, y] : {std::pair{edge - 1, edge + 5}, {edge + 5, edge - 1}, {right + 2, edge + 5},
                        {edge + 5, edge + kLargeHeight + 2}})
        EXPECT_TRUE(IsDark(At(x, y))) << x << ", " << y;
    // Whole for four seconds, half at six, gone after eight.
    while (qel::GetDoubleTime() < shown + 6.0) DrawFrame();
    EXPECT_NEAR(At(edge + 5, edge + 5)[0], 128, 12);
    while (qel::GetDoubleTime() < shown + 8.2) DrawFrame();
    EXPECT_TRUE(IsDark(At(edge + 5, edge + 5)));
    flow_.reset();

    // A script without an entry shows no title.
    Start({{u"b", u"func main() { HOLD(); }"}});
    DrawFrame();
    EXPECT_TRUE(IsDark(At(edge + 5, edge + 5)));
}

TEST_F(GameUnitTest, AMissingScriptEndsTheRun) {
    Start({{u"a", u"func main() { EXT_CALLX(\"nowhere\"); }"}});
    for (int i = 0; i < 6 && flow_->GetActiveObject() != nullptr; ++i) Frame();
    EXPECT_EQ(flow_->GetActiveObject(), nullptr);
    EXPECT_EQ(flow_->flow_state, qel::FlowObject::fosExit);
}

// A story script that cannot go on ends the run with an error line that names it, kept for the
// program's exit status: one that reads nothing, one that does not compile whole (also when its
// main compiled before the failure) and one whose main cannot run, first or reached later.
TEST_F(GameUnitTest, AScriptThatCannotGoOnEndsTheRunNamingIt) {
    struct Case {
        const char* what;
        std::u16string first;
        std::u16string second;  // script "b", when not empty
        std::u16string line;    // the error line; none for an end the story chose
    };
    const Case cases[] = {
        {"empty", u"", u"", u"剧情脚本<Script\\a.CPP>不存在或为空，游戏结束"},
        {"broken after main", u"func main() { MSG(\"x\"); } func later() { MSG(\"y\");", u"",
         u"剧情脚本<Script\\a.CPP>编译失败，游戏结束"},
        {"no main", u"func other() { MSG(\"x\"); }", u"", u"剧情脚本<Script\\a.CPP>的main无法运行，游戏结束"},
        {"failing jump", u"func main()\n{\n\tgoto Nowhere;\n}", u"", u"剧情脚本<Script\\a.CPP>的main在第3行无法运行，游戏结束"},
        {"call of a missing one", u"func main() { EXT_CALLX(\"Nowhere\"); }", u"",
         u"剧情脚本<Script\\nowhere.CPP>不存在或为空，游戏结束"},
        {"jump into a broken one", u"func main() { EXT_GOTO(\"b\"); }", u"func main() { MSG(\"b\"); ",
         u"剧情脚本<Script\\b.CPP>编译失败，游戏结束"},
        {"flag jump into a missing one", u"func main() { ExitGotoFlag(\"gone\", \"X\"); }", u"",
         u"剧情脚本<Script\\gone.CPP>不存在或为空，游戏结束"},
        {"the story's own end", u"func main() { GameEnd(); }", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.Clear();
        if (c.second.empty()) {
            Start({{u"a", c.first}});
        } else {
            Start({{u"a", c.first}, {u"b", c.second}});
        }
        for (int i = 0; i < 400 && flow_->GetActiveObject() != nullptr; ++i) Frame();
        EXPECT_EQ(flow_->GetActiveObject(), nullptr);
        EXPECT_EQ(Text(avg::StoryFailure), c.line);
        // The last error line, after the engine's own on why it stopped.
        const std::vector<std::u16string> errors = log_.Errors();
        EXPECT_EQ(errors.empty() ? u"" : errors.back(), c.line);
        flow_.reset();
        avg::StoryFailure.Clear();
    }
}

// What a compile leaves out or refuses is logged with the script's path and line, in the script
// checker's words: a call whose ")" is lost as that, not as a call of no command. A compile that
// fails gives its first note (on the console too) before the line that ends the run.
TEST_F(GameUnitTest, CompileNotesAreLoggedWithTheScriptAndTheLine) {
    Start({{u"a", u"func main()\n{\n\tMSG(\"a\";\n\tMSG(\"b\");\n\tMSG(\"c\");\n}\n"}});
    EXPECT_TRUE(log_.Has(u"Script\\a.CPP:3: MSG: no \")\" closes the call: the text after its arguments up to the "
                         u"next \")\" (line 4) is read into it and left out"));
    flow_.reset();

    log_.Clear();
    Start({{u"a", u"func main()\n{\n\tMSG(\"a\");\n\tif (X) MSG(\"b\");\n}\n"}});
    for (int i = 0; i < 20 && flow_->GetActiveObject() != nullptr; ++i) Frame();
    const std::u16string failure = u"剧情脚本<Script\\a.CPP>编译失败，游戏结束";
    EXPECT_EQ(Text(avg::StoryFailure), failure);
    std::vector<std::u16string> lines;
    for (const qel::test::LogRecorder::Line& line : log_.Lines()) lines.push_back(line.text);
    const auto note = std::find(lines.begin(), lines.end(),
                                u"Script\\a.CPP:4: the if's condition cannot be read: it is one comparison of two terms "
                                u"in parentheses");
    EXPECT_LT(note, std::find(lines.begin(), lines.end(), failure));
    flow_.reset();
    avg::StoryFailure.Clear();
}

// A story script that is not UTF-16LE after its byte-order mark (an author's UTF-8 source put into
// the archive as it stands) is refused with a line that names the encoding and the tool that
// makes it; a script with the mark keeps its own lines (above).
TEST_F(GameUnitTest, AScriptInAnotherEncodingIsRefusedNamingIt) {
    const std::string source = "func main() { MSG(\"x\"); }";
    const std::pair<const char*, Bytes> cases[] = {
        {"UTF-8", Ascii(source)},
        {"UTF-8 with its mark", Ascii("\xEF\xBB\xBF" + source)},
        {"UTF-8 that does not compile", Ascii("func main() { MSG(\"x\"); ")},
        {"UTF-16LE without its mark", Utf16(u"func main() { MSG(\"x\"); }", false)},
    };
    const std::u16string line =
        u"剧情脚本<Script\\a.CPP>不是带字节顺序标记（BOM）的UTF-16LE文本（UTF-8的源文件要先用textconv转换），游戏结束";
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        log_.Clear();
        ArchiveFiles local;
        local.Add(u"Script\\a.CPP", bytes);
        OpenGame(local, {});
        unit_ = new ProbeUnit;
        unit_->LoadGameScript(qel::String(u"a"));
        flow_ = std::make_unique<qel::FlowControl>();
        flow_->SetStartObject(unit_);
        for (int i = 0; i < 20 && flow_->GetActiveObject() != nullptr; ++i) Frame();
        EXPECT_EQ(flow_->GetActiveObject(), nullptr);
        EXPECT_EQ(Text(avg::StoryFailure), line);
        const std::vector<std::u16string> errors = log_.Errors();
        EXPECT_EQ(errors.empty() ? u"" : errors.back(), line);
        flow_.reset();
        avg::StoryFailure.Clear();
    }
}

// A command that fails once the story has waited ends the run as a failure at the start does,
// whichever wait let the story go on: the message's advance, the WAIT timer, a manager's
// completion callback (background, character, filter), or a choice's jump, whose run inside the
// CaseGoto command must not go on with the command after it.
TEST_F(GameUnitTest, AFailureAfterAWaitEndsTheRunNamingTheScript) {
    const std::pair<const char*, std::u16string> cases[] = {
        {"after a message", u"func main() { MSG(\"x\"); goto Nowhere; }"},
        {"after a wait", u"func main() { WAIT(0.1); goto Nowhere; }"},
        {"after a background fade", u"func main() { FadeBackground(0, \"BG01\", 0.1); goto Nowhere; }"},
        {"after a character fade", u"func main() { FadeCharacter(0, \"MI_A\"); goto Nowhere; }"},
        {"after a filter", u"func main() { FILT_IN(0.1, 65535); goto Nowhere; }"},
        {"a choice's jump", u"func main() { RSET(\"FL_C\", \"1\"); SWITCH(\"FL_C\", 0); CaseGoto(1, \"There\"); "
                            u"MSG(\"not after the failure\"); There: goto Nowhere; }"},
    };
    const std::u16string line = u"剧情脚本<Script\\a.CPP>的main在第1行无法运行，游戏结束";
    for (const auto& [what, script] : cases) {
        SCOPED_TRACE(what);
        log_.Clear();
        Start({{u"a", script}});
        for (int i = 0; i < 200 && flow_->GetActiveObject() != nullptr; ++i) {
            if (Message() == u"x") unit_->PlayerAdvance();
            Frame();
        }
        EXPECT_EQ(flow_->GetActiveObject(), nullptr);
        EXPECT_EQ(Text(avg::StoryFailure), line);
        const std::vector<std::u16string> errors = log_.Errors();
        EXPECT_EQ(errors.empty() ? u"" : errors.back(), line);
        flow_.reset();
        avg::StoryFailure.Clear();
    }
}

// A loop that never waits, at the start, after a message, in a function main calls, or through
// a choice's jump, is stopped at the bound of one frame's commands: the story ends as every story that cannot go on
// does, with the line that names the script, the function and the line where the run stood.
TEST_F(GameUnitTest, ALoopThatNeverWaitsEndsTheRunNamingItsLine) {
    struct Case {
        const char* what;
        std::u16string script;
        std::u16string at;  // function and line
    };
    const Case cases[] = {
        {"at the start", u"func main()\n{\nL:\tgoto L;\n}", u"main在第3行"},
        {"after a message", u"func main()\n{\n\tMSG(\"x\");\nL:\tRADD(\"FL_A\", \"1\");\n\tgoto L;\n}",
         u"main在第"},
        {"in a called function", u"func Spin()\n{\nL:\tgoto L;\n}\nfunc main()\n{\n\tWAIT(0.1);\n\tSpin();\n}",
         u"Spin在第3行"},
        {"a choice's jump", u"func main()\n{\n\tSWITCH(\"FL_C\", 0);\nL:\tCaseGoto(0, \"L\");\n}", u"main在第4行"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.Clear();
        Start({{u"a", c.script}});
        for (int i = 0; i < 60 && flow_->GetActiveObject() != nullptr; ++i) {
            if (Message() == u"x") unit_->PlayerAdvance();
            Frame();
        }
        EXPECT_EQ(flow_->GetActiveObject(), nullptr);
        const std::u16string failure = Text(avg::StoryFailure);
        EXPECT_EQ(failure.rfind(u"剧情脚本<Script\\a.CPP>的" + c.at, 0), 0u) << Utf8(failure);
        EXPECT_TRUE(failure.ends_with(u"行停下：一帧之内运行了太多命令而没有等待（没有出口的循环？），游戏结束")) << Utf8(failure);
        const std::vector<std::u16string> errors = log_.Errors();
        EXPECT_EQ(errors.empty() ? u"" : errors.back(), failure);
        flow_.reset();
        avg::StoryFailure.Clear();
    }
}

// A loop through CaseGoto that comes to its end goes on past it, however often it went round
// without a wait: a jump taken while the story runs moves the running script on, inside the one
// run, also when the run is the one a choice's pick started.
TEST_F(GameUnitTest, ALoopThroughCaseGotoThatEndsGoesOnPastIt) {
    struct Case {
        const char* what;
        std::u16string begin;  // the commands before the loop
        int rounds;
    };
    const Case cases[] = {
        {"200 rounds", u"SWITCH(\"FL_K\", 0);", 200},
        {"201 rounds", u"SWITCH(\"FL_K\", 0);", 201},
        {"5000 rounds", u"SWITCH(\"FL_K\", 0);", 5000},
        {"5000 rounds after a choice", u"SELECT(\"FL_K\", 1); SELDT(\"a\", \"ON\");", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string rounds = std::to_string(c.rounds);
        Start({{u"a", u"func main() { " + c.begin + u" L: RADD(\"FL_N\", \"1\"); if (RGET(\"FL_N\") < " +
                          std::u16string(rounds.begin(), rounds.end()) + u") CaseGoto(0, \"L\"); MSG(\"done\"); }"}});
        Frame();
        if (flow_->GetActiveObject() != nullptr && unit_->select_unit->IsChoiceOpen())
            unit_->select_unit->ChooseOption(unit_->select_unit->GetButton(0));
        Frame();
        EXPECT_TRUE(avg::StoryFailure.IsEmpty()) << Utf8(Text(avg::StoryFailure));
        if (flow_->GetActiveObject() != nullptr) {
            EXPECT_EQ(Message(), u"done");
            EXPECT_EQ(Var(u"FL_N"), c.rounds);
        }
        flow_.reset();
        avg::StoryFailure.Clear();
    }
}

// A command that runs the story on inside itself, again and again without a wait (a jump that
// resumes the story from inside its command), nests a run in a run each time: past the bound of
// that nesting the story ends with a line of its own, naming the script and the line where the
// run stood.
TEST_F(GameUnitTest, RunsNestedTooDeepEndTheStoryNamingTheNesting) {
    Start({{u"a", u"func main()\n{\n\tWAIT(0.1);\nL:\tRADD(\"FL_N\", \"1\");\n\tAGAIN(\"L\");\n}"}});
    for (int i = 0; i < 60 && flow_->GetActiveObject() != nullptr; ++i) Frame();
    EXPECT_EQ(flow_->GetActiveObject(), nullptr);
    const std::u16string line = u"剧情脚本<Script\\a.CPP>的main在第4行停下：命令之内又运行剧情，层层嵌套超过了" +
                                Text(qel::String(qel::VexaEngine::kMaxBoundedRunDepth)) + u"层，游戏结束";
    EXPECT_EQ(Text(avg::StoryFailure), line);
    const std::vector<std::u16string> errors = log_.Errors();
    EXPECT_EQ(errors.empty() ? u"" : errors.back(), line);
    avg::StoryFailure.Clear();
}

// The bound is of one frame's commands: a story that runs many commands in each of its frames,
// more than the bound in all, goes on.
TEST_F(GameUnitTest, TheBoundOfCommandsIsAFrames) {
    Start({{u"a", u"func main()\n{\nAgain:\n\tRSET(\"FL_N\", \"0\");\nL:\tRADD(\"FL_N\", \"1\");\n"
                  u"\tif (RGET(\"FL_N\") < 200000) goto L;\n\tRADD(\"FL_R\", \"1\");\n\tWAIT(0.01);\n"
                  u"\tif (RGET(\"FL_R\") < 4) goto Again;\n\tMSG(\"done\");\n}"}});
    for (int i = 0; i < 20 && flow_->GetActiveObject() != nullptr && Message() != u"done"; ++i) Frame();
    ASSERT_NE(flow_->GetActiveObject(), nullptr) << Utf8(Text(avg::StoryFailure));
    EXPECT_EQ(Message(), u"done");
    EXPECT_EQ(Var(u"FL_R"), 4);
    EXPECT_TRUE(avg::StoryFailure.IsEmpty());
}

// A main that comes to its end with no GameEnd, EXT_GOTO or RET leaves the story standing, and
// says so once, naming the script; a script that leaves by a command is said nothing of. Standing
// is standing: nothing of main runs again (its counter stays), and nothing more is written to the
// log however long it stands, whichever wait came last.
TEST_F(GameUnitTest, AMainThatComesToItsEndIsSaidOnce) {
    struct Case {
        const char* what;
        std::u16string first;
        std::u16string second;  // script "b", when not empty
        bool said;
    };
    const Case cases[] = {
        {"after a message", u"func main() { MSG(\"x\"); }", u"", true},
        {"after a wait", u"func main() { WAIT(0.1); }", u"", true},
        {"without a wait", u"func main() { RADD(\"FL_A\", \"1\"); }", u"", true},
        {"a count after a wait", u"func main() { WAIT(0.1); RADD(\"FL_A\", \"1\"); }", u"", true},
        {"a count after a message", u"func main() { MSG(\"x\"); RADD(\"FL_A\", \"1\"); }", u"", true},
        {"the story's own end", u"func main() { MSG(\"x\"); GameEnd(); }", u"", false},
        {"a call and its return", u"func main() { EXT_CALLX(\"b\"); MSG(\"back\"); }", u"func main() { RET(); }", false},
        {"a jump", u"func main() { EXT_GOTO(\"b\"); }", u"func main() { MSG(\"b\"); }", false},
        {"a flag jump", u"func main() { ExitGotoFlag(\"b\", \"X\"); }", u"func main() { F_X: MSG(\"b\"); }", false},
    };
    const std::u16string line = u"剧情脚本<Script\\a.CPP>的main运行到了结尾，没有GameEnd、EXT_GOTO或RET";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.Clear();
        if (c.second.empty()) {
            Start({{u"a", c.first}});
        } else {
            Start({{u"a", c.first}, {u"b", c.second}});
        }
        for (int i = 0; i < 60 && flow_->GetActiveObject() != nullptr; ++i) {
            if (Message() == u"x") Unit()->PlayerAdvance();
            Frame();
        }
        const std::vector<std::u16string> infos = log_.Infos();
        EXPECT_EQ(std::count(infos.begin(), infos.end(), line), c.said ? 1 : 0);
        EXPECT_TRUE(avg::StoryFailure.IsEmpty());
        if (c.said) {
            EXPECT_EQ(flow_->GetActiveObject(), unit_);
            EXPECT_LE(Var(u"FL_A"), 1);
            // Ten seconds more of frames on the test clock: no line more, and main ran once.
            const size_t lines = log_.Lines().size();
            Frames(600);
            EXPECT_EQ(log_.Lines().size(), lines);
            EXPECT_LE(Var(u"FL_A"), 1);
            EXPECT_EQ(flow_->GetActiveObject(), unit_);
        }
        flow_.reset();
    }
}

// Script calls that have not returned are bounded: a story whose main calls its own script ends
// at the call past the bound, as every story that cannot go on does, with the line that names the
// script and the line of that call; the callers up to the bound stay stacked until then.
TEST_F(GameUnitTest, ACallPastTheBoundOfCallsNotReturnedEndsTheStory) {
    constexpr int kBound = avg::GameUnit::kMaxScriptCallDepth;
    Start({{u"main00", u"func main()\n{\n\tRADD(\"FL_D\", \"1\");\n\tEXT_CALLX(\"MAIN00\");\n}"}});
    int deepest = 0;
    for (int i = 0; i < 8 * kBound && flow_->GetActiveObject() != nullptr; ++i) {
        deepest = std::max(deepest, unit_->script_stack.GetCount());
        Frame();
    }
    EXPECT_EQ(flow_->GetActiveObject(), nullptr);
    EXPECT_EQ(deepest, kBound);
    const std::u16string line = u"剧情脚本<Script\\main00.CPP>的main在第4行停下：EXT_CALLX调用的脚本已有" +
                                Text(qel::String(kBound)) + u"层没有用RET返回（脚本调用了自己？），游戏结束";
    EXPECT_EQ(Text(avg::StoryFailure), line);
    const std::vector<std::u16string> errors = log_.Errors();
    EXPECT_EQ(errors.empty() ? u"" : errors.back(), line);
    avg::StoryFailure.Clear();
}

// Calls that return count nothing toward that bound, however many: calls nested as deep as the
// bound and then returned from, and many more calls, each returned from before the next.
TEST_F(GameUnitTest, CallsThatReturnCountNothingTowardTheBound) {
    constexpr int kBound = avg::GameUnit::kMaxScriptCallDepth;
    const std::string bound = std::to_string(kBound), more = std::to_string(kBound + 44);
    const std::pair<const char*, std::u16string> cases[] = {
        {"as deep as the bound", u"func main() { RADD(\"FL_D\", \"1\"); if (RGET(\"FL_D\") < " +
                                     std::u16string(bound.begin(), bound.end()) + u") EXT_CALLX(\"b\"); RET(); }"},
        {"many, one after the other",
         u"func main() { L: RADD(\"FL_D\", \"1\"); if (RGET(\"FL_D\") > " + std::u16string(more.begin(), more.end()) +
             u") RET(); EXT_CALLX(\"c\"); goto L; }"},
    };
    for (const auto& [what, b] : cases) {
        SCOPED_TRACE(what);
        Start({{u"a", u"func main() { EXT_CALLX(\"b\"); MSG(\"back\"); }"}, {u"b", b}, {u"c", u"func main() { RET(); }"}});
        for (int i = 0; i < 16 * kBound && flow_->GetActiveObject() != nullptr && Message() != u"back"; ++i) Frame();
        ASSERT_NE(flow_->GetActiveObject(), nullptr) << Utf8(Text(avg::StoryFailure));
        EXPECT_EQ(Message(), u"back");
        EXPECT_EQ(unit_->script_stack.GetCount(), 0);
        flow_.reset();
    }
}

// A call into a script that cannot start writes no quick save: the player's last one stays.
TEST_F(GameUnitTest, ACallIntoAScriptThatCannotStartWritesNoQuickSave) {
    const std::pair<const char*, std::u16string> cases[] = {
        {"missing", u""},
        {"broken", u"func main() { MSG(\"b\"); "},
    };
    for (const auto& [what, called] : cases) {
        SCOPED_TRACE(what);
        if (called.empty()) {
            Start({{u"a", u"func main() { EXT_CALLX(\"b\"); }"}});
        } else {
            Start({{u"a", u"func main() { EXT_CALLX(\"b\"); }"}, {u"b", called}});
        }
        // The call, then the step that loads the called script; the start fails a frame later.
        Frames(2);
        ASSERT_EQ(flow_->GetActiveObject(), unit_);
        EXPECT_TRUE(unit_->saves.empty());
        Frame();
        EXPECT_EQ(flow_->GetActiveObject(), nullptr);
        flow_.reset();
        avg::StoryFailure.Clear();
    }
}

// The declarations the build ships for checking story scripts with vexa are those a unit binds
// (before the data scripts' own, each under a line "[NAME]").
TEST_F(GameUnitTest, TheShippedDeclarationsAreThoseAUnitBinds) {
    const char* bin = std::getenv("KESTRIN_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    std::ifstream file(std::filesystem::path(bin) / "story.decls");
    ASSERT_TRUE(file.is_open());
    std::vector<std::string> shipped;
    for (std::string line; std::getline(file, line) && !line.starts_with("[");)
        if (!line.empty() && line.rfind("//", 0) != 0) shipped.push_back(line);
    OpenGame({});
    avg::GameUnit unit;
    const auto* engine = dynamic_cast<const qel::VexaEngine*>(unit.vm);
    ASSERT_NE(engine, nullptr);
    std::vector<std::string> bound;
    for (const qel::String& line : engine->ListDeclarations()) bound.push_back(Utf8(Text(line)));
    EXPECT_EQ(shipped, bound);
    EXPECT_GT(bound.size(), 100u);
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
