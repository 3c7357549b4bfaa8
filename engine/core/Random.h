#pragma once
// The program's one pseudo-random generator: the Mersenne Twister MT19937 with its reference
// seeding by a number and by a key array and its tempered 32-bit output. A generator that was never
// seeded behaves as one seeded with 5489. Not locked: main thread only.
#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/core/Property.h"

namespace qel {

// Restarts the sequence from one seed word.
void SetRandomSeed(uint32_t seed);
// Restarts the sequence from a key of LENGTH words; a null key or a length below 1 counts as the
// one-word key {0}.
void SetRandomSeedArray(const uint32_t* key, int32_t length);
// The next 32-bit output.
uint32_t GetRandom();
// Seeds the generator from the clocks; the application calls it once while it starts.
void InitRandom();

// A random pick among min, min + step, min + 2 step ... up to max. A range that holds no value (a
// step of 0, or a step that leads away from max) picks min.
template <class T>
class RandSelect {
public:
    RandSelect() {
        Min.template Bind<&RandSelect::GetMin, &RandSelect::SetMin>(this);
        Max.template Bind<&RandSelect::GetMax, &RandSelect::SetMax>(this);
    }
    RandSelect(const RandSelect&) = delete;
    RandSelect& operator=(const RandSelect&) = delete;
    virtual ~RandSelect() = default;

    virtual void SetRange(T min_value, T max_value, T step_value) {
        min = min_value;
        max = max_value;
        step = step_value;
        CountSteps();
    }
    virtual T Select() {
        uint32_t random = GetRandom();
        if (steps == 0) return min;
        return static_cast<T>(min + static_cast<T>(random % steps) * step);
    }

    T GetMin() const { return min; }
    T GetMax() const { return max; }
    // A new minimum above the maximum makes the old maximum the minimum.
    void SetMin(T value) {
        if (value > max) {
            min = max;
            max = value;
        } else {
            min = value;
        }
        CountSteps();
    }
    // A new maximum below the minimum makes the old minimum the maximum.
    void SetMax(T value) {
        if (value < min) {
            max = min;
            min = value;
        } else {
            max = value;
        }
        CountSteps();
    }
    uint32_t GetSteps() const { return steps; }

    T min{}, max{}, step{};
    uint32_t steps = 0;  // the number of values that can be picked
    Property<T> Min;
    Property<T> Max;

private:
    // (max - min) / step + 1, truncated; 0 when that is below 1, not a number, or there is no step.
    void CountSteps() {
        steps = 0;
        if (step == T{}) return;
        double count;
        if constexpr (std::is_integral_v<T>) {
            count = static_cast<double>((max - min) / step) + 1.0;
        } else {
            count = (static_cast<double>(max) - static_cast<double>(min)) / static_cast<double>(step) + 1.0;
        }
        if (!(count >= 1.0)) return;
        constexpr double kMost = static_cast<double>(std::numeric_limits<uint32_t>::max());
        steps = count >= kMost ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(count);
    }
};

}  // namespace qel
