#pragma once
// The engine's clocks. Each counts from its own first call, which returns 0. They run on a steady
// clock, so a change of the system's date or time does not move them. Safe on any thread.
#include <cstdint>

namespace qel {

// Seconds since the first call of GetDoubleTime; all animation and the frame timing read it.
double GetDoubleTime();
// Milliseconds since the first call of GetMilliTime.
int64_t GetMilliTime();
// Microseconds since the first call of GetMicroTime.
int64_t GetMicroTime();

}  // namespace qel
