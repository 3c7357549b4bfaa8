#pragma once
// The stand-in movie plug-in held loaded for one test: the Plug-Ins folder points at the test
// folder that holds it, and while this object lives the movie player gets the same library (and
// so the same settings) when it loads "Cinevra".
#include <string>

#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"
#include "gui/FakeCinevra.h"

namespace fake_cinevra {

class FakeHost {
public:
    explicit FakeHost(const Config& config = Config{}) {
        UsePlugInFolder(KESTRIN_FAKE_PLUGIN_DIR);
        plug_in = qel::LoadPlugIn(u"Cinevra", 0);
        if (auto* library = dynamic_cast<qel::ExternalPlugIn*>(plug_in)) {
            set_movie = reinterpret_cast<SetFakeMovieFunction>(library->module.FindFunction("SetFakeMovie"));
            get_stats = reinterpret_cast<GetFakeMovieStatsFunction>(library->module.FindFunction("GetFakeMovieStats"));
        }
        Set(config);
    }
    ~FakeHost() { qel::ReleasePlugIn(plug_in); }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    static void UsePlugInFolder(const std::string& folder) {
        qel::SetSystemString(qel::PlugInsFolder, qel::platform::ToEnginePath(folder).c_str());
    }

    void Set(const Config& config) {
        if (set_movie != nullptr) set_movie(&config);
    }
    Stats& GetStats() { return *get_stats(); }
    bool IsLoaded() const { return set_movie != nullptr && get_stats != nullptr; }

    qel::PlugIn* plug_in = nullptr;
    SetFakeMovieFunction set_movie = nullptr;
    GetFakeMovieStatsFunction get_stats = nullptr;
};

}  // namespace fake_cinevra
