#pragma once
// The process's peak resident memory, for tests that show a reader's memory stays bounded by the
// bytes it reads: take it before, read, and compare the growth of the peak with a bound. The same
// for the programs a test runs.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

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

// One field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or -1.
inline int64_t StatusBytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    int64_t bytes = -1;
    char line[256];
    const std::size_t length = std::strlen(field);
    while (bytes < 0 && std::fgets(line, sizeof line, status) != nullptr) {
        long long kilobytes = 0;
        if (std::strncmp(line, field, length) == 0 && line[length] == ':' &&
            std::sscanf(line + length + 1, "%lld", &kilobytes) == 1) {
            bytes = int64_t(kilobytes) * 1024;
        }
    }
    std::fclose(status);
    return bytes;
}

// The growth of resident memory over one piece of work, measured on its own: the process's peak
// is reset to what it holds now before the work, so that an earlier, larger peak hides nothing.
// Start() before the work, Growth() after it; -1 where the peak cannot be reset.
class PeakGrowth {
public:
    void Start() {
        std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
        const bool reset = clear != nullptr && std::fputs("5", clear) >= 0;
        if (clear != nullptr) reset_ = std::fclose(clear) == 0 && reset;
        start_ = StatusBytes("VmRSS");
    }
    int64_t Growth() const {
        const int64_t peak = StatusBytes("VmHWM");
        return reset_ && start_ >= 0 && peak >= 0 ? peak - start_ : -1;
    }

private:
    bool reset_ = false;
    int64_t start_ = -1;
};

}  // namespace kestrin_test
