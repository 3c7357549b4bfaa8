#pragma once
// The one table from the host's key scancodes to the key codes the engine receives. The codes the
// engine and the game test keep their meaning: 1 Esc, 29 Tab (the story's skip toggle), 54 Enter,
// 67 left Ctrl, 69 Space, 71 right Ctrl, 72 Print Screen (screenshots), 77 Home, 78 End,
// 79 Page Up, 80 Page Down (the keys joystick buttons 11, 12, 9 and 10 stand for), 81-84 the arrows
// up, down, left, right, 101 keypad Enter. Every other key of the table has a code of its own;
// keys outside it give 0 and are not reported.
#include <cstdint>

namespace kestrin_keyboard {

// The key code of a scancode; 0 for none.
int32_t KeyCodeOfScancode(int scancode);
// The scancode that gives a key code; 0 for none (the first one when several give it).
int ScancodeOfKeyCode(int32_t code);

// The joystick button number (from 1) of a game controller button; 0 for none. The D-pad gives
// 1-4 (up, down, left, right), then X 5, A 6 (Enter), B 7 (Esc), Y 8, left shoulder 9, right
// shoulder 10, Back 11, Start 12, the stick presses 13 and 14, Guide 15.
int32_t JoystickButtonOfControllerButton(int button);

}  // namespace kestrin_keyboard
