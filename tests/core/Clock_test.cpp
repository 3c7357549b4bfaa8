#include "engine/core/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(ClockTest, EachClockStartsAtZeroOnItsOwnFirstCall) {
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(qel::GetDoubleTime(), 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(qel::GetMilliTime(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(qel::GetMicroTime(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    double seconds = qel::GetDoubleTime();
    int64_t milli = qel::GetMilliTime();
    int64_t micro = qel::GetMicroTime();
    const double passed = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_GE(seconds, 0.069);
    EXPECT_GE(milli, 49);
    EXPECT_GE(micro, 29000);
    // Each has its own zero: the later a clock started, the less it shows.
    EXPECT_GT(seconds * 1000.0, static_cast<double>(milli));
    EXPECT_GT(milli * 1000, micro);
    // Seconds, not a smaller unit: no more than the time that passed around the calls.
    EXPECT_LE(seconds, passed);
}

}  // namespace
