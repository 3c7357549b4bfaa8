#include "engine/platform/WindowMessages.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <string>

#include "engine/platform/QuitSignals.h"
#include "engine/platform/Utf8.h"
#include "engine/platform/sdl/DisplayLoss.h"

namespace qel::platform {

namespace {

struct Pump {
    std::deque<WindowMessage> queue;
    bool quit = false;
    // The input state as the events tell it, not as the host's state has it: events a program
    // pushes itself do not change that.
    uint32_t buttons = 0;     // SDL button mask
    bool shift = false;
    bool control = false;
    bool loss_told = false;   // the loss of the display was reported as a quit
};

Pump& GetPump() {
    static Pump pump;
    return pump;
}

// The event queue works without a display; the video subsystem (started with the first window)
// brings the window system's events into it.
bool StartEvents() {
    // Where SDL catches a termination, the signals that ask the program to end are counted by a
    // handler of ours instead (QuitSignals.h), which the pump delivers.
    static bool started = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0 && (CatchQuitSignals(), true);
    return started;
}

uint32_t MouseKeys(const Pump& pump) {
    uint32_t keys = 0;
    if (pump.buttons & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
    if (pump.buttons & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
    if (pump.buttons & SDL_BUTTON_MMASK) keys |= MK_MBUTTON;
    if (pump.shift) keys |= MK_SHIFT;
    if (pump.control) keys |= MK_CONTROL;
    return keys;
}

void Queue(uint32_t window, uint32_t number, uint64_t wparam, int64_t lparam) {
    GetPump().queue.push_back(WindowMessage{window, number, wparam, lparam});
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Queue(event.windowID, WM_SIZE, 0, PackWords(event.data1, event.data2));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            Queue(event.windowID, WM_SIZE, 1, 0);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: {
            int width = 0, height = 0;
            if (SDL_Window* window = SDL_GetWindowFromID(event.windowID)) SDL_GL_GetDrawableSize(window, &width, &height);
            Queue(event.windowID, WM_SIZE, 0, PackWords(width, height));
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Queue(event.windowID, WM_ACTIVATE, 1, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Queue(event.windowID, WM_ACTIVATE, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Queue(event.windowID, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            Queue(event.windowID, WM_PAINT, 0, 0);
            break;
        default:
            break;
    }
}

void TranslateKey(const SDL_KeyboardEvent& event) {
    Pump& pump = GetPump();
    bool down = event.type == SDL_KEYDOWN;
    pump.shift = (event.keysym.mod & KMOD_SHIFT) != 0;
    pump.control = (event.keysym.mod & KMOD_CTRL) != 0;
    // The event of a modifier key tells its own change, whatever its modifier field says.
    SDL_Keycode key = event.keysym.sym;
    if (key == SDLK_LSHIFT || key == SDLK_RSHIFT) pump.shift = down;
    if (key == SDLK_LCTRL || key == SDLK_RCTRL) pump.control = down;
    if (!down) return;
    char16_t control = 0;
    switch (key) {
        case SDLK_BACKSPACE: control = 8; break;
        case SDLK_TAB: control = 9; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: control = 13; break;
        case SDLK_ESCAPE: control = 27; break;
        default: break;
    }
    if (control != 0) Queue(event.windowID, WM_CHAR, control, 0);
}

void TranslateButton(const SDL_MouseButtonEvent& event) {
    Pump& pump = GetPump();
    uint32_t mask = SDL_BUTTON(event.button);
    uint32_t down_message = 0;
    switch (event.button) {
        case SDL_BUTTON_LEFT: down_message = WM_LBUTTONDOWN; break;
        case SDL_BUTTON_RIGHT: down_message = WM_RBUTTONDOWN; break;
        case SDL_BUTTON_MIDDLE: down_message = WM_MBUTTONDOWN; break;
        default: return;  // the extra buttons have no messages
    }
    uint32_t number = down_message;
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        pump.buttons |= mask;
        if (event.clicks >= 2 && event.clicks % 2 == 0) number = down_message + 2;
    } else {
        pump.buttons &= ~mask;
        number = down_message + 1;
    }
    Queue(event.windowID, number, MouseKeys(pump), PackWords(event.x, event.y));
}

void TranslateWheel(const SDL_MouseWheelEvent& event) {
    int notches = event.y;
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    if (notches == 0) return;
    int x = event.mouseX, y = event.mouseY;
    if (SDL_Window* window = SDL_GetWindowFromID(event.windowID)) {
        int left = 0, top = 0;
        SDL_GetWindowPosition(window, &left, &top);
        x += left;
        y += top;
    }
    int delta = notches * kWheelDelta;
    uint64_t wparam = MouseKeys(GetPump()) | (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16);
    Queue(event.windowID, WM_MOUSEWHEEL, wparam, PackWords(x, y));
}

void Translate(const SDL_Event& event) {
    Pump& pump = GetPump();
    switch (event.type) {
        case SDL_QUIT:
            Queue(0, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            TranslateKey(event.key);
            break;
        case SDL_TEXTINPUT:
            for (char16_t unit : DecodeUtf8(event.text.text)) Queue(event.text.windowID, WM_CHAR, unit, 0);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            pump.buttons = event.motion.state;
            Queue(event.motion.windowID, WM_MOUSEMOVE, MouseKeys(pump), PackWords(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID) TranslateButton(event.button);
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID) TranslateWheel(event.wheel);
            break;
        default:
            break;
    }
}

bool TakeQueued(WindowMessage& message) {
    Pump& pump = GetPump();
    if (!pump.queue.empty()) {
        message = pump.queue.front();
        pump.queue.pop_front();
        return true;
    }
    // A signal asking the program to end comes as its close box does.
    if (TakeQuitSignal()) {
        message = WindowMessage{0, WM_CLOSE, 0, 0};
        return true;
    }
    // The display gone, nothing more comes from it: the program quits as when told to, once.
    if (!pump.loss_told && IsDisplayLost()) {
        pump.loss_told = true;
        pump.quit = true;
    }
    if (pump.quit) {
        pump.quit = false;
        message = WindowMessage{0, WM_QUIT, 0, 0};
        return true;
    }
    return false;
}

}  // namespace

bool PeekWindowMessage(WindowMessage& message) {
    if (TakeQueued(message)) return true;
    if (!StartEvents()) return false;
    SDL_Event event;
    while (NextEvent(&event, 0) != 0) {
        Translate(event);
        if (TakeQueued(message)) return true;
    }
    return TakeQueued(message);  // the poll may have found the display lost
}

void WaitWindowMessage(int longest_ms) {
    Pump& pump = GetPump();
    if (!pump.queue.empty() || pump.quit || !StartEvents()) return;
    const Uint64 end = longest_ms >= 0 ? SDL_GetTicks64() + static_cast<Uint64>(longest_ms) : 0;
    // A signal does not end SDL's wait: the wait wakes now and then to look for one.
    SDL_Event event;
    // A lost display is reported by the next peek; waiting for it would not end.
    while (pump.queue.empty() && !pump.quit && !HasQuitSignal() && !IsDisplayLost()) {
        int slice = 250;
        if (longest_ms >= 0) {
            const Uint64 now = SDL_GetTicks64();
            if (now >= end) return;
            slice = static_cast<int>(std::min<Uint64>(end - now, 250));
        }
        if (NextEvent(&event, slice) != 0) Translate(event);
    }
}

void PostQuitMessage() { GetPump().quit = true; }

void PostWindowMessage(const WindowMessage& message) { GetPump().queue.push_back(message); }

void ClearWindowMessages() {
    Pump& pump = GetPump();
    pump.queue.clear();
    pump.quit = false;
}

}  // namespace qel::platform
