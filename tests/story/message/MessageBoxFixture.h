#pragma once
// Fixtures for the message box tests: a context (GLTest), a glyph source made in code so that
// the message font's figures are exact, the skin made from default settings with no archives, a
// real script engine under a state control that records the states, and a recorder in place of
// the voice and the stage's mouths. The user folder is a temporary one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SystemPaths.h"
#include "engine/graphics/FontUnit.h"
#include "engine/script/VexaEngine.h"
#include "game/story/Config.h"
#include "game/story/GameDialogBox.h"
#include "game/story/GameStateControl.h"
#include "game/story/MessageSkin.h"
#include "game/story/MsgHistory.h"
#include "game/story/SkipMode.h"
#include "graphics/FakeGlyphSource.h"
#include "support/GLContext.h"
#include "support/TempFolder.h"

namespace message_test {

inline std::u16string Text(const qel::String& text) {
    return text.IsEmpty() ? std::u16string() : std::u16string(text.GetText(), size_t(text.GetLength()));
}

class RecordingControl : public avg::GameStateControl {
public:
    void OnStateChange(avg::GameState value) override { states.push_back(value); }
    void QuickSave() override {}
    void Wait(float) override {}
    std::vector<int> states;
};

class RecordingSpeech : public avg::MessageSpeech {
public:
    double PlayVoice(const qel::String& name) override {
        calls.push_back(u"voice " + Text(name));
        return voice_length;
    }
    void StopVoice() override { calls.push_back(u"stop voice"); }
    int32_t GetCharacterIndex(const char16_t* code) override {
        calls.push_back(u"index " + std::u16string(code));
        return 7;
    }
    void StartMouthAnimation(avg::CharManage*, int32_t index, double seconds) override {
        calls.push_back(u"mouth " + std::u16string(1, char16_t(u'0' + index)));
        mouth_seconds = seconds;
    }
    void StopMouthAnimation(avg::CharManage*) override { calls.push_back(u"stop mouths"); }

    double voice_length = 0;
    double mouth_seconds = -1;
    std::vector<std::u16string> calls;
};

class MessageBoxTest : public qel::test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        const char* home = std::getenv("XDG_DATA_HOME");
        if (home != nullptr) previous_home_ = home;
        had_home_ = home != nullptr;
        setenv("XDG_DATA_HOME", (folder_.Path() / "appdata").c_str(), 1);
        qel::SetSystemString(qel::AppDataFolder, nullptr);
        std::filesystem::create_directories(folder_.Path() / "appdata" / "Larkwood" / "Kestrin" / "History");
        avg::ConfigGlobals = avg::config::Settings();
        avg::SkipMode = false;
        // Latin letters 10 wide, everything from U+0100 up 23 wide.
        for (char16_t c = u'!'; c < 0x7F; ++c) glyphs_.AddGlyph(c, 6, 10, 1, 10, 10);
        for (char16_t c : std::u16string(u"美衣你好…「」")) glyphs_.AddGlyph(c, 18, 18, 1, 18, 23);
        avg::InitMessageSkin();
        control_.vm = qel::CreateVexaEngine();
        box_ = std::make_unique<avg::GameDialogBox>(&control_, control_.vm, nullptr);
        box_->SetSpeech(&speech_);
    }
    void TearDown() override {
        box_.reset();
        avg::FreeMessageSkin();
        avg::SpeakerNames.Clear();
        qel::ClearFontUnits();
        avg::SkipMode = false;
        if (had_home_) setenv("XDG_DATA_HOME", previous_home_.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }

    bool Compile(const std::u16string& script) { return control_.vm->AddScript(script.c_str(), int(script.size())); }

    kestrin_test::TempFolder folder_;
    qel::test::FakeGlyphSource glyphs_;
    RecordingControl control_;
    RecordingSpeech speech_;
    std::unique_ptr<avg::GameDialogBox> box_;

private:
    std::string previous_home_;
    bool had_home_ = false;
};

}  // namespace message_test
