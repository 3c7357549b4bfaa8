// textconv IN OUT: turns a UTF-8 text (with or without its byte-order mark) into UTF-16LE with the
// mark FF FE, the form in which the game reads its scripts and lists. Line ends are kept as they
// are. Text that is not valid UTF-8 is refused rather than changed. Exit status 0 on success;
// otherwise a message on standard error and status 1 (2 for a wrong command line).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Utf8.h"
#include "tools/genlib/Description.h"
#include "tools/genlib/ToolConsole.h"

int main(int argc, char** argv) {
    gen::StartToolConsole("textconv");
    if (argc != 3) {
        std::fprintf(stderr, "usage: textconv IN.txt OUT\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!gen::ReadHostFile(argv[1], bytes)) return gen::Fail(std::string("cannot read ") + argv[1]);
    std::string text(bytes.begin(), bytes.end());
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::u16string units = qel::platform::DecodeUtf8(text);
    // The decoder replaces what it cannot read; a text that does not come back the same was not UTF-8.
    if (qel::platform::EncodeUtf8(units) != text) return gen::Fail(std::string(argv[1]) + " is not UTF-8 text");
    std::vector<uint8_t> out = {0xFF, 0xFE};
    for (char16_t unit : units) {
        out.push_back(static_cast<uint8_t>(unit & 0xFF));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    if (!gen::WriteHostFile(argv[2], out)) return gen::Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
