#pragma once
// The program's top-level window: created windowed (with the start-up description's styles) or
// full screen, centred, with the window procedure that dispatches window messages through the
// message table, and the translation of mouse and character messages into calls of the event
// receiver's input operations. The host window and its OpenGL context come together from the
// platform; GLWindow, derived, sets the context up. Main thread only.
#include <cstdint>

#include "engine/app/HeldPresses.h"
#include "engine/app/SystemInitInfo.h"
#include "engine/core/MethodBinding.h"
#include "engine/core/String.h"
#include "engine/platform/GLWindow.h"
#include "engine/platform/WindowMessages.h"

namespace qel {

class EventObject;

class WinWindow {
public:
    // Copies the title (none when null or empty); no receiver, no callbacks.
    explicit WinWindow(const char16_t* title);
    // Records the class name the window system knows the program's windows by. The host keeps it
    // in the process environment, which no other thread may read while it is written: called by
    // the application before it starts any thread (the sound's start-up reads the environment),
    // and again, doing nothing more, by every window.
    static void NameWindowClass();
    // Close.
    virtual ~WinWindow();
    WinWindow(const WinWindow&) = delete;
    WinWindow& operator=(const WinWindow&) = delete;

    // The client size, the description's styles (icon and cursor files too), then Create.
    bool CreateWindowed(int width, int height, const SystemInitInfo::WindowSetup& setup);
    // Full screen at the display mode of the client size (see ChangeDisplayMode), top-most when
    // asked; no icon, the standard arrow.
    bool CreateFullScreen(int width, int height, bool top_most);
    // Registers the window class, opens the window centred (the host's place when the client
    // height is 0) with its OpenGL context current, and gives it the icon and cursor files.
    virtual bool Create();
    // Shows the window and gives it the focus.
    void Show();
    // Closes the window when one is open and unregisters the class.
    void Close();
    bool IsOpen() const { return host_.IsOpen(); }

    int GetClientWidth() const { return client_width_; }
    int GetClientHeight() const { return client_height_; }
    int GetOuterWidth() const { return outer_width_; }
    int GetOuterHeight() const { return outer_height_; }
    // The pointer's place at the last mouse message.
    int GetMouseX() const { return mouse_x_; }
    int GetMouseY() const { return mouse_y_; }
    // The receiver is another object now: when the pointer's place in the window is known (from
    // a move or a button message), a move there is given to it before a button or the wheel
    // reaches it, unless a move has told it since. A button whose press went to it and that was
    // let go while another receiver had the mouse is handed to it now as its up, where the pointer
    // was last (HeldPresses).
    void OnReceiverChange();
    bool IsFullScreen() const { return full_screen_; }
    bool IsDragging() const { return dragging_; }
    const String& GetTitle() const { return title_; }
    const String& GetIconFile() const { return icon_file_; }
    const String& GetCursorFile() const { return cursor_file_; }
    // The host's number of the window, which its messages carry; 0 while none is open.
    uint32_t GetWindowId() const { return host_.Id(); }
    platform::GLWindow& GetHostWindow() { return host_; }

    // Mouse, character input go here (the active flow object); null drops them.
    EventObject* receiver = nullptr;
    MethodBinding<void(bool active)> OnActivate;
    MethodBinding<void(int width, int height)> OnResize;

    // The style flags, as the windowed creation copied them.
    bool caption = true;
    bool thick_frame = false;
    bool minimize_box = true;
    bool maximize_box = false;
    bool top_most = false;
    bool system_menu = true;
    bool right_align = false;

    // The message handlers of the table (each gets the window as context); public for the table.
    static intptr_t HandleSize(void* window, uint32_t message, uint64_t wparam, int64_t lparam);
    static intptr_t HandleActivate(void* window, uint32_t message, uint64_t wparam, int64_t lparam);
    static intptr_t HandleClose(void* window, uint32_t message, uint64_t wparam, int64_t lparam);
    static intptr_t HandleEraseBackground(void* window, uint32_t message, uint64_t wparam, int64_t lparam);
    static intptr_t HandleChar(void* window, uint32_t message, uint64_t wparam, int64_t lparam);
    static intptr_t HandleMouse(void* window, uint32_t message, uint64_t wparam, int64_t lparam);
    static intptr_t HandleWheel(void* window, uint32_t message, uint64_t wparam, int64_t lparam);

protected:
    void StoreClientSize(int width, int height) {
        client_width_ = width;
        client_height_ = height;
    }
    // The buffers the context is made with; GLWindow sets them before Create.
    platform::PixelFormatRequest pixel_request_;
    platform::GLWindow host_;

private:
    // Remembers the pointer and calls the receiver; true when it took the event.
    // noted: the message is the window's own, and its press or release is noted.
    bool DeliverMouse(uint32_t message, int x, int y, uint32_t state, bool noted = true);
    // Tells a receiver that has not heard where the pointer stands.
    void TellPlace();
    void DragTo(int x, int y);
    void ApplyIconAndCursor();

    String title_;
    String icon_file_;
    String cursor_file_;
    int client_width_ = 0;
    int client_height_ = 0;
    int outer_width_ = 0;
    int outer_height_ = 0;
    int x_ = 0;
    int y_ = 0;
    bool dragging_ = false;
    int drag_x_ = 0;
    int drag_y_ = 0;
    int mouse_x_ = 0;
    int mouse_y_ = 0;
    // The pointer's place from moves and buttons (a wheel message carries the screen's place).
    bool place_known_ = false;
    bool place_heard_ = true;  // by the receiver
    int place_x_ = 0;
    int place_y_ = 0;
    bool full_screen_ = false;
    // The held mouse buttons, by their release messages.
    HeldPresses button_presses_;
};

// Asks the display for a full-screen mode of that size, colour bits and refresh rate: true when
// the display lists such a mode (see platform::FindDisplayMode); CreateFullScreen then uses it.
bool ChangeDisplayMode(int width, int height, int bits, int frequency);

// The message table: 2048 entries, one per message number, of a handler and its context.
using MessageHandler = intptr_t (*)(void* context, uint32_t message, uint64_t wparam, int64_t lparam);
constexpr uint32_t kMessageTableSize = 2048;

// Clears the table, then sets WM_CLOSE and, unless close_only, every other handler of the window.
void InstallMessageHandlers(WinWindow* window, bool close_only);
// Clears every entry: all messages get the default handling.
void ClearMessageHandlers();
void SetMessageHandler(uint32_t message, MessageHandler handler, void* context);
// The window procedure: the table's handler of a message below 2048 gives the result; any other
// message gets the default handling (result 0).
intptr_t WindowProc(const platform::WindowMessage& message);

}  // namespace qel
