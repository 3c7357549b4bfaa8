#pragma once
// Modal message boxes of the host's window system.
#include <string_view>

namespace qel::platform {

// Shows an error box with no owner window and waits for the user. Does nothing, and returns
// false, when boxes are switched off (the environment value KESTRIN_NO_MESSAGE_BOX) or when the
// host has no display. Call it while holding no lock that other threads wait for.
bool ShowErrorMessageBox(std::u16string_view caption, std::u16string_view text);

}  // namespace qel::platform
