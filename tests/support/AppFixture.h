#pragma once
// A started application for tests of the window and of the input: the minimal start-up over a
// description the test fills, with the program's Plug-Ins folder, and a screen that journals the
// input it receives and ends the run when asked. Header-only; needs a display
// (KESTRIN_PLUGIN_DIR names the Plug-Ins folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/FlowControl.h"
#include "engine/app/GameApplication.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/WindowMessages.h"

namespace qel::test {

class InputJournalFlow : public FlowObject {
public:
    explicit InputJournalFlow(std::vector<std::string>* journal) : journal_(journal) {}

    void Update() override {
        ++updates;
        if (on_update) on_update(updates);
        // A run that nothing else ends stops after a while, so that a test cannot hang.
        if (updates >= 2000) flow_state = fosExit;
    }
    void Draw() override {
        ++draws;
        if (on_draw) on_draw();
    }
    bool IsStill() override { return still; }
    bool Proc_MouseMove(int x, int y, uint32_t state) override { return Mouse("move", x, y, state, take_moves); }
    bool Proc_MouseWheel(int x, int y, int delta) override { return Mouse("wheel", x, y, static_cast<uint32_t>(delta), true); }
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override { return Mouse("left down", x, y, state, true); }
    bool Proc_MouseLeftUp(int x, int y, uint32_t state) override { return Mouse("left up", x, y, state, true); }
    bool Proc_MouseLeftDoubleClick(int x, int y, uint32_t state) override { return Mouse("left double", x, y, state, true); }
    bool Proc_MouseRightDown(int x, int y, uint32_t state) override { return Mouse("right down", x, y, state, true); }
    bool Proc_MouseRightUp(int x, int y, uint32_t state) override { return Mouse("right up", x, y, state, true); }
    bool Proc_MouseMidUp(int x, int y, uint32_t state) override { return Mouse("mid up", x, y, state, true); }
    bool Proc_KeyDown(int key) override { return Code("key down", key); }
    bool Proc_KeyPress(int key) override { return Code("key press", key); }
    bool Proc_KeyUp(int key) override { return Code("key up", key); }
    bool Proc_JoystickDown(int button) override { return Code("joystick down", button); }
    bool Proc_JoystickUp(int button) override { return Code("joystick up", button); }
    bool Proc_Char(char16_t character) override { return Code("char", character); }

    int updates = 0;
    int draws = 0;
    bool take_moves = true;
    bool still = false;  // answers that it draws what it drew the frame before
    std::function<void(int update)> on_update;
    std::function<void()> on_draw;  // paints the frame (nothing by default)

private:
    bool Mouse(const char* what, int x, int y, uint32_t state, bool taken) {
        char text[96];
        std::snprintf(text, sizeof text, "%s %d,%d %#x", what, x, y, state);
        journal_->push_back(text);
        return taken;
    }
    bool Code(const char* what, int code) {
        journal_->push_back(std::string(what) + " " + std::to_string(code));
        return true;
    }
    std::vector<std::string>* journal_;
};

class StartedApplication : public ::testing::Test {
protected:
    StartedApplication() {
        SetSystemString(PlugInsFolder, platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
        info.run_mode = 2;
        info.info.game_name = u"窗口测试";
        platform::ClearWindowMessages();
    }
    ~StartedApplication() override {
        std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
        std::filesystem::remove(program.parent_path() / (program.stem().string() + ".Loginfo"));
    }
    // Starts the engine and makes a journalling screen the active one.
    bool Start() {
        if (!StartEngine(&info)) return false;
        NewScreen();
        return true;
    }
    // A new journalling screen after a run, which deleted the last one.
    void NewScreen() {
        flow = new InputJournalFlow(&journal);
        SetStartFlowObject(flow);
        GetFlowControl()->flow_state = FlowObject::fosRun;
    }
    GLWindow* Window() const { return GetMainWindow(); }
    // The journal lines that begin with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : journal)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

    std::vector<std::string> journal;
    SystemInitInfo info;
    GameApplication app;
    InputJournalFlow* flow = nullptr;  // owned by the flow control
};

}  // namespace qel::test
