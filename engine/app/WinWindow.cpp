/*
 * Opens the program's top-level window through the platform host and routes its messages. A
 * 2048-entry table, filled by InstallMessageHandlers with the static Handle functions and the
 * window as context, is read by WindowProc. Mouse messages record the pointer's place and the held
 * buttons before they call the receiver, and a new receiver is told where the pointer stands
 * before its first button or wheel event. In windowed mode a captionless window is dragged with
 * the left button whenever the receiver does not take the move. Class registration is a
 * process-wide flag: Create sets it, and Close or a failed Create clears it.
 */
#include "engine/app/WinWindow.h"

#include <array>

#include "engine/app/EventObject.h"
#include "engine/app/IconFile.h"
#include "engine/app/InputCodes.h"
#include "engine/app/InputPlugIn.h"
#include "engine/core/LogFrontEnds.h"

namespace qel {

namespace {

using namespace platform;

// One table slot: a null handler means the message gets the default result 0.
struct MessageEntry {
    MessageHandler handler = nullptr;
    void* context = nullptr;
};

// Function-local static, so the table exists zeroed on first use and is shared by every window.
std::array<MessageEntry, kMessageTableSize>& Table() {
    static std::array<MessageEntry, kMessageTableSize> table;
    return table;
}

// The window class is a process-wide registration: one window class for the program's windows,
// known to the window system by its class name.
constexpr const char* kWindowClassName = "TALVOv18 Window Class";
bool class_registered = false;
// The refresh rate of the display mode ChangeDisplayMode found, for the next full-screen window.
int chosen_refresh_rate = 0;

// A second registration while the flag is set logs and passes without asking the host again.
bool RegisterWindowClass() {
    if (class_registered) {
        LogInfo(u"窗口类已注册！可能是个错误！");
        return true;
    }
    if (!SetWindowClassName(kWindowClassName)) {
        LogError(u"窗口类注册失败！");
        return false;
    }
    class_registered = true;
    return true;
}

// Only clears the flag, so the next Create registers the class name afresh.
void UnregisterWindowClass() { class_registered = false; }

// Mouse coordinates are 16-bit words; a pointer left of or above the client area (while a button
// holds the mouse) gives negative ones.
int LowWord(int64_t value) { return static_cast<int16_t>(value & 0xFFFF); }
// For lparam 0xFFFB000A, the high word 0xFFFB read as int16_t gives y = -5, while LowWord gives x
// = 10.
int HighWord(int64_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

// The context is the window that InstallMessageHandlers stored beside each handler.
WinWindow* AsWindow(void* context) { return static_cast<WinWindow*>(context); }

// The event's own bit of each mouse message.
uint32_t EventBit(uint32_t message) {
    switch (message) {
        case WM_MOUSEMOVE: return msMoved;
        case WM_LBUTTONDOWN: return msLeftDown;
        case WM_LBUTTONUP: return msLeftUp;
        case WM_LBUTTONDBLCLK: return msLeftDoubleClick;
        case WM_MBUTTONDOWN: return msMidDown;
        case WM_MBUTTONUP: return msMidUp;
        case WM_MBUTTONDBLCLK: return msMidDoubleClick;
        case WM_RBUTTONDOWN: return msRightDown;
        case WM_RBUTTONUP: return msRightUp;
        case WM_RBUTTONDBLCLK: return msRightDoubleClick;
        default: return 0;
    }
}

// The release message of a button's press, release or double click; 0 for any other message.
uint32_t ReleaseOf(uint32_t message) {
    // DeliverMouse uses this to tell the cases apart: WM_LBUTTONDBLCLK maps to WM_LBUTTONUP, so a
    // double click is noted as a press, while WM_LBUTTONUP maps to itself and is noted as a
    // release.
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK: return WM_LBUTTONUP;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK: return WM_MBUTTONUP;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK: return WM_RBUTTONUP;
        default: return 0;
    }
}

}  // namespace

// A null or empty title leaves title_ empty, and Create then hands the host an empty view.
WinWindow::WinWindow(const char16_t* title) {
    if (title != nullptr && title[0] != 0) title_ = title;
    // Before anything asks the window system (a window's display listing starts it): the host
    // takes the class name when it starts. Registration reports a failure.
    NameWindowClass();
}

void WinWindow::NameWindowClass() { SetWindowClassName(kWindowClassName); }

// Close returns at once when no window is open, so an explicit Close before destruction does no
// harm.
WinWindow::~WinWindow() { Close(); }

bool WinWindow::CreateWindowed(int width, int height, const SystemInitInfo::WindowSetup& setup) {
    if (!setup.icon.IsEmpty()) icon_file_ = setup.icon;
    if (!setup.cursor.IsEmpty()) cursor_file_ = setup.cursor;
    caption = setup.caption;
    thick_frame = setup.thick_frame;
    minimize_box = setup.minimize_box;
    maximize_box = setup.maximize_box;
    top_most = setup.top_most;
    system_menu = setup.system_menu;
    right_align = setup.right_align;
    client_width_ = width;
    client_height_ = height;
    full_screen_ = false;
    return Create();
}

bool WinWindow::CreateFullScreen(int width, int height, bool on_top) {
    caption = false;
    thick_frame = false;
    top_most = on_top;
    client_width_ = width;
    client_height_ = height;
    full_screen_ = true;
    return Create();
}

// The refresh rate is the one the last successful ChangeDisplayMode found, and 0 when none has
// succeeded.
bool WinWindow::Create() {
    bool registered = RegisterWindowClass();
    WindowStyle style;
    style.visible = false;
    style.full_screen = full_screen_;
    if (full_screen_) style.refresh_rate = chosen_refresh_rate;
    // In full screen, caption and resizing are dropped even when their flags are set.
    style.caption = caption && !full_screen_;
    style.resizable = thick_frame && !full_screen_;
    style.top_most = top_most;
    // Centred on the screen; without a height the host places the window.
    style.x = style.y = client_height_ != 0 ? WindowStyle::kCentred : 0;
    std::u16string_view title = title_.IsEmpty() ? std::u16string_view() : std::u16string_view(title_.GetText());
    // A failed registration skips Open. Either failure clears the flag, so a later Create tries
    // registration again.
    if (!registered || !host_.Open(title, client_width_, client_height_, style, pixel_request_)) {
        LogError(u"创建窗口失败！");
        UnregisterWindowClass();
        return false;
    }
    LogInfo(u"创建窗口成功！");
    // The outer size includes the frame, so it is read back from the host after the window opens.
    host_.GetOuterSize(outer_width_, outer_height_);
    host_.GetPosition(x_, y_);
    // Clears a drag left over from an earlier window.
    dragging_ = false;
    ApplyIconAndCursor();
    return true;
}

void WinWindow::ApplyIconAndCursor() {
    IconImage image;
    // A file that is empty or fails to load is skipped, leaving the host's own icon or cursor.
    if (!icon_file_.IsEmpty() && LoadIconFile(icon_file_, false, &image))
        host_.SetIcon(image.rgba.data(), image.width, image.height);
    if (!cursor_file_.IsEmpty() && LoadIconFile(cursor_file_, true, &image))
        host_.SetCursor(image.rgba.data(), image.width, image.height, image.hot_x, image.hot_y);
}

void WinWindow::Show() {
    if (!host_.IsOpen()) return;
    host_.Show();
    // Read after showing, so x_ and y_ follow the place the host actually gave.
    host_.GetPosition(x_, y_);
}

void WinWindow::Close() {
    // Nothing is unregistered unless a window was open.
    if (!host_.IsOpen()) return;
    host_.Close();
    UnregisterWindowClass();
    LogInfo(u"关闭窗口！");
}

// Sends a move with state 0 at the last known place, at most once per receiver. HandleWheel calls
// it as well.
void WinWindow::TellPlace() {
    if (place_heard_ || !place_known_ || receiver == nullptr) return;
    place_heard_ = true;
    receiver->Proc_MouseMove(place_x_, place_y_, 0);
}

void WinWindow::OnReceiverChange() {
    // place_heard_ becomes false only when a place is known, which makes the new receiver get a
    // move before its first button or wheel.
    place_heard_ = !place_known_;
    if (receiver == nullptr) return;
    // The buttons let go while another receiver had the mouse, as their ups where the pointer is.
    for (int release : button_presses_.TakeOwed(receiver))
        DeliverMouse(uint32_t(release), place_x_, place_y_, EventBit(uint32_t(release)), false);
}

// The place is recorded even with no receiver, so a receiver set later can still be told it.
bool WinWindow::DeliverMouse(uint32_t message, int x, int y, uint32_t state, bool noted) {
    mouse_x_ = x;
    mouse_y_ = y;
    place_known_ = true;
    place_x_ = x;
    place_y_ = y;
    // Presses and releases are noted before the receiver check, under the receiver of that moment,
    // null included.
    if (noted) {
        const uint32_t release = ReleaseOf(message);
        if (release == message) {
            button_presses_.Released(int(release), receiver);
        } else if (release != 0) {
            button_presses_.Pressed(int(release), receiver);
        }
    }
    if (receiver == nullptr) return false;
    // A move itself tells the place, so TellPlace does nothing for it. Before a button, the
    // receiver first gets a move where it has not heard one.
    if (message == WM_MOUSEMOVE) place_heard_ = true;
    TellPlace();
    switch (message) {
        case WM_MOUSEMOVE: return receiver->Proc_MouseMove(x, y, state);
        case WM_LBUTTONDOWN: return receiver->Proc_MouseLeftDown(x, y, state);
        case WM_LBUTTONUP: return receiver->Proc_MouseLeftUp(x, y, state);
        case WM_LBUTTONDBLCLK: return receiver->Proc_MouseLeftDoubleClick(x, y, state);
        case WM_MBUTTONDOWN: return receiver->Proc_MouseMidDown(x, y, state);
        case WM_MBUTTONUP: return receiver->Proc_MouseMidUp(x, y, state);
        case WM_MBUTTONDBLCLK: return receiver->Proc_MouseMidDoubleClick(x, y, state);
        case WM_RBUTTONDOWN: return receiver->Proc_MouseRightDown(x, y, state);
        case WM_RBUTTONUP: return receiver->Proc_MouseRightUp(x, y, state);
        case WM_RBUTTONDBLCLK: return receiver->Proc_MouseRightDoubleClick(x, y, state);
        default: return false;
    }
}

// The window shifts by the pointer's offset from where the drag began. For example, a drag begun
// at (100, 20) with the pointer now at (130, 25) moves the window 30 right and 5 down from where
// the host reports it.
void WinWindow::DragTo(int x, int y) {
    int left = 0, top = 0;
    host_.GetPosition(left, top);
    x_ = x - drag_x_ + left;
    y_ = y - drag_y_ + top;
    host_.SetPosition(x_, y_);
}

// The low and high 16-bit words of lparam, unsigned: 0x01E00280 gives 640 x 480.
intptr_t WinWindow::HandleSize(void* context, uint32_t, uint64_t, int64_t lparam) {
    WinWindow* window = AsWindow(context);
    window->client_width_ = static_cast<int>(lparam & 0xFFFF);
    window->client_height_ = static_cast<int>((lparam >> 16) & 0xFFFF);
    if (window->OnResize) window->OnResize(window->client_width_, window->client_height_);
    return 0;
}

// Nonzero wparam means active. The input plug-in is switched before the OnActivate callback hears
// of it.
intptr_t WinWindow::HandleActivate(void* context, uint32_t, uint64_t wparam, int64_t) {
    WinWindow* window = AsWindow(context);
    bool active = wparam != 0;
    ActivateInputPlugIn(active);
    if (window->OnActivate) window->OnActivate(active);
    return 1;
}

// Posts a quit to the message loop instead of closing; the window stays open until Close.
intptr_t WinWindow::HandleClose(void*, uint32_t, uint64_t, int64_t) {
    PostQuitMessage();
    return 1;
}

// Returns 1 without painting anything.
intptr_t WinWindow::HandleEraseBackground(void*, uint32_t, uint64_t, int64_t) { return 1; }

// Only the low 16 bits reach the receiver, as one UTF-16 unit; WM_SYSCHAR arrives here too.
intptr_t WinWindow::HandleChar(void* context, uint32_t, uint64_t wparam, int64_t) {
    WinWindow* window = AsWindow(context);
    if (window->receiver != nullptr) window->receiver->Proc_Char(static_cast<char16_t>(wparam & 0xFFFF));
    return 1;
}

intptr_t WinWindow::HandleMouse(void* context, uint32_t message, uint64_t wparam, int64_t lparam) {
    WinWindow* window = AsWindow(context);
    int x = LowWord(lparam);
    int y = HighWord(lparam);
    // The low word of wparam carries the key and button flags; the message's own event bit is
    // added on top.
    uint32_t state = MakeMouseState(static_cast<uint32_t>(wparam & 0xFFFF)) | EventBit(message);
    bool taken = window->DeliverMouse(message, x, y, state);
    // A window without caption is dragged by the left button, in windowed mode only.
    if (window->caption || window->full_screen_) return 1;
    if (message == WM_LBUTTONDOWN) {
        window->dragging_ = true;
        window->drag_x_ = x;
        window->drag_y_ = y;
    } else if (message == WM_LBUTTONUP) {
        window->dragging_ = false;
    } else if (message == WM_MOUSEMOVE && !taken && window->dragging_) {
        window->DragTo(x, y);
    }
    return 1;
}

// Only mouse_x_ and mouse_y_ change here, not the known place.
intptr_t WinWindow::HandleWheel(void* context, uint32_t, uint64_t wparam, int64_t lparam) {
    WinWindow* window = AsWindow(context);
    int x = LowWord(lparam);
    int y = HighWord(lparam);
    window->mouse_x_ = x;
    window->mouse_y_ = y;
    // The signed high word of wparam: 0xFF88 gives -120.
    int delta = static_cast<int16_t>((wparam >> 16) & 0xFFFF);
    window->TellPlace();
    if (window->receiver != nullptr) window->receiver->Proc_MouseWheel(x, y, delta);
    return 1;
}

// Only looks the mode up; a mode that is not found leaves the earlier refresh rate in place and
// returns false.
bool ChangeDisplayMode(int width, int height, int bits, int frequency) {
    DisplayMode mode;
    if (!FindDisplayMode(width, height, bits, frequency, &mode)) return false;
    // The mode's own rate; a display that does not tell gets the one asked for.
    chosen_refresh_rate = mode.refresh_rate != 0 ? mode.refresh_rate : frequency;
    return true;
}

// Clearing first makes a second call replace the earlier window's handlers. With close_only, only
// WM_CLOSE is handled.
void InstallMessageHandlers(WinWindow* window, bool close_only) {
    ClearMessageHandlers();
    SetMessageHandler(WM_CLOSE, &WinWindow::HandleClose, window);
    if (close_only) return;
    SetMessageHandler(WM_SIZE, &WinWindow::HandleSize, window);
    SetMessageHandler(WM_ACTIVATE, &WinWindow::HandleActivate, window);
    SetMessageHandler(WM_ERASEBKGND, &WinWindow::HandleEraseBackground, window);
    SetMessageHandler(WM_CHAR, &WinWindow::HandleChar, window);
    SetMessageHandler(WM_SYSCHAR, &WinWindow::HandleChar, window);
    // Every number from WM_MOUSEMOVE to WM_MBUTTONDBLCLK goes to HandleMouse. A number in that
    // range with no case gives event bit 0, and DeliverMouse returns false for it.
    for (uint32_t message = WM_MOUSEMOVE; message <= WM_MBUTTONDBLCLK; ++message)
        SetMessageHandler(message, &WinWindow::HandleMouse, window);
    SetMessageHandler(WM_MOUSEWHEEL, &WinWindow::HandleWheel, window);
}

void ClearMessageHandlers() { Table().fill(MessageEntry{}); }

void SetMessageHandler(uint32_t message, MessageHandler handler, void* context) {
    // A message number of 2048 or above is silently ignored.
    if (message < kMessageTableSize) Table()[message] = MessageEntry{handler, context};
}

intptr_t WindowProc(const platform::WindowMessage& message) {
    // Numbers of 2048 or above, like entries without a handler, return 0 without calling anything.
    if (message.message >= kMessageTableSize) return 0;
    const MessageEntry& entry = Table()[message.message];
    if (entry.handler == nullptr) return 0;
    return entry.handler(entry.context, message.message, message.wparam, message.lparam);
}

}  // namespace qel
