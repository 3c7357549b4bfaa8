#pragma once
// The process's peak resident memory, for tests that show a reader's memory stays bounded by the
// bytes it reads: take it before, read, and compare the growth of the peak with a bound.
#include <sys/resource.h>

#include <cstdint>

namespace kestrin_test {

inline int64_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

}  // namespace kestrin_test
