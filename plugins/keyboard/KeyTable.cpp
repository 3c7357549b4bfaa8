/*
 * Maps SDL scancodes to the engine's key codes and back, and SDL game controller buttons to
 * joystick button numbers. The scancode direction uses an array built at compile time from kKeys
 * and indexed by scancode. The reverse direction searches kKeys itself, so both directions follow
 * that one list.
 */
#include "plugins/keyboard/KeyTable.h"

#include <SDL.h>

#include <array>

namespace kestrin_keyboard {

namespace {

// One row of the mapping: an SDL scancode and the engine key code it gives, from 1 to 105 in
// kKeys.
struct KeyEntry {
    SDL_Scancode scancode;
    int32_t code;
};

// Roughly in the order of the keyboard's rows, around the codes that are fixed.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_F1, 2}, {SDL_SCANCODE_F2, 3}, {SDL_SCANCODE_F3, 4}, {SDL_SCANCODE_F4, 5},
    {SDL_SCANCODE_F5, 6}, {SDL_SCANCODE_F6, 7}, {SDL_SCANCODE_F7, 8}, {SDL_SCANCODE_F8, 9},
    {SDL_SCANCODE_F9, 10}, {SDL_SCANCODE_F10, 11}, {SDL_SCANCODE_F11, 12}, {SDL_SCANCODE_F12, 13},
    {SDL_SCANCODE_GRAVE, 14},
    {SDL_SCANCODE_1, 15}, {SDL_SCANCODE_2, 16}, {SDL_SCANCODE_3, 17}, {SDL_SCANCODE_4, 18},
    {SDL_SCANCODE_5, 19}, {SDL_SCANCODE_6, 20}, {SDL_SCANCODE_7, 21}, {SDL_SCANCODE_8, 22},
    {SDL_SCANCODE_9, 23}, {SDL_SCANCODE_0, 24},
    {SDL_SCANCODE_MINUS, 25}, {SDL_SCANCODE_EQUALS, 26}, {SDL_SCANCODE_BACKSPACE, 27},
    {SDL_SCANCODE_CAPSLOCK, 28}, {SDL_SCANCODE_TAB, 29},
    {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_B, 31}, {SDL_SCANCODE_C, 32}, {SDL_SCANCODE_D, 33},
    {SDL_SCANCODE_E, 34}, {SDL_SCANCODE_F, 35}, {SDL_SCANCODE_G, 36}, {SDL_SCANCODE_H, 37},
    {SDL_SCANCODE_I, 38}, {SDL_SCANCODE_J, 39}, {SDL_SCANCODE_K, 40}, {SDL_SCANCODE_L, 41},
    {SDL_SCANCODE_M, 42}, {SDL_SCANCODE_N, 43}, {SDL_SCANCODE_O, 44}, {SDL_SCANCODE_P, 45},
    {SDL_SCANCODE_Q, 46}, {SDL_SCANCODE_R, 47}, {SDL_SCANCODE_S, 48}, {SDL_SCANCODE_T, 49},
    {SDL_SCANCODE_U, 50}, {SDL_SCANCODE_V, 51}, {SDL_SCANCODE_W, 52}, {SDL_SCANCODE_X, 53},
    {SDL_SCANCODE_RETURN, 54},
    {SDL_SCANCODE_Y, 55}, {SDL_SCANCODE_Z, 56},
    {SDL_SCANCODE_LEFTBRACKET, 57}, {SDL_SCANCODE_RIGHTBRACKET, 58}, {SDL_SCANCODE_BACKSLASH, 59},
    {SDL_SCANCODE_SEMICOLON, 60}, {SDL_SCANCODE_APOSTROPHE, 61}, {SDL_SCANCODE_COMMA, 62},
    {SDL_SCANCODE_PERIOD, 63}, {SDL_SCANCODE_SLASH, 64},
    {SDL_SCANCODE_LSHIFT, 65}, {SDL_SCANCODE_RSHIFT, 66}, {SDL_SCANCODE_LCTRL, 67},
    {SDL_SCANCODE_LALT, 68}, {SDL_SCANCODE_SPACE, 69}, {SDL_SCANCODE_RALT, 70},
    {SDL_SCANCODE_RCTRL, 71}, {SDL_SCANCODE_PRINTSCREEN, 72},
    {SDL_SCANCODE_SCROLLLOCK, 73}, {SDL_SCANCODE_PAUSE, 74}, {SDL_SCANCODE_INSERT, 75},
    {SDL_SCANCODE_DELETE, 76}, {SDL_SCANCODE_HOME, 77}, {SDL_SCANCODE_END, 78},
    {SDL_SCANCODE_PAGEUP, 79}, {SDL_SCANCODE_PAGEDOWN, 80},
    {SDL_SCANCODE_UP, 81}, {SDL_SCANCODE_DOWN, 82}, {SDL_SCANCODE_LEFT, 83}, {SDL_SCANCODE_RIGHT, 84},
    {SDL_SCANCODE_NUMLOCKCLEAR, 85}, {SDL_SCANCODE_KP_DIVIDE, 86}, {SDL_SCANCODE_KP_MULTIPLY, 87},
    {SDL_SCANCODE_KP_MINUS, 88}, {SDL_SCANCODE_KP_PLUS, 89},
    {SDL_SCANCODE_KP_1, 90}, {SDL_SCANCODE_KP_2, 91}, {SDL_SCANCODE_KP_3, 92}, {SDL_SCANCODE_KP_4, 93},
    {SDL_SCANCODE_KP_5, 94}, {SDL_SCANCODE_KP_6, 95}, {SDL_SCANCODE_KP_7, 96}, {SDL_SCANCODE_KP_8, 97},
    {SDL_SCANCODE_KP_9, 98}, {SDL_SCANCODE_KP_0, 99}, {SDL_SCANCODE_KP_PERIOD, 100},
    {SDL_SCANCODE_KP_ENTER, 101},
    {SDL_SCANCODE_LGUI, 102}, {SDL_SCANCODE_RGUI, 103}, {SDL_SCANCODE_APPLICATION, 104},
    {SDL_SCANCODE_NONUSBACKSLASH, 105},
};

// Scancodes missing from kKeys keep the zero the array starts with; if a scancode were listed
// twice, its last entry would win.
constexpr std::array<int32_t, SDL_NUM_SCANCODES> MakeScancodeTable() {
    std::array<int32_t, SDL_NUM_SCANCODES> table{};
    // An index outside the array here would stop compilation, since the table is built in a
    // constant expression.
    for (const KeyEntry& entry : kKeys) table[entry.scancode] = entry.code;
    return table;
}

// Being constexpr, the table is filled at compile time, so lookups need no start-up step and cost
// one index.
constexpr std::array<int32_t, SDL_NUM_SCANCODES> kScancodeTable = MakeScancodeTable();

}  // namespace

int32_t KeyCodeOfScancode(int scancode) {
    // Scancode 0 and anything outside SDL's range give 0 before indexing, so the array is never
    // read out of bounds.
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return kScancodeTable[static_cast<std::size_t>(scancode)];
}

int ScancodeOfKeyCode(int32_t code) {
    // A linear search over the 105 entries; for example, code 54 gives SDL_SCANCODE_RETURN, and
    // code 0 or any code not listed gives 0.
    for (const KeyEntry& entry : kKeys)
        if (entry.code == code && code != 0) return entry.scancode;
    return 0;
}

// Controller buttons not listed here give 0, which ButtonsDown in the keyboard plug-in skips, so
// they are never reported.
int32_t JoystickButtonOfControllerButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return 1;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 2;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 3;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 4;
        case SDL_CONTROLLER_BUTTON_X: return 5;
        case SDL_CONTROLLER_BUTTON_A: return 6;
        case SDL_CONTROLLER_BUTTON_B: return 7;
        case SDL_CONTROLLER_BUTTON_Y: return 8;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 9;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 10;
        case SDL_CONTROLLER_BUTTON_BACK: return 11;
        case SDL_CONTROLLER_BUTTON_START: return 12;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 13;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 14;
        case SDL_CONTROLLER_BUTTON_GUIDE: return 15;
        default: return 0;
    }
}

}  // namespace kestrin_keyboard
