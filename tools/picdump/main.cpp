// picdump: pictures drawn by the engine, written as RGBA PNG files.
//
//   picdump --text "TEXT" --face NAME --size N [--bold] [--italic] [--width W] OUT.png
//
// The text mode lays TEXT (UTF-8; a line feed breaks a line) out with the engine's tile font of
// face NAME at N pixels, wrapped at W pixels and left aligned when --width is given, and draws it
// in white. The PNG is white with the coverage as its alpha, on a canvas of the layout's size.
// Exit status 0 on success; 1, with a message on standard error, when the text cannot be drawn or
// the PNG not written (no partial file is left); 2 for a wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/Utf8.h"
#include "tools/picdump/PngFile.h"
#include "tools/picdump/TextPicture.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: picdump --text TEXT --face NAME --size N [--bold] [--italic] [--width W] OUT.png\n"
                 "  --text    TEXT (UTF-8, a line feed breaks a line) drawn by the engine's tile font of\n"
                 "            face NAME at N pixels, wrapped at W pixels (left aligned) with --width;\n"
                 "            the PNG is white with the text's coverage as alpha, as large as the layout\n");
    return 2;
}

bool ParseNumber(const char* text, int& value) {
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed <= 0 || parsed > 100000) return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ParseText(int argc, char** argv, picdump::TextRequest& request, std::string& out) {
    bool have_text = false, have_face = false, have_size = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool takes_value = arg == "--text" || arg == "--face" || arg == "--size" || arg == "--width";
        if (takes_value && i + 1 >= argc) return false;
        if (arg == "--text") {
            request.text = qel::platform::DecodeUtf8(argv[++i]);
            have_text = true;
        } else if (arg == "--face") {
            request.face = qel::platform::DecodeUtf8(argv[++i]);
            have_face = true;
        } else if (arg == "--size") {
            if (!ParseNumber(argv[++i], request.size)) return false;
            have_size = true;
        } else if (arg == "--width") {
            if (!ParseNumber(argv[++i], request.width)) return false;
        } else if (arg == "--bold") {
            request.bold = true;
        } else if (arg == "--italic") {
            request.italic = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (!have_text || !have_face || !have_size || positional.size() != 1) return false;
    out = positional[0];
    return true;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "picdump: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    picdump::TextRequest request;
    std::string out;
    if (argc < 2 || std::string(argv[1]) != "--text" || !ParseText(argc, argv, request, out)) return Usage();
    picdump::RgbaImage image;
    std::string error;
    if (!picdump::DrawTextPicture(request, image, error)) return Fail(error);
    if (!picdump::WritePng(out, image, error)) return Fail(error);
    return 0;
}
