#pragma once
// A log table that writes every line to standard error as UTF-8, for command-line tools.

#include "engine/core/PlugInInterface.h"

namespace qel {

// The table; install it with SetLogInterface.
const LogPlugInInterface& GetConsoleLog();

} // namespace qel
