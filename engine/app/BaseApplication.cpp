/*
 * Starts the engine core in the constructor and stops it in the destructor, keeps the frame rate,
 * its interval and the frame clock, and passes each input operation on to the flow control's
 * active object. The constructor binds the FrameRate and CurrentTime properties before starting
 * the core. The destructor deletes the flow control before stopping the core, so the flow objects
 * go while the log and plug-ins are still there.
 */
#include "engine/app/BaseApplication.h"

#include <cfenv>

#include "engine/app/FlowControl.h"
#include "engine/core/Clock.h"
#include "engine/core/LogPlugIn.h"
#include "engine/core/PlugIn.h"
#include "engine/core/Random.h"
#include "engine/core/SystemPaths.h"

namespace qel {

BaseApplication::BaseApplication(bool open_log) : open_log_(open_log) {
    name = u"BaseApplication";
    FrameRate.Bind<&BaseApplication::GetFrameRate, &BaseApplication::SetFrameRate>(this);
    CurrentTime.Bind<&BaseApplication::GetCurrentTime>(this);
    StartEngineCore();
    // CurrentTime begins at the clock's reading taken once the core has started.
    ResetTime();
}

BaseApplication::~BaseApplication() {
    // FlowControl's destructor clears its active and stacked objects, so every flow object is
    // deleted here, before the core stops.
    delete flow_control_;
    flow_control_ = nullptr;
    StopEngineCore();
}

void BaseApplication::ResetTime() { current_time_ = GetDoubleTime(); }

void BaseApplication::SetFrameRate(uint32_t rate) {
    // A rate of 0 would give 1.0 / 0, so it is refused; an unchanged rate skips the recomputation.
    // For example, 60 gives an interval of 1/60, about 0.0167 seconds.
    if (rate == 0 || rate == frame_rate_) return;
    frame_rate_ = rate;
    frame_interval_ = 1.0 / rate;
}

// Each expansion defines one operation that passes its arguments on unchanged; the && gives false
// without calling anything when there is no flow control or no active object.
#define QEL_FORWARD(Operation, Parameters, Arguments)                                  \
    bool BaseApplication::Operation Parameters {                                        \
        FlowObject* active = flow_control_ != nullptr ? flow_control_->GetActiveObject() : nullptr; \
        return active != nullptr && active->Operation Arguments;                        \
    }

QEL_FORWARD(Proc_MouseMove, (int x, int y, uint32_t state), (x, y, state))
QEL_FORWARD(Proc_MouseWheel, (int x, int y, int delta), (x, y, delta))
QEL_FORWARD(Proc_MouseLeftDown, (int x, int y, uint32_t state), (x, y, state))
QEL_FORWARD(Proc_MouseLeftUp, (int x, int y, uint32_t state), (x, y, state))
QEL_FORWARD(Proc_MouseLeftDoubleClick, (int x, int y, uint32_t state), (x, y, state))
QEL_FORWARD(Proc_MouseMidDown, (int x, int y, uint32_t state), (x, y, state))
QEL_FORWARD(Proc_MouseMidUp, (int x, int y, uint32_t state), (x, y, state))
QEL_FORWARD(Proc_MouseMidDoubleClick, (int x, int y, uint32_t state), (x, y, state))
QEL_FORWARD(Proc_MouseRightDown, (int x, int y, uint32_t state), (x, y, state))
QEL_FORWARD(Proc_MouseRightUp, (int x, int y, uint32_t state), (x, y, state))
QEL_FORWARD(Proc_MouseRightDoubleClick, (int x, int y, uint32_t state), (x, y, state))
QEL_FORWARD(Proc_JoystickDown, (int button), (button))
QEL_FORWARD(Proc_JoystickPress, (int button), (button))
QEL_FORWARD(Proc_JoystickUp, (int button), (button))
QEL_FORWARD(Proc_KeyDown, (int key), (key))
QEL_FORWARD(Proc_KeyPress, (int key), (key))
QEL_FORWARD(Proc_KeyUp, (int key), (key))
QEL_FORWARD(Proc_Char, (char16_t character), (character))
QEL_FORWARD(Proc_Event, (int a, int b), (a, b))

#undef QEL_FORWARD

// The order matters: the generator first, then the plug-in slots, so that the log (itself reached
// through slot 1) finds them clear, then the folders, whose strings the later steps use.
void BaseApplication::StartEngineCore() {
    InitRandom();
    // Floating-point faults give infinities and NaNs instead of stopping the program.
    std::fenv_t environment;
    std::feholdexcept(&environment);
    ClearPlugInSlots();
    if (open_log_) OpenLog();
    // rows is a reference, so it reads the rows that CollectSystemPaths fills on the next line.
    const auto& rows = system_data_.paths.rows;
    CollectSystemPaths(&system_data_.paths);
    ClearSystemStrings();
    SetSystemString(TALVOFolder, rows[TALVOFolderRow]);
    SetSystemString(StartFolder, rows[StartFolderRow]);
    SetSystemString(GUIFolder, rows[GUIFolderRow]);
    SetSystemString(PlugInsFolder, rows[PlugInsFolderRow]);
    SetSystemString(ProgramFile, GetProgramFileName());
    // Cleared before SetGlobalObject at the end registers this application, so that registration
    // is not wiped out.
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
    // The log, itself reached through a plug-in slot, closes before the plug-ins are unloaded; the
    // system strings are freed last.
    CloseLog();
    UnloadAllPlugIns();
    FreeSystemStrings();
}

}  // namespace qel
