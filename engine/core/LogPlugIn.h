#pragma once
// The log: one UTF-16LE file per process ("<program>.Loginfo" beside the program, FF FE, CR LF
// line ends) that keeps every line. The console (standard output, UTF-8) hears only error lines,
// message-box texts and the few lines written with LogNotice; error lines are also shown in a
// message box while the game runs. It is a built-in plug-in in slot 1, reached by the front ends of
// LogFrontEnds.h and by plug-in libraries through the host's slot interface.
//
// Threads: every operation of the table holds the log's one lock while it works, and none holds
// it while a message box waits. Operations called while the log is closed do nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/PlugIn.h"

namespace qel {

class LogPlugIn : public PlugIn {
public:
    LogPlugIn();
    // Fills a LogPlugInInterface for version 2; false for any other version.
    static bool GetInterface(int32_t interface_version, void* table);
};

// Enters a LogPlugIn in slot 1, makes its table the one the front ends use and opens the file
// "<folder>\<name>.Loginfo" (else "<name>.<n>.Loginfo" for the first free n from 1 to 65535).
// When nothing can be created in the folder, the log goes to the user's state folder
// ($XDG_STATE_HOME, else ~/.local/state) under "Larkwood\Kestrin" instead. Returns the plug-in, or
// null (with a message box) when no file could be made: the program then runs without a log.
LogPlugIn* CreateLog(const char16_t* folder, const char16_t* name, int code_page, bool show_errors);
// CreateLog for the program itself: its folder and its file name without the extension, code
// page 936, error boxes on. False when no log could be opened.
bool OpenLog();
// Closes the open log; afterwards every front end does nothing. The plug-in stays in the host.
void CloseLog();
// The engine's name and version lines and an empty line; the console also hears where the file is.
void LogEngineInfo();

// The host path of the file the log opened last (empty when none opened); kept after it closes.
std::string GetLogFilePath();
// The last error lines (at most 16, oldest first) written since the log opened last; kept after it
// closes, so that the program can say why the game could not start.
std::vector<std::u16string> GetLoggedErrors();

// The conversion buffer's capacity in units for 8-bit lines (0 while closed).
int GetLogConversionCapacity();

}  // namespace qel
