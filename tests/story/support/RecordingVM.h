#pragma once
// A script engine for the managers' tests: a real engine whose pause, resume and stop calls are
// recorded, so a test can tell that a command paused the script and that its end resumed it with
// no function name. Header-only.
#include <memory>
#include <string>
#include <vector>

#include "engine/script/VexaEngine.h"
#include "engine/script/VexaVM.h"

namespace story_test {

class RecordingVM : public qel::VexaVM {
public:
    RecordingVM() : engine_(qel::CreateVexaEngine()) {}

    bool MapHostVariable(const char16_t* declaration, const qel::VexaHostVariable& variable) override {
        return engine_->MapHostVariable(declaration, variable);
    }
    bool MapHostFunction(const char16_t* declaration, const qel::VexaHostFunction& function) override {
        return engine_->MapHostFunction(declaration, function);
    }
    bool AddScript(const char16_t* text, int length) override { return engine_->AddScript(text, length); }
    void Clear() override { calls.push_back(u"Clear"); engine_->Clear(); Sync(); }
    bool Run(const qel::String& name) override { calls.push_back(u"Run " + Text(name)); return Sync(engine_->Run(name)); }
    bool RunFrom(const qel::String& name, const qel::String& label) override {
        return Sync(engine_->RunFrom(name, label));
    }
    bool Resume(const char16_t* name) override {
        calls.push_back(name == nullptr || *name == 0 ? std::u16string(u"Resume") : u"Resume " + std::u16string(name));
        return Sync(engine_->Resume(name));
    }
    void Pause() override { calls.push_back(u"Pause"); engine_->Pause(); Sync(); }
    void Stop() override { calls.push_back(u"Stop"); engine_->Stop(); Sync(); }
    bool Goto(const qel::String& label) override { return Sync(engine_->Goto(label)); }
    bool Start(const qel::String& name, const qel::String& label) override { return Sync(engine_->Start(name, label)); }
    bool GetPosition(qel::String& name, int& index) const override { return engine_->GetPosition(name, index); }
    bool SaveState(qel::Stream& stream) const override { return engine_->SaveState(stream); }
    bool LoadState(qel::Stream& stream) override { return Sync(engine_->LoadState(stream)); }

    // "Run <name>", "Resume" (no name), "Resume <name>", "Pause", "Stop", "Clear", in order.
    std::vector<std::u16string> calls;

private:
    static std::u16string Text(const qel::String& text) {
        return text.IsEmpty() ? std::u16string() : std::u16string(text.GetText(), size_t(text.GetLength()));
    }
    bool Sync(bool result = true) {
        run_state = engine_->run_state;
        return result;
    }

    std::unique_ptr<qel::VexaVM> engine_;
};

}  // namespace story_test
