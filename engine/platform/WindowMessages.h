#pragma once
// The window messages of the engine's window procedure, with the numbers and the parameter
// packing that the engine's message table uses (those of the window system the engine was first
// written for), made from the host's window, mouse and keyboard events. Main thread only.
//
// Parameters, as the window procedure reads them:
// - WM_SIZE: lParam width | height << 16 (0 x 0 when minimised); wParam 1 minimised, else 0.
// - WM_ACTIVATE: wParam 1 activated, 0 deactivated (the window gained or lost the focus).
// - WM_CLOSE: the close box, or the host asking the program to quit.
// - WM_PAINT: the window was shown or uncovered, and what it showed there may be lost: the next
//   frame is drawn whole.
// - WM_CHAR: wParam one UTF-16 unit; typed text gives one message per unit, and Backspace, Tab,
//   Enter and Esc give 8, 9, 13 and 27.
// - mouse buttons and moves: lParam client x | y << 16, each a 16-bit word; wParam the MouseKey
//   flags held after the event. A press with an even click count (the second of a double click,
//   the fourth ...) comes as the double-click message.
// - WM_MOUSEWHEEL: lParam the pointer's screen position, packed the same way; wParam the MouseKey
//   flags | delta << 16, the delta 120 per notch, positive away from the user.
// Modifier keys and held buttons come from the events themselves, not from the host's input state.
#include <cstdint>

namespace qel::platform {

enum WindowMessageNumber : uint32_t {
    WM_NULL = 0x0000,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_CHAR = 0x0102,
    WM_SYSCHAR = 0x0106,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
};

// The held buttons and keys of a mouse message's wParam.
enum MouseKey : uint32_t {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

constexpr int kWheelDelta = 120;

struct WindowMessage {
    uint32_t window_id = 0;  // the host's number of the window (GLWindow::Id); 0 for none
    uint32_t message = WM_NULL;
    uint64_t wparam = 0;
    int64_t lparam = 0;
};

constexpr int64_t PackWords(int low, int high) {
    return static_cast<int64_t>((static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16));
}

// Takes the next message: one queued before, else WM_QUIT once after PostQuitMessage, else the
// next host event that makes one (events that mean nothing to the window are skipped). False
// when nothing is waiting. Never blocks.
bool PeekWindowMessage(WindowMessage& message);
// Blocks until a message is waiting (returns at once when one is); with longest_ms of 0 or more,
// for that many milliseconds at most.
void WaitWindowMessage(int longest_ms = -1);
// Asks the loop to end: the next PeekWindowMessage without queued messages gives WM_QUIT.
void PostQuitMessage();
// Queues a message behind those waiting, as if the host had sent it.
void PostWindowMessage(const WindowMessage& message);
// Forgets the queued messages and a posted quit (the host's own queue is left alone).
void ClearWindowMessages();

}  // namespace qel::platform
