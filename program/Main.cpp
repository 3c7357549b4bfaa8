// The program's entry: it picks the game folder and changes into it before the application is
// made (the application records the start folder, and the game's paths are relative to it), then
// runs the game. Plug-ins are code and the game folder is data: the program loads plug-ins only
// from the Plug-Ins folder beside itself. Exit status 0 after a run, 1 with a line on standard
// error when the game cannot start.
#include <cstdio>
#include <string>

#include "engine/app/GameApplication.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/Files.h"
#include "engine/platform/UserFolders.h"
#include "engine/platform/Utf8.h"
#include "game/story/GameFolder.h"

namespace {

std::u16string ProgramFolder() {
    std::u16string file = qel::platform::GetProgramFile();
    std::size_t slash = file.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : file.substr(0, slash);
}

int Fail(const std::u16string& message) {
    std::fprintf(stderr, "kestrin: %s\n", qel::platform::EncodeUtf8(message).c_str());
    return 1;
}

int RunGame(int count, char16_t** arguments) {
    std::u16string plug_ins = ProgramFolder() + u"\\Plug-Ins";
    qel::SetSystemString(qel::PlugInsFolder, plug_ins.c_str());
    return GameMain(count, arguments);
}

}  // namespace

int main(int argc, char** argv) {
    std::u16string argument;
    if (argc > 1 && argv[1] != nullptr) argument = qel::platform::DecodeUtf8(argv[1]);
    std::u16string folder;
    std::u16string message;
    if (!avg::ChooseGameFolder(argc > 1 ? &argument : nullptr, qel::platform::GetCurrentFolder(), ProgramFolder(),
                               &folder, &message)) {
        return Fail(message);
    }
    if (!qel::platform::SetCurrentFolder(folder)) return Fail(u"cannot change into the game folder <" + folder + u">");
    if (qel::RunProgram(argc, argv, &RunGame) != 0) return Fail(u"the game could not start; the log in the game folder says why");
    return 0;
}
