#pragma once
// The one application of the program: it owns the window, the flow control and the default font,
// runs the main loop in one of its run modes and hears the window's activation and size. Window
// messages reach the active flow object through the window's message table and the input
// plug-in; the application only moves the loop, the clock and the drawing. Main thread only.
//
// Run modes: 1 draws at most once per frame interval and never sleeps; 2 (the game's) draws every
// pass and sleeps out the rest of the frame interval; 3 draws every pass without limit; 4 is
// refused by Run; 5 never draws.
#include <memory>

#include "engine/app/AudioStartUp.h"
#include "engine/app/BaseApplication.h"
#include "engine/app/GLWindow.h"
#include "engine/app/StillFrames.h"
#include "engine/app/SystemInitInfo.h"
#include "engine/core/MethodBinding.h"

namespace qel {

class StillFrames;
class TileFont;

class GameApplication : public BaseApplication {
public:
    // Starts the engine core; becomes the application global.
    GameApplication();
    // Shutdown, then the global goes; the base then stops the engine core.
    ~GameApplication() override;

    // Engine start-up with a description (null: the one kept before): completes it, copies the
    // names, takes the single-instance lock, then makes the window with its context and brings up
    // the engine's systems (InitSystems). False when the lock, the window, the display mode, the
    // context or the input plug-in fails ("游戏工程初始化失败！" after the part's own line); the
    // parts already made stay until Shutdown. Sound and the GUI skin are optional. The sound
    // library starts on a thread of its own while the window is made; InitSystems takes it up at
    // its place (AudioStartUp).
    bool Init(SystemInitInfo* description);
    // The parts of start-up, in their order.
    bool CreateWindowAndGL();
    // Full screen at the asked mode when the display takes it, else windowed at the fall-back
    // size (window_width x window_height); a windowed size that the window or its context cannot
    // be made at is replaced by the fall-back size as well (logged). The description's sizes are
    // left at the size made.
    bool SetDisplayMode();
    // After the context exists: the start-up plug-in, screen saver, run mode, sizes, graphics
    // checks and information, render state, frame rate, fonts, input plug-in, message table,
    // OpenAL, default font, GUI skin, projection and the flow control. False only when the input
    // plug-in does not start.
    bool InitSystems();
    void CreateFlowControl();
    // Begins the sound library's start with the description's library and device.
    void BeginAudio();
    // Shut-down in the reverse order: the message table, the flow control with its flow objects,
    // the GUI skin, the default font, the font units, OpenAL, the input plug-in and the window.
    // Tolerates a start-up that failed half-way; a second call does nothing.
    void Shutdown();

    // The loop of the run mode until the quit message or flow state 7; then the closures are
    // cleared, the flow objects deleted and the window's receiver cleared.
    void Run() override;
    // Calls object over the active flow object and runs the loop until it ends: true when it
    // ended by flow state 7 (the flow control then runs on), false on the quit message or an
    // unsupported run mode. On the quit message the message table is cleared and the flow control
    // ends (state 7) forgetting its active object without deleting it: that object is then the
    // caller's. Without an active object to call over, false and object is not taken.
    bool RunFlowObject(FlowObject* object) override;

    // The window's callbacks.
    void OnWindowActivate(bool active);
    void OnWindowResize(int width, int height);
    // The flow control's: every new active flow object receives the window's and the input
    // plug-in's input.
    void OnActiveObjectChange(FlowObject* object);

    SystemInitInfo* GetDescription() const { return description_; }
    int GetRunMode() const { return run_mode_; }
    void SetRunMode(int mode) { run_mode_ = mode; }
    bool IsActive() const { return active_; }
    bool IsMinimized() const { return minimized_; }
    int GetMouseX() const;
    int GetMouseY() const;
    void SetShowCursor(bool show);
    bool GetShowCursor() const { return cursor_shown_; }
    TileFont* GetDefaultFont() const { return default_font_; }

    // While the window is inactive: draw nothing, block for messages (both off in full screen).
    bool no_draw_inactive = true;
    bool wait_inactive = false;
    String game_name;
    String code_name;

    Property<const int> MouseX;
    Property<const int> MouseY;
    // Write-only in use: writing shows or hides the pointer.
    Property<bool> ShowCursor;
    // Every frame drawn in full, or still frames skipped (the default).
    void SetDrawEveryFrame(bool every);

    MethodBinding<void(bool active)> OnActivate;
    MethodBinding<void(int width, int height)> OnResize;
    MethodBinding<void()> OnMinimize;

protected:
    // Not owned: the game's entry keeps the description for the whole run.
    SystemInitInfo* description_ = nullptr;
    // Owned; made by the engine's start-up.
    TileFont* default_font_ = nullptr;

private:
    // The loop of the run mode: true on the quit message, false on flow state 7; supported is
    // false for a mode without a loop.
    bool RunLoop(bool& supported);
    bool RunLoopLimitDraw();
    bool RunLoopSleep();
    bool RunLoopFree();
    bool RunLoopNoDraw();
    // Takes and dispatches one waiting message with its state step; false when none waits. quit
    // turns true at the quit message.
    bool DispatchOneMessage(bool& quit);
    // update and state step; true when the flow state is then 7
    bool UpdateFrame();
    void DrawFrame();
    // Whether this frame is drawn: always while active; while inactive unless no_draw_inactive,
    // and once after the window was uncovered, so that it shows its own picture again.
    bool ShouldDraw() const;

    // Counts a turn of the main loop (an update, drawn or not) for KESTRIN_QUIT_AFTER_FRAMES.
    void CountTurn();
    // The wait of an inactive window for the next message; in a run of counted turns a frame's
    // time at most, so that the turns go on and the count ends the run.
    void WaitInactive();

    int run_mode_ = 1;
    // KESTRIN_QUIT_AFTER_FRAMES (for tests and benchmarks): the quit message is posted after this
    // many turns of the main loop, each an update whether it drew (or left a frame standing) or
    // not, so that a run whose window is not drawn (without the focus) ends too, also where the
    // loop waits while the window is inactive (WaitInactive); 0 never.
    long quit_after_frames_ = 0;
    long turns_ = 0;
    bool quit_posted_ = false;  // the quit of KESTRIN_QUIT_AFTER_FRAMES is posted
    // The drawing, which leaves out what did not change (StillFrames); KESTRIN_DRAW_EVERY_FRAME
    // draws every frame in full.
    std::unique_ptr<StillFrames> still_frames_;
    std::unique_ptr<AudioStartUp> audio_start_;
    bool disturbed_ = true;  // a message came since the last frame
    bool exposed_ = false;   // the window was shown or uncovered since the last frame
    long input_count_ = -1;  // GetForwardedInputCount at the last frame
    bool cursor_shown_ = true;
    bool minimized_ = false;
    bool active_ = true;
};

// Every frame drawn in full (true), or still frames skipped (false, the default unless
// KESTRIN_DRAW_EVERY_FRAME is set); for tests that compare the two.
void SetDrawEveryFrame(bool every);

// The one application; null before it is made and after it is gone.
GameApplication* GetApplication();
// The one window; null outside the run.
GLWindow* GetMainWindow();
void SetMainWindow(GLWindow* window);

// The global functions of the rest of the system; each does nothing, or gives the stated value,
// while no application exists.
bool StartEngine(SystemInitInfo* description);  // false without application or description
void SetStartFlowObject(FlowObject* object);    // nothing for null
void RunMainLoop();
int GetFrameRate();                             // 60 without application
FlowObject* GetActiveFlowObject();
FlowControl* GetFlowControl();
TileFont* GetDefaultFont();                     // global object 2

// The program's entry: makes the application, hands the arguments (UTF-8, as the host gives
// them) to game_main as UTF-16 texts, deletes the application and returns game_main's result
// (0 without a game_main).
int RunProgram(int argc, char** argv, int (*game_main)(int count, char16_t** arguments));

}  // namespace qel

// The game's entry, which RunProgram is given by the program's entry: the game's library supplies
// it. 0 after a run, 1 when the game could not start.
int GameMain(int count, char16_t** arguments);
