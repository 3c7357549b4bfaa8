#pragma once
// The movie plug-in loaded as the engine loads it: "Cinevra" through the plug-in host from a
// Plug-Ins folder (by default the build's, below KESTRIN_BIN_DIR), its table of interface 2, and
// its clock export.
#include <cstdlib>
#include <string>

#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"

namespace cinevra_test {

class CinevraHost {
public:
    explicit CinevraHost(std::string folder = DefaultFolder()) {
        qel::SetSystemString(qel::PlugInsFolder, qel::platform::ToEnginePath(folder).c_str());
        plug_in = qel::LoadPlugIn(u"Cinevra", 0);
        loaded = plug_in->GetInterface(qel::kMovieInterfaceVersion, &table);
        if (auto* library = dynamic_cast<qel::ExternalPlugIn*>(plug_in))
            set_clock = reinterpret_cast<SetMovieClockFunction>(library->module.FindFunction("SetMovieClock"));
    }
    ~CinevraHost() {
        qel::ReleasePlugIn(plug_in);
        qel::FreeSystemStrings();
    }
    CinevraHost(const CinevraHost&) = delete;
    CinevraHost& operator=(const CinevraHost&) = delete;

    static std::string DefaultFolder() {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        return std::string(bin != nullptr ? bin : ".") + "/Plug-Ins";
    }

    qel::PlugIn* plug_in = nullptr;
    bool loaded = false;
    MoviePlugInInterface table{};
    SetMovieClockFunction set_clock = nullptr;
};

}  // namespace cinevra_test
