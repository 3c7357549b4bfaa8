/*
 * Sends the engine's log to standard error under the tool's name. Ordinary log lines are held in
 * pending_lines and printed only when an error line arrives, so each error shows what led to it.
 * StartToolConsole installs the table and sets the engine's folders. Fail prints one message and
 * returns 1.
 */
#include "tools/genlib/ToolConsole.h"

#include <cstdio>
#include <vector>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/Utf8.h"

namespace gen {

namespace {

std::string tool = "tool";
std::vector<std::string> pending_lines;

void KeepLine(const char16_t* text) { pending_lines.push_back(qel::platform::EncodeUtf8(text)); }

void PrintError(const char16_t* text) {
    for (const std::string& line : pending_lines) std::fprintf(stderr, "%s: %s\n", tool.c_str(), line.c_str());
    pending_lines.clear();
    std::fprintf(stderr, "%s: %s\n", tool.c_str(), qel::platform::EncodeUtf8(text).c_str());
}

// The callbacks are positional: the fifth keeps a line and the tenth prints an error after the
// kept lines. The eleventh prints narrow text at once, and the rest do nothing.
const LogPlugInInterface kErrorLog = {
    [](const char16_t*, const char16_t*, int, bool) { return true; },
    [] {},
    [] {},
    [](const char16_t*, int) {},
    KeepLine,
    [](int, const char*, int) {},
    [](int, const char*) {},
    [](const char16_t*) {},
    [](int, const char*) {},
    PrintError,
    [](int, const char* text) { std::fprintf(stderr, "%s: %s\n", tool.c_str(), text); },
};

}  // namespace

void StartToolConsole(const char* tool_name) {
    tool = tool_name;
    qel::SetLogInterface(&kErrorLog);
    static qel::SystemPaths paths;
    qel::CollectSystemPaths(&paths);
    // The start and plug-ins folders the engine reads are taken from the collected paths.
    qel::SetSystemString(qel::StartFolder, paths.rows[qel::StartFolderRow]);
    qel::SetSystemString(qel::PlugInsFolder, paths.rows[qel::PlugInsFolderRow]);
    // The folder search logs where it looked; that is no error of the tool's.
    pending_lines.clear();
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", tool.c_str(), message.c_str());
    return 1;
}

}  // namespace gen
