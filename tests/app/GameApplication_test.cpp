#include "engine/app/GameApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/FlowControl.h"
#include "engine/app/FlowObject.h"
#include "engine/platform/Environment.h"
#include "engine/platform/WindowMessages.h"
#include "support/LogRecorder.h"
#include "support/SteppedClock.h"

using namespace qel;

namespace {

// A screen that counts its updates and draws, spends time on the stepped clock, and runs a step
// of the test's on its n-th update.
class ProbeFlow : public FlowObject {
public:
    ProbeFlow(test::SteppedClock* clock, std::vector<std::string>* journal, std::string tag)
        : clock_(clock), journal_(journal), tag_(std::move(tag)) {}
    ~ProbeFlow() override { journal_->push_back(tag_ + ":destroyed"); }

    void Update() override {
        ++updates;
        journal_->push_back(tag_ + ":update");
        if (clock_ != nullptr) clock_->AdvanceMilliseconds(update_milliseconds);
        if (on_update) on_update(updates);
    }
    void Draw() override {
        ++draws;
        if (draw_count != nullptr) ++*draw_count;
        journal_->push_back(tag_ + ":draw");
        if (clock_ != nullptr) clock_->AdvanceMilliseconds(draw_milliseconds);
    }
    bool Proc_KeyDown(int key) override {
        journal_->push_back(tag_ + ":key " + std::to_string(key));
        return true;
    }

    int updates = 0;
    int draws = 0;
    int* draw_count = nullptr;  // outlives the probe
    double update_milliseconds = 0;
    double draw_milliseconds = 0;
    std::function<void(int update)> on_update;

private:
    test::SteppedClock* clock_;
    std::vector<std::string>* journal_;
    std::string tag_;
};

// First of the file's tests, so that no window came before. The window class is in the
// environment once the application exists, before its start-up begins the sound's thread (which
// reads the environment): nothing writes it while that thread runs.
TEST(Application, TheWindowClassIsNamedBeforeTheStartUpBeginsAThread) {
    if (platform::GetEnvironment("SDL_VIDEO_X11_WMCLASS")) GTEST_SKIP() << "named by the environment";
    GameApplication app;
    EXPECT_EQ(platform::GetEnvironment("SDL_VIDEO_X11_WMCLASS").value_or(""), "TALVOv18 Window Class");
}

class MainLoop : public ::testing::Test {
protected:
    MainLoop() {
        app.CreateFlowControl();
        app.SetFrameRate(60);
        app.SetRunMode(2);
        app.no_draw_inactive = true;
        app.wait_inactive = false;
        platform::ClearWindowMessages();
    }
    ~MainLoop() override {
        platform::ClearWindowMessages();
        std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
        std::filesystem::remove(program.parent_path() / (program.stem().string() + ".Loginfo"));
    }
    // A started screen that ends the run (flow state 7) on its update number `last`.
    ProbeFlow* Start(int last, double update_milliseconds) {
        auto* flow = new ProbeFlow(&clock, &journal, "a");
        flow->update_milliseconds = update_milliseconds;
        flow->on_update = [flow, last](int update) {
            if (update == last) flow->flow_state = FlowObject::fosExit;
        };
        SetStartFlowObject(flow);
        // The flow control's own state stays 7 after a run that ended.
        app.GetFlowControl()->flow_state = FlowObject::fosRun;
        return flow;
    }

    // The journal and the clock outlive the application, whose flow control deletes the probes.
    std::vector<std::string> journal;
    test::SteppedClock clock;
    GameApplication app;
    test::LogRecorder log;
};

TEST_F(MainLoop, EachRunModePacesItsPassesAsItShould) {
    struct Case {
        int mode;
        double update_milliseconds;
        std::vector<uint32_t> sleeps;
        int draws;
    } cases[] = {
        // 16.67 ms a frame at 60 frames per second: a 5 ms pass sleeps 11 ms (cut, not rounded).
        {2, 5, {11, 11, 11, 11, 11, 11}, 6},
        {2, 16, {0, 0, 0, 0, 0, 0}, 6},
        // A pass longer than the frame interval does not sleep at all.
        {2, 20, {}, 6},
        // At most one drawing per frame interval, without sleeping: passes at 0, 5, ... 25 ms
        // draw at 0 and 20.
        {1, 5, {}, 2},
        {3, 5, {}, 6},
        {5, 5, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.update_milliseconds) + " ms");
        app.SetRunMode(c.mode);
        clock.sleeps.clear();
        ProbeFlow* flow = Start(7, c.update_milliseconds);
        int draws = 0;
        flow->draw_count = &draws;
        app.Run();
        // State 7 ends the run before that pass draws; the flow objects are deleted.
        EXPECT_EQ(draws, c.draws);
        EXPECT_EQ(clock.sleeps, c.sleeps);
        EXPECT_EQ(app.GetFlowControl()->GetActiveObject(), nullptr);
        EXPECT_EQ(journal.back(), "a:destroyed");
        journal.clear();
    }
}

TEST_F(MainLoop, FrameRateSetsTheIntervalAndRefusesZero) {
    EXPECT_DOUBLE_EQ(app.GetFrameInterval(), 1.0 / 60);
    app.FrameRate = 30;
    EXPECT_EQ(static_cast<uint32_t>(app.FrameRate), 30u);
    EXPECT_DOUBLE_EQ(app.GetFrameInterval(), 1.0 / 30);
    app.FrameRate = 0;
    EXPECT_EQ(app.GetFrameRate(), 30u);
    EXPECT_DOUBLE_EQ(app.GetFrameInterval(), 1.0 / 30);
    EXPECT_EQ(GetFrameRate(), 30);
    app.ResetTime();
    clock.AdvanceMilliseconds(250);
    double before = app.CurrentTime;
    app.ResetTime();
    EXPECT_NEAR(app.CurrentTime - before, 0.25, 1e-9);
}

TEST_F(MainLoop, MinimisedUpdatesWithoutDrawingAndRestoringResizesEveryScreen) {
    auto* caller = new ProbeFlow(&clock, &journal, "caller");
    auto* called = new ProbeFlow(&clock, &journal, "called");
    SetStartFlowObject(caller);
    caller->next_object = called;
    caller->flow_state = FlowObject::fosCallOverlay;
    app.GetFlowControl()->UpdateState();
    ASSERT_EQ(app.GetFlowControl()->GetActiveObject(), called);

    bool minimised = false;
    app.OnMinimize = MethodBinding<void()>([](void* flag) { *static_cast<bool*>(flag) = true; }, &minimised);
    app.OnWindowResize(0, 0);
    EXPECT_TRUE(app.IsMinimized());
    EXPECT_TRUE(minimised);
    called->on_update = [&](int update) {
        if (update == 3) app.OnWindowResize(1024, 576);
        if (update == 5) called->flow_state = FlowObject::fosExit;
    };
    std::vector<std::string> sizes;
    called->OnDestroy = MethodBinding<void(FlowObject*)>(
        [](void* out, FlowObject* sender) {
            auto* list = static_cast<std::vector<std::string>*>(out);
            list->push_back(std::to_string(static_cast<int>(sender->objects.Width)) + "x" +
                            std::to_string(static_cast<int>(sender->objects.Height)));
        },
        &sizes);
    caller->OnDestroy = called->OnDestroy;
    app.Run();
    // Updates 1 and 2 minimised, drawn from update 3 on (update 5 ends before drawing).
    std::vector<std::string> draws;
    for (const std::string& call : journal)
        if (call == "called:draw" || call == "caller:draw") draws.push_back(call);
    EXPECT_EQ(draws, (std::vector<std::string>{"caller:draw", "called:draw", "caller:draw", "called:draw"}));
    EXPECT_EQ(sizes, (std::vector<std::string>{"1024x576", "1024x576"}));
    EXPECT_FALSE(app.IsMinimized());
}

TEST_F(MainLoop, AnInactiveWindowWaitsOrSkipsDrawingAsSwitched) {
    struct Case {
        bool no_draw_inactive;
        bool wait_inactive;
        int draws;
        std::vector<uint32_t> sleeps;
    } cases[] = {
        {true, false, 0, {11, 11}},
        {false, false, 2, {11, 11}},
        // Waiting instead of sleeping: each wait returns at the message the screen posts.
        {true, true, 0, {}},
    };
    for (const Case& c : cases) {
        app.no_draw_inactive = c.no_draw_inactive;
        app.wait_inactive = c.wait_inactive;
        app.OnWindowActivate(false);
        clock.sleeps.clear();
        ProbeFlow* flow = Start(3, 5);
        int draws = 0;
        flow->draw_count = &draws;
        auto end = flow->on_update;
        flow->on_update = [end](int update) {
            platform::PostWindowMessage(platform::WindowMessage{0, platform::WM_NULL, 0, 0});
            end(update);
        };
        app.Run();
        EXPECT_EQ(draws, c.draws);
        EXPECT_EQ(clock.sleeps, c.sleeps);
        app.OnWindowActivate(true);
    }
}

TEST_F(MainLoop, TheQuitMessageEndsTheRunAndTheFlowObjectsGo) {
    ProbeFlow* flow = Start(100, 5);
    int updates = 0;
    flow->on_update = [&updates](int update) {
        updates = update;
        if (update == 2) platform::PostQuitMessage();
    };
    bool activated = false;
    app.OnActivate = MethodBinding<void(bool)>([](void* flag, bool active) { *static_cast<bool*>(flag) = active; },
                                               &activated);
    app.Run();
    EXPECT_EQ(updates, 2) << "the quit message ends the loop at the next pass";
    EXPECT_EQ(journal.back(), "a:destroyed");
    // Run clears the closures.
    app.OnWindowActivate(true);
    EXPECT_FALSE(activated);
}

TEST_F(MainLoop, AnUnsupportedRunModeIsRefusedAndStillClears) {
    for (int mode : {4, 0, 6}) {
        app.SetRunMode(mode);
        Start(1, 0);
        log.Clear();
        app.Run();
        EXPECT_EQ(log.Errors(), (std::vector<std::u16string>{u"不支持的运行模式"}));
        EXPECT_EQ(app.GetFlowControl()->GetActiveObject(), nullptr);
    }
}

TEST_F(MainLoop, TheForwardersReachTheActiveScreen) {
    EXPECT_FALSE(app.Proc_KeyDown(54));
    auto* flow = new ProbeFlow(&clock, &journal, "a");
    SetStartFlowObject(flow);
    EXPECT_TRUE(app.Proc_KeyDown(54));
    EXPECT_EQ(journal, (std::vector<std::string>{"a:key 54"}));
    EXPECT_FALSE(app.Proc_MouseLeftDown(1, 2, 0x20));
    EXPECT_EQ(GetActiveFlowObject(), flow);
}

TEST_F(MainLoop, RunFlowObjectCallsOverTheActiveScreen) {
    // Without an active screen there is nothing to call over: the object stays the caller's.
    ProbeFlow orphan(&clock, &journal, "orphan");
    EXPECT_FALSE(app.RunFlowObject(&orphan));
    EXPECT_EQ(app.GetFlowControl()->GetStackCount(), 0);

    auto* base = new ProbeFlow(&clock, &journal, "base");
    SetStartFlowObject(base);
    // Ended by the quit message: the flow control ends and forgets the called object.
    auto* called = new ProbeFlow(&clock, &journal, "called");
    called->on_update = [](int update) {
        if (update == 2) platform::PostQuitMessage();
    };
    EXPECT_FALSE(app.RunFlowObject(called));
    EXPECT_EQ(app.GetFlowControl()->GetActiveObject(), nullptr);
    EXPECT_EQ(app.GetFlowControl()->flow_state, FlowObject::fosExit);
    EXPECT_GE(base->updates, 1) << "the caller stays updated under the called one";
    delete called;

    // Ended by flow state 7: the flow control runs on.
    app.GetFlowControl()->flow_state = FlowObject::fosRun;
    SetStartFlowObject(new ProbeFlow(&clock, &journal, "second base"));
    auto* ending = new ProbeFlow(&clock, &journal, "ending");
    ending->on_update = [ending](int) { ending->flow_state = FlowObject::fosExit; };
    EXPECT_TRUE(app.RunFlowObject(ending));
    EXPECT_EQ(app.GetFlowControl()->flow_state, FlowObject::fosRun);
}

TEST(Application, GlobalsWithoutAnApplicationGiveTheirDefaults) {
    EXPECT_EQ(GetApplication(), nullptr);
    EXPECT_EQ(GetFrameRate(), 60);
    EXPECT_EQ(GetActiveFlowObject(), nullptr);
    EXPECT_EQ(GetFlowControl(), nullptr);
    SystemInitInfo info;
    EXPECT_FALSE(StartEngine(&info));
    SetStartFlowObject(nullptr);
    RunMainLoop();
}

TEST(Application, TheProgramEntryHandsOverUtf16ArgumentsAndReturnsTheGameResult) {
    static std::vector<std::u16string> seen;
    static bool had_application = false;
    char program[] = "kestrin";
    char argument[] = "存档 1";
    char* argv[] = {program, argument, nullptr};
    int result = RunProgram(2, argv, [](int count, char16_t** arguments) {
        had_application = GetApplication() != nullptr;
        for (int i = 0; i < count; ++i) seen.emplace_back(arguments[i]);
        return 3;
    });
    EXPECT_EQ(result, 3);
    EXPECT_TRUE(had_application);
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"kestrin", u"存档 1"}));
    EXPECT_EQ(GetApplication(), nullptr);
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    std::filesystem::remove(exe.parent_path() / (exe.stem().string() + ".Loginfo"));
}

}  // namespace
