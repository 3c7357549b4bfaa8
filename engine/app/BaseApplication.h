#pragma once
// The application object's engine-core part: its constructor starts the engine core and its
// destructor stops it, each in a fixed order. The derived application builds on it.
#include "engine/core/Object.h"
#include "engine/core/SystemPaths.h"

namespace qel {

class BaseApplication : public Object {
public:
    // With open_log set (the game always sets it), the log is opened while starting.
    explicit BaseApplication(bool open_log = true);
    ~BaseApplication() override;

    bool IsLogRequested() const { return open_log_; }
    // The folders found while starting, inside the block the start-up plug-in receives.
    const SystemPaths& GetSystemPaths() const { return system_data_.paths; }
    SystemDataBlock* GetSystemDataBlock() { return &system_data_; }

private:
    void StartEngineCore();
    void StopEngineCore();

    bool open_log_;
    SystemDataBlock system_data_{};
};

}  // namespace qel
