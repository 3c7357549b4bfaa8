#include "engine/platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/platform/HostPath.h"

namespace qel::platform {

namespace {

// Holders keep the lock for one small read and write; a holder that keeps it for seconds is
// stopped or stuck, and waiting on it would stop this process too.
constexpr int kAttempts = 400;
constexpr useconds_t kAttemptPause = 5000;

}  // namespace

bool FileLock::Take(std::u16string_view path) {
    Release();
    std::string host = ToHostPath(path);
    if (host.empty()) return false;
    int fd = open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            descriptor_ = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        usleep(kAttemptPause);
    }
    close(fd);
    return false;
}

void FileLock::Release() {
    if (descriptor_ < 0) return;
    // The file stays: removing it would let a process that opened it meanwhile lock a file that
    // no longer has a name, beside a new one.
    close(descriptor_);
    descriptor_ = -1;
}

}  // namespace qel::platform
