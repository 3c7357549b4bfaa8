// textconv IN OUT [--lengths FOLDER]: turns a UTF-8 text (with or without its byte-order mark)
// into UTF-16LE with the mark FF FE, the form in which the game reads its scripts and lists. Line
// ends are kept as they are. Text that is not valid UTF-8 is refused rather than changed.
// With --lengths, every field "${length PATH}" of the text becomes the playing length of the Ogg
// Vorbis file FOLDER/PATH as whole minutes and seconds, "M, S" (the seconds cut, not rounded): so a
// data script lists the lengths of the sounds the build made. Exit status 0 on success; otherwise a
// message on standard error and status 1 (2 for a wrong command line).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/Utf8.h"
#include "tools/genlib/Description.h"
#include "tools/genlib/OggLength.h"
#include "tools/genlib/ToolConsole.h"

namespace {

// Replaces the length fields of text; false with the reason in error.
bool FillLengths(std::string& text, const std::string& folder, std::string& error) {
    const std::string opening = "${length ";
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t field = text.find(opening, at);
        if (field == std::string::npos) break;
        const size_t close = text.find('}', field);
        const size_t line_end = text.find_first_of("\r\n", field);
        if (close == std::string::npos || (line_end != std::string::npos && line_end < close)) {
            error = "a length field without its closing brace";
            return false;
        }
        const std::string path = text.substr(field + opening.size(), close - field - opening.size());
        if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) {
            error = "the length field \"" + path + "\" names no file below the folder";
            return false;
        }
        std::vector<uint8_t> bytes;
        if (!gen::ReadHostFile(folder + "/" + path, bytes)) {
            error = "cannot read " + folder + "/" + path;
            return false;
        }
        double seconds = 0;
        if (!gen::OggVorbisLength(bytes, seconds, error)) {
            error = path + ": " + error;
            return false;
        }
        const long whole = static_cast<long>(std::floor(seconds));
        out += text.substr(at, field - at);
        out += std::to_string(whole / 60) + ", " + std::to_string(whole % 60);
        at = close + 1;
    }
    out += text.substr(at);
    text = out;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    gen::StartToolConsole("textconv");
    const bool lengths = argc == 5 && std::strcmp(argv[3], "--lengths") == 0;
    if (argc != 3 && !lengths) {
        std::fprintf(stderr, "usage: textconv IN.txt OUT [--lengths FOLDER]\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!gen::ReadHostFile(argv[1], bytes)) return gen::Fail(std::string("cannot read ") + argv[1]);
    std::string text(bytes.begin(), bytes.end());
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::u16string units = qel::platform::DecodeUtf8(text);
    // The decoder replaces what it cannot read; a text that does not come back the same was not UTF-8.
    if (qel::platform::EncodeUtf8(units) != text) return gen::Fail(std::string(argv[1]) + " is not UTF-8 text");
    if (lengths) {
        std::string error;
        if (!FillLengths(text, argv[4], error)) return gen::Fail(std::string(argv[1]) + ": " + error);
        units = qel::platform::DecodeUtf8(text);
    }
    std::vector<uint8_t> out = {0xFF, 0xFE};
    for (char16_t unit : units) {
        out.push_back(static_cast<uint8_t>(unit & 0xFF));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    if (!gen::WriteHostFile(argv[2], out)) return gen::Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
