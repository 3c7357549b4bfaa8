#pragma once
// The player's settings: one set of globals, read from "Config.TDF" in the game's user folder at
// start-up and written back at the end of the run. The settings screen edits them in place.
// Main thread only.
//
// "Config.TDF": the root holds the groups "Graphics", "Audio" and "Key", each with one child per
// setting under the names below, stored with the types of the members (bool and u8 one byte, u32
// and float four, double eight, strings in the stream form), little-endian.
#include <cstdint>

#include "engine/core/String.h"

namespace avg {

namespace config {

struct GraphicsConfig {
    bool full_screen = false;           // "FullScreen"
    uint32_t fsaa = 0;                  // "FSAA": kept and written back, used by nothing
    uint32_t color_bit = 32;            // "ColorBit"
    uint32_t frequency = 75;            // "Frequency": full-screen refresh rate in hertz
    float alpha = 0.5f;                 // "Alpha": opacity of the message and choice boxes
    qel::String menu_chs_font{u"黑体"};  // "MenuCHSFont"
    qel::String menu_eng_font{u"Tahoma"};  // "MenuENGFont"
    bool menu_chs_font_bold = false;    // "MenuCHSFontBold"
    bool menu_eng_font_bold = false;    // "MenuENGFontBold"
    qel::String msg_chs_font{u"黑体"};  // "MSGCHSFont": message text from U+0100 up
    qel::String msg_eng_font{u"Times New Roman"};  // "MSGENGFont": message text below U+0100
    uint32_t text_speed = 100;          // "TextSpeed": characters per second
    double end_wait_time = double(0.3f);  // "EndWaitTime": seconds from a voice's end to the advance
    bool back_not_draw = true;          // "BackNotDraw"
    bool wait_active = false;           // "WaitActive"
    bool top_most = false;              // "TopMost"
    bool disable_screen_save = true;    // "DisableScreenSave"
    uint8_t movie_quality = 2;          // "MovieQuality": 1 "1mb\", 2 "2mb\", 3 "4mb\"
};

struct AudioConfig {
    uint32_t bgm = 300;                 // "BGM", 0 to 1000
    uint32_t se = 800;                  // "SE", 0 to 1000
    uint32_t voice = 1000;              // "Voice", 0 to 1000
    qel::String device;                 // "Device": empty chooses the default device
    bool continue_voice = false;        // "ContinueVoice"
    bool auto_continue = false;         // "AutoContinue"
};

// What a key does: 0 advance, 1 hide the message window while held, 2 open the in-game menu.
enum KeyAction : uint8_t { KeyAdvance = 0, KeyHideMessage = 1, KeyGameMenu = 2 };

struct Settings {
    uint32_t screen_width = 800;        // "Graphics" "ScreenWidth"
    uint32_t screen_height = 600;       // "Graphics" "ScreenHeight"
    GraphicsConfig graphics;
    AudioConfig audio;
    uint8_t space_key = KeyHideMessage;  // "Key" "Space"
    uint8_t enter_key = KeyAdvance;      // "Key" "Enter"
    uint8_t mouse_right = KeyGameMenu;   // "Key" "MouseRight"
};

}  // namespace config

// The settings of this run.
extern config::Settings ConfigGlobals;

// Every setting to its default, except FSAA, ContinueVoice and AutoContinue, which keep their
// values; the device name is emptied.
void SetDefaultConfig();
// The defaults, then what "Config.TDF" holds: a missing file, group or key leaves its settings
// at the defaults, and a value shorter than its type replaces only the bytes it has. A damaged
// file (UserData.h), among them one holding a value that its setting cannot have (a window side
// outside 1 to 16384, a volume above 1000, a key action above 2...), is not read: its last good
// copy is, when there is one.
void LoadConfig();
// Writes "Config.TDF" through a temporary file renamed over the old one. False (logged, the old
// file untouched) when it cannot be written, or when it is damaged and no copy of it can be kept.
bool SaveConfig();

void GetMenuFont(qel::String& cjk, qel::String& latin);
void GetMessageFont(qel::String& cjk, qel::String& latin);

}  // namespace avg
