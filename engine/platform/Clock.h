#pragma once
// Clock readings of the host system.
#include <cstdint>

namespace qel::platform {

// Nanoseconds of a steady clock with an arbitrary zero; never goes backwards, unmoved by changes of
// the system's date and time. Safe on any thread. Reads the installed clock source when there is
// one, else the host's clock.
int64_t GetSteadyNanoseconds();

// Blocks the calling thread for that many milliseconds (the main loop's sleep). With a clock source
// installed the source decides what a sleep does.
void SleepMilliseconds(uint32_t milliseconds);

// The one process-wide clock that GetSteadyNanoseconds and SleepMilliseconds read. Tests install a
// source of their own to step time frame by frame; the engine's clocks all follow it.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual int64_t SteadyNanoseconds() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// Installs a source (null: back to the host's clock) and gives the one it replaces. The source
// must outlive its use; install it before other threads read the clock.
ClockSource* SetClockSource(ClockSource* source);

// The local calendar date and time of day, as the user's clock shows it.
struct LocalDateTime {
    int year = 0;
    int month = 0;   // 1 to 12
    int day = 0;     // 1 to 31
    int hour = 0;    // 0 to 23
    int minute = 0;  // 0 to 59
    int second = 0;  // 0 to 59 (60 on a leap second)
    int millisecond = 0;
};

// Now, in local time. Safe on any thread.
LocalDateTime GetLocalDateTime();

}  // namespace qel::platform
