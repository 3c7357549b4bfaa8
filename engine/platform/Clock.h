#pragma once
// Clock readings of the host system.
#include <cstdint>

namespace qel::platform {

// Nanoseconds of a steady clock with an arbitrary zero; never goes backwards, unmoved by changes of
// the system's date and time. Safe on any thread.
int64_t GetSteadyNanoseconds();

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
