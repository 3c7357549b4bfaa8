// "Keyboard.DirectInput": keys and joystick buttons for the engine, polled once per frame from
// SDL's keyboard state and its game controllers (the program's own SDL library, already started
// by the window). Each Update reports what changed since the last one and the repeats of held
// keys and buttons; nothing is reported outside Update. Key presses and releases are also watched
// as SDL takes them in, so that a tap shorter than a frame (pressed and let go between two polls,
// when the state alone shows nothing) still arrives, as down at one poll and up at the next. While the window is inactive the keys and
// buttons count as released.
//
// SetParam's value is the repeat interval in milliseconds (100 by default): a key or button held
// for three intervals repeats once every interval; a value below 1 turns repeating off.
#include <SDL.h>

#include <mutex>
#include <vector>

#include "engine/core/PlugInInterface.h"
#include "plugins/keyboard/HeldCodes.h"
#include "plugins/keyboard/KeyTable.h"

namespace {

using kestrin_keyboard::HeldCodes;

struct InputState {
    bool started = false;
    bool active = true;
    HeldCodes keys;
    // The key codes that went down and up since the last poll, filled by the event watch.
    std::mutex between_lock;
    HeldCodes::CodeSet pressed_between;
    HeldCodes::CodeSet released_between;
    HeldCodes buttons;
    std::vector<SDL_GameController*> controllers;
};

InputState state;

HeldCodes::CodeSet KeysDown() {
    HeldCodes::CodeSet down;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    for (int scancode = 0; keys != nullptr && scancode < count; ++scancode) {
        if (keys[scancode] == 0) continue;
        int32_t code = kestrin_keyboard::KeyCodeOfScancode(scancode);
        if (code > 0 && code <= HeldCodes::kMaxCode) down.set(static_cast<std::size_t>(code));
    }
    return down;
}

// SDL calls this for every event it queues (on the thread that pumps them).
int WatchKeys(void* /*data*/, SDL_Event* event) {
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP) return 0;
    if (event->key.repeat != 0) return 0;
    // The engine's message boxes mark their windows so (engine/platform/MessageBox.h): the key
    // that answers a box is not the game's.
    SDL_Window* window = SDL_GetWindowFromID(event->key.windowID);
    if (window != nullptr && SDL_GetWindowData(window, "kestrin.message-box") != nullptr) return 0;
    int32_t code = kestrin_keyboard::KeyCodeOfScancode(event->key.keysym.scancode);
    if (code <= 0 || code > HeldCodes::kMaxCode) return 0;
    std::lock_guard<std::mutex> hold(state.between_lock);
    (event->type == SDL_KEYDOWN ? state.pressed_between : state.released_between).set(static_cast<std::size_t>(code));
    return 0;
}

// Takes the codes that went down and up since the last poll.
void TakeKeysBetween(HeldCodes::CodeSet& pressed, HeldCodes::CodeSet& released) {
    std::lock_guard<std::mutex> hold(state.between_lock);
    pressed = state.pressed_between;
    released = state.released_between;
    state.pressed_between.reset();
    state.released_between.reset();
}

// Opens the controllers that came since the last poll and closes the ones that went.
void RefreshControllers() {
    std::erase_if(state.controllers, [](SDL_GameController* controller) {
        if (SDL_GameControllerGetAttached(controller)) return false;
        SDL_GameControllerClose(controller);
        return true;
    });
    int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (!SDL_IsGameController(index)) continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        bool open = false;
        for (SDL_GameController* controller : state.controllers)
            open = open || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id;
        if (open) continue;
        if (SDL_GameController* controller = SDL_GameControllerOpen(index)) state.controllers.push_back(controller);
    }
}

// A button counts as down while any controller holds it.
HeldCodes::CodeSet ButtonsDown() {
    HeldCodes::CodeSet down;
    for (SDL_GameController* controller : state.controllers) {
        for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
            if (!SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(button))) continue;
            int32_t number = kestrin_keyboard::JoystickButtonOfControllerButton(button);
            if (number > 0) down.set(static_cast<std::size_t>(number));
        }
    }
    return down;
}

void CloseControllers() {
    for (SDL_GameController* controller : state.controllers) SDL_GameControllerClose(controller);
    state.controllers.clear();
}

bool Init(void* /*instance*/, void* /*window*/, qel::InputCallback key_down, qel::InputCallback key_press,
          qel::InputCallback key_up, qel::InputCallback joystick_down, qel::InputCallback joystick_press,
          qel::InputCallback joystick_up) {
    if (state.started) return true;
    // The window has started SDL's video; without it there is no keyboard state to read.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    state.keys.SetCallbacks(key_down, key_press, key_up);
    state.buttons.SetCallbacks(joystick_down, joystick_press, joystick_up);
    state.keys.Reset();
    state.buttons.Reset();
    HeldCodes::CodeSet ignored_pressed, ignored_released;
    TakeKeysBetween(ignored_pressed, ignored_released);
    SDL_AddEventWatch(&WatchKeys, nullptr);
    state.active = true;
    state.started = true;
    return true;
}

void Close() {
    if (!state.started) return;
    SDL_DelEventWatch(&WatchKeys, nullptr);
    CloseControllers();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    state.started = false;
}

void Update() {
    if (!state.started) return;
    uint64_t now = SDL_GetTicks64();
    HeldCodes::CodeSet pressed, released;
    TakeKeysBetween(pressed, released);
    if (!state.active) {
        state.keys.Poll({}, now);
        state.buttons.Poll({}, now);
        return;
    }
    // Reads the controllers now; the events this posts are SDL's own and the window skips them.
    SDL_GameControllerUpdate();
    RefreshControllers();
    state.keys.Poll(KeysDown(), now, pressed, released);
    state.buttons.Poll(ButtonsDown(), now);
}

void SetParam(int32_t value) {
    state.keys.SetRepeatInterval(value);
    state.buttons.SetRepeatInterval(value);
}

void Activate(bool active) { state.active = active; }

}  // namespace

QEL_PLUGIN_EXPORT uint32_t GetPlugInVersion() { return 2; }

QEL_PLUGIN_EXPORT const char16_t* GetPlugInIntro() { return u"Kestrin keyboard and game controller input"; }

QEL_PLUGIN_EXPORT bool GetPlugInInterface(int32_t version, void* table) {
    if (version != qel::kKeyboardInterfaceVersion || table == nullptr) return false;
    auto* input = static_cast<qel::InputPlugInInterface*>(table);
    input->Init = &Init;
    input->Close = &Close;
    input->Update = &Update;
    input->SetParam = &SetParam;
    input->Activate = &Activate;
    return true;
}

QEL_PLUGIN_EXPORT void ClosePlugIn() { Close(); }
