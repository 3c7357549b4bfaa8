#include "game/story/SaveGame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/core/MemStream.h"
#include "engine/core/TDFNode.h"
#include "engine/platform/ReplaceFile.h"
#include "engine/script/VexaVM.h"
#include "game/screens/ScreenSound.h"
#include "game/story/LastSave.h"
#include "game/story/SoundEffect.h"
#include "SaveGameFixture.h"
#include "game/story/BackManage.h"
#include "game/story/EffectManage.h"
#include "game/story/GameDialogBox.h"
#include "engine/graphics/Rain.h"
#include "engine/gui/TheoraMovie.h"
#include "story/StoryAudioFixture.h"
#include "support/StubArchive.h"

namespace story_test {
namespace {

const std::u16string kMain = u"func main() { EXT_CALLX(\"a\"); RADD(\"FL_X\", \"1\"); MSG(\"main done\"); }";
const std::u16string kA = u"func main() { EXT_CALLX(\"b\"); RADD(\"FL_X\", \"10\"); RET(); }";
const std::u16string kB = u"func main() { RADD(\"FL_B\", \"1\"); WAIT(100); RET(); }";

TEST_F(SaveGameTest, NestedCallersComeBackInOrderAfterALoad) {
    Start({{u"main", kMain}, {u"a", kA}, {u"b", kB}});
    Frames(8);
    ASSERT_EQ(Text(unit_->script_name), u"b");
    ASSERT_EQ(unit_->state, avg::gsWait);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"1"), false, false));

    auto root = ReadTree("1.save");
    const qel::TDFNode* stack = root->FindChild(qel::String(avg::kScriptStackNode));
    ASSERT_NE(stack, nullptr);
    qel::String caller;
    ASSERT_NE(stack->FindChild(qel::String(u"0")), nullptr);
    ASSERT_TRUE(stack->FindChild(qel::String(u"0"))->GetString(avg::kCallerScriptNode, caller));
    EXPECT_EQ(Text(caller), u"main");
    ASSERT_TRUE(stack->FindChild(qel::String(u"1"))->GetString(avg::kCallerScriptNode, caller));
    EXPECT_EQ(Text(caller), u"a");

    ASSERT_TRUE(Load(u"1"));
    EXPECT_EQ(Sounds().back(), avg::SystemSoundLoaded);
    EXPECT_EQ(Unit()->script_stack.GetCount(), 2);
    Frames(2);
    Frame(100000);
    Frames(8);
    // b goes on after the rest of its wait, returns to a after its call, and a returns to main.
    EXPECT_EQ(Message(), u"main done");
    EXPECT_EQ(Var(u"FL_X"), 11);
    EXPECT_EQ(Var(u"FL_B"), 1);
    EXPECT_EQ(Text(Unit()->script_name), u"main");
}

// A game saved where no line stands (the wait after a hidden line, between two frames of a skip,
// or read on into by the player) goes on from there after the load: the next line comes, not the
// script's first again.
TEST_F(SaveGameTest, AGameSavedWhereNoLineStandsGoesOnFromThere) {
    for (bool skipping : {true, false}) {
        SCOPED_TRACE(skipping ? "saved while a skip runs" : "saved in a wait read on into");
        Start({{u"main", u"func main() { MSG(\"first\"); RADD(\"FL_N\", \"1\"); WIN_OFF(); WAIT(5); "
                         u"MSG(\"next\"); HOLD(); }"}});
        Frame();
        ASSERT_EQ(Message(), u"first");
        if (skipping) {
            unit_->Proc_KeyDown(67);
            Frame();
            // The right button that opens the menu ends the skip first.
            unit_->Proc_KeyUp(67);
        } else {
            unit_->Proc_MouseLeftDown(1, 1, 0);
            Frame(300);
        }
        ASSERT_EQ(unit_->state, avg::gsWait);
        ASSERT_FALSE(avg::SkipMode);
        ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"4"), false, false));
        flow_.reset();

        ASSERT_TRUE(Load(u"4"));
        // The rest of the wait it was saved in (the window's, or the five seconds), then the rest.
        for (int wait = 0; wait < 2; ++wait) {
            Frames(2);
            Frame(6000);
        }
        Frames(2);
        EXPECT_EQ(Message(), u"next");
        EXPECT_EQ(Var(u"FL_N"), 1);
    }
}

TEST_F(SaveGameTest, TheQuickSaveAfterACallStartsTheCalledScriptAfresh) {
    Start({{u"main", kMain}, {u"a", u"func main() { RADD(\"FL_A\", \"1\"); WAIT(100); }"}});
    unit_->write_quick_saves = true;
    Frames(6);
    ASSERT_TRUE(HasUserFile("LastGame.save"));
    EXPECT_FALSE(HasUserFile("LastGame.kpt"));
    EXPECT_EQ(Notices(unit_), 1);
    auto root = ReadTree("LastGame.save");
    qel::String script;
    ASSERT_TRUE(root->GetString(avg::kScriptNode, script));
    EXPECT_EQ(Text(script), u"a");

    ASSERT_TRUE(Load(u"LastGame"));
    EXPECT_EQ(Var(u"FL_A"), 0);
    Frames(3);
    EXPECT_EQ(Var(u"FL_A"), 1);
    EXPECT_EQ(Unit()->state, avg::gsWait);
    EXPECT_EQ(Unit()->script_stack.GetCount(), 1);
}

TEST_F(SaveGameTest, VariablesCalendarAndPlayTimeComeBack) {
    Start({{u"main", u"func main() { RSET(\"FL_A\", \"7\"); RSET(\"FL_Z\", \"-3\"); WAIT(10000); }"}});
    Frames(2);
    unit_->date_index = 4;
    Frame(10 * 60 * 1000);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"2"), false, false));
    ASSERT_TRUE(Load(u"2"));
    EXPECT_EQ(Var(u"FL_A"), 7);
    EXPECT_EQ(Var(u"FL_Z"), -3);
    EXPECT_EQ(Unit()->date_index, 4);
    Frame(5 * 60 * 1000);
    ASSERT_TRUE(avg::SaveGame(*Unit(), qel::String(u"2"), false, false));
    int64_t played = 0;
    ASSERT_TRUE(ReadTree("2.save")->GetInt64(avg::kPlayTimeNode, played));
    EXPECT_NEAR(double(played), 15.0 * 60 * 1000, 1000.0);
}

// The play time is the whole story's: a chapter change does not start it again.
TEST_F(SaveGameTest, PlayTimeCountsOnAcrossAChapterChange) {
    Start({{u"main", u"func main() { HOLD(); EXT_GOTO(\"next\"); }"}, {u"next", u"func main() { WAIT(1000); }"}});
    Frame(2 * 60 * 1000);
    Frame();
    ASSERT_EQ(unit_->state, avg::gsFadeOut);
    Frame(3500);
    Frames(2);
    ASSERT_NE(Unit(), unit_);
    ASSERT_EQ(Text(Unit()->script_name), u"next");
    Frame(30 * 1000);
    ASSERT_TRUE(avg::SaveGame(*Unit(), qel::String(u"20"), false, false));
    int64_t played = 0;
    ASSERT_TRUE(ReadTree("20.save")->GetInt64(avg::kPlayTimeNode, played));
    EXPECT_NEAR(double(played), (2 * 60 + 3.5 + 30) * 1000.0, 1000.0);
}

TEST_F(SaveGameTest, MissingOptionalPartsLoadAsDefaults) {
    Start({{u"main", u"func main() { WAIT(100); }"}});
    struct Case {
        const char* what;
        int64_t play_time;
        bool with_time;
    };
    for (const Case& c : {Case{"only the script", 0, false}, Case{"a negative play time", -5, true}}) {
        SCOPED_TRACE(c.what);
        qel::TDFNode root;
        root.SetString(avg::kScriptNode, qel::String(u"main"));
        if (c.with_time) root.SetInt64(avg::kPlayTimeNode, c.play_time);
        WriteTree("3.save", root);
        ASSERT_TRUE(Load(u"3"));
        EXPECT_EQ(Unit()->date_index, -1);
        EXPECT_EQ(Unit()->play_time, 0);
        EXPECT_EQ(Unit()->script_stack.GetCount(), 0);
        Frames(2);
        EXPECT_EQ(Unit()->state, avg::gsWait);
    }
}

TEST_F(SaveGameTest, AHugeCallerCountVisitsOnlyTheChildrenThere) {
    Start({{u"main", u"func main() { WAIT(100); }"}, {u"upper", u"func main() {}"}, {u"lower", u"func main() {}"}});
    qel::TDFNode root;
    root.SetString(avg::kScriptNode, qel::String(u"main"));
    qel::TDFNode* stack = root.SetInt32(avg::kScriptStackNode, 0x7FFFFFFF);
    stack->AddChild(qel::String(u"1"))->SetString(avg::kCallerScriptNode, qel::String(u"upper"));
    stack->AddChild(qel::String(u"0"))->SetString(avg::kCallerScriptNode, qel::String(u"lower"));
    stack->AddChild(qel::String(u"00"))->SetString(avg::kCallerScriptNode, qel::String(u"not a position"));
    WriteTree("4.save", root);
    // A load that counted up to the caller count would look up two thousand million names.
    ASSERT_TRUE(Load(u"4"));
    ASSERT_EQ(Unit()->script_stack.GetCount(), 2);
    EXPECT_EQ(Text((*Unit()->script_stack.GetItem(0))->script_name), u"lower");
    EXPECT_EQ(Text((*Unit()->script_stack.GetItem(1))->script_name), u"upper");
}

TEST_F(SaveGameTest, LoadsThatCouldNotRunAreRefused) {
    Start({{u"main", u"func main() { WAIT(100); }"}, {u"empty", u""}});
    struct Case {
        const char* what;
        const char16_t* script;  // null: no script child
        bool garbage_state;
        const char16_t* message;
    };
    const Case cases[] = {
        {"no script", nullptr, false, u"打开存档文件失败"},
        {"an empty script name", u"", false, u"打开存档文件失败"},
        {"a script that reads nothing", u"empty", false, u"打开存档文件失败"},
        {"a missing script", u"nowhere", false, u"打开存档文件失败"},
        {"a call stack the engine refuses", u"main", true, u"打开存档文件失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qel::TDFNode root;
        if (c.script != nullptr) root.SetString(avg::kScriptNode, qel::String(c.script));
        if (c.garbage_state) root.SetData(avg::kScriptStateNode, "\x05\0\0\0junk", 8);
        WriteTree("5.save", root);
        Sounds().clear();
        EXPECT_FALSE(Load(u"5"));
        EXPECT_EQ(Sounds(), std::vector<int32_t>{avg::SystemSoundLoadFailed});
        ASSERT_FALSE(log_.Messages().empty());
        EXPECT_NE(log_.Messages().back().find(c.message), std::u16string::npos);
    }
    // A file that is no tree, and one that is not there.
    std::filesystem::path broken = UserFolder() / "6.save";
    std::ofstream(broken) << "not a tree";
    EXPECT_FALSE(Load(u"6"));
    EXPECT_NE(log_.Messages().back().find(u"打开存档文件失败"), std::u16string::npos);
    EXPECT_FALSE(Load(u"7"));
    EXPECT_NE(log_.Messages().back().find(u"存档文件不存在"), std::u16string::npos);
}

// A return goes back to the caller's script by name: a caller that names no script would end the
// run at the return. Such a save is refused as damaged, and no such name ever reaches the seen
// chapters, whether from a save or from a call in a script.
TEST_F(SaveGameTest, ACallerThatNamesNoScriptIsRefusedAndNeverSeen) {
    Start({{u"callee", u"func main() { WAIT(100); RET(); }"},
           {u"caller", u"func main() { WAIT(100); }"},
           {u"empty", u""}});
    const std::u16string huge(200000, u'x');
    struct Case {
        const char* what;
        const char16_t* caller;  // null: the caller has no script child
        bool loads;
    };
    const Case cases[] = {
        {"a missing script", u"nowhere", false},
        {"a very long name", huge.c_str(), false},
        {"an empty name", u"", false},
        {"no name", nullptr, false},
        {"a script that reads nothing", u"empty", false},
        {"a name outside the folder", u"../caller", false},
        {"a script that is there", u"CALLER", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        avg::ChapterSeenList.Clear();
        qel::TDFNode root;
        root.SetString(avg::kScriptNode, qel::String(u"callee"));
        qel::TDFNode* stack = root.SetInt32(avg::kScriptStackNode, 2);
        stack->AddChild(qel::String(u"1"));
        stack->AddChild(qel::String(u"0"))->SetString(avg::kCallerScriptNode, qel::String(u"caller"));
        if (c.caller != nullptr)
            stack->FindChild(qel::String(u"1"))->SetString(avg::kCallerScriptNode, qel::String(c.caller));
        WriteTree("8.save", root);
        Sounds().clear();
        log_.Clear();
        EXPECT_EQ(Load(u"8"), c.loads);
        EXPECT_EQ(Sounds(), std::vector<int32_t>{c.loads ? avg::SystemSoundLoaded : avg::SystemSoundLoadFailed});
        EXPECT_EQ(log_.Messages().size(), c.loads ? 0u : 1u);
        if (!c.loads) {
            EXPECT_NE(log_.Messages().back().find(u"打开存档文件失败"), std::u16string::npos);
        }
        EXPECT_EQ(avg::ChapterSeenList.GetCount(), c.loads ? 1 : 0);
    }
    // The loaded game returns to its caller.
    Frames(2);
    Frame(101000);
    Frames(3);
    EXPECT_EQ(Text(Unit()->script_name), u"caller");
    EXPECT_TRUE(avg::IsChapterSeen(u"caller"));
}

// The local archive, counting the files opened from it by path.
class CountingArchive : public qel::test::StubArchive {
public:
    explicit CountingArchive(std::unique_ptr<qel::KAR> inner) : inner_(std::move(inner)) {}

    std::unique_ptr<qel::Stream> OpenFile(const char16_t* path, bool into_memory) override {
        ++opened[path];
        return inner_->OpenFile(path, into_memory);
    }
    bool FileExists(const char16_t* path) override { return inner_->FileExists(path); }
    bool LoadFile(const char16_t* path, std::unique_ptr<uint8_t[]>& buffer, int32_t& size) override {
        ++opened[path];
        return inner_->LoadFile(path, buffer, size);
    }

    std::map<std::u16string, int> opened;

private:
    std::unique_ptr<qel::KAR> inner_;
};

// A save whose call stack names a few scripts over and over (in any case) is checked by reading
// each of them once, not once per caller.
TEST_F(SaveGameTest, ManyCallersOfAFewScriptsReadEachScriptOnce) {
    Start({{u"callee", u"func main() { WAIT(100); RET(); }"},
           {u"one", u"func main() { WAIT(100); }"},
           {u"two", u"func main() { WAIT(100); }"}});
    constexpr int kCallers = 500;
    const char16_t* names[] = {u"one", u"two", u"TWO", u"One"};
    qel::TDFNode root;
    root.SetString(avg::kScriptNode, qel::String(u"callee"));
    qel::TDFNode* stack = root.SetInt32(avg::kScriptStackNode, kCallers);
    for (int i = 0; i < kCallers; ++i)
        stack->AddChild(qel::String(i))->SetString(avg::kCallerScriptNode, qel::String(names[i % 4]));
    WriteTree("9.save", root);
    auto* archive = new CountingArchive(std::move(avg::LocalArchive));
    avg::LocalArchive.reset(archive);
    ASSERT_TRUE(Load(u"9"));
    EXPECT_EQ(Unit()->script_stack.GetCount(), kCallers);
    EXPECT_EQ(archive->opened[u"Script\\one.CPP"], 1);
    EXPECT_EQ(archive->opened[u"Script\\two.CPP"], 1);
}

// A call into a name that is no script ends the run but marks nothing seen.
TEST_F(SaveGameTest, ACallIntoNoScriptMarksNoChapter) {
    avg::ChapterSeenList.Clear();
    Start({{u"main", u"func main() { EXT_CALLX(\"nowhere\"); }"}});
    Frames(4);
    EXPECT_TRUE(avg::IsChapterSeen(u"main"));
    EXPECT_FALSE(avg::IsChapterSeen(u"nowhere"));
    EXPECT_EQ(avg::ChapterSeenList.GetCount(), 1);
}

// A refused load changes nothing kept across saved games: the chapter of its script is not marked
// seen and the define script does not run, so the next write of "Game.TDF" holds neither. The
// same file with a call stack that fits does both.
TEST_F(SaveGameTest, ARefusedLoadMarksNoChapterAndRunsNoDefineScript) {
    Start({{u"main", u"func main() { WAIT(100); }"},
           {u"chapter", u"func main() { WAIT(100); }"},
           {u"empty", u""},
           {u"Define", u"func main() { set(\"SF_DEFINED\", 1); }"}});
    Frames(2);
    // Where main stands in its wait: it fits "chapter" too, whose main is the same.
    qel::MemStream waiting;
    ASSERT_TRUE(unit_->vm->SaveState(waiting));
    struct Case {
        const char* what;
        const char16_t* script;
        bool garbage_state;
        bool loads;
    };
    const Case cases[] = {
        {"a call stack the engine refuses", u"chapter", true, false},
        {"a script that reads nothing", u"empty", false, false},
        {"a call stack that fits", u"chapter", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        avg::SetSystemFlag(u"SF_DEFINED", 0);
        avg::ChapterSeenList.Clear();
        qel::TDFNode root;
        root.SetString(avg::kScriptNode, qel::String(c.script));
        if (c.garbage_state) {
            root.SetData(avg::kScriptStateNode, "\x05\0\0\0junk", 8);
        } else {
            root.SetData(avg::kScriptStateNode, waiting.GetBuffer(), int32_t(waiting.GetSize()));
        }
        WriteTree("19.save", root);
        EXPECT_EQ(Load(u"19"), c.loads);
        EXPECT_EQ(avg::IsChapterSeen(c.script), c.loads);
        EXPECT_EQ(avg::GetSystemFlag(u"SF_DEFINED"), c.loads ? 1 : 0);
    }
}

TEST_F(SaveGameTest, AFailedWriteKeepsTheOldSaveAndShowsNoNotice) {
    Start({{u"main", u"func main() { WAIT(100); }"}});
    Frames(2);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"LastGame"), false, false));
    const Bytes old_save = ReadUserFile("LastGame.save");
    Frame(60000);
    qel::platform::SetReplacingWriteFailure(16);
    log_.Clear();
    Sounds().clear();
    EXPECT_FALSE(avg::SaveGame(*unit_, qel::String(u"LastGame"), false, true));
    EXPECT_EQ(Sounds(), std::vector<int32_t>{avg::SystemSoundLoadFailed});
    unit_->avg::GameUnit::QuickSave();
    EXPECT_EQ(Notices(unit_), 0);
    EXPECT_EQ(ReadUserFile("LastGame.save"), old_save);
    ASSERT_FALSE(log_.Errors().empty());
    EXPECT_NE(log_.Errors().back().find(u"LastGame.save"), std::u16string::npos);
}

TEST_F(SaveGameTest, AShownMessageComesBackWithItsSpeakerAndColour) {
    Start({{u"main", u"func main() { MES(\"Before.\"); SetMessageColor(\"MI\"); MES(\"【mi】It rains.\"); "
                     u"RSET(\"FL_AFTER\", \"1\"); WAIT(100); }"}});
    Frames(2);
    ASSERT_EQ(unit_->state, avg::gsMessage);
    unit_->Advance();
    Frames(2);
    ASSERT_EQ(Message(), u"【mi】It rains.");
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"10"), false, false));

    ASSERT_TRUE(Load(u"10"));
    const avg::GameDialogBox& box = *Unit()->dialog_box;
    EXPECT_EQ(Message(), u"【mi】It rains.");
    EXPECT_EQ(Text(box.GetPageText()), u"It rains.");
    EXPECT_EQ(Text(box.GetSpeakerName()), u"mi");
    EXPECT_EQ(std::u16string(box.GetColourCode()), u"MI");
    EXPECT_TRUE(box.shown);
    ASSERT_EQ(box.GetMessageLog().GetCount(), 2);
    EXPECT_EQ(Text(box.GetMessageLog().GetObject(0)->message), u"Before.");
    EXPECT_EQ(box.GetMessageLogIndex(), 1);
    Frames(2);
    // The story waits on the message and goes on after it, not from the start of main.
    EXPECT_EQ(Unit()->state, avg::gsMessage);
    EXPECT_EQ(Var(u"FL_AFTER"), 0);
    Unit()->Advance();
    Frames(2);
    EXPECT_EQ(Var(u"FL_AFTER"), 1);
    EXPECT_EQ(Unit()->state, avg::gsWait);
    EXPECT_EQ(Message(), u"【mi】It rains.");

    // A message behind the window the player holds down comes back too, with the window up: the
    // story waits on it, neither from the start of main nor past it.
    ASSERT_TRUE(Load(u"10"));
    Unit()->HideMessageWindow();
    ASSERT_EQ(Unit()->state, avg::gsWindowHidden);
    ASSERT_TRUE(avg::SaveGame(*Unit(), qel::String(u"11"), false, false));
    ASSERT_TRUE(Load(u"11"));
    EXPECT_TRUE(Unit()->dialog_box->shown);
    EXPECT_EQ(Text(Unit()->dialog_box->GetPageText()), u"It rains.");
    Frames(2);
    EXPECT_EQ(Unit()->state, avg::gsMessage);
    EXPECT_EQ(Message(), u"【mi】It rains.");
    EXPECT_EQ(Var(u"FL_AFTER"), 0);
}

// A running effect and the filter, under a message.
const std::u16string kRainyMessage =
    u"func main() { EFF_STA0(\"RAIN_L1\"); FILT_IN(0, 36608); MES(\"Wet.\"); WAIT(100); }";

TEST_F(SaveGameTest, RunningEffectsAndTheFilterComeBack) {
    Start({{u"main", kRainyMessage}});
    Frames(3);
    ASSERT_EQ(unit_->state, avg::gsMessage);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"12"), false, false));

    ASSERT_TRUE(Load(u"12"));
    const avg::GameUnit& unit = *Unit();
    EXPECT_EQ(unit.effect_manage->GetSlotId(0), 14);
    ASSERT_NE(unit.back_manage->rain, nullptr);
    EXPECT_FALSE(unit.back_manage->rain->IsStopped());
    EXPECT_EQ(unit.back_manage->rain->GetMaxDrops(), 50);
    const avg::Filter& filter = unit.dialog_box->GetFilter();
    EXPECT_FLOAT_EQ(filter.r, 1.0f);
    EXPECT_FLOAT_EQ(filter.g, 0.0f);
    EXPECT_FLOAT_EQ(filter.a, 8.0f / 15.0f);
    EXPECT_FALSE(filter.running);
    EXPECT_EQ(unit.state, avg::gsMessage);
    Frames(3);
    EXPECT_FLOAT_EQ(filter.a, 8.0f / 15.0f);
    EXPECT_EQ(Unit()->state, avg::gsMessage);
}

// The message box's overlays that a dispatcher's command started come back as they stood: the
// cocktail light in its colour (its effect slot does not start another over it) and the looping
// frame animation.
TEST_F(SaveGameTest, TheCocktailLightAndTheFrameAnimationComeBackAsTheyStood) {
    Start({{u"main", u"func main() { EFF_STA0(\"COCKTAILLIGHT\"); ALFrameAnimation(\"ANIM\"); MES(\"Lit.\"); }"}});
    Frames(3);
    ASSERT_NE(unit_->dialog_box->GetCocktailLight(), nullptr);
    const qel::Color3f colour = unit_->dialog_box->GetCocktailLight()->colour;
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"21"), false, false));

    ASSERT_TRUE(Load(u"21"));
    const avg::GameDialogBox& box = *Unit()->dialog_box;
    EXPECT_EQ(Unit()->effect_manage->GetSlotId(0), 8);
    ASSERT_NE(box.GetCocktailLight(), nullptr);
    EXPECT_EQ(box.GetCocktailLight()->colour.r, colour.r);
    EXPECT_EQ(box.GetCocktailLight()->colour.g, colour.g);
    EXPECT_EQ(box.GetCocktailLight()->colour.b, colour.b);
    ASSERT_NE(box.GetFrameAnimation(), nullptr);
    EXPECT_TRUE(box.GetFrameAnimation()->loop);
    EXPECT_EQ(Message(), u"Lit.");
}

TEST_F(SaveGameTest, ADamagedEffectNodeStartsNoEffectAndTheRestLoads) {
    Start({{u"main", kRainyMessage}});
    Frames(3);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"13"), false, false));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool logged;
    };
    const Case cases[] = {
        {"too short", {14, 0, 0, 0, 1}, true},
        {"empty", {}, true},
        {"ids outside the table", {0xFF, 0xFF, 0xFF, 0x7F, 27, 0, 0, 0, 0, 0, 0, 0x80}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = ReadTree("13.save");
        root->SetData(u"Effect", c.bytes.data(), int32_t(c.bytes.size()));
        WriteTree("14.save", *root);
        log_.Clear();
        ASSERT_TRUE(Load(u"14"));
        for (int32_t slot = 0; slot < avg::EffectManage::kSlotCount; ++slot)
            EXPECT_EQ(Unit()->effect_manage->GetSlotId(slot), 0) << slot;
        EXPECT_EQ(Unit()->back_manage->rain, nullptr);
        EXPECT_EQ(log_.Errors().empty(), !c.logged);
        EXPECT_EQ(Message(), u"Wet.");
        EXPECT_FLOAT_EQ(Unit()->dialog_box->GetFilter().a, 8.0f / 15.0f);
        Frames(2);
        EXPECT_EQ(Unit()->state, avg::gsMessage);
    }
}

// The music and the two effect channels, on the system's OpenAL with the real decoder.
class SaveGameSoundTest : public SaveGameTest {
protected:
    void SetUp() override {
        SaveGameTest::SetUp();
        qel::SetSystemString(qel::PlugInsFolder, qel::platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
        ASSERT_TRUE(qel::InitOpenAL(nullptr, nullptr));
    }
    void TearDown() override {
        // Every player goes before OpenAL closes.
        SaveGameTest::TearDown();
        qel::CloseOpenAL();
        qel::UnloadAllPlugIns();
    }

    static ArchiveFiles SoundFiles() {
        return ArchiveFiles()
            .Add(u"BGM\\theme.ogg", Tone(330, kThemeSeconds))
            .Add(u"BGM\\battle.ogg", Tone(440, 1.75))
            .Add(u"SE\\rainL.ogg", Tone(700, kRainSeconds))
            .Add(u"SE\\windL.ogg", Tone(750, 1.0))
            .Add(u"SE\\door.ogg", Tone(600, 1.25));
    }
    static std::u16string LoopingName(int32_t channel) {
        const char16_t* name = avg::GetLoopingSoundEffectName(channel);
        return name != nullptr ? name : u"(none)";
    }
    static std::u16string CurrentMusic() {
        const char16_t* name = avg::GetCurrentMusicName();
        return name != nullptr ? name : u"(none)";
    }

    static constexpr double kThemeSeconds = 2.5;
    static constexpr double kRainSeconds = 1.5;
};

TEST_F(SaveGameSoundTest, MusicAndLoopingEffectsComeBackAndOneShotsDoNot) {
    avg::ConfigGlobals.audio.bgm = 500;
    avg::ConfigGlobals.audio.se = 600;
    Start({{u"main", u"func main() { MUS_STA(\"Theme\"); SE_STA0(\"rainL\"); SE_STA1(\"door\"); WAIT(100); }"}},
          {}, SoundFiles());
    Frames(2);
    ASSERT_EQ(unit_->state, avg::gsWait);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"15"), false, false));
    {
        auto root = ReadTree("15.save");
        qel::String value;
        ASSERT_TRUE(root->GetString(avg::kMusicNode, value));
        EXPECT_EQ(Text(value), u"theme");
        ASSERT_TRUE(root->GetString(avg::kSoundNode0, value));
        EXPECT_EQ(Text(value), u"rainL");
        EXPECT_EQ(root->FindChild(qel::String(avg::kSoundNode1)), nullptr);
    }

    // The game plays on with other sounds before the save is loaded.
    avg::PlayMusic(u"battle", false);
    avg::PlaySoundEffect(0, u"door");
    avg::PlaySoundEffect(1, u"windL");
    ASSERT_TRUE(Load(u"15"));
    EXPECT_EQ(CurrentMusic(), u"theme");
    qel::AudioPlayer* music = avg::GetMusicPlayer();
    ASSERT_TRUE(IsPlaying(music));
    EXPECT_TRUE(music->GetLoop());
    EXPECT_NEAR(music->GetLength(), kThemeSeconds, 0.01);
    EXPECT_FLOAT_EQ(music->GetGain(), 0.5f);
    qel::AudioPlayer* rain = avg::GetSoundEffectPlayer(0);
    ASSERT_TRUE(IsPlaying(rain));
    EXPECT_TRUE(rain->GetLoop());
    EXPECT_NEAR(rain->GetLength(), kRainSeconds, 0.01);
    EXPECT_FLOAT_EQ(rain->GetGain(), 0.6f);
    EXPECT_EQ(LoopingName(0), u"rainL");
    // Channel 1 had no looping sound in the save: it is silent and a new save keeps it so.
    EXPECT_FALSE(IsPlaying(avg::GetSoundEffectPlayer(1)));
    EXPECT_EQ(LoopingName(1), u"(none)");
    ASSERT_TRUE(avg::SaveGame(*Unit(), qel::String(u"16"), false, false));
    EXPECT_EQ(ReadTree("16.save")->FindChild(qel::String(avg::kSoundNode1)), nullptr);

    // A save without music or sounds silences what plays.
    qel::TDFNode bare;
    bare.SetString(avg::kScriptNode, qel::String(u"main"));
    WriteTree("17.save", bare);
    ASSERT_TRUE(Load(u"17"));
    EXPECT_EQ(CurrentMusic(), u"(none)");
    EXPECT_FALSE(IsPlaying(avg::GetMusicPlayer()));
    EXPECT_FALSE(IsPlaying(avg::GetSoundEffectPlayer(0)));
    EXPECT_EQ(LoopingName(0), u"(none)");
}

// A save made while a skip runs (the quick save of a call, or of a choice) stores what the story
// asked for, though the skip started none of it: the last piece and the loops not stopped.
TEST_F(SaveGameSoundTest, ASaveDuringASkipStoresWhatTheStoryAskedFor) {
    Start({{u"main", u"func main() { MUS_STA(\"theme\"); SE_STA0_L(\"rainL\"); MSG(\"a\"); MUS_STA(\"battle\"); "
                     u"SE_STA0(\"door\"); SE_STA1_L(\"windL\"); MSG(\"b\"); MSG(\"c\"); }"}},
          {}, SoundFiles());
    Frame();
    unit_->Proc_KeyDown(67);
    Frame();
    ASSERT_EQ(Message(), u"b");
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"19"), false, false));
    auto root = ReadTree("19.save");
    qel::String value;
    ASSERT_TRUE(root->GetString(avg::kMusicNode, value));
    EXPECT_EQ(Text(value), u"battle");
    EXPECT_EQ(root->FindChild(qel::String(avg::kSoundNode0)), nullptr);
    ASSERT_TRUE(root->GetString(avg::kSoundNode1, value));
    EXPECT_EQ(Text(value), u"windL");

    unit_->Proc_KeyUp(67);
    ASSERT_TRUE(Load(u"19"));
    EXPECT_NEAR(avg::GetMusicPlayer()->GetLength(), 1.75, 0.01);
    EXPECT_TRUE(IsPlaying(avg::GetMusicPlayer()));
    EXPECT_FALSE(IsPlaying(avg::GetSoundEffectPlayer(0)));
    ASSERT_TRUE(IsPlaying(avg::GetSoundEffectPlayer(1)));
    EXPECT_TRUE(avg::GetSoundEffectPlayer(1)->GetLoop());
}

// A movie stops both channels: a loop it cut off is not in a save made after it, and loading that
// save leaves the channel silent.
TEST_F(SaveGameSoundTest, ALoopAMovieStoppedIsNotSavedAndNotStartedByALoad) {
    avg::ConfigGlobals.graphics.movie_quality = 0;
    Start({{u"main", u"func main() { SE_STA0(\"rainL\"); SE_STA1(\"windL\"); HOLD(); "
                     u"PlayMovie(\"op\", \"s\"); WAIT(100); }"}},
          {}, SoundFiles());
    Frame();
    ASSERT_TRUE(IsPlaying(avg::GetSoundEffectPlayer(0)));
    ASSERT_EQ(LoopingName(1), u"windL");
    Frame();
    ASSERT_NE(dynamic_cast<qel::TheoraMovie*>(flow_->GetActiveObject()), nullptr);
    // The movie ends as its own return would; the story goes on to its wait.
    flow_->GetActiveObject()->flow_state = qel::FlowObject::fosReturn;
    flow_->UpdateState();
    Frames(2);
    ASSERT_EQ(unit_->state, avg::gsWait);
    EXPECT_FALSE(IsPlaying(avg::GetSoundEffectPlayer(0)));
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"18"), false, false));
    {
        auto root = ReadTree("18.save");
        EXPECT_EQ(root->FindChild(qel::String(avg::kSoundNode0)), nullptr);
        EXPECT_EQ(root->FindChild(qel::String(avg::kSoundNode1)), nullptr);
    }
    ASSERT_TRUE(Load(u"18"));
    for (int32_t channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_FALSE(IsPlaying(avg::GetSoundEffectPlayer(channel)));
        EXPECT_EQ(LoopingName(channel), u"(none)");
    }
}

}  // namespace
}  // namespace story_test
