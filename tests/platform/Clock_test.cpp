#include "engine/platform/Clock.h"

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "support/SteppedClock.h"

namespace qel::platform {
namespace {

TEST(ClockSource, AnInstalledSourceDrivesTheClocksAndTheSleep) {
    GetDoubleTime();  // the engine's clock has its zero before the source comes
    int64_t before = GetSteadyNanoseconds();
    {
        test::SteppedClock clock;
        int64_t start = GetSteadyNanoseconds();
        double engine_start = GetDoubleTime();
        EXPECT_GE(start, before);
        // Nothing moves until the test steps the clock.
        EXPECT_EQ(GetSteadyNanoseconds(), start);
        SleepMilliseconds(11);
        clock.AdvanceMilliseconds(5);
        EXPECT_EQ(GetSteadyNanoseconds() - start, 16000000);
        EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{11}));
        EXPECT_NEAR(GetDoubleTime() - engine_start, 0.016, 1e-9);
    }
    // Back on the host's clock, which has not gone back.
    EXPECT_GE(GetSteadyNanoseconds(), before);
    int64_t slept_from = GetSteadyNanoseconds();
    SleepMilliseconds(2);
    EXPECT_GE(GetSteadyNanoseconds() - slept_from, 2000000);
}

}  // namespace
}  // namespace qel::platform
