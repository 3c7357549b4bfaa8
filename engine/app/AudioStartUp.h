#pragma once
// The start of the sound library (InitOpenAL, then PutOpenALInfo when it succeeds) run on a
// thread of its own while the window and the graphics come up, since making the device's context
// is one of the slowest steps of the start-up. Its log lines are held and written where the
// start-up reaches the sound (Finish), so that the log reads as if it had started there. Between
// Begin and Finish (or Abandon) nothing else may call the sound library. Main thread only.
#include <string>

#include "engine/core/HeldLog.h"
#include "engine/core/Thread.h"

namespace qel {

class AudioStartUp : public Thread {
public:
    AudioStartUp() = default;
    // Abandon.
    ~AudioStartUp() override;

    // Starts the sound library with the library name (none: the system's) and the device name
    // (UTF-8, empty: the default) on the thread; without a thread it starts at Finish instead.
    void Begin(const char16_t* library_name, std::string device_name);
    // Waits for the start, writes its log lines, and gives InitOpenAL's result; false when
    // nothing was begun.
    bool Finish();
    // The start-up ended before the sound: waits for the start and undoes it, writing none of
    // its lines.
    void Abandon();
    bool IsBegun() const { return begun_; }

    void Execute() override;

private:
    void Start();

    std::u16string library_name_;
    bool has_library_ = false;
    std::string device_name_;
    bool begun_ = false;
    bool threaded_ = false;
    bool started_ = false;  // InitOpenAL's result
    HeldLog held_;
};

}  // namespace qel
