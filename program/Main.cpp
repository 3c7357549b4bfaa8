// The program's entry: it picks the game folder and changes into it before the application is
// made (the application records the start folder, and the game's paths are relative to it), then
// runs the game. Plug-ins are code and the game folder is data: the program loads plug-ins only
// from the Plug-Ins folder beside itself. Exit status 0 after a run, 1 with the reason and the
// log's path on standard error when the game cannot start, 2 with a usage line for an option or
// more than one argument, 3 with the error line that names the story script and the log's path
// when the story stopped at a script that is missing, does not compile or cannot run.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/GameApplication.h"
#include "engine/core/LogPlugIn.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/BrokenPipes.h"
#include "engine/platform/Files.h"
#include "engine/platform/Heap.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/UserFolders.h"
#include "engine/platform/Utf8.h"
#include "game/story/GameFolder.h"
#include "game/story/GameMain.h"
#include "game/story/StoryFailure.h"

namespace {

std::u16string ProgramFolder() {
    std::u16string file = qel::platform::GetProgramFile();
    std::size_t slash = file.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : file.substr(0, slash);
}

// A message as the terminal shows it: each path in angle brackets that is an engine path from the
// root (<\tmp\game>) is given as the host path (</tmp/game>). The log keeps the engine's form.
std::string ForTerminal(const std::u16string& message) {
    std::u16string shown;
    std::size_t from = 0;
    for (std::size_t open = message.find(u"<\\"); open != std::u16string::npos; open = message.find(u"<\\", from)) {
        const std::size_t close = message.find(u'>', open);
        if (close == std::u16string::npos) break;
        shown += message.substr(from, open + 1 - from);
        shown += qel::platform::DecodeUtf8(qel::platform::ToHostPath(message.substr(open + 1, close - open - 1)));
        from = close;
    }
    shown += message.substr(from);
    return qel::platform::EncodeUtf8(shown);
}

int Fail(const std::u16string& message) {
    std::fprintf(stderr, "kestrin: %s\n", ForTerminal(message).c_str());
    return 1;
}

constexpr const char* kUsage = "usage: kestrin [GAME-FOLDER]\n";

int Usage(const char* problem) {
    if (problem != nullptr) std::fprintf(stderr, "kestrin: %s\n", problem);
    std::fputs(kUsage, stderr);
    std::fputs("  GAME-FOLDER holds \"Data.KAR\" and \"Local.KAR\"; without it the current folder, then\n"
               "  \"game\" beside the program's folder, is tried (a folder whose name starts with \"-\" is\n"
               "  given as \"./-name\")\n",
               stderr);
    return 2;
}

void SayWhereTheLogIs() {
    const std::string log = qel::GetLogFilePath();
    if (log.empty()) {
        std::fputs("kestrin: no log file could be written\n", stderr);
    } else {
        std::fprintf(stderr, "kestrin: the log is %s\n", log.c_str());
    }
}

// The reason is in the log's error lines; the terminal gets them and the log's own path.
int FailToStart() {
    std::vector<std::u16string> errors = qel::GetLoggedErrors();
    std::fputs(errors.empty() ? "kestrin: the game could not start\n" : "kestrin: the game could not start:\n", stderr);
    for (const std::u16string& error : errors) {
        // A line of several lines keeps its indent on each.
        std::string text = ForTerminal(error);
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 3))
            text.replace(at, 1, "\n  ");
        std::fprintf(stderr, "  %s\n", text.c_str());
    }
    SayWhereTheLogIs();
    return 1;
}

// The story ran and stopped at a script: its line names the script.
int StoryStopped() {
    const qel::String& line = avg::StoryFailure;
    const std::u16string text(line.GetText() != nullptr ? line.GetText() : u"", std::size_t(line.GetLength()));
    std::fprintf(stderr, "kestrin: the story stopped: %s\n", ForTerminal(text).c_str());
    SayWhereTheLogIs();
    return avg::kExitStoryFailed;
}

int RunGame(int count, char16_t** arguments) {
    std::u16string plug_ins = ProgramFolder() + u"\\Plug-Ins";
    qel::SetSystemString(qel::PlugInsFolder, plug_ins.c_str());
    return GameMain(count, arguments);
}

}  // namespace

int main(int argc, char** argv) {
    qel::platform::KeepLargeBlocksApart();
    qel::platform::FailWritesToBrokenPipes();
    if (argc > 1 && argv[1] != nullptr && argv[1][0] == '-') {
        std::string option = argv[1];
        if (option == "-h" || option == "--help") return Usage(nullptr);
        return Usage(("unknown option " + option).c_str());
    }
    if (argc > 2) return Usage("one game folder at most");
    std::u16string argument;
    if (argc > 1 && argv[1] != nullptr) argument = qel::platform::DecodeUtf8(argv[1]);
    std::u16string folder;
    std::u16string message;
    if (!avg::ChooseGameFolder(argc > 1 ? &argument : nullptr, qel::platform::GetCurrentFolder(), ProgramFolder(),
                               &folder, &message)) {
        return Fail(message);
    }
    if (!qel::platform::SetCurrentFolder(folder)) return Fail(u"cannot change into the game folder <" + folder + u">");
    const int status = qel::RunProgram(argc, argv, &RunGame);
    if (status == avg::kExitStoryFailed) return StoryStopped();
    if (status != 0) return FailToStart();
    return 0;
}
