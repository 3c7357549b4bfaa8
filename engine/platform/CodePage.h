#pragma once
// Conversion between UTF-16 and 8-bit text in numbered code pages, through the host's iconv.
//
// Code page 0 is the system's ANSI page; the game's data was made for 936 (GBK), so 0 means 936.
// 65001 is UTF-8, 20127 ASCII, 2859x ISO-8859-x, 54936 GB18030; any other number n is asked of
// iconv as "CP<n>". Safe to call from any thread.
#include <cstddef>
#include <string>

namespace qel::platform {

enum class CodePageStatus {
    Usable,
    Invalid,      // not a code page number at all
    Unsupported,  // a number the host cannot convert
};

CodePageStatus CheckCodePage(int code_page);

// Appends the UTF-16 form of count bytes to out. Bytes that the page cannot map become U+FFFD and
// the conversion goes on. False (out unchanged) when the page is not usable.
bool DecodeCodePage(int code_page, const char* bytes, std::size_t count, std::u16string& out);

// Appends the 8-bit form of length units to out. Units the page cannot represent become '?'.
// False (out unchanged) when the page is not usable.
bool EncodeCodePage(int code_page, const char16_t* text, std::size_t length, std::string& out);

}  // namespace qel::platform
