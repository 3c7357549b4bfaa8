#pragma once
// The process's peak resident memory, for tests that show a reader's memory stays bounded by the
// bytes it reads: take it before, read, and compare the growth of the peak with a bound. The same
// for the programs a test runs.
#include <sys/resource.h>

#include <cstdint>

namespace kestrin_test {

inline int64_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

// The largest peak resident memory of the processes this one has waited for (with theirs): after
// a tool run through a shell, at least that tool's. Compare the peaks after a small and a large
// run of one tool.
inline int64_t PeakChildResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return int64_t(usage.ru_maxrss) * 1024;
}

}  // namespace kestrin_test
