#pragma once
// The screens over a running story: the screen fixture with a real story unit (scripts from text
// in a "Local.KAR" made in code) as the start object of a flow control, the unit's screens
// installed, the message font made in code, and frames stepped on a clock that moves only when
// told. Input goes to the active flow object as the window delivers it, each event followed by the
// flow control's state step.
#include <functional>
#include <iostream>
#include <memory>

#include "engine/app/FlowControl.h"
#include "engine/app/InputCodes.h"
#include "game/screens/MenuForm.h"
#include "game/screens/StartMenu.h"
#include "game/screens/StartScreenMakers.h"
#include "game/story/GameDialogBox.h"
#include "game/story/GameScreenMakers.h"
#include "game/story/GameUnit.h"
#include "screens/ScreenFixture.h"
#include "story/GameUnitFixture.h"
#include "support/LogRecorder.h"
#include "support/SteppedClock.h"

namespace screen_test {

class StoryScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        avg::MessageFont = std::make_unique<qel::test::CodeFont>();
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& line : log_.Lines()) std::cerr << "log: " << story_test::Utf8(line.text) << "\n";
        flow_.reset();
        avg::ScreenMakers = avg::GameScreenMakers();
        avg::StartScreens = avg::StartScreenMakers();
        avg::MessageFont.reset();
        ScreenTest::TearDown();
    }

    // Opens the archives with the scripts (name without ".CPP", text) and starts a unit on the
    // first one; before_unit, when given, runs before the unit is made.
    void Start(std::initializer_list<std::pair<std::u16string, std::u16string>> scripts,
               const ArchiveFiles& extra_local = {}, const ArchiveFiles& data = {},
               const std::function<void()>& before_unit = nullptr) {
        ArchiveFiles local = extra_local;
        for (const auto& [name, text] : scripts) local.Script(name + u".CPP", text);
        OpenGame(local, data);
        for (const char16_t* line : system_texts) avg::SystemText.AddLine(qel::String(line));
        avg::InstallGameScreens();
        avg::ScreenMakers.start_menu = [] { return static_cast<qel::FlowObject*>(new avg::StartMenu); };
        if (before_unit) before_unit();
        unit_ = new story_test::ProbeUnit;
        unit_->LoadGameScript(qel::String(scripts.begin()->first.c_str()));
        flow_ = std::make_unique<qel::FlowControl>();
        flow_->SetStartObject(unit_);
    }

    // One frame of the main loop: the clock moves, then the update, the state step and the drawing.
    void Frame(double milliseconds = 1000.0 / 60) {
        clock_.AdvanceMilliseconds(milliseconds);
        flow_->Update();
        flow_->UpdateState();
        if (flow_->GetActiveObject() != nullptr) flow_->Draw();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    qel::FlowObject* Active() const { return flow_->GetActiveObject(); }
    template <class Screen>
    Screen* ActiveAs() const {
        return dynamic_cast<Screen*>(flow_->GetActiveObject());
    }

    void Key(int key) {
        ASSERT_NE(Active(), nullptr);
        Active()->Proc_KeyDown(key);
        flow_->UpdateState();
    }
    void RightClick() {
        ASSERT_NE(Active(), nullptr);
        Active()->Proc_MouseRightDown(400, 300, 0);
        flow_->UpdateState();
    }
    // A press and release at the middle of the widget, in canvas coordinates.
    void Click(const qel::GUIObject& widget) {
        ASSERT_NE(Active(), nullptr);
        const int x = int(widget.GetAbsLeft() + widget.GetWidth() / 2);
        const int y = int(widget.GetAbsTop() + widget.GetHeight() / 2);
        Active()->Proc_MouseMove(x, y, 0);
        Active()->Proc_MouseLeftDown(x, y, 1);
        Active()->Proc_MouseLeftUp(x, y, 0);
        flow_->UpdateState();
    }

    // Esc over the story: the menu, which the flow control has made active.
    avg::MenuForm* OpenMenu() {
        Key(qel::KeyEscape);
        return ActiveAs<avg::MenuForm>();
    }

    // Lines of the system text table ("key\ttext"), which the archives' opening reloads.
    std::vector<const char16_t*> system_texts;

    qel::test::SteppedClock clock_;
    qel::test::LogRecorder log_;
    std::unique_ptr<qel::FlowControl> flow_;
    story_test::ProbeUnit* unit_ = nullptr;  // owned by the flow control
};

}  // namespace screen_test
