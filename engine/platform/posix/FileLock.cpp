#include "engine/platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "engine/platform/HostPath.h"

namespace qel::platform {

namespace {

// Holders keep the lock for one small read and write; a holder that keeps it for seconds is
// stopped or stuck, and waiting on it would stop this process too.
constexpr int kAttempts = 400;
constexpr useconds_t kAttemptPause = 5000;

std::atomic<int> attempts{kAttempts};

}  // namespace

void FileLock::SetAttempts(int count) { attempts.store(count < 1 ? 1 : count); }

bool FileLock::Take(std::u16string_view path) {
    Release();
    std::string host = ToHostPath(path);
    if (host.empty()) return false;
    // A link in its place would make the lock file wherever it points.
    int fd = open(host.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    const int tries = attempts.load();
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            descriptor_ = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (attempt + 1 < tries) usleep(kAttemptPause);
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
