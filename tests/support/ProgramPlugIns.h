#pragma once
// Points the engine's Plug-Ins folder at the one beside the build's programs (KESTRIN_BIN_DIR), where
// the real compression, audio and movie plug-ins lie.
#include <cstdlib>
#include <string>

#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"

namespace qel::test {

inline void UseProgramPlugIns() {
    const char* bin = std::getenv("KESTRIN_BIN_DIR");
    std::string folder = std::string(bin != nullptr ? bin : ".") + "/Plug-Ins";
    SetSystemString(PlugInsFolder, platform::ToEnginePath(folder).c_str());
}

}  // namespace qel::test
