#pragma once
// The key codes and joystick button numbers that input operations receive, as far as the engine
// itself tests them; the input plug-in reports the other keys with codes of its own.
namespace qel {

enum KeyboardButton : int {
    KeyEscape = 1,
    KeyEnter = 54,
    KeyJoystick11 = 77,  // the keys that joystick buttons 11, 12, 9 and 10 stand for
    KeyJoystick12 = 78,
    KeyJoystick9 = 79,
    KeyJoystick10 = 80,
    KeyUp = 81,
    KeyDown = 82,
    KeyLeft = 83,
    KeyRight = 84,
};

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
