/*
 * Supplies monotonic time, sleeping and local calendar time. Once a ClockSource is installed with
 * SetClockSource, the monotonic time and sleep calls go to it; otherwise they use the host clocks.
 */
#include "engine/platform/Clock.h"

#include <errno.h>
#include <time.h>

#include <atomic>

namespace qel::platform {

namespace {

std::atomic<ClockSource*> installed_source{nullptr};

int64_t ReadHostClock() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 2 seconds and 5 nanoseconds give 2000000005.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

int64_t GetSteadyNanoseconds() {
    ClockSource* source = installed_source.load(std::memory_order_acquire);
    return source != nullptr ? source->SteadyNanoseconds() : ReadHostClock();
}

void SleepMilliseconds(uint32_t milliseconds) {
    ClockSource* source = installed_source.load(std::memory_order_acquire);
    if (source != nullptr) {
        source->Sleep(milliseconds);
        return;
    }
    // For example, 2500 ms splits into 2 s and 500000000 ns.
    timespec rest{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    // nanosleep writes the time still left into rest, so a sleep cut short by a signal resumes for
    // only the remainder.
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

ClockSource* SetClockSource(ClockSource* source) {
    // Returns the previous source, so a caller can put it back later.
    return installed_source.exchange(source, std::memory_order_acq_rel);
}

LocalDateTime GetLocalDateTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &parts);
    LocalDateTime result;
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec;
    // The milliseconds come from the same reading as the seconds, truncated.
    result.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return result;
}

}  // namespace qel::platform
