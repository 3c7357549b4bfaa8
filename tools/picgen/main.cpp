// picgen DESCRIPTION OUT.png: draws the picture of a text description (gradients, filled and
// soft-edged shapes, frames, text; see tools/genlib/PictureScript.h) into a PNG file. The same
// description always gives the same bytes. Exit status 0 on success; otherwise a message on
// standard error and status 1 (2 for a wrong command line).
#include <cstdio>
#include <string>

#include "tools/genlib/Description.h"
#include "tools/genlib/PictureScript.h"
#include "tools/genlib/PngFile.h"
#include "tools/genlib/ToolConsole.h"

int main(int argc, char** argv) {
    gen::StartToolConsole("picgen");
    if (argc != 3) {
        std::fprintf(stderr, "usage: picgen DESCRIPTION OUT.png\n");
        return 2;
    }
    gen::Description description;
    gen::PictureScript script;
    std::string error;
    if (!description.Load(argv[1], error) || !script.Load(description, error)) return gen::Fail(error);
    gen::Image image;
    image.width = script.Width();
    image.height = script.Height();
    image.channels = script.Channels();
    image.pixels = script.Render();
    if (!gen::WritePng(argv[2], image, error)) return gen::Fail(error);
    return 0;
}
