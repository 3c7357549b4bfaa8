#include "engine/app/BaseApplication.h"

#include <cfenv>

#include "engine/core/LogPlugIn.h"
#include "engine/core/PlugIn.h"
#include "engine/core/Random.h"
#include "engine/core/SystemPaths.h"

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
    ClearPlugInSlots();
    if (open_log_) OpenLog();
    const auto& rows = system_data_.paths.rows;
    CollectSystemPaths(&system_data_.paths);
    ClearSystemStrings();
    SetSystemString(TALVOFolder, rows[TALVOFolderRow]);
    SetSystemString(StartFolder, rows[StartFolderRow]);
    SetSystemString(GUIFolder, rows[GUIFolderRow]);
    SetSystemString(PlugInsFolder, rows[PlugInsFolderRow]);
    SetSystemString(ProgramFile, GetProgramFileName());
    ClearGlobalObjects();
    SetSystemString(WindowsFolder, rows[WindowsFolderRow]);
    SetSystemString(AppDataFolder, rows[AppDataFolderRow]);
    SetSystemString(StartMenuFolder, rows[StartMenuFolderRow]);
    SetSystemString(DesktopFolder, rows[DesktopFolderRow]);
    SetSystemString(TempFolder, rows[TempFolderRow]);
    SetSystemString(DocumentsFolder, rows[DocumentsFolderRow]);
    SetSystemString(PicturesFolder, rows[PicturesFolderRow]);
    SetGlobalObject(ApplicationObject, this);
}

void BaseApplication::StopEngineCore() {
    CloseLog();
    UnloadAllPlugIns();
    FreeSystemStrings();
}

}  // namespace qel
