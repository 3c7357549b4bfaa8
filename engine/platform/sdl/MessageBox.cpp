#include "engine/platform/MessageBox.h"

#include <SDL.h>

#include <string>

#include "engine/platform/Environment.h"
#include "engine/platform/Utf8.h"

namespace qel::platform {

bool ShowErrorMessageBox(std::u16string_view caption, std::u16string_view text) {
    if (IsEnvironmentFlagSet("KESTRIN_NO_MESSAGE_BOX")) return false;
    std::string title = EncodeUtf8(caption);
    std::string message = EncodeUtf8(text);
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

}  // namespace qel::platform
