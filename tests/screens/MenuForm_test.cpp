// The in-game menu over a running story: its layout, what each button opens, automatic play, the
// information panel, the return to the title and the darkening.
#include "game/screens/MenuForm.h"

#include <GL/glew.h>

#include <algorithm>

#include "game/screens/HistoryUnit.h"
#include "game/screens/KSForm.h"
#include "game/screens/RecordScreens.h"
#include "game/screens/VT3Button.h"
#include "game/screens/VT3Select.h"
#include "game/story/ChapterTable.h"
#include "game/story/Config.h"
#include "game/story/GameValue.h"
#include "game/story/Music.h"
#include "game/story/SoundEffect.h"
#include "screens/StoryScreenFixture.h"

namespace screen_test {
namespace {

using story_test::Text;
constexpr int32_t F = qel::test::kFontHeight;
constexpr int32_t a = int32_t(F * 1.1f);

// Stands in for the settings screen, which fills the title's settings entry.
class ProbeSettings : public avg::KSFlowObject {};

// The active object is a screen of that kind.
template <class Screen>
bool Shows(qel::FlowObject* active) {
    return dynamic_cast<Screen*>(active) != nullptr;
}

class MenuTest : public StoryScreenTest {
protected:
    void SetUp() override {
        StoryScreenTest::SetUp();
        system_texts = {u"MessageLog\tLog", u"SaveRecord\tSave", u"LoadRecord\tLoad", u"AutoPlay\tAuto", u"Option\tOption",
              u"MainMenu\tTitle", u"Return\tBack", u"Route\tRoute", u"ChapterName\tChapter", u"BGM\tMusic",
              u"MsgPos\tRead", u"IsReMainMenu\tTo the title?", u"ReturnMainMenu\tYes", u"ReturnGame\tNo"};
    }

    // A story waiting at its first message, with the menu open over it.
    avg::MenuForm* StartWithMenu(const std::u16string& script = u"func main() { MSG(\"hello\"); }") {
        Start({{u"main", script}});
        Frame();
        avg::MenuForm* menu = OpenMenu();
        if (menu != nullptr) {
            menu->flow_control = flow_.get();
            Frame();  // lays the menu out
        }
        return menu;
    }

    // A story waiting at its first message, the probe standing for the settings screen.
    void StartWithProbeSettings() {
        avg::StartScreens.settings = [] { return static_cast<qel::FlowObject*>(new ProbeSettings); };
        Start({{u"main", u"func main() { MSG(\"hello\"); }"}});
        Frame();
    }
    avg::MenuForm* OpenLaidOutMenu() {
        avg::MenuForm* menu = OpenMenu();
        if (menu != nullptr) Frame();
        return menu;
    }
};

TEST_F(MenuTest, EscOpensTheColumnOfButtonsBesideThePanel) {
    avg::MenuForm* menu = StartWithMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(flow_->GetStackedObject(0), unit_);
    EXPECT_EQ(unit_->menu_form, menu);
    const char16_t* captions[] = {u"Log", u"Save", u"Load", u"Auto", u"Option", u"Title", u"Back"};
    for (int i = 0; i < avg::MenuForm::kButtonCount; ++i) {
        SCOPED_TRACE(i);
        avg::VT3Button* button = menu->buttons[i];
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetOwner(), menu->back_form);
        EXPECT_EQ(button->GetLeft(), float(F));
        EXPECT_EQ(button->GetTop(), float(i * a + 16));
        EXPECT_EQ(Text(button->Caption.Get()), captions[i]);
        EXPECT_EQ(button->hover_sound, 10);
        EXPECT_FLOAT_EQ(button->theme[7].g, 0.851f);
        EXPECT_EQ(button->theme[2].a, 0.0f);
        EXPECT_EQ(button->IsFocused(), i == 0);
    }
    EXPECT_EQ(menu->back_form->GetLeft(), 16.0f);
    EXPECT_EQ(menu->back_form->GetTop(), 16.0f);
    EXPECT_EQ(menu->back_form->GetWidth(), float(6 * F));
    EXPECT_EQ(menu->back_form->GetHeight(), float(6 * a + F + 32));
    EXPECT_FALSE(menu->back_form->Movable);
    EXPECT_EQ(menu->route_label->GetLeft(), float(6 * F + 32));
    EXPECT_EQ(menu->music_label->GetTop(), float(16 + 4 * F));

    // A second Esc is the menu's own: it closes the menu, and the story takes the keys again.
    Key(qel::KeyEscape);
    EXPECT_EQ(Active(), unit_);
    EXPECT_EQ(unit_->menu_form, nullptr);
    EXPECT_EQ(unit_->GetFlowState(), qel::FlowObject::fosRun);
}

TEST_F(MenuTest, EachButtonOpensItsScreenOverTheMenuOrClosesIt) {
    struct Case {
        int button;
        bool (*opened)(qel::FlowObject* active);
    } cases[] = {
        {avg::MenuForm::HistoryButton, Shows<avg::HistoryUnit>},
        {avg::MenuForm::SaveButton, Shows<avg::SaveRecordUnit>},
        {avg::MenuForm::LoadButton, Shows<avg::LoadRecordUnit>},
        {avg::MenuForm::ConfigButton, Shows<ProbeSettings>},
        {avg::MenuForm::TitleButton, Shows<avg::VT3Select>},
        {avg::MenuForm::ReturnButton, nullptr},
    };
    StartWithProbeSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        avg::MenuForm* menu = OpenLaidOutMenu();
        ASSERT_NE(menu, nullptr);
        Click(*menu->buttons[c.button]);
        if (c.opened == nullptr) {
            EXPECT_EQ(Active(), unit_);
            continue;
        }
        EXPECT_TRUE(c.opened(Active()));
        EXPECT_EQ(flow_->GetStackCount(), 2);
        EXPECT_EQ(flow_->GetStackedObject(1), menu);
        EXPECT_EQ(menu->GetFlowState(), qel::FlowObject::fosCallOverlay);
        // Esc on the screen comes back to the menu, Esc on the menu to the story.
        Key(qel::KeyEscape);
        EXPECT_EQ(Active(), menu);
        EXPECT_EQ(menu->GetFlowState(), qel::FlowObject::fosRun);
        Key(qel::KeyEscape);
        EXPECT_EQ(Active(), unit_);
    }
}

// Every row of the column is as wide as the column between the cursor places, short caption or
// long: the pointer anywhere on a row highlights that row, and a click there is its click.
TEST_F(MenuTest, AWholeRowTakesThePointerAndTheClick) {
    struct Case {
        int button;
        float at;  // from the row's left edge, in character heights
        bool (*opened)(qel::FlowObject* active);
    } cases[] = {
        {avg::MenuForm::HistoryButton, 3.9f, Shows<avg::HistoryUnit>},
        {avg::MenuForm::ConfigButton, 3.9f, Shows<ProbeSettings>},
        {avg::MenuForm::TitleButton, 0.1f, Shows<avg::VT3Select>},
    };
    StartWithProbeSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        avg::MenuForm* menu = OpenLaidOutMenu();
        ASSERT_NE(menu, nullptr);
        for (avg::VT3Button* button : menu->buttons) EXPECT_EQ(button->GetWidth(), float(4 * F));
        const avg::VT3Button& row = *menu->buttons[c.button];
        const int x = int(row.GetAbsLeft() + c.at * F), y = int(row.GetAbsTop() + F / 2);
        Active()->Proc_MouseMove(x, y, 0);
        EXPECT_TRUE(row.IsFocused());
        Active()->Proc_MouseLeftDown(x, y, 1);
        Active()->Proc_MouseLeftUp(x, y, 0);
        flow_->UpdateState();
        EXPECT_TRUE(c.opened(Active()));
        Key(qel::KeyEscape);
        ASSERT_EQ(Active(), menu);
        // Past the row's end the click is nobody's.
        const int past = int(row.GetAbsLeft() + 4 * F) + 1;
        Active()->Proc_MouseMove(past, y, 0);
        Active()->Proc_MouseLeftDown(past, y, 1);
        Active()->Proc_MouseLeftUp(past, y, 0);
        flow_->UpdateState();
        EXPECT_EQ(Active(), menu);
        Key(qel::KeyEscape);
        EXPECT_EQ(Active(), unit_);
    }
}

TEST_F(MenuTest, WithoutASettingsScreenTheOptionButtonLeavesTheMenuAsItIs) {
    avg::MenuForm* menu = StartWithMenu();
    ASSERT_NE(menu, nullptr);
    Click(*menu->buttons[avg::MenuForm::ConfigButton]);
    EXPECT_EQ(Active(), menu);
    EXPECT_EQ(menu->GetFlowState(), qel::FlowObject::fosNone);
    EXPECT_EQ(menu->next_object, nullptr);
}

TEST_F(MenuTest, AutoPlayClosesTheMenuAndSwitchesTheSetting) {
    Start({{u"main", u"func main() { MSG(\"hello\"); }"}});
    Frame();
    for (bool expected : {true, false}) {
        avg::MenuForm* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        Frame();
        Click(*menu->buttons[avg::MenuForm::AutoPlayButton]);
        EXPECT_EQ(Active(), unit_);
        EXPECT_EQ(avg::ConfigGlobals.audio.auto_continue, expected);
    }
}

// While automatic play is on, "AutoPlay" stands in the top strip of the story, left of the
// quick-save notice; the player's click that ends automatic play takes it away.
TEST_F(MenuTest, AutomaticPlayIsShownOnTheStoryUntilTheClickThatEndsIt) {
    system_texts.push_back(u"AutoPlay\tAuto");
    avg::ConfigGlobals.graphics.end_wait_time = 60.0;
    Start({{u"main", u"func main() { MES(\"one\"); MES(\"two\"); MES(\"three\"); }"}});
    Frame();
    ASSERT_EQ(unit_->state, avg::gsMessage);
    // The brightest red in the caption's place, drawn over black: the top of the canvas, left of its
    // right fifth.
    const auto brightest = [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        unit_->DrawObject();
        const int right = int(qel::test::kCanvasWidth * 0.8f);
        const std::vector<uint8_t> rgba = qel::test::ReadCanvasRGBA(right - 8 * F, 0, 8 * F, 2 * F);
        int best = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) best = std::max(best, int(rgba[i]));
        return best;
    };
    EXPECT_LT(brightest(), 16);

    avg::MenuForm* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    Frame();
    Click(*menu->buttons[avg::MenuForm::AutoPlayButton]);
    ASSERT_TRUE(avg::ConfigGlobals.audio.auto_continue);
    Frame();
    EXPECT_GT(brightest(), 128);

    unit_->Proc_MouseLeftDown(10, 10, 1);
    EXPECT_FALSE(avg::ConfigGlobals.audio.auto_continue);
    Frame();
    EXPECT_LT(brightest(), 16);
}

// The caption lies where no page writes: neither the columns of a vertical page, which start at
// the right three characters down and fill the canvas leftwards, nor the lines and the speaker's
// name of a horizontal page. Nothing of either page is drawn in its place, and no character's
// square meets it.
TEST_F(MenuTest, TheAutomaticPlayCaptionLiesWhereNoPageWrites) {
    // Wide enough to reach over the first column from the canvas's right end.
    for (const char16_t*& line : system_texts)
        if (std::u16string_view(line).substr(0, 9) == u"AutoPlay\t") line = u"AutoPlay\tAutomatic play";
    avg::ConfigGlobals.graphics.end_wait_time = 60.0;
    Start({{u"main", u"func main() { HOLD(); }"}});
    Frame();
    const struct Page {
        const char* what;
        std::u16string text;
        bool vertical;
    } pages[] = {
        {"vertical", std::u16string(200, u'美') + u"%K%O030", true},
        {"horizontal", u"【CH】" + std::u16string(250, u'x') + u"%K%P", false},
    };
    // The brightest red drawn over black in a canvas rectangle.
    const auto brightest = [&](const qel::RectScope& area) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        unit_->DrawObject();
        const std::vector<uint8_t> rgba =
            qel::test::ReadCanvasRGBA(int(area.Left), int(area.Top), int(area.Width), int(area.Height));
        int best = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) best = std::max(best, int(rgba[i]));
        return best;
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.what);
        avg::GameDialogBox& box = *unit_->dialog_box;
        box.MES(page.text.c_str());
        box.FinishTyping(true);
        ASSERT_EQ(box.IsVertical(), page.vertical);
        avg::ConfigGlobals.audio.auto_continue = true;
        Frame();
        const qel::gui::Label& caption = *unit_->auto_play_mark;
        const qel::RectScope place(caption.GetLeft(), caption.GetTop(), caption.GetWidth(), caption.GetHeight());
        ASSERT_GT(place.Width, 0.0f);
        ASSERT_GT(brightest(place), 128) << "the caption is drawn";
        for (int32_t i = 0; i < box.GetLayout().rects.GetCount(); ++i) {
            const qel::RectScope& cell = *box.GetLayout().rects.GetItem(i);
            const float left = float(box.GetOriginX()) + cell.Left, top = float(box.GetOriginY()) + cell.Top;
            const bool apart = left >= place.Left + place.Width || left + cell.Width <= place.Left ||
                               top >= place.Top + place.Height || top + cell.Height <= place.Top;
            ASSERT_TRUE(apart) << "character " << i << " at " << left << ", " << top;
        }
        avg::ConfigGlobals.audio.auto_continue = false;
        Frame();
        EXPECT_LT(brightest(place), 16) << "the page draws under the caption";
    }
}

TEST_F(MenuTest, ThePanelShowsRouteChapterMusicAndProgress) {
    std::u16string script = u"func main() {";
    for (int i = 1; i <= 8; ++i) script += u" MES(\"line " + std::u16string(1, char16_t(u'0' + i)) + u"\");";
    script += u" }";
    struct Case {
        const char* name;
        bool chapter;
        bool music;
        int read;  // -1: no record of the script's messages
        const char16_t* route;
        const char16_t* chapter_text;
        const char16_t* music_text;
        const char16_t* progress;  // null: no progress label
    } cases[] = {
        {"no chapter entry", false, true, 0, u"Route: ", u"Chapter: ", u"Music: Morning Song", u"Read: 0/8(0.00%)"},
        {"everything", true, true, 3, u"Route: West", u"Chapter: The Well", u"Music: Morning Song", u"Read: 3/8(37.50%)"},
        {"no music", true, false, 8, u"Route: West", u"Chapter: The Well", u"Music: ───", u"Read: 8/8(100.00%)"},
        {"no record", true, true, -1, u"Route: West", u"Chapter: The Well", u"Music: Morning Song", nullptr},
    };
    avg::SetMusic(u"bgm01", 1, 0, u"Morning Song");
    Start({{u"main", script}});
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        avg::data::ChapterTable.Clear();
        if (c.chapter) avg::data::SetChapter(u"West", u"The Well", u"main");
        unit_->chapter_title = c.chapter ? u"The Well" : u"";
        // The file is missing: the piece is current all the same.
        if (c.music) avg::PlayMusic(u"bgm01", true);
        else avg::StopMusic();
        if (c.read < 0) unit_->dialog_box->EndScriptHistory();
        for (int i = 1; i <= c.read; ++i) {
            unit_->dialog_box->raw_message = qel::String((u"line " + std::u16string(1, char16_t(u'0' + i))).c_str());
            unit_->dialog_box->MarkMessageRead();
        }
        avg::MenuForm* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Text(menu->route_label->Text.Get()), c.route);
        EXPECT_EQ(Text(menu->chapter_label->Text.Get()), c.chapter_text);
        EXPECT_EQ(Text(menu->music_label->Text.Get()), c.music_text);
        if (c.progress == nullptr) {
            EXPECT_EQ(menu->progress_label, nullptr);
        } else {
            ASSERT_NE(menu->progress_label, nullptr);
            EXPECT_EQ(Text(menu->progress_label->Text.Get()), c.progress);
            EXPECT_EQ(menu->progress_label->GetTop(), float(16 + 6 * F));
        }
        for (qel::gui::Label* label : {menu->route_label, menu->chapter_label, menu->music_label})
            EXPECT_EQ(label->theme[7].b, 1.0f);
        Key(qel::KeyEscape);
    }
    avg::StopMusic();
}

// A called script without a chapter of its own (a flashback) is in its caller's chapter.
TEST_F(MenuTest, ACalledScriptShowsTheRouteAndChapterOfItsCaller) {
    avg::data::SetChapter(u"West", u"The Well", u"main");
    Start({{u"main", u"func main() { EXT_CALLX(\"sub\"); }"}, {u"sub", u"func main() { MSG(\"long ago\"); }"}});
    Frames(4);
    ASSERT_EQ(Text(unit_->script_name), u"sub");
    ASSERT_EQ(unit_->state, avg::gsMessage);
    avg::MenuForm* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Text(menu->route_label->Text.Get()), u"Route: West");
    EXPECT_EQ(Text(menu->chapter_label->Text.Get()), u"Chapter: The Well");
}

TEST_F(MenuTest, ReadingProgressNeedsAPositiveTotal) {
    EXPECT_EQ(Text(avg::FormatReadingProgress(1, 3)), u"1/3(33.33%)");
    EXPECT_EQ(Text(avg::FormatReadingProgress(0, 0)), u"");
    EXPECT_EQ(Text(avg::FormatReadingProgress(-1, -1)), u"");
}

TEST_F(MenuTest, YesReturnsToANewTitleAlone) {
    avg::MenuForm* menu = StartWithMenu(u"func main() { RSET(\"FL_A\", \"5\"); MSG(\"hello\"); }");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(unit_->game_value->GetOperandValue(u"FL_A"), 5);
    avg::PlaySoundEffect(0, u"rainL");
    avg::PlaySoundEffect(1, u"windL");
    ASSERT_NE(avg::GetLoopingSoundEffectName(1), nullptr);
    Click(*menu->buttons[avg::MenuForm::TitleButton]);
    auto* question = ActiveAs<avg::VT3Select>();
    ASSERT_NE(question, nullptr);
    question->back_form->SetSelectObject(question->yes_button);
    question->Proc_KeyDown(qel::KeySpace);
    // The answer came after the form's own return, and the clearing hand-over replaced it.
    EXPECT_EQ(question->GetFlowState(), qel::FlowObject::fosClearReplace);
    EXPECT_EQ(avg::GetLoopingSoundEffectName(0), nullptr);
    EXPECT_EQ(avg::GetLoopingSoundEffectName(1), nullptr);
    EXPECT_EQ(unit_->game_value->GetOperandValue(u"FL_A"), 0);
    flow_->UpdateState();
    EXPECT_NE(ActiveAs<avg::StartMenu>(), nullptr);
    EXPECT_EQ(flow_->GetStackCount(), 0);
    Frame();
    EXPECT_NE(ActiveAs<avg::StartMenu>(), nullptr);
}

TEST_F(MenuTest, CancellingTheTitleQuestionLeavesTheMenuOpen) {
    enum Way { NoButton, Escape, RightButton };
    for (Way way : {NoButton, Escape, RightButton}) {
        SCOPED_TRACE(int(way));
        avg::MenuForm* menu = StartWithMenu();
        ASSERT_NE(menu, nullptr);
        Click(*menu->buttons[avg::MenuForm::TitleButton]);
        auto* question = ActiveAs<avg::VT3Select>();
        ASSERT_NE(question, nullptr);
        if (way == NoButton) {
            Key(qel::KeyEnter);  // the no button has the focus
        } else if (way == Escape) {
            Key(qel::KeyEscape);
        } else {
            RightClick();
        }
        EXPECT_EQ(Active(), menu);
        EXPECT_EQ(flow_->GetStackedObject(0), unit_);
        Frame();
        EXPECT_EQ(Active(), menu);
    }
}

TEST_F(MenuTest, TheSceneDarkensFromTheTopDown) {
    avg::MenuForm* menu = StartWithMenu();
    ASSERT_NE(menu, nullptr);
    const auto draw_over_white = [&] {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        qel::ResetRenderState();
        qel::test::UseCanvas(qel::test::kCanvasWidth, qel::test::kCanvasHeight);
        menu->Draw();
    };
    // The layout frame drew once already: start over from a new menu's value.
    const float before = menu->GetDarkening();
    EXPECT_FLOAT_EQ(before, 0.05f);
    for (int i = 1; i < 17; ++i) draw_over_white();
    EXPECT_FLOAT_EQ(menu->GetDarkening(), 0.85000014f);
    draw_over_white();  // the 18th step draws with the settled value and keeps it
    EXPECT_FLOAT_EQ(menu->GetDarkening(), 0.85000014f);
    EXPECT_NEAR(qel::test::ReadCanvasPixel(400, 0)[0], 255 * 0.15, 2);
    EXPECT_NEAR(qel::test::ReadCanvasPixel(400, 300)[0], 255 * (1 - 0.85 / 2), 2);
    EXPECT_GE(qel::test::ReadCanvasPixel(400, 599)[0], 254);
}

}  // namespace
}  // namespace screen_test
