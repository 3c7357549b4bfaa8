/*
 * Gives command-line tools a log table that writes to standard error. Every writer ends in Put,
 * which encodes UTF-16 text as UTF-8 and adds a line feed for the line writers; 8-bit text is
 * first decoded from its code page.
 */
#include "tools/vexa/ConsoleLog.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/platform/CodePage.h"
#include "engine/platform/Utf8.h"

namespace qel {

namespace {

void Put(std::u16string_view text, bool line_end)
{
    std::string bytes = platform::EncodeUtf8(text);
    if (line_end) bytes += '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

std::u16string_view Measure(const char16_t* text, int length)
{
    if (text == nullptr) return {};
    if (length < 0) return std::u16string_view(text);
    return std::u16string_view(text, size_t(length));
}

void Put8(int code_page, const char* text, int length, bool line_end)
{
    if (text == nullptr) text = "";
    size_t count = length < 0 ? std::char_traits<char>::length(text) : size_t(length);
    std::u16string wide;
    // Text the code page cannot decode is read as UTF-8 instead.
    if (!platform::DecodeCodePage(code_page, text, count, wide)) wide = platform::DecodeUtf8({text, count});
    Put(wide, line_end);
}

// Opening always succeeds and closing does nothing, as there is no file to keep.
bool Open(const char16_t*, const char16_t*, int, bool) { return true; }
void Close() {}
void WriteNewLine() { Put({}, true); }
void WriteW(const char16_t* text, int length) { Put(Measure(text, length), false); }
void WriteLineW(const char16_t* text) { Put(Measure(text, -1), true); }
void WriteA(int code_page, const char* text, int length) { Put8(code_page, text, length, false); }
void WriteLineA(int code_page, const char* text) { Put8(code_page, text, -1, true); }

// The last four slots reuse the line writers, so they too end each text with a line feed.
const LogPlugInInterface console_log = {
    Open, Close, WriteNewLine, WriteW, WriteLineW, WriteA, WriteLineA,
    WriteLineW, WriteLineA, WriteLineW, WriteLineA,
};

} // namespace

const LogPlugInInterface& GetConsoleLog()
{
    return console_log;
}

} // namespace qel
