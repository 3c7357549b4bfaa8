// Where a loaded game goes on, as its save decided, and the stage that stood at the save coming
// back with it: the picture message, the chapter title and the date, the rest of a wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/TDFNode.h"
#include "game/story/ChapterTable.h"
#include "game/story/GameScreenMakers.h"
#include "game/story/FadingLabel.h"
#include "game/story/GameDialogBox.h"
#include "game/story/MessageOverlays.h"
#include "game/story/SaveGame.h"
#include "game/story/SelectUnit.h"
#include "game/story/SkipMode.h"
#include "SaveGameFixture.h"

namespace story_test {
namespace {

class LoadResumeTest : public SaveGameTest {
protected:
    int32_t SavedResume(const std::string& file) {
        int32_t value = 0;
        EXPECT_TRUE(ReadTree(file)->GetInt32(avg::kResumeNode, value));
        return value;
    }
    // The captions on the unit's stage: their texts and the alphas they would draw now.
    std::vector<std::pair<std::u16string, double>> Captions() const {
        std::vector<std::pair<std::u16string, double>> captions;
        const auto& inside = Unit()->objects.GetObjects();
        for (int32_t i = 0; i < inside.GetCount(); ++i)
            if (const auto* label = dynamic_cast<const avg::FadingLabel*>(inside.GetObject(i)))
                captions.emplace_back(Text(label->Text), label->GetAlphaAt(qel::GetDoubleTime()));
        return captions;
    }
    // The save as a file written before saves said where their load goes on: those nodes carry
    // a name no reader looks for.
    static void Drop(qel::TDFNode& root, const char16_t* name) {
        if (qel::TDFNode* child = root.FindChild(qel::String(name))) child->SetName(qel::String(u"unread"));
    }
    void MakeOld(const std::string& file) {
        auto root = ReadTree(file);
        for (const char16_t* name : {avg::kResumeNode, avg::kWaitLeftNode, avg::kCaptionsNode}) Drop(*root, name);
        WriteTree(file, *root);
    }
};

// Each place a game can be saved at writes its own decision.
TEST_F(LoadResumeTest, EachSaveSaysWhereItsLoadGoesOn) {
    struct Case {
        const char* what;
        std::u16string script;
        int frames;
        bool hide_window;
        avg::LoadResume resume;
    };
    const Case cases[] = {
        {"a line", u"func main() { MSG(\"a\"); HOLD(); }", 2, false, avg::LoadResume::Line},
        {"a line behind the window held down", u"func main() { MSG(\"a\"); HOLD(); }", 2, true,
         avg::LoadResume::Line},
        {"a choice", u"func main() { SELECT(\"FL_C\", 2); SELDT(\"x\", \"ON\"); SELDT(\"y\", \"ON\"); HOLD(); }", 2,
         false, avg::LoadResume::Choice},
        {"a wait", u"func main() { WAIT(5); HOLD(); }", 2, false, avg::LoadResume::Frames},
        {"a pause that sets no state", u"func main() { HOLD(); MSG(\"b\"); }", 1, false, avg::LoadResume::Frames},
        {"a script not started", u"func main() { HOLD(); }", 0, false, avg::LoadResume::Main},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start({{u"main", c.script}});
        Frames(c.frames);
        if (c.hide_window) unit_->HideMessageWindow();
        ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"30"), false, false));
        EXPECT_EQ(SavedResume("30.save"), int32_t(c.resume));
        flow_.reset();
    }
}

// A line waits for its advance after the load; a choice for an option; a pause that sets no state
// goes on at the next frame.
TEST_F(LoadResumeTest, ALoadWaitsOnWhatItsSaveWaitedOn) {
    Start({{u"main", u"func main() { MSG(\"a\"); RSET(\"FL_A\", \"1\"); SELECT(\"FL_C\", 2); SELDT(\"x\", \"ON\"); "
                     u"SELDT(\"y\", \"ON\"); RSET(\"FL_B\", \"1\"); HOLD(); RSET(\"FL_D\", \"1\"); HOLD(); }"}});
    Frames(2);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"31"), false, false));
    unit_->Advance();
    Frames(2);
    ASSERT_TRUE(unit_->select_unit->IsChoiceOpen());
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"32"), false, false));

    ASSERT_TRUE(Load(u"31"));
    Frames(3);
    EXPECT_EQ(Unit()->state, avg::gsMessage);
    EXPECT_EQ(Var(u"FL_A"), 0);
    Unit()->Advance();
    Frames(2);
    EXPECT_EQ(Var(u"FL_A"), 1);

    ASSERT_TRUE(Load(u"32"));
    Frames(3);
    EXPECT_EQ(Unit()->state, avg::gsSelect);
    EXPECT_TRUE(Unit()->select_unit->IsChoiceOpen());
    // The line under the choice is shown as it stood, and waits on nothing.
    EXPECT_EQ(Message(), u"a");
    Unit()->Advance();
    Frames(2);
    EXPECT_EQ(Var(u"FL_B"), 0);
}

// The quick save of a call written while the caller's line still stands (no WIN_OFF between
// them): the line comes back as it stood, and the called script starts and goes on.
TEST_F(LoadResumeTest, TheQuickSaveOfACallUnderTheCallersLineGoesOnIntoTheCalledScript) {
    for (bool old_file : {false, true}) {
        SCOPED_TRACE(old_file ? "a file without the decision" : "a file with it");
        Start({{u"main", u"func main() { MES(\"x\"); EXT_CALLX(\"a\"); MSG(\"back\"); HOLD(); }"},
               {u"a", u"func main() { MSG(\"in a\"); RET(); }"}});
        unit_->write_quick_saves = true;
        Frames(2);
        ASSERT_EQ(Message(), u"x");
        unit_->Advance();
        Frames(2);
        ASSERT_EQ(Text(unit_->script_name), u"a");
        if (old_file) MakeOld("LastGame.save");
        flow_.reset();

        ASSERT_TRUE(Load(u"LastGame"));
        EXPECT_EQ(Message(), u"x");
        EXPECT_TRUE(Unit()->dialog_box->shown);
        EXPECT_EQ(Text(Unit()->dialog_box->GetPageText()), u"x");
        Frames(3);
        EXPECT_EQ(Message(), u"in a");
        Unit()->Advance();
        Frames(4);
        EXPECT_EQ(Message(), u"back");
        EXPECT_EQ(Text(Unit()->script_name), u"main");
        flow_.reset();
    }
}

// A game saved at a WAIT (here while a skip passes it) waits out what was left of it after the
// load, with the stage of the wait, then goes on; no skip runs after the load.
TEST_F(LoadResumeTest, ASaveAtAWaitLoadsIntoTheRestOfTheWait) {
    Start({{u"main", u"func main() { MSG(\"first\"); WAIT(2); MSG(\"next\"); HOLD(); }"}});
    Frame();
    unit_->Proc_KeyDown(67);
    Frame();
    unit_->Proc_KeyUp(67);
    ASSERT_EQ(unit_->state, avg::gsWait);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"33"), false, false));
    float left = 0;
    ASSERT_TRUE(ReadTree("33.save")->GetFloat(avg::kWaitLeftNode, left));
    EXPECT_NEAR(left, 2.0, 0.1);
    flow_.reset();

    ASSERT_TRUE(Load(u"33"));
    EXPECT_FALSE(avg::SkipMode);
    Frames(3);
    Frame(1000);
    EXPECT_EQ(Message(), u"first");
    EXPECT_EQ(Unit()->state, avg::gsWait);
    Frame(1200);
    Frames(2);
    EXPECT_EQ(Message(), u"next");
}

// The same behind the window a WIN_OFF took down: the load went on past the wait at once.
TEST_F(LoadResumeTest, ASaveAtAWaitBehindAHiddenWindowLoadsIntoTheRestOfTheWait) {
    Start({{u"main", u"func main() { MSG(\"first\"); WIN_OFF(); WAIT(2); MSG(\"next\"); HOLD(); }"}});
    Frame();
    unit_->Advance();
    Frames(2);
    Frame(300);
    Frames(2);
    ASSERT_EQ(unit_->state, avg::gsWait);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"33"), false, false));
    flow_.reset();

    ASSERT_TRUE(Load(u"33"));
    EXPECT_FALSE(Unit()->dialog_box->shown);
    Frames(3);
    EXPECT_EQ(Unit()->state, avg::gsWait);
    EXPECT_NE(Message(), u"next");
    Frame(2000);
    Frames(2);
    EXPECT_EQ(Message(), u"next");
}

// Files written before saves said where their load goes on are judged from what comes back, as
// before: a line that comes back waits, a wait behind a hidden window goes on at once. One saved while the player held
// the window down over a line stored no page then: it goes on past that line at once (the line
// stays in the message log).
TEST_F(LoadResumeTest, OldSavesGoOnAsWhatCameBackTells) {
    Start({{u"main", u"func main() { MES(\"a\"); RSET(\"FL_A\", \"1\"); WIN_OFF(); WAIT(5); RSET(\"FL_W\", \"1\"); "
                     u"HOLD(); }"}});
    Frames(2);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"34"), false, false));
    unit_->HideMessageWindow();
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"35"), false, false));
    unit_->ShowMessageWindow();
    unit_->Advance();
    Frames(2);
    Frame(300);
    Frames(2);
    ASSERT_EQ(unit_->state, avg::gsWait);
    ASSERT_EQ(Var(u"FL_W"), 0);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"36"), false, false));
    for (const char* file : {"34.save", "35.save", "36.save"}) MakeOld(file);
    // The old form of the held-down line's save: no page.
    {
        auto root = ReadTree("35.save");
        const uint8_t no_page = 0;
        root->SetData(u"对话", &no_page, 1);
        WriteTree("35.save", *root);
    }

    ASSERT_TRUE(Load(u"34"));
    Frames(3);
    EXPECT_EQ(Unit()->state, avg::gsMessage);
    EXPECT_EQ(Var(u"FL_A"), 0);

    ASSERT_TRUE(Load(u"35"));
    Frames(2);
    EXPECT_EQ(Var(u"FL_A"), 1);
    EXPECT_FALSE(Unit()->dialog_box->shown);
    ASSERT_GT(Unit()->dialog_box->GetMessageLog().GetCount(), 0);
    EXPECT_EQ(Text(Unit()->dialog_box->GetMessageLog().GetObject(0)->message), u"a");

    ASSERT_TRUE(Load(u"36"));
    Frames(2);
    EXPECT_EQ(Var(u"FL_W"), 1);
}

// The picture message (a letter revealed cell by cell) comes back with each cell as it stood.
TEST_F(LoadResumeTest, ThePictureMessageComesBackAsItStood) {
    Start({{u"main", u"func main() { CreateImageMessage(4, \"LETTER\", 0.1, 0.3, 0.8, 0.4); ShowImageMessage(0); "
                     u"ShowImageMessage(2); WAIT(5); }"}});
    Frames(30);
    unit_->dialog_box->ShowImageMessage(3);
    Frames(10);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"37"), false, false));

    ASSERT_TRUE(Load(u"37"));
    const avg::ImageMessage* letter = Unit()->dialog_box->GetImageMessage();
    ASSERT_NE(letter, nullptr);
    ASSERT_EQ(letter->count, 4);
    EXPECT_EQ(Text(letter->name), u"LETTER");
    EXPECT_FLOAT_EQ(letter->strip[2], 0.8f);
    const float alphas[] = {1.0f, 0.0f, 1.0f, 0.5f};
    const bool shown[] = {true, false, true, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(letter->cells[size_t(i)].alpha, alphas[i], 0.06f) << i;
        EXPECT_EQ(letter->cells[size_t(i)].shown, shown[i]) << i;
    }
    EXPECT_FLOAT_EQ(letter->cells[1].corners[0].x, letter->cells[0].corners[1].x);

    // A damaged node brings no picture message and says so; the rest loads.
    const std::vector<uint8_t> short_state(7, 0);
    auto root = ReadTree("37.save");
    root->FindChild(qel::String(u"ImageMessage"))->SetData(u"CellState", short_state.data(), 7);
    WriteTree("38.save", *root);
    log_.Clear();
    ASSERT_TRUE(Load(u"38"));
    EXPECT_EQ(Unit()->dialog_box->GetImageMessage(), nullptr);
    EXPECT_FALSE(log_.Errors().empty());
}

// The chapter title shows when a chapter begins (its script made current at the start, by a
// jump into the next chapter), not when a called script returns into it, nor at a load; a title
// that stood at the save comes back with the alpha it had.
TEST_F(LoadResumeTest, TheChapterTitleShowsWhereAChapterBeginsAndComesBackOnlyAsItStood) {
    avg::data::SetChapter(u"Route", u"Chapter One", u"main");
    avg::data::SetChapter(u"Route", u"Chapter Two", u"next");
    Start({{u"main", u"func main() { WAIT(1); EXT_CALLX(\"sub\"); WAIT(1); EXT_GOTO(\"next\"); }"},
           {u"sub", u"func main() { RET(); }"},
           {u"next", u"func main() { WAIT(100); }"}});
    using Shown = std::vector<std::pair<std::u16string, double>>;
    EXPECT_EQ(Captions(), (Shown{{u"Chapter One", 2.0}}));
    Frames(2);
    ASSERT_EQ(unit_->state, avg::gsWait);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"39"), false, false));
    // Into the call and back: the caller's chapter goes on with no new title.
    Frame(1100);
    Frames(6);
    ASSERT_EQ(Text(unit_->script_name), u"main");
    ASSERT_EQ(unit_->script_stack.GetCount(), 0);
    ASSERT_EQ(unit_->state, avg::gsWait);
    EXPECT_EQ(Captions(), (Shown{{u"Chapter One", 2.0}}));

    ASSERT_TRUE(Load(u"39"));
    EXPECT_EQ(Captions(), (Shown{{u"Chapter One", 2.0}}));
    // One that had half faded goes on from there, at the same pace; a save where no title stood
    // brings none.
    {
        auto root = ReadTree("39.save");
        root->FindChild(qel::String(avg::kCaptionsNode))->FindChild(qel::String(u"0"))->SetFloat(u"Alpha", 0.5f);
        WriteTree("40.save", *root);
        Drop(*root, avg::kCaptionsNode);
        WriteTree("41.save", *root);
    }
    ASSERT_TRUE(Load(u"40"));
    EXPECT_EQ(Captions(), (Shown{{u"Chapter One", 0.5}}));
    ASSERT_TRUE(Load(u"41"));
    EXPECT_EQ(Captions(), Shown{});

    // The next chapter shows its own.
    Frame(1100);
    Frames(6);
    Frame(1100);
    Frames(3);
    Frame(3500);
    Frames(3);
    ASSERT_EQ(Text(Unit()->script_name), u"next");
    EXPECT_EQ(Captions(), (Shown{{u"Chapter Two", 2.0}}));
}

// A change of script that a command leaves to the next frame (RET, EXT_CALLX, ExitGotoFlag), saved
// from the menu opened in that frame (its events come before its update): the load takes the
// change up, and the story goes on from it.
TEST_F(LoadResumeTest, ASaveBeforeAChangeOfScriptLoadsIntoThatChange) {
    struct Case {
        const char* what;
        std::u16string main, sub;
        // The line whose advance runs the command; the lines after the load, one advance each; the
        // script the last one stands in.
        std::u16string before;
        avg::LoadResume resume;
        std::vector<std::u16string> after;
        std::u16string script;
    };
    const std::u16string called = u"func main() { MSG(\"in sub\"); RET(); }";
    const Case cases[] = {
        {"a return", u"func main() { EXT_CALLX(\"sub\"); MSG(\"back\"); HOLD(); }", called, u"in sub",
         avg::LoadResume::Return, {u"back"}, u"main"},
        {"a call", u"func main() { MSG(\"a\"); EXT_CALLX(\"sub\"); MSG(\"back\"); HOLD(); }", called, u"a",
         avg::LoadResume::Call, {u"in sub", u"back"}, u"main"},
        {"a flag jump", u"func main() { MSG(\"a\"); ExitGotoFlag(\"Sub\", \"X\"); }",
         u"func main() { MSG(\"not at X\"); F_X: MSG(\"at X\"); HOLD(); }", u"a", avg::LoadResume::Goto, {u"at X"},
         u"sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start({{u"main", c.main}, {u"sub", c.sub}});
        avg::ScreenMakers.menu_form = [](avg::GameUnit*) { return new qel::FlowObject; };
        for (int i = 0; i < 10 && Message() != c.before; ++i) Frame();
        ASSERT_EQ(Message(), c.before);
        unit_->Advance();
        unit_->Proc_KeyDown(1);
        Frame();
        ASSERT_NE(flow_->GetActiveObject(), unit_);
        ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"42"), false, false));
        EXPECT_EQ(SavedResume("42.save"), int32_t(c.resume));
        flow_.reset();

        ASSERT_TRUE(Load(u"42"));
        for (const std::u16string& line : c.after) {
            Frames(4);
            EXPECT_EQ(Message(), line);
            Unit()->Advance();
        }
        EXPECT_EQ(Text(Unit()->script_name), c.script);
        EXPECT_EQ(Unit()->script_stack.GetCount(), 0);
        flow_.reset();
    }
}

// The jump's target is what the save names beside its decision: one it names not whole, one that
// reads no script, or a data script, cannot go on, and the load is refused, saying which.
TEST_F(LoadResumeTest, ASaveOfAJumpWithoutItsTargetIsRefused) {
    Start({{u"main", u"func main() { MSG(\"a\"); ExitGotoFlag(\"sub\", \"X\"); }"},
           {u"sub", u"func main() { F_X: MSG(\"at X\"); HOLD(); }"},
           {u"Define", u"func main() { }"},
           {u"ShortCut", u"func main() { }"}});
    Frame();
    unit_->Advance();
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"43"), false, false));
    ASSERT_EQ(SavedResume("43.save"), int32_t(avg::LoadResume::Goto));
    const auto target = [](const char16_t* name) {
        return [name](qel::TDFNode& root) { root.SetString(avg::kGotoScriptNode, qel::String(name)); };
    };
    struct Case {
        const char* what;
        std::function<void(qel::TDFNode&)> damage;
        std::u16string why;
    };
    const Case cases[] = {
        {"no script", [](qel::TDFNode& root) { Drop(root, avg::kGotoScriptNode); }, u"跳转的目标脚本不存在"},
        {"a script not there", target(u"gone"), u"跳转的目标脚本不存在"},
        {"no label", [](qel::TDFNode& root) { Drop(root, avg::kGotoLabelNode); }, u"没有跳转的目标标识"},
        {"an empty label", [](qel::TDFNode& root) { root.SetString(avg::kGotoLabelNode, qel::String(u"")); },
         u"没有跳转的目标标识"},
        {"the define script", target(u"Define"), u"跳转的目标<Define>是数据脚本，不是剧情脚本"},
        {"the shortcut table, in small letters", target(u"shortcut"), u"跳转的目标<shortcut>是数据脚本，不是剧情脚本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = ReadTree("43.save");
        c.damage(*root);
        WriteTree("44.save", *root);
        log_.Clear();
        EXPECT_FALSE(Load(u"44"));
        const std::vector<std::u16string> infos = log_.Infos();
        EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [&](const std::u16string& line) {
            return line.ends_with(u"无法继续游戏：" + c.why);
        })) << Utf8(c.why);
    }
}

// A jump into the story at a function (a shortcut's) goes on into main once the function ends,
// also when the function called a script and was returned into, and after a save made inside it
// or inside the called script.
TEST_F(LoadResumeTest, AJumpsFunctionGoesOnIntoMainAcrossACallAndASave) {
    const std::u16string jump = u"func main() { MSG(\"main\"); HOLD(); }\n"
                                u"func go() { MSG(\"in go\"); EXT_CALLX(\"recap\"); MSG(\"after recap\"); }\n"
                                u"func plain() { MSG(\"in plain\"); }";
    const std::vector<std::u16string> called = {u"in go", u"recap", u"after recap", u"main"};
    const std::vector<std::u16string> alone = {u"in plain", u"main"};
    struct Case {
        const char16_t* function;
        const std::vector<std::u16string>& lines;
        std::u16string saved_at;  // none when empty
    };
    const Case cases[] = {
        {u"go", called, u""},         {u"go", called, u"in go"}, {u"go", called, u"recap"},
        {u"go", called, u"after recap"}, {u"plain", alone, u"in plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(std::u16string(c.function) + u", saved at " + c.saved_at));
        Start({{u"shortcutgoto", jump}, {u"recap", u"func main() { MSG(\"recap\"); RET(); }"}});
        ASSERT_TRUE(unit_->ResumeAt(qel::String(c.function)));
        for (const std::u16string& line : c.lines) {
            for (int i = 0; i < 10 && Message() != line; ++i) Frame();
            EXPECT_EQ(Message(), line);
            if (Message() != line) break;
            if (line == c.saved_at) {
                ASSERT_TRUE(avg::SaveGame(*Unit(), qel::String(u"45"), false, false));
                flow_.reset();
                ASSERT_TRUE(Load(u"45"));
                Frames(3);
            }
            Unit()->Advance();
        }
        EXPECT_EQ(Text(Unit()->script_name), u"shortcutgoto");
        flow_.reset();
    }
}

}  // namespace
}  // namespace story_test
