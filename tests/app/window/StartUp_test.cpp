#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/FlowControl.h"
#include "engine/app/GameApplication.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/SystemPaths.h"
#include "engine/graphics/RenderState.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/WindowMessages.h"
#include "support/LogRecorder.h"
#include "support/TempFolder.h"

using namespace qel;

namespace {

// A screen that counts its draws into a number that outlives it (the run deletes it), says in the
// log when it goes, and ends the run after a number of updates.
class CountingScreen : public FlowObject {
public:
    CountingScreen(int last_update, int* draws, int* updates = nullptr)
        : last_update_(last_update), draws_(draws), updates_(updates != nullptr ? updates : &own_updates_) {}
    ~CountingScreen() override { LogInfo(u"screen gone"); }
    void Update() override {
        if (++*updates_ >= last_update_) flow_state = fosExit;
    }
    void Draw() override { ++*draws_; }

private:
    int own_updates_ = 0;
    int last_update_;
    int* draws_;
    int* updates_;
};

class StartUp : public ::testing::Test {
protected:
    StartUp() {
        app = std::make_unique<GameApplication>();
        UsePlugIns(KESTRIN_PLUGIN_DIR);
        info.run_mode = 2;
        info.graphics.screen_width = 320;
        info.graphics.screen_height = 240;
        info.graphics.frame_rate = 30;
        platform::ClearWindowMessages();
        log = std::make_unique<test::LogRecorder>();
    }
    ~StartUp() override {
        app.reset();
        log.reset();
        std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
        std::filesystem::remove(program.parent_path() / (program.stem().string() + ".Loginfo"));
    }
    static void UsePlugIns(const std::filesystem::path& folder) {
        SetSystemString(PlugInsFolder, platform::ToEnginePath(folder.string()).c_str());
    }
    // A Plug-Ins folder that holds only the named plug-ins of the build's.
    void UseOnlyPlugIns(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            std::filesystem::create_symlink(std::filesystem::path(KESTRIN_PLUGIN_DIR) / (name + ".DLL"),
                                            plug_ins.Path() / (name + ".DLL"));
        UsePlugIns(plug_ins.Path());
    }
    // The recorded info and error lines, in the order they were written.
    std::vector<std::u16string> Lines() const {
        std::vector<std::u16string> lines;
        for (const test::LogRecorder::Line& line : log->Lines())
            if (line.kind == test::LogRecorder::Kind::Info || line.kind == test::LogRecorder::Kind::Error)
                lines.push_back(line.text);
        return lines;
    }
    // The first of the prefixes that does not begin a line after the line of the one before it;
    // empty when all are there in that order.
    std::u16string MissingInOrder(const std::vector<std::u16string>& prefixes) const {
        std::vector<std::u16string> lines = Lines();
        std::size_t at = 0;
        for (const std::u16string& prefix : prefixes) {
            while (at < lines.size() && lines[at].rfind(prefix, 0) != 0) ++at;
            if (at == lines.size()) return prefix;
            ++at;
        }
        return {};
    }
    static bool SoftwareRenderer() {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        return renderer != nullptr && (std::string(renderer).find("llvmpipe") != std::string::npos ||
                                       std::string(renderer).find("softpipe") != std::string::npos);
    }

    kestrin_test::TempFolder plug_ins;
    SystemInitInfo info;
    std::unique_ptr<GameApplication> app;
    std::unique_ptr<test::LogRecorder> log;
};

TEST_F(StartUp, BringsTheSystemsUpInTheirOrderWithAndWithoutTheGUI) {
    struct Case {
        bool use_gui;
        bool create_default_font;
        std::vector<std::u16string> tail;
    } cases[] = {
        {false, false, {u"不创建缺省字体！", u"不使用GUI系统！"}},
        // The font comes with the GUI; the skin archive is missing, which stops nothing.
        {true, false, {u"初始化GUI失败！"}},
        {false, true, {u"不使用GUI系统！"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use_gui ? "gui" : c.create_default_font ? "font" : "neither");
        log->Clear();
        info.graphics.gui.use_gui = c.use_gui;
        info.graphics.font.create_default_font = c.create_default_font;
        ASSERT_TRUE(StartEngine(&info));
        std::vector<std::u16string> order = {u"OpenGL 初始化完成！", u"加载插件<Vantor>", u"显卡OpenGL兼容性检测完毕！",
                                             u"OpenGL 信息:"};
        if (SoftwareRenderer()) order.push_back(u"您的显卡或驱动程序不支持OpenGL硬件加速");
        order.insert(order.end(), {u"使用高质量贴图压缩！", u"初始化OpenAL完成！",
                                   u"OpenAL 信息:"});
        order.insert(order.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(MissingInOrder(order), u"");
        EXPECT_EQ(log->Has(u"不创建缺省字体！"), !c.use_gui && !c.create_default_font);
        EXPECT_EQ(log->Has(u"不使用GUI系统！"), !c.use_gui);
        const bool font = c.use_gui || c.create_default_font;
        EXPECT_EQ(GetDefaultFont() != nullptr, font);
        EXPECT_EQ(GetDefaultFont(), app->GetDefaultFont());

        EXPECT_EQ(app->GetRunMode(), 2);
        EXPECT_EQ(app->GetFrameRate(), 30u);
        EXPECT_EQ(GetCanvasWidth(), 320);
        EXPECT_EQ(GetCanvasHeight(), 240);
        // The projection maps the client area: x from 0 to the width spans the unit square twice.
        float projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        EXPECT_FLOAT_EQ(projection[0], 2.0f / static_cast<float>(GetWindowWidth()));
        ASSERT_NE(GetFlowControl(), nullptr);
        app->Shutdown();
        EXPECT_EQ(GetDefaultFont(), nullptr);
        EXPECT_EQ(GetMainWindow(), nullptr);
    }
}

TEST_F(StartUp, RunModeFiveRoutesNoInputThroughTheFlowControl) {
    for (int mode : {2, 5}) {
        SCOPED_TRACE(mode);
        info.run_mode = mode;
        ASSERT_TRUE(StartEngine(&info));
        EXPECT_EQ(static_cast<bool>(GetFlowControl()->OnChange), mode != 5);
        app->Shutdown();
    }
}

TEST_F(StartUp, TheStartUpPlugInIsOptionalTheInputPlugInIsNot) {
    struct Case {
        std::vector<std::string> plug_ins;
        bool started;
    } cases[] = {
        // The input plug-in stays loaded once it was found, so the folder without it comes first.
        {{}, false},
        {{"Keyboard.DirectInput"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plug_ins.size());
        log->Clear();
        UseOnlyPlugIns(c.plug_ins);
        EXPECT_EQ(StartEngine(&info), c.started);
        // Without the start-up plug-in the start-up goes on to the input plug-in.
        EXPECT_TRUE(log->Has(u"显卡OpenGL兼容性检测完毕！"));
        std::vector<std::u16string> errors = log->Errors();
        EXPECT_EQ(!errors.empty() && errors.back() == u"游戏工程初始化失败！", !c.started);
        // The sound comes after the input plug-in: a start-up that ended before it has no sound
        // and writes nothing of it, neither its start nor its end.
        EXPECT_EQ(log->Has(u"初始化OpenAL完成！"), c.started);
        // The half-done start-up goes down like a whole one.
        app->Shutdown();
        EXPECT_EQ(log->Has(u"关闭OpenAL完成！"), c.started);
        EXPECT_EQ(GetMainWindow(), nullptr);
        std::filesystem::remove_all(plug_ins.Path());
        std::filesystem::create_directories(plug_ins.Path());
    }
}

TEST_F(StartUp, ShutDownRunsInReverseAndTheLogClosesBeforeThePlugInsGo) {
    info.graphics.gui.use_gui = true;
    ASSERT_TRUE(StartEngine(&info));
    int draws = 0;
    SetStartFlowObject(new CountingScreen(1000, &draws));
    log->Clear();
    app.reset();
    EXPECT_EQ(MissingInOrder({u"screen gone", u"关闭OpenAL完成！", u"关闭OpenGL完成！", u"关闭窗口！"}), u"");
    EXPECT_EQ(GetApplication(), nullptr);
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(GetDefaultFont(), nullptr);
    // The plug-ins were unloaded after the log closed, so none of their release lines was written.
    for (const std::u16string& line : Lines()) EXPECT_EQ(line.find(u"释放插件<Keyboard.DirectInput>"), line.npos);
}

TEST_F(StartUp, QuitAfterFramesEndsTheRunAfterThatManySwaps) {
    struct Case {
        const char* setting;
        int draws;
    } cases[] = {
        {"3", 3},
        // Not a positive count: the screen ends the run by itself at its tenth update, before drawing.
        {"0", 9},
        {"3 frames", 9},
        {"-2", 9},
    };
    // Frames are drawn and swapped also while another window of the X server has the focus.
    info.no_draw_inactive = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        setenv("KESTRIN_QUIT_AFTER_FRAMES", c.setting, 1);
        ASSERT_TRUE(StartEngine(&info));
        unsetenv("KESTRIN_QUIT_AFTER_FRAMES");
        int draws = 0;
        SetStartFlowObject(new CountingScreen(10, &draws));
        GetFlowControl()->flow_state = FlowObject::fosRun;
        RunMainLoop();
        EXPECT_EQ(draws, c.draws);
        app->Shutdown();
        platform::ClearWindowMessages();
    }
}

// A screen whose window has lost the focus to another window (through the callback the window's
// activation message calls) at every update, whatever focus the X server gives it meanwhile.
class UnfocusedScreen : public CountingScreen {
public:
    using CountingScreen::CountingScreen;
    void Update() override {
        GetApplication()->OnWindowActivate(false);
        CountingScreen::Update();
    }
};

// A window without the focus is not drawn (the default, no_draw_inactive): the limit counts the
// turns of the loop all the same, in every mode that has a loop, also where the loop waits for a
// message while the window is inactive (wait_inactive) and none comes. The screen would end the
// run at its 200th update: a run that ignored the limit ends there, not in a hang.
TEST_F(StartUp, QuitAfterFramesEndsARunWhoseWindowIsNotDrawn) {
    info.no_draw_inactive = true;
    info.graphics.frame_rate = 200;
    for (bool wait : {false, true}) {
        for (int mode : {1, 2, 3, 5}) {
            SCOPED_TRACE(std::to_string(mode) + (wait ? ", waiting while inactive" : ""));
            info.run_mode = mode;
            info.wait_inactive = wait;
            setenv("KESTRIN_QUIT_AFTER_FRAMES", "5", 1);
            ASSERT_TRUE(StartEngine(&info));
            unsetenv("KESTRIN_QUIT_AFTER_FRAMES");
            int draws = 0, updates = 0;
            SetStartFlowObject(new UnfocusedScreen(200, &draws, &updates));
            GetFlowControl()->flow_state = FlowObject::fosRun;
            RunMainLoop();
            EXPECT_FALSE(app->IsActive());
            EXPECT_EQ(updates, 5);
            // Run mode 3 draws whatever the focus; the others only the frame that shows the window
            // again once the X server exposes it.
            if (mode == 3) EXPECT_EQ(draws, 5);
            else EXPECT_LE(draws, 1);
            app->Shutdown();
            platform::ClearWindowMessages();
        }
    }
}

}  // namespace
