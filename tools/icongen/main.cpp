// icongen IN.png OUT.ico: writes the picture of a PNG file (at most 256 pixels a side) as an icon
// file with one 32-bit picture and its transparency mask. Exit status 0 on success; otherwise a
// message on standard error and status 1 (2 for a wrong command line).
#include <cstdio>
#include <string>

#include "tools/genlib/Description.h"
#include "tools/genlib/PngFile.h"
#include "tools/genlib/ToolConsole.h"
#include "tools/icongen/IconWriter.h"

int main(int argc, char** argv) {
    gen::StartToolConsole("icongen");
    if (argc != 3) {
        std::fprintf(stderr, "usage: icongen IN.png OUT.ico\n");
        return 2;
    }
    gen::Image image;
    std::string error;
    if (!gen::ReadPng(argv[1], image, error)) return gen::Fail(error);
    const std::vector<uint8_t> icon = icongen::EncodeIcon(image);
    if (icon.empty())
        return gen::Fail(std::string(argv[1]) + ": an icon holds pictures of 1 to 256 pixels a side");
    if (!gen::WriteHostFile(argv[2], icon)) return gen::Fail(std::string(argv[2]) + ": cannot be written");
    return 0;
}
