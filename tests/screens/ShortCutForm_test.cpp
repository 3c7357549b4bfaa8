// The shortcut screen: its rows from the data script, masked entries, the hint form and preview,
// and the jump into the story run in a flow control stepped by frames.
#include "game/screens/ShortCutForm.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/InputCodes.h"
#include "engine/graphics/KPT.h"
#include "engine/gui/Label.h"
#include "engine/gui/ScrollBox.h"
#include "game/screens/KSForm.h"
#include "game/story/GameScreenMakers.h"
#include "game/story/GameUnit.h"
#include "game/story/Music.h"
#include "game/story/SoundEffect.h"
#include "game/story/StoryFailure.h"
#include "game/story/SystemFlag.h"
#include "screens/ExtrasFixture.h"
#include "support/LogRecorder.h"
#include "support/SteppedClock.h"

namespace {

using namespace screen_test;
using story_test::Text;

constexpr int32_t kFontRow = qel::test::kFontHeight;

// One "ShortCut" call per line.
std::u16string Entries(const std::u16string& calls) { return u"func main() {\n" + calls + u"}\n"; }

std::u16string Call(const std::u16string& flags, const std::u16string& title, const std::u16string& description,
                    const std::u16string& jump, const std::u16string& picture) {
    return u"  ShortCut(\"" + flags + u"\", \"" + title + u"\", \"" + description + u"\", \"" + jump + u"\", \"" +
           picture + u"\");\n";
}

// The jump targets count what ran in the calendar: main adds 100, a jump 1 on entry and 10 after
// its pause.
const std::u16string kGoto =
    u"func main() { IncreaseCalendar(100); WAIT(1000); }\n"
    u"func go_end() { IncreaseCalendar(1); }\n"
    u"func go_pause() { IncreaseCalendar(1); PopupForm(\"p\"); IncreaseCalendar(10); }\n"
    u"func go_wait() { IncreaseCalendar(1); WAIT(5); IncreaseCalendar(10); WAIT(1000); }\n"
    u"func go_chapter() { EXT_GOTO(\"chapter\"); }\n"
    u"func go_fail() { goto Nowhere; IncreaseCalendar(1000); }\n";

class ShortCutTest : public ExtrasTest {
protected:
    void TearDown() override {
        avg::ScreenMakers.pop_form = nullptr;
        avg::StopMusic();
        ExtrasTest::TearDown();
    }
    void Open(const std::u16string& calls, const ArchiveFiles& data = {}) {
        OpenGame(ArchiveFiles()
                     .Script(u"ShortCut.CPP", Entries(calls))
                     .Script(u"ShortCutGoto.CPP", kGoto)
                     .Script(u"chapter.CPP", u"func main() { WAIT(1000); }"),
                 data);
    }
    // The shortcut screen called over a title screen, as the start menu calls it.
    avg::ShortCutForm* OpenOverATitle() {
        auto* title = new qel::FlowObject;
        Run(title);
        auto* screen = new avg::ShortCutForm;
        title->next_object = screen;
        title->flow_state = qel::FlowObject::fosCallOverlay;
        flow_->UpdateState();
        return screen;
    }
    qel::test::SteppedClock clock_;
};

TEST_F(ShortCutTest, RowsNumberTheEntriesAndMaskThoseWithAnUnsetFlag) {
    avg::SetSystemFlag(u"f_set", 1);
    avg::SetSystemFlag(u"f_zero", 0);
    std::u16string calls = Call(u"", u"Opening", u"From the start", u"go_end", u"a") +
                           Call(u"f_set,f_zero", u"Secret", u"Hidden", u"go_end", u"b") +
                           Call(u"f_set", u"Open door", u"Passed", u"go_end", u"c") +
                           Call(u"", u"No jump", u"Nowhere", u"", u"d") +
                           Call(u"f_zero,f_set", u"长标题", u"x", u"go_end", u"e") +
                           Call(u" f_set", u"Spaced", u"x", u"go_end", u"f");
    for (int i = 7; i <= 12; ++i) calls += Call(u"", u"Entry", u"", u"go_end", u"");
    Open(calls);
    avg::ShortCutForm screen;
    ASSERT_EQ(screen.rows.size(), 12u);
    struct Case {
        int index;
        const char16_t* text;
        const char16_t* description;
        const char16_t* jump;
        bool clickable;
    };
    for (const Case& c : {Case{0, u"01.Opening", u"From the start", u"go_end", true},
                          Case{1, u"02.??????", u"", u"", false}, Case{2, u"03.Open door", u"Passed", u"go_end", true},
                          Case{3, u"04.No jump", u"Nowhere", u"", false}, Case{4, u"05.???", u"", u"", false},
                          Case{5, u"06.??????", u"", u"", false}, Case{11, u"12.Entry", u"", u"go_end", true}}) {
        SCOPED_TRACE(c.index);
        avg::ShortCutButton* row = screen.rows[size_t(c.index)];
        EXPECT_EQ(Text(row->GetLeftText()), c.text);
        EXPECT_TRUE(row->GetRightText().IsEmpty());
        EXPECT_EQ(Text(row->entry->description), c.description);
        EXPECT_EQ(Text(row->entry->jump_function), c.jump);
        EXPECT_EQ(bool(row->OnClick), c.clickable);
        EXPECT_EQ(row->Alpha, c.clickable ? 1.0f : 0.25f);
        EXPECT_EQ(row->GetLeft(), 0);
        EXPECT_EQ(row->GetTop(), float(int32_t(float(c.index) * kFontRow * 1.1f)));
        EXPECT_EQ(row->GetWidth(), float(int32_t(screen.scroll_box->GetWidth() - 16)));
        EXPECT_EQ(row->IsFocused(), c.index == 0);
    }
    // The focused first row fills the hint form.
    EXPECT_EQ(Text(screen.title_label->Text.Get()), u"Opening");
    EXPECT_EQ(Text(screen.description_label->Text.Get()), u"From the start");
}

TEST_F(ShortCutTest, TheHintFormAndPreviewLieAsOnTheRecordScreens) {
    OpenGame(ArchiveFiles().Add(u"ShortCur.TEX", SolidTex(64, 40, {255, 255, 255, 255})));
    avg::ShortCutForm screen;
    // No "ShortCut.CPP": an empty list.
    EXPECT_TRUE(screen.rows.empty());
    ASSERT_NE(screen.hint_form, nullptr);
    EXPECT_EQ(Text(screen.hint_form->name), u"HintForm");
    EXPECT_FALSE(screen.hint_form->Movable);
    EXPECT_EQ(screen.hint_form->GetLeft(), 16);
    EXPECT_EQ(screen.hint_form->GetTop(), 40 + 16);
    EXPECT_EQ(screen.hint_form->GetHeight(), float(int32_t(kFontRow * 6.75f)));
    EXPECT_EQ(screen.title_label->GetTop(), 16);
    EXPECT_EQ(screen.description_label->GetTop(), float(int32_t(kFontRow * 1.125f + 16)));
    const float thumb_height = screen.hint_form->GetHeight() - 32;
    EXPECT_EQ(screen.thumbnail_rect.Height, thumb_height);
    EXPECT_EQ(screen.thumbnail_rect.Width, thumb_height * 4 / 3);
    EXPECT_EQ(screen.thumbnail_rect.Left,
              screen.hint_form->GetLeft() + screen.hint_form->GetWidth() - thumb_height * 4 / 3 - 16);
    EXPECT_EQ(screen.thumbnail_rect.Top, 40 + 16 + 16);
    EXPECT_EQ(screen.back_form->GetTop(), 40 + 16 + 7 * kFontRow);
}

TEST_F(ShortCutTest, FocusKeepsOnePreviewAndAMissingOneLeavesTheFrameAlone) {
    ArchiveFiles data;
    std::u16string calls;
    for (int i = 0; i < 30; ++i) {
        const std::u16string name = u"p" + std::u16string(1, char16_t(u'a' + i % 26)) + (i >= 26 ? u"x" : u"");
        // Every third row has no picture; the others are solid, red growing with the row.
        if (i % 3 != 2) data.Add(u"ShortCut\\" + name + u".KPT", story_test::SolidPicture(8, 6, {{uint8_t(i * 8), 0, 255, 255}}));
        calls += Call(i == 1 ? u"unset_flag" : u"", u"Row", u"", u"go_end", name);
    }
    Open(calls, data);
    avg::ShortCutForm screen;
    ASSERT_EQ(screen.rows.size(), 30u);
    const qel::RectScope r = screen.thumbnail_rect;
    const int inside_x = int(r.Left + r.Width / 2), inside_y = int(r.Top + r.Height / 2);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        screen.rows[size_t(i)]->SetFocus(true);
        ClearCanvas();
        qel::ResetRenderState();
        qel::test::UseCanvas(qel::GetCanvasWidth(), qel::GetCanvasHeight());
        screen.DrawTop();
        const Pixel frame = qel::test::ReadCanvasPixel(int(r.Left - 1), inside_y);
        EXPECT_NEAR(frame[0], 128, 2);
        const Pixel inside = qel::test::ReadCanvasPixel(inside_x, inside_y);
        if (i % 3 == 2) {
            // No picture: the grey frame area alone, an empty picture held.
            EXPECT_EQ(screen.preview->GetWidth(), 0);
            EXPECT_NEAR(inside[2], 128, 2);
            EXPECT_NEAR(inside[0], 128, 2);
        } else {
            // A masked entry still shows its picture.
            EXPECT_EQ(screen.preview->GetWidth(), 8);
            EXPECT_EQ(inside[2], 255);
            EXPECT_NEAR(inside[0], i * 8, 2);
        }
    }
    screen.ShowShortCutInfo(nullptr);
    EXPECT_EQ(screen.preview, nullptr);
}

TEST_F(ShortCutTest, AJumpStopsTheMusicClearsTheFlowAndRunsItsFunction) {
    struct Case {
        const char16_t* jump;
        // The calendar after the click and after the frames that follow.
        int32_t at_click;
        int32_t later;
    };
    // One that ends runs main next; one that pauses without a state goes on after the pause; a
    // waiting one goes on after its wait. The ones that cannot run are in the next test.
    for (const Case& c : {Case{u"go_end", 0, 100}, Case{u"go_pause", 0, 110}, Case{u"go_wait", 0, 10}}) {
        SCOPED_TRACE(Text(qel::String(c.jump)).size());
        Open(Call(u"", u"Jump", u"", c.jump, u""));
        avg::ScreenMakers.pop_form = [](const qel::String&, const qel::String&) {
            auto* pop = new qel::FlowObject;
            pop->flow_state = qel::FlowObject::fosReturn;  // gone at the state step after it opens
            return pop;
        };
        auto* screen = OpenOverATitle();
        ASSERT_EQ(Active(), screen);
        avg::PlayMusic(u"theme", true);
        ASSERT_NE(avg::GetCurrentMusicName(), nullptr);

        qel::test::LogRecorder log;
        screen->rows[0]->OnClick(screen->rows[0]);
        avg::GameUnit* unit = screen->jump_unit;
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(avg::GetCurrentMusicName(), nullptr);
        EXPECT_EQ(Text(unit->script_name), u"shortcutgoto");
        EXPECT_EQ(unit->date_index, c.at_click);
        EXPECT_EQ(screen->flow_state, qel::FlowObject::fosClearReplace);
        EXPECT_TRUE(log.Errors().empty());

        for (int i = 0; i < 6; ++i) {
            clock_.AdvanceMilliseconds(2000);
            Frame();
        }
        EXPECT_EQ(Active(), unit);
        EXPECT_EQ(flow_->GetStackCount(), 0);
        EXPECT_EQ(unit->date_index, c.later);
        EXPECT_TRUE(avg::StoryFailure.IsEmpty());
        avg::FreeGameData();
    }
}

// A jump whose function cannot run (its first command fails, or the script has no such
// function) ends the story as every story that cannot go on does: the error line that names the
// script (and the function and line of the failed command), kept for the program's exit status,
// and the end of the run; nothing after the failed command runs, and main does not run in its
// place.
TEST_F(ShortCutTest, AJumpThatCannotRunEndsTheStoryNamingTheScript) {
    const std::pair<const char16_t*, std::u16string> cases[] = {
        {u"go_fail", u"剧情脚本<Script\\shortcutgoto.CPP>的go_fail在第6行无法运行，游戏结束"},
        {u"nowhere", u"剧情脚本<Script\\shortcutgoto.CPP>的main无法运行，游戏结束"},
    };
    for (const auto& [jump, line] : cases) {
        SCOPED_TRACE(jump[0] == u'g' ? "a failing command" : "a missing function");
        Open(Call(u"", u"Jump", u"", jump, u""));
        auto* screen = OpenOverATitle();
        ASSERT_EQ(Active(), screen);

        qel::test::LogRecorder log;
        screen->rows[0]->OnClick(screen->rows[0]);
        avg::GameUnit* unit = screen->jump_unit;
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(Text(avg::StoryFailure), line);
        const std::vector<std::u16string> errors = log.Errors();
        EXPECT_EQ(errors.empty() ? u"" : errors.back(), line);
        EXPECT_EQ(unit->date_index, -1);
        for (int i = 0; i < 6 && Active() != nullptr; ++i) {
            EXPECT_EQ(unit->date_index, -1);
            clock_.AdvanceMilliseconds(2000);
            Frame();
        }
        EXPECT_EQ(Active(), nullptr);
        EXPECT_EQ(flow_->flow_state, qel::FlowObject::fosExit);
        avg::StoryFailure.Clear();
        flow_.reset();
        avg::FreeGameData();
    }
}

TEST_F(ShortCutTest, TwoClicksInOnePollMakeOneUnit) {
    Open(Call(u"", u"Jump", u"", u"go_wait", u""));
    auto* screen = Run(new avg::ShortCutForm);
    // Enter and Space reach the focused row before the state step.
    EXPECT_TRUE(screen->Proc_KeyDown(qel::KeyEnter));
    avg::GameUnit* unit = screen->jump_unit;
    ASSERT_NE(unit, nullptr);
    screen->Proc_KeyDown(qel::KeySpace);
    EXPECT_EQ(screen->jump_unit, unit);
    EXPECT_EQ(screen->next_object, unit);
    Frame();
    EXPECT_EQ(Active(), unit);
    EXPECT_EQ(unit->date_index, 0);
}

// A jump that goes on in a chapter's script shows that chapter at once: the jump's own unit was
// never on screen, so it has nothing to fade out.
TEST_F(ShortCutTest, AJumpIntoAChapterShowsItWithoutAFadeOfNothing) {
    Open(Call(u"", u"Jump", u"", u"go_chapter", u""));
    auto* screen = Run(new avg::ShortCutForm);
    screen->rows[0]->OnClick(screen->rows[0]);
    avg::GameUnit* jump = screen->jump_unit;
    ASSERT_NE(jump, nullptr);
    ASSERT_EQ(jump->state, avg::gsFadeOut);
    for (int i = 0; i < 3; ++i) {
        clock_.AdvanceMilliseconds(20);
        Frame();
    }
    auto* chapter = dynamic_cast<avg::GameUnit*>(Active());
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(Text(chapter->script_name), u"chapter");
    EXPECT_EQ(chapter->state, avg::gsWait);
}

TEST_F(ShortCutTest, WithoutTheStoryScriptAJumpStaysOnTheScreen) {
    OpenGame(ArchiveFiles().Script(u"ShortCut.CPP", Entries(Call(u"", u"Jump", u"", u"go_end", u""))));
    auto* screen = Run(new avg::ShortCutForm);
    avg::PlayMusic(u"theme", true);
    Sounds().clear();
    screen->rows[0]->OnClick(screen->rows[0]);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{avg::SystemSoundLoadFailed});
    EXPECT_EQ(screen->jump_unit, nullptr);
    EXPECT_EQ(screen->next_object, nullptr);
    EXPECT_NE(avg::GetCurrentMusicName(), nullptr);
    Frame();
    EXPECT_EQ(Active(), screen);
}

}  // namespace
