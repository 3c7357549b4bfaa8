#pragma once
// The input codes: the mouse-state word of every mouse operation, the key codes that the input
// plug-in reports and key operations receive (as far as the engine and the game test them; the
// plug-in gives every other key a code of its own), and the joystick button numbers.
#include <cstdint>

namespace qel {

// Bits of the mouse-state word, or-ed: the buttons and keys held, plus the event's own bit.
enum MouseState : uint32_t {
    msMoved = 0x1,
    msLeftHeld = 0x10,
    msLeftDown = 0x20,
    msLeftUp = 0x40,
    msLeftDoubleClick = 0x80,
    msMidHeld = 0x100,
    msMidDown = 0x200,
    msMidUp = 0x400,
    msMidDoubleClick = 0x800,
    msRightHeld = 0x1000,
    msRightDown = 0x2000,
    msRightUp = 0x4000,
    msRightDoubleClick = 0x8000,
    msShift = 0x10000000,
    msControl = 0x20000000,
};

// The held bits from the mouse-key flags of a window message (platform::MouseKey); other flags
// are dropped.
uint32_t MakeMouseState(uint32_t mouse_keys);

enum KeyboardButton : int {
    KeyEscape = 1,
    KeySkip = 29,          // the story's skip toggle (Tab)
    KeyEnter = 54,
    KeyControl = 67,       // the left Ctrl key
    KeySpace = 69,
    KeyControlRight = 71,  // the right Ctrl key
    KeyScreenShot = 72,    // Print Screen
    KeyJoystick11 = 77,    // the keys that joystick buttons 11, 12, 9 and 10 stand for
    KeyJoystick12 = 78,
    KeyJoystick9 = 79,
    KeyJoystick10 = 80,
    KeyUp = 81,
    KeyDown = 82,
    KeyLeft = 83,
    KeyRight = 84,
    KeyPadEnter = 101,
};

// The joystick buttons are numbered from 1 (JoystickButton).
using JoystickButton = int;

// The key a joystick button stands for where nobody takes the button itself; 0 for the buttons
// without one (5, 8 and those above 12).
constexpr int JoystickButtonKey(int button) {
    switch (button) {
        case 1: return KeyUp;
        case 2: return KeyDown;
        case 3: return KeyLeft;
        case 4: return KeyRight;
        case 6: return KeyEnter;
        case 7: return KeyEscape;
        case 9: return KeyJoystick9;
        case 10: return KeyJoystick10;
        case 11: return KeyJoystick11;
        case 12: return KeyJoystick12;
        default: return 0;
    }
}

}  // namespace qel
