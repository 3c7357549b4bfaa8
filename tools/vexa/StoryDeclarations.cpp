// storydecls: writes the declarations of the story's commands into FILE, one a line, as a story
// unit of the game binds them, and after them those of each data script under a line "[NAME]",
// as the game binds them for that script alone: what vexa binds to check a script
// ("vexa --decls FILE SCRIPT..." picks the declarations by the script's file name). The build
// runs it into build/bin/story.decls, so the file is made from the game's own bindings and
// cannot fall behind them.
//
//   storydecls FILE
//
// Exit status: 0 when the file was written, 1 when it could not be, 2 for a usage error.

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/platform/Utf8.h"
#include "engine/script/VexaEngine.h"
#include "game/screens/Ending.h"
#include "game/screens/Movie.h"
#include "game/screens/ShortCutForm.h"
#include "game/story/ChapterTable.h"
#include "game/story/CharacterTable.h"
#include "game/story/GameUnit.h"
#include "game/story/Music.h"
#include "game/story/SystemFlag.h"

namespace {

// An engine that only lists what is bound to it. The screens' commands are bound without a
// screen (none is made here): nothing ever runs on this engine, so nothing is called for one.
class ListingEngine : public qel::VexaEngine {
public:
    bool MapHostFunction(const char16_t* declaration, const qel::VexaHostFunction& function) override
    {
        qel::VexaHostFunction listed = function;
        if (listed.needs_object && listed.object == nullptr) listed.object = this;
        return VexaEngine::MapHostFunction(declaration, listed);
    }
};

// The data scripts of "Script\", each with the game's binder of its commands.
struct DataScript {
    const char* name;
    bool (*bind)(qel::VexaVM& engine);
};

const DataScript data_scripts[] = {
    {"Chapter.CPP", &avg::data::BindChapterTableCommands},
    {"Character.CPP", &avg::data::BindCharacterTableCommands},
    {"Define.CPP", &avg::BindDefineCommands},
    {"Ending.CPP", [](qel::VexaVM& engine) { return avg::BindEndingCommands(engine, static_cast<avg::Ending*>(nullptr)); }},
    {"Movie.CPP", [](qel::VexaVM& engine) { return avg::Movie::BindCommands(engine, nullptr); }},
    {"Music.CPP", &avg::BindMusicTableCommands},
    {"ShortCut.CPP", [](qel::VexaVM& engine) { return avg::ShortCutForm::BindCommands(engine, nullptr); }},
};

void WriteDeclarations(std::ofstream& file, const qel::VexaEngine& engine)
{
    for (const qel::String& line : engine.ListDeclarations())
        file << qel::platform::EncodeUtf8(std::u16string_view(line.GetText(), size_t(line.GetLength()))) << '\n';
}

} // namespace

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
            "// Check the scripts with: vexa --decls story.decls SCRIPT.CPP...\n";
    WriteDeclarations(file, *engine);
    file << "\n// Each data script runs in an engine of its own with its commands alone.\n";
    for (const DataScript& script : data_scripts) {
        ListingEngine listing;
        if (!script.bind(listing)) {
            std::fprintf(stderr, "storydecls: the commands of %s cannot be bound\n", script.name);
            return 1;
        }
        file << '[' << script.name << "]\n";
        WriteDeclarations(file, listing);
    }
    file.close();
    if (!file) {
        std::fprintf(stderr, "storydecls: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
