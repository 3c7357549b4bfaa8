#include "engine/app/BaseApplication.h"

#include <cfenv>

#include "engine/core/Random.h"

namespace qel {

BaseApplication::BaseApplication(bool open_log) : open_log_(open_log) {
    name = u"BaseApplication";
    StartEngineCore();
}

BaseApplication::~BaseApplication() {
    // The flow control is deleted by the derived application before this runs.
    StopEngineCore();
}

// The order matters: the generator first, then the plug-in slots, so that the log (itself reached
// through slot 1) finds them clear, then the folders, whose strings the later steps use.
void BaseApplication::StartEngineCore() {
    InitRandom();
    // Floating-point faults give infinities and NaNs instead of stopping the program.
    std::fenv_t environment;
    std::feholdexcept(&environment);
    // TODO: ClearPlugInSlots();
    if (open_log_) {
        // TODO: OpenLog();
    }
    // TODO: CollectSystemPaths(&system_paths_);
    // TODO: ClearSystemStrings(); SetSystemString for 5, 8, 7, 6 and 16;
    // TODO: ClearGlobalObjects(); SetSystemString for 9, 12, 15, 10, 11, 13 and 14;
    // TODO: SetGlobalObject(1, this);
}

void BaseApplication::StopEngineCore() {
    // TODO: CloseLog();
    // TODO: UnloadAllPlugIns();
    // TODO: FreeSystemStrings();
}

}  // namespace qel
