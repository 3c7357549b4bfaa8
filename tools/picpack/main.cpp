// picpack DESCRIPTION OUT.TEX|OUT.KPT [-I FOLDER]...: writes a TEX or KPT picture from PNG files
// and a text description (see tools/picpack/PicturePacker.h); the output's extension chooses the
// kind. PNG files are looked for beside the description, then in the -I folders. Packed pixels
// use the compression plug-ins of the "Plug-Ins" folder beside the tool. Exit status 0 on
// success; otherwise a message on standard error and status 1 (2 for a wrong command line).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Compress.h"
#include "engine/core/TDFNode.h"
#include "engine/platform/Utf8.h"
#include "tools/genlib/ToolConsole.h"
#include "tools/picpack/PicturePacker.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: picpack DESCRIPTION OUT.TEX|OUT.KPT [-I FOLDER]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    gen::StartToolConsole("picpack");
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2 || args.size() % 2 != 0) return Usage();
    std::vector<std::string> search;
    for (size_t i = 2; i < args.size(); i += 2) {
        if (args[i] != "-I") return Usage();
        search.push_back(args[i + 1]);
    }
    picpack::PictureKind kind;
    if (!picpack::KindOfOutput(args[1], kind)) return gen::Fail("the output must end in .TEX or .KPT: " + args[1]);
    qel::TDFNode tree;
    std::string error;
    picpack::PicturePacker packer(search);
    bool built = packer.Build(args[0], kind, tree, error);
    qel::ClearCompressInterfaces();
    if (!built) return gen::Fail(error);
    if (!tree.SaveToFile(qel::platform::DecodeUtf8(args[1]).c_str())) return gen::Fail("cannot write " + args[1]);
    return 0;
}
