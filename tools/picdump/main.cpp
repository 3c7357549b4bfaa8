// picdump: shows pictures of the engine's formats. Each mode lives in a file of its own.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/SystemPaths.h"
#include "tools/picdump/Modes.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: picdump [--same] PICTURE OUT.png\n"
                 "       picdump --info PICTURE\n"
                 "       picdump --text TEXT --face NAME --size N [--bold] [--italic] [--width W] OUT.png\n"
                 "       picdump --message TEXT [--vertical] [--code CC] OUT.png\n"
                 "PICTURE is a .tex or .kpt file, or ARCHIVE:ENTRY (entry with \\) of a KAR3 archive or a\n"
                 "mapped folder. The PNG holds the picture drawn with the engine's blending over\n"
                 "transparent black: a layer of blend mode 1 at alpha a gives colour x a and alpha a x a.\n"
                 "--same reads the picture as a base with variants; --info prints the size and the layers.\n"
                 "--text draws TEXT (UTF-8, a line feed breaks a line) with the engine's tile font of face\n"
                 "NAME at N pixels, wrapped at W pixels (left aligned) with --width; the PNG is white with\n"
                 "the text's coverage as alpha, as large as the layout.\n"
                 "--message lays TEXT (UTF-8, a story message) out as the message box does on an 800 x 600\n"
                 "canvas with the default message font, lists the layout and draws each character in white;\n"
                 "--vertical appends the vertical end code, --code sets the colour code (two spaces).\n");
    return 2;
}

}  // namespace

// Modes whose options vary in number are matched on the first word alone. The two-word and
// three-word forms are matched on the exact count.
int main(int argc, char** argv) {
    // The compression plug-ins are found as the program finds them: beside it or in the current folder.
    static qel::SystemPaths paths;
    // The start and plug-ins folders are set before any mode runs, because the modes read pictures
    // through the compression plug-ins. paths is static, so its rows live for the whole run.
    qel::CollectSystemPaths(&paths);
    qel::SetSystemString(qel::StartFolder, paths.rows[qel::StartFolderRow]);
    qel::SetSystemString(qel::PlugInsFolder, paths.rows[qel::PlugInsFolderRow]);
    // The program name is dropped, so args[0] is the first word the user typed.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--message") {
        int status = picdump::RunMessage(args);
        // A mode returns 2 for a wrong command line. Usage then prints the help and returns 2 as
        // well, so the exit status stays 2.
        return status == 2 ? Usage() : status;
    }
    if (!args.empty() && args[0] == "--text") {
        int status = picdump::RunText(args);
        return status == 2 ? Usage() : status;
    }
    if (args.size() == 2 && args[0] == "--info") return picdump::RunInfo(args[1], stdout);
    if (args.size() == 3 && args[0] == "--same") return picdump::RunPicture(args[1], args[2], true);
    // A first word starting with "--" is never taken as a picture name. For example, "--same
    // a.tex" with no output has two words and so falls through to Usage.
    if (args.size() == 2 && args[0].rfind("--", 0) != 0) return picdump::RunPicture(args[0], args[1], false);
    return Usage();
}
