#pragma once
// What the command-line tools share in front of the engine: the engine's error lines go to
// standard error under the tool's name, each after the log lines written since the previous one
// (they tell what led to it), and the engine's folders are found as the program finds them, so
// that the compression plug-ins load from a "Plug-Ins" folder beside the tool or in the current
// folder.
#include <string>

namespace gen {

// Points the engine's log at standard error and collects the engine's folders. Call once, first.
void StartToolConsole(const char* tool_name);

// Writes "<tool>: message" to standard error; returns 1, the tools' failure status.
int Fail(const std::string& message);

}  // namespace gen
