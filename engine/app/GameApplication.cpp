/*
 * Runs the program: the single application and main-window pointers, the window callbacks and the
 * main loop. Each loop turn dispatches one pending window message and applies the flow state it
 * leaves. Only when the queue is empty does the turn update the flow, perhaps draw, and count
 * itself. The run mode chooses the loop: 1 draws at most once per frame interval, 2 sleeps out the
 * rest of each frame, 3 draws every turn and 5 never draws. Drawing through StillFrames is told
 * whether a message or input disturbed the screen since the last frame.
 */
#include "engine/app/GameApplication.h"

#include <string>
#include <vector>

#include "engine/app/FlowControl.h"
#include "engine/app/InputPlugIn.h"
#include "engine/core/Clock.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/RenderState.h"
#include "engine/platform/Clock.h"
#include "engine/platform/GLWindow.h"
#include "engine/platform/Utf8.h"
#include "engine/platform/WindowMessages.h"

namespace qel {

namespace {

// Set by the constructor and cleared by the destructor; the global functions below do nothing, or
// give defaults, while it is null.
GameApplication* application = nullptr;
// Set only through SetMainWindow; without it, frames are drawn straight through the flow control.
GLWindow* main_window = nullptr;

// Told from inside the window system's library, which takes the loss as the end of the process
// otherwise: a line only (an error would also raise a box, on a display that is gone).
void NoteDisplayLoss() { LogNotice(u"与显示服务器的连接已断开！"); }

}  // namespace

GameApplication* GetApplication() { return application; }
GLWindow* GetMainWindow() { return main_window; }
void SetMainWindow(GLWindow* window) { main_window = window; }

GameApplication::GameApplication()
    : still_frames_(std::make_unique<StillFrames>()), audio_start_(std::make_unique<AudioStartUp>()) {
    name = u"GameApplication";
    MouseX.Bind<&GameApplication::GetMouseX>(this);
    MouseY.Bind<&GameApplication::GetMouseY>(this);
    ShowCursor.Bind<&GameApplication::GetShowCursor, &GameApplication::SetShowCursor>(this);
    application = this;
    // Before any thread of the program starts: naming the class writes the environment.
    WinWindow::NameWindowClass();
    platform::SetDisplayLossNote(&NoteDisplayLoss);
}

GameApplication::~GameApplication() {
    // Runs while the display-loss note and the application pointer are still in place.
    Shutdown();
    platform::SetDisplayLossNote(nullptr);
    application = nullptr;
}

int GameApplication::GetMouseX() const { return main_window != nullptr ? main_window->GetMouseX() : 0; }
int GameApplication::GetMouseY() const { return main_window != nullptr ? main_window->GetMouseY() : 0; }

void GameApplication::SetShowCursor(bool show) {
    platform::ShowPointer(show);
    cursor_shown_ = show;
}

// ---- window and flow control callbacks ------------------------------------------------------

void GameApplication::OnWindowActivate(bool active) {
    active_ = active;
    if (OnActivate) OnActivate(active);
}

void GameApplication::OnWindowResize(int width, int height) {
    // A zero or negative size counts as minimized: nothing is resized, OnResize is not called, and
    // the loops skip drawing until a real size comes.
    if (width <= 0 || height <= 0) {
        minimized_ = true;
        if (OnMinimize) OnMinimize();
        return;
    }
    minimized_ = false;
    if (main_window != nullptr) {
        main_window->Resize(width, height);
    } else {
        SetWindowSize(width, height);
        SetCanvasSize(width, height);
    }
    if (OnResize) OnResize(width, height);
    if (flow_control_ == nullptr) return;
    // Each screen's container takes the window size and lays out again. Null entries are skipped.
    // The active screen goes first, then the stack from its last index down, so two stacked
    // screens go as 1 and then 0.
    auto resize = [width, height](FlowObject* object) {
        if (object == nullptr) return;
        object->objects.Width = static_cast<float>(width);
        object->objects.Height = static_cast<float>(height);
        object->objects.ResetLayout();
    };
    resize(flow_control_->GetActiveObject());
    for (int index = flow_control_->GetStackCount() - 1; index >= 0; --index)
        resize(flow_control_->GetStackedObject(index));
}

void GameApplication::OnActiveObjectChange(FlowObject* object) {
    if (main_window != nullptr) {
        // The window sends its input to this screen.
        main_window->receiver = object;
        // A screen come up under a pointer standing still learns at its first button or wheel
        // what the pointer is over, which its widgets otherwise learn at its first move only.
        main_window->OnReceiverChange();
    }
    SetInputReceiver(object);
}

// ---- the main loop ----------------------------------------------------------------------------

bool GameApplication::DispatchOneMessage(bool& quit) {
    platform::WindowMessage message;
    if (!platform::PeekWindowMessage(message)) return false;
    // A quit message is not dispatched; it only ends the loop.
    if (message.message == platform::WM_QUIT) {
        quit = true;
        return true;
    }
    // A paint forces the next draw even while inactive with no_draw_inactive set (see ShouldDraw).
    if (message.message == platform::WM_PAINT) exposed_ = true;
    WindowProc(message);
    // Any dispatched message counts as a disturbance, so the next frame is not treated as still.
    disturbed_ = true;
    // A flow change made by a handler takes effect before the next message.
    flow_control_->UpdateState();
    return true;
}

bool GameApplication::UpdateFrame() {
    flow_control_->Update();
    flow_control_->UpdateState();
    return flow_control_->flow_state == FlowObject::fosExit;
}

void GameApplication::CountTurn() {
    // Zero or below switches counting off. For example, with 3 the quit is posted on the third
    // turn only, because the test is equality.
    if (quit_after_frames_ > 0 && ++turns_ == quit_after_frames_) {
        platform::PostQuitMessage();
        quit_posted_ = true;
    }
}

void GameApplication::WaitInactive() {
    if (quit_after_frames_ > 0) {
        // A bounded wait keeps the turns counting while inactive. For example, an interval of 1/60
        // s gives a 16 ms wait.
        platform::WaitWindowMessage(static_cast<int>(GetFrameInterval() * 1000.0));
    } else {
        platform::WaitWindowMessage();
    }
}

void GameApplication::SetDrawEveryFrame(bool every) { still_frames_->SetDrawEveryFrame(every); }

bool GameApplication::ShouldDraw() const { return active_ || !no_draw_inactive || exposed_; }

void GameApplication::DrawFrame() {
    const long inputs = GetForwardedInputCount();
    // Input forwarded without a window message, such as from the input plug-in, also counts when
    // the forwarded count has moved.
    const bool disturbed = disturbed_ || inputs != input_count_;
    disturbed_ = false;
    exposed_ = false;
    input_count_ = inputs;
    if (main_window == nullptr) {
        flow_control_->Draw();
    } else {
        // Made once, not at every frame.
        static const std::function<void()> swap = [] { main_window->SwapBuffers(); };
        // ShowPart counts y from the bottom. For example, a window 600 high with part top 100 and
        // height 50 gives y 450.
        static const StillFrames::ShowPart show_part = [](const ClipRect& part) {
            main_window->ShowPart(part.left, GetWindowHeight() - (part.top + part.height), part.width, part.height);
        };
        // An empty function tells StillFrames that parts cannot be shown alone.
        static const StillFrames::ShowPart no_part;
        still_frames_->DrawFrame(*flow_control_, disturbed, swap, main_window->CanShowPart() ? show_part : no_part);
    }
    // A flow change made while drawing takes effect before the next turn.
    flow_control_->UpdateState();
}

bool GameApplication::RunLoopSleep() {
    for (;;) {
        bool quit = false;
        if (DispatchOneMessage(quit)) {
            if (quit) return true;
            continue;
        }
        ResetTime();
        double frame_start = current_time_;
        UpdateInputPlugIn();
        if (UpdateFrame()) return false;
        if (!minimized_ && ShouldDraw()) {
            // The input plug-in is updated again so that the drawing sees input from after the
            // update.
            UpdateInputPlugIn();
            DrawFrame();
        }
        CountTurn();
        // The last counted turn is over (its frame shown): the quit it posted is taken at once,
        // not after another sleep or wait.
        if (quit_posted_) {
            quit_posted_ = false;
            continue;
        }
        if (active_ || !wait_inactive) {
            current_time_ = GetDoubleTime();
            double elapsed = current_time_ - frame_start;
            // For example, an interval of 0.0167 s and 0.005 s spent give an 11 ms sleep.
            if (elapsed < GetFrameInterval())
                platform::SleepMilliseconds(static_cast<uint32_t>((GetFrameInterval() - elapsed) * 1000.0));
        }
        // An inactive window that waits for messages blocks here instead of pacing by sleep.
        if (!active_ && wait_inactive) WaitInactive();
    }
}

bool GameApplication::RunLoopLimitDraw() {
    // Starting at 0 lets the first draw happen as soon as the clock passes one interval.
    double last_draw = 0.0;
    for (;;) {
        bool quit = false;
        if (DispatchOneMessage(quit)) {
            if (quit) return true;
            continue;
        }
        ResetTime();
        if (UpdateFrame()) return false;
        if (!minimized_ && current_time_ - last_draw >= GetFrameInterval()) {
            if (ShouldDraw()) {
                UpdateInputPlugIn();
                DrawFrame();
            }
            // Set even when ShouldDraw refuses, so skipped draws do not pile up.
            last_draw = current_time_;
        }
        CountTurn();
        if (!active_ && wait_inactive) WaitInactive();
    }
}

bool GameApplication::RunLoopFree() {
    for (;;) {
        bool quit = false;
        if (DispatchOneMessage(quit)) {
            if (quit) return true;
            continue;
        }
        ResetTime();
        if (UpdateFrame()) return false;
        if (!minimized_) {
            UpdateInputPlugIn();
            DrawFrame();
        }
        CountTurn();
    }
}

bool GameApplication::RunLoopNoDraw() {
    for (;;) {
        bool quit = false;
        if (DispatchOneMessage(quit)) {
            if (quit) return true;
            continue;
        }
        ResetTime();
        if (UpdateFrame()) return false;
        CountTurn();
    }
}

// Returns true only for a quit message, and false when the flow reaches fosExit or the mode is
// unknown. Modes 0 and 4 are unknown, and only they set supported to false.
bool GameApplication::RunLoop(bool& supported) {
    supported = true;
    // Without a flow control there is nothing to run: as if the flow had ended.
    if (flow_control_ == nullptr) return false;
    if (run_mode_ == 5) return RunLoopNoDraw();
    if (run_mode_ == 1) return RunLoopLimitDraw();
    if (run_mode_ == 2) return RunLoopSleep();
    if (run_mode_ == 3) return RunLoopFree();
    supported = false;
    LogError(u"不支持的运行模式");
    return false;
}

void GameApplication::Run() {
    bool supported = true;
    RunLoop(supported);
    OnActivate.Reset();
    OnResize.Reset();
    OnMinimize.Reset();
    if (flow_control_ != nullptr) flow_control_->Clear();
    // The window keeps no receiver after the flow is cleared.
    if (main_window != nullptr) main_window->receiver = nullptr;
}

bool GameApplication::RunFlowObject(FlowObject* object) {
    // The object is called over the active one; without one there is nothing to call it over.
    if (flow_control_ == nullptr || flow_control_->GetActiveObject() == nullptr) return false;
    flow_control_->CallOverlayObject(object);
    bool supported = true;
    // The nested loop ends at fosExit or at a quit message.
    bool quit = RunLoop(supported);
    if (!supported) return false;
    // On a quit the state stays at fosExit, so the outer loop ends too.
    if (quit) {
        ClearMessageHandlers();
        flow_control_->ForgetActiveObject();
        flow_control_->flow_state = FlowObject::fosExit;
        if (main_window != nullptr) main_window->receiver = nullptr;
        return false;
    }
    // The called screen's exit ended only the nested loop; the outer one goes on running.
    flow_control_->flow_state = FlowObject::fosRun;
    return true;
}

// ---- global functions ------------------------------------------------------------------------

bool StartEngine(SystemInitInfo* description) {
    return application != nullptr && description != nullptr && application->Init(description);
}

void SetStartFlowObject(FlowObject* object) {
    if (application != nullptr && object != nullptr && application->GetFlowControl() != nullptr)
        application->GetFlowControl()->SetStartObject(object);
}

void RunMainLoop() {
    if (application != nullptr) application->Run();
}

void SetDrawEveryFrame(bool every) {
    if (application != nullptr) application->SetDrawEveryFrame(every);
}

int GetFrameRate() { return application != nullptr ? static_cast<int>(application->GetFrameRate()) : 60; }

FlowObject* GetActiveFlowObject() {
    FlowControl* control = GetFlowControl();
    return control != nullptr ? control->GetActiveObject() : nullptr;
}

FlowControl* GetFlowControl() { return application != nullptr ? application->GetFlowControl() : nullptr; }

TileFont* GetDefaultFont() { return static_cast<TileFont*>(GetGlobalObject(DefaultFontObject)); }

int RunProgram(int argc, char** argv, int (*game_main)(int count, char16_t** arguments)) {
    // Made before game_main, so the global functions it calls find the application.
    auto* app = new GameApplication;
    std::vector<std::u16string> texts;
    // A null argument becomes an empty string.
    for (int i = 0; i < argc; ++i) texts.push_back(platform::DecodeUtf8(argv[i] != nullptr ? argv[i] : ""));
    std::vector<char16_t*> arguments;
    // texts is not changed after this, so the pointers stay valid until the function returns; the
    // array ends with a null pointer.
    for (std::u16string& text : texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);
    int status = game_main != nullptr ? game_main(argc, arguments.data()) : 0;
    delete app;
    return status;
}

}  // namespace qel
