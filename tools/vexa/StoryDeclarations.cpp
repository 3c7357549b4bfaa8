// storydecls: writes the declarations of the story's commands into FILE, one a line, as a story
// unit of the game binds them: what vexa binds to check a story script
// ("vexa --decls FILE SCRIPT"). The build runs it into build/bin/story.decls, so the file is
// made from the game's own bindings and cannot fall behind them.
//
//   storydecls FILE
//
// Exit status: 0 when the file was written, 1 when it could not be, 2 for a usage error.

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/platform/Utf8.h"
#include "engine/script/VexaEngine.h"
#include "game/story/GameUnit.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: storydecls FILE\n");
        return 2;
    }
    // The unit lives to the end of the process: its end would write the player's settings into
    // the user's folder.
    static avg::GameUnit* const unit = new avg::GameUnit;
    const auto* engine = dynamic_cast<const qel::VexaEngine*>(unit->vm);
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    if (engine == nullptr || !file) {
        std::fprintf(stderr, "storydecls: %s cannot be written\n", argv[1]);
        return 1;
    }
    file << "// The commands of the story scripts, as the game binds them (made by the build).\n"
            "// Check a story script with: vexa --decls story.decls SCRIPT.CPP\n";
    for (const qel::String& line : engine->ListDeclarations())
        file << qel::platform::EncodeUtf8(std::u16string_view(line.GetText(), size_t(line.GetLength()))) << '\n';
    file.close();
    if (!file) {
        std::fprintf(stderr, "storydecls: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
