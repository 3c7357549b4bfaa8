#pragma once
// The story unit under test: scripts from text in a "Local.KAR" made in code, a flow control with
// the unit active, frames stepped on a clock that moves only when told, and test commands that
// follow the wait-state protocol where the stage managers' commands will:
//   MSG(text)  shows a message: the box's last message, state 4, the engine paused;
//   HOLD()     pauses the engine and sets no state;
//   AGAIN(label) jumps to the label and runs the story on from there inside the command.
// Header-only.
#include <iostream>
#include <memory>

#include "engine/app/FlowControl.h"
#include "engine/script/VexaVM.h"
#include "game/story/GameDialogBox.h"
#include "game/story/GameScreenMakers.h"
#include "game/story/GameUnit.h"
#include "game/story/GameValue.h"
#include "StoryFixture.h"
#include "support/LogRecorder.h"
#include "support/SteppedClock.h"

namespace story_test {

// A unit that remembers what its quick saves saw.
class ProbeUnit : public avg::GameUnit {
public:
    ProbeUnit() { BindTestCommands(); }

    void QuickSave() override {
        qel::String function;
        int index = 0;
        saves.push_back({Text(script_name), script_stack.GetCount(), vm->GetPosition(function, index)});
        if (write_quick_saves) avg::GameUnit::QuickSave();
    }

    void MSG(const char16_t* text) {
        dialog_box->raw_message = text;
        vm->Pause();
        SetState(avg::gsMessage);
    }
    void HOLD() { vm->Pause(); }
    void AGAIN(const char16_t* label) {
        if (vm->Goto(qel::String(label))) ResumeStory(vm);
    }

    struct Save {
        std::u16string script;
        int callers;
        bool engine_has_frame;
    };
    std::vector<Save> saves;
    // The quick saves also write "LastGame".
    bool write_quick_saves = false;

private:
    void BindTestCommands() {
        vm->MapMemberFunction(u"void MSG(string)", this, &ProbeUnit::MSG);
        vm->MapMemberFunction(u"void HOLD()", this, &ProbeUnit::HOLD);
        vm->MapMemberFunction(u"void AGAIN(string)", this, &ProbeUnit::AGAIN);
    }
};

inline std::string Utf8(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        if (unit < 0x80) {
            bytes += char(unit);
        } else if (unit < 0x800) {
            bytes += char(0xC0 | (unit >> 6));
            bytes += char(0x80 | (unit & 0x3F));
        } else {
            bytes += char(0xE0 | (unit >> 12));
            bytes += char(0x80 | ((unit >> 6) & 0x3F));
            bytes += char(0x80 | (unit & 0x3F));
        }
    }
    return bytes;
}

class GameUnitTest : public StoryTest {
protected:
    void TearDown() override {
        // The log tells why a script did not run as the test expected.
        if (HasFailure())
            for (const auto& line : log_.Lines()) std::cerr << "log: " << Utf8(line.text) << "\n";
        flow_.reset();
        avg::ScreenMakers = avg::GameScreenMakers();
        StoryTest::TearDown();
    }

    // Opens the archives with the scripts (name without ".CPP", text) and starts the unit on the
    // first one; the extra files go into the local archive, the data files into the data archive.
    void Start(std::initializer_list<std::pair<std::u16string, std::u16string>> scripts,
               const ArchiveFiles& extra = {}, const ArchiveFiles& data = {}) {
        ArchiveFiles local = extra;
        for (const auto& [name, text] : scripts) local.Script(name + u".CPP", text);
        OpenGame(local, data);
        unit_ = new ProbeUnit;
        unit_->LoadGameScript(qel::String(scripts.begin()->first.c_str()));
        flow_ = std::make_unique<qel::FlowControl>();
        flow_->SetStartObject(unit_);
    }

    // One frame of the main loop: the clock moves, then the update and the state step.
    void Frame(double milliseconds = 1000.0 / 60) {
        clock_.AdvanceMilliseconds(milliseconds);
        flow_->Update();
        flow_->UpdateState();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    // The active unit (the flow control may have replaced the first one); the first one while a
    // screen it called is active.
    avg::GameUnit* Unit() const {
        auto* active = dynamic_cast<avg::GameUnit*>(flow_->GetActiveObject());
        return active != nullptr ? active : unit_;
    }
    int Var(const char16_t* name) const { return Unit()->game_value->GetOperandValue(name); }
    std::u16string Message() const { return Text(Unit()->dialog_box->raw_message); }

    qel::test::SteppedClock clock_;
    qel::test::LogRecorder log_;
    std::unique_ptr<qel::FlowControl> flow_;
    ProbeUnit* unit_ = nullptr;  // owned by the flow control
};

}  // namespace story_test
