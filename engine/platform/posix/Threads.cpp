#include "engine/platform/Threads.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qel::platform {

int64_t GetCurrentSystemThreadId() {
    return static_cast<int64_t>(syscall(SYS_gettid));
}

// On Linux a thread has a niceness of its own, reached by its system id through PRIO_PROCESS.
bool SetThreadNice(int64_t system_thread_id, int nice) {
    return setpriority(PRIO_PROCESS, static_cast<id_t>(system_thread_id), nice) == 0;
}

std::optional<int> GetThreadNice(int64_t system_thread_id) {
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(system_thread_id));
    if (nice == -1 && errno != 0) return std::nullopt;
    return nice;
}

}  // namespace qel::platform
