#pragma once
// Modal message boxes.
//
// The box is a small window of the program's own, its text drawn with the glyphs of the fonts
// found for Chinese (the window system's own boxes draw with its core fonts, which hold no
// Chinese on most systems). While it waits, the other windows' events are kept for the program,
// and a request to end the program (SDL's quit, or a SIGTERM, SIGINT or SIGHUP, QuitSignals.h)
// closes the box and stays queued, so the program ends. The loss of the display (the X server
// ended) ends the box as well, and the program's next poll tells of the loss, as it does during
// play. The box's own close button closes the box only, also when it is the only window. The kept
// events go back into the queue without passing the event watches a second time.
#include <cstdint>
#include <string_view>
#include <vector>

namespace qel::platform {

// Shows an error box with no owner window and waits for the user. Does nothing, and returns
// false, when boxes are switched off (the environment value KESTRIN_NO_MESSAGE_BOX) or when the
// host has no display, or has lost it. Call it while holding no lock that other threads wait for. Called from
// another thread than the program's main thread, it shows the window system's own box.
bool ShowErrorMessageBox(std::u16string_view caption, std::u16string_view text);

// The name of the window data (SDL_SetWindowData) that marks a message box's window; the input
// plug-in leaves the keys typed into such a window alone.
constexpr const char* kMessageBoxWindowData = "kestrin.message-box";

// A text as the box draws it: coverage levels 0 to 64, width x height, rows from the top; lines
// break at line feeds and before a character that would pass max_width pixels. Empty (0 x 0)
// without a font. Main thread.
struct MessageText {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> levels;
};
MessageText RenderMessageText(std::u16string_view text, int max_width);

}  // namespace qel::platform
