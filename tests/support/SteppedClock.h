#pragma once
// A clock for tests that moves only when told: installed while it lives, it stands in for the
// host's clock behind every engine clock and the main loop's sleep. It starts at the host clock's
// reading, so that clocks read before it never see time go back. A sleep is recorded and moves
// the clock by its length; a step hook lets a test act on every sleep. Its reading may be taken on
// any thread; sleeps and steps come from the test's own. Header-only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/platform/Clock.h"

namespace qel::test {

class SteppedClock : public platform::ClockSource {
public:
    SteppedClock() : now_(platform::GetSteadyNanoseconds()) { previous_ = platform::SetClockSource(this); }
    ~SteppedClock() override { platform::SetClockSource(previous_); }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

    int64_t SteadyNanoseconds() override { return now_; }
    void Sleep(uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        now_ += static_cast<int64_t>(milliseconds) * 1000000;
        if (on_sleep) on_sleep(milliseconds);
    }

    void AdvanceMilliseconds(double milliseconds) { now_ += static_cast<int64_t>(milliseconds * 1e6); }

    // Every sleep asked for, in milliseconds, in order.
    std::vector<uint32_t> sleeps;
    std::function<void(uint32_t milliseconds)> on_sleep;

private:
    std::atomic<int64_t> now_;
    platform::ClockSource* previous_ = nullptr;
};

}  // namespace qel::test
