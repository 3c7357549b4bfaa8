// The story stands under the in-game menu and the message log and goes on once the screen closes:
// what its script does then (the end of the game, a jump to another script, a pop-up) follows,
// and the stacked screens go with the story on a load or a title return.
#include <GL/glew.h>

#include "engine/gui/ScrollBox.h"
#include "game/screens/HistoryUnit.h"
#include "game/screens/RecordScreens.h"
#include "game/screens/RecordUnit.h"
#include "game/screens/VT3Button.h"
#include "game/screens/VT3Select.h"
#include "game/story/SaveGame.h"
#include "screens/StoryScreenFixture.h"

namespace screen_test {
namespace {

using story_test::Text;

// Adds, on top of the story fixture, the system texts that the menu, the message log and the title
// question look up by key.
class StoryBehindScreensTest : public StoryScreenTest {
protected:
    void SetUp() override {
        StoryScreenTest::SetUp();
        // Each line is "key\ttext". Start adds these lines only after the archives open, because
        // opening the archives reloads the table.
        system_texts = {u"MessageLog\tLog", u"LoadRecord\tLoad", u"MainMenu\tTitle", u"ReturnMainMenu\tYes",
                        u"ReturnGame\tNo"};
    }

    // Opens the screen over the story the way the player does.
    qel::FlowObject* Cover(bool menu) {
        // Key already runs the flow control's state step, so the menu is active as soon as Esc has
        // been handled.
        if (menu) {
            Key(qel::KeyEscape);
            return ActiveAs<avg::MenuForm>();
        }
        // A wheel turn of 120 at the canvas centre, followed by the state step that makes the
        // message log active.
        Active()->Proc_MouseWheel(400, 300, 120);
        flow_->UpdateState();
        return ActiveAs<avg::HistoryUnit>();
    }
};

TEST_F(StoryBehindScreensTest, TheStoryStandsUnderAScreenAndGoesOnOnceItCloses) {
    enum Ending { TheEnd, Jump, PopUp };
    struct Case {
        const char* name;
        Ending ending;
        const char16_t* command;
    } cases[] = {
        {"GameEnd", TheEnd, u"GameEnd();"},
        {"EXT_GOTO", Jump, u"EXT_GOTO(\"next\");"},
        {"PopupForm", PopUp, u"PopupForm(\"A note\"); MSG(\"after\");"},
    };
    // Each of the three endings runs under each of the two screens, which makes six runs. Each run
    // has its own Start and ends by closing the archives.
    for (bool menu : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(menu ? "menu, " : "history, ") + c.name);
            // The background fades in over 1.0 second, and the ending command runs only after the
            // fade; the "next" script is there for the jump.
            Start({{u"main", u"func main() { FadeBackground(0, \"BG\", 1.0); " + std::u16string(c.command) + u" }"},
                   {u"next", u"func main() { MES(\"next\"); }"}});
            // One frame is enough for the unit to start the fade.
            Frame();
            ASSERT_EQ(unit_->GetState(), avg::gsBackground);
            qel::FlowObject* screen = Cover(menu);
            ASSERT_NE(screen, nullptr);
            // The fade stands under the screen, and the script with it; the screen stays.
            Frames(90);
            EXPECT_EQ(Active(), screen);
            // The screen was called over the unit, so the unit sits at the bottom of the stack.
            EXPECT_EQ(flow_->GetStackedObject(0), unit_);
            EXPECT_EQ(unit_->GetState(), avg::gsBackground);

            // The rest of the fade, then what follows it (a jump fades the story out over 3
            // seconds first).
            Key(qel::KeyEscape);
            // 50 frames make about 0.83 s, so the fade has resumed from where it stopped and is
            // still running.
            Frames(50);
            EXPECT_EQ(Active(), unit_);
            EXPECT_EQ(unit_->GetState(), avg::gsBackground);
            // 10 frames bring the fade to 60 frames, which is one second. Then come 180 frames for
            // the three-second fade-out of a jump, and 10 frames to spare: 200 frames in all.
            Frames(10 + 3 * 60 + 10);
            switch (c.ending) {
                case TheEnd:
                    // The end of the game clears the stack and leaves the start menu as the active
                    // object.
                    EXPECT_NE(ActiveAs<avg::StartMenu>(), nullptr);
                    EXPECT_EQ(flow_->GetStackCount(), 0);
                    break;
                case Jump: {
                    // The jump replaces the unit with a new one on the "next" script, and that
                    // script's message is already shown.
                    auto* next = ActiveAs<avg::GameUnit>();
                    ASSERT_NE(next, nullptr);
                    EXPECT_EQ(Text(next->script_name), u"next");
                    EXPECT_EQ(Text(next->dialog_box->raw_message), u"next");
                    EXPECT_EQ(flow_->GetStackCount(), 0);
                    break;
                }
                case PopUp: {
                    // The pop-up is called over the unit, so the unit stays stacked under it until
                    // the button is clicked.
                    auto* form = ActiveAs<avg::PopForm>();
                    ASSERT_NE(form, nullptr);
                    EXPECT_EQ(flow_->GetStackedObject(0), unit_);
                    form->button->OnClick(form->button);
                    Frame();
                    EXPECT_EQ(Active(), unit_);
                    break;
                }
            }
            // Dropping the flow control and closing the archives lets the next run's Start open
            // everything fresh.
            flow_.reset();
            avg::CloseArchives();
        }
    }
}

TEST_F(StoryBehindScreensTest, ALoadFromTheMenuReplacesTheStoryAndItsScreens) {
    Start({{u"main", u"func main() { MSG(\"first\"); }"}, {u"other", u"func main() { MES(\"loaded\"); }"}});
    Frame();
    {
        // A separate unit on "other" is saved to slot 1. The block ends before the menu opens, so
        // that unit is destroyed first.
        avg::GameUnit saved;
        saved.LoadGameScript(qel::String(u"other"));
        ASSERT_TRUE(avg::SaveGame(saved, avg::RecordUnit::SlotName(1), false, false));
    }
    // Cover already returns the menu through ActiveAs, so the cast here only gives the pointer its
    // type.
    avg::MenuForm* menu = Cover(true) != nullptr ? ActiveAs<avg::MenuForm>() : nullptr;
    ASSERT_NE(menu, nullptr);
    Frame();
    Click(*menu->buttons[avg::MenuForm::LoadButton]);
    auto* load = ActiveAs<avg::LoadRecordUnit>();
    ASSERT_NE(load, nullptr);
    // The scroll box can hold objects that are not record buttons, so the loop takes the first one
    // that is.
    avg::RecordButton* first = nullptr;
    for (int32_t i = 0; i < load->scroll_box->GetObjects().GetCount() && first == nullptr; ++i)
        first = dynamic_cast<avg::RecordButton*>(load->scroll_box->GetObjects().GetObject(i));
    ASSERT_NE(first, nullptr);
    // Selecting slot 1 loads the save. The state step after it makes the loaded unit active.
    load->SelectRecord(first, 1);
    flow_->UpdateState();
    auto* loaded = ActiveAs<avg::GameUnit>();
    ASSERT_NE(loaded, nullptr);
    // The load replaces the old unit, the menu and the load screen, so no screen is left on the
    // stack.
    EXPECT_EQ(flow_->GetStackCount(), 0);
    EXPECT_EQ(Text(loaded->script_name), u"other");
    // The loaded script needs two frames to put its message in the dialog box.
    Frames(2);
    EXPECT_EQ(Text(loaded->dialog_box->raw_message), u"loaded");
}

TEST_F(StoryBehindScreensTest, TheTitleReturnTakesTheMenuAndTheStoryAfterAMessageLogVisit) {
    Start({{u"main", u"func main() { MES(\"one\"); }"}});
    Frame();
    auto* menu = static_cast<avg::MenuForm*>(Cover(true));
    ASSERT_NE(menu, nullptr);
    menu->flow_control = flow_.get();
    Frame();
    // The log is called over the menu, so Esc in the log returns to the menu and not to the story.
    Click(*menu->buttons[avg::MenuForm::HistoryButton]);
    ASSERT_NE(ActiveAs<avg::HistoryUnit>(), nullptr);
    Frames(2);
    Key(qel::KeyEscape);
    ASSERT_EQ(Active(), menu);
    Click(*menu->buttons[avg::MenuForm::TitleButton]);
    auto* question = ActiveAs<avg::VT3Select>();
    ASSERT_NE(question, nullptr);
    // Answering yes to the title question, then one frame, removes the menu and the story together
    // and leaves an empty stack.
    question->yes_button->OnClick(question->yes_button);
    Frame();
    EXPECT_NE(ActiveAs<avg::StartMenu>(), nullptr);
    EXPECT_EQ(flow_->GetStackCount(), 0);
}

}  // namespace
}  // namespace screen_test
