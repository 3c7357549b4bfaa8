#pragma once
// UTF-8, the host's text for file names, environment values and the console, to and from the
// engine's UTF-16. Unpaired surrogates and malformed bytes become U+FFFD; nothing fails.
#include <string>
#include <string_view>

namespace qel::platform {

std::string EncodeUtf8(std::u16string_view text);
std::u16string DecodeUtf8(std::string_view bytes);

}  // namespace qel::platform
