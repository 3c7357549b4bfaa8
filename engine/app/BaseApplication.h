#pragma once
// The application object's engine part: its constructor starts the engine core and its
// destructor stops it, each in a fixed order. It holds the frame rate and the frame's clock,
// owns the flow control, and forwards the nineteen input operations to the active flow object.
// The game's application derives from it. Main thread only.
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/Property.h"
#include "engine/core/SystemPaths.h"

namespace qel {

class FlowControl;
class FlowObject;

class BaseApplication : public Object {
public:
    // With open_log set (the game always sets it), the log is opened while starting.
    explicit BaseApplication(bool open_log = true);

    // Each gives the event to the active flow object's operation of the same name and returns
    // its result; false without a flow control or without an active object.
    virtual bool Proc_MouseMove(int x, int y, uint32_t state);
    virtual bool Proc_MouseWheel(int x, int y, int delta);
    virtual bool Proc_MouseLeftDown(int x, int y, uint32_t state);
    virtual bool Proc_MouseLeftUp(int x, int y, uint32_t state);
    virtual bool Proc_MouseLeftDoubleClick(int x, int y, uint32_t state);
    virtual bool Proc_MouseMidDown(int x, int y, uint32_t state);
    virtual bool Proc_MouseMidUp(int x, int y, uint32_t state);
    virtual bool Proc_MouseMidDoubleClick(int x, int y, uint32_t state);
    virtual bool Proc_MouseRightDown(int x, int y, uint32_t state);
    virtual bool Proc_MouseRightUp(int x, int y, uint32_t state);
    virtual bool Proc_MouseRightDoubleClick(int x, int y, uint32_t state);
    virtual bool Proc_JoystickDown(int button);
    virtual bool Proc_JoystickPress(int button);
    virtual bool Proc_JoystickUp(int button);
    virtual bool Proc_KeyDown(int key);
    virtual bool Proc_KeyPress(int key);
    virtual bool Proc_KeyUp(int key);
    virtual bool Proc_Char(char16_t character);
    virtual bool Proc_Event(int a, int b);

    // Deletes the flow control when one is left, then stops the engine core.
    ~BaseApplication() override;
    // The main loop; nothing in the base.
    virtual void Run() {}
    // Runs a flow object over the active one until it ends; nothing (false) in the base.
    virtual bool RunFlowObject(FlowObject* /*object*/) { return false; }

    // CurrentTime := the seconds clock.
    void ResetTime();
    double GetCurrentTime() const { return current_time_; }
    uint32_t GetFrameRate() const { return frame_rate_; }
    // A new rate also sets the frame interval to its reciprocal. A rate of 0 is refused: its
    // interval would be endless.
    void SetFrameRate(uint32_t rate);
    double GetFrameInterval() const { return frame_interval_; }
    FlowControl* GetFlowControl() const { return flow_control_; }

    bool IsLogRequested() const { return open_log_; }
    // The folders found while starting, inside the block the start-up plug-in receives.
    const SystemPaths& GetSystemPaths() const { return system_data_.paths; }
    SystemDataBlock* GetSystemDataBlock() { return &system_data_; }

    Property<uint32_t> FrameRate;
    Property<const double> CurrentTime;

protected:
    // Owned; engine start-up creates it.
    FlowControl* flow_control_ = nullptr;
    double current_time_ = 0.0;

private:
    void StartEngineCore();
    void StopEngineCore();

    bool open_log_;
    uint32_t frame_rate_ = 0;
    double frame_interval_ = 0.0;
    SystemDataBlock system_data_{};
};

}  // namespace qel
