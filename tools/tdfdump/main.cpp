// tdfdump [--full] FILE: prints the TDF tree in FILE (settings, saves, pictures) as indented text;
// with --full, long values in whole: lists of texts (the seen lists) with every text instead of
// their first 4, binary values (flag tables) with every byte instead of their first 16. Exits
// non-zero, with a message on standard error, when the file is not one whole tree.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/FileStream.h"
#include "engine/core/String.h"
#include "engine/core/TDFNode.h"
#include "tools/tdfdump/TDFPrinter.h"

int main(int argc, char** argv) {
    const bool full = argc == 3 && std::string(argv[1]) == "--full";
    if (argc != 2 + int(full)) {
        std::fprintf(stderr, "usage: tdfdump [--full] FILE\n");
        return 2;
    }
    const char* name = argv[argc - 1];
    qel::String path(65001, name, -1);
    qel::FileStream file;
    if (!file.Open(path.GetText(), 2)) {
        std::fprintf(stderr, "tdfdump: cannot open %s\n", name);
        return 1;
    }
    qel::TDFNode root;
    if (!root.LoadFromStream(&file)) {
        std::fprintf(stderr, "tdfdump: %s is truncated or damaged\n", name);
        return 1;
    }
    int64_t size = file.GetSize();
    int64_t end = file.GetPosition();
    if (end != size) {
        std::fprintf(stderr, "tdfdump: %s holds %lld bytes after the tree\n", name, (long long)(size - end));
        return 1;
    }
    std::string text = tdfdump::PrintTree(root, full);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
