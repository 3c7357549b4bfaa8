#include "engine/core/Clock.h"

#include "engine/platform/Clock.h"

namespace {

// The reading of the steady clock in the unit of one clock, with that clock's zero taken at its
// first call (the static's initialisation runs once, also when threads race for it).
template <int64_t NanosecondsPerUnit, int Clock>
int64_t ReadSinceFirstCall() {
    bool first = false;
    static const int64_t base = [&first] {
        first = true;
        return qel::platform::GetSteadyNanoseconds() / NanosecondsPerUnit;
    }();
    if (first) return 0;
    return qel::platform::GetSteadyNanoseconds() / NanosecondsPerUnit - base;
}

}  // namespace

namespace qel {

double GetDoubleTime() {
    return static_cast<double>(ReadSinceFirstCall<1, 0>()) * 1e-9;
}

int64_t GetMilliTime() {
    return ReadSinceFirstCall<1000000, 1>();
}

int64_t GetMicroTime() {
    return ReadSinceFirstCall<1000, 2>();
}

}  // namespace qel
