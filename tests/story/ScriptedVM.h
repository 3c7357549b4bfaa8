#pragma once
// A script engine for the stage tests, with no engine behind it: it records every binding and counts Pause and Resume. A
// test may queue host calls that Resume runs, one per resume, as the story's next commands after
// a completion callback let it go on. Header-only.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/String.h"
#include "engine/script/VexaVM.h"

namespace story_test {

class ScriptedVM : public qel::VexaVM {
public:
    bool MapHostVariable(const char16_t* declaration, const qel::VexaHostVariable&) override {
        variables.emplace_back(declaration);
        return true;
    }
    bool MapHostFunction(const char16_t* declaration, const qel::VexaHostFunction&) override {
        declarations.emplace_back(declaration);
        return true;
    }
    bool AddScript(const char16_t*, int) override { return false; }
    void Clear() override {}
    bool Run(const qel::String&) override { return false; }
    bool RunFrom(const qel::String&, const qel::String&) override { return false; }
    bool Resume(const char16_t* func_name) override {
        ++resumes;
        if (func_name != nullptr && func_name[0] != 0) named_resumes.emplace_back(func_name);
        run_state = qel::VexaRunState_Running;
        if (!on_resume.empty()) {
            std::function<void()> next = std::move(on_resume.front());
            on_resume.pop_front();
            next();
        }
        return true;
    }
    void Pause() override {
        ++pauses;
        run_state = qel::VexaRunState_Paused;
    }
    void Stop() override { run_state = qel::VexaRunState_Stopped; }
    bool Goto(const qel::String&) override { return false; }
    bool Start(const qel::String&, const qel::String&) override { return false; }
    bool GetPosition(qel::String&, int&) const override { return false; }
    bool SaveState(qel::Stream&) const override { return false; }
    bool LoadState(qel::Stream&) override { return false; }

    bool IsPaused() const { return run_state == qel::VexaRunState_Paused; }

    std::vector<std::u16string> declarations;
    std::vector<std::u16string> variables;
    std::vector<std::u16string> named_resumes;  // resumes given a function name (none expected)
    int pauses = 0;
    int resumes = 0;
    // Each resume runs the first of these, as the script's next commands.
    std::deque<std::function<void()>> on_resume;
};

}  // namespace story_test
