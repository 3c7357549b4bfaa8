#include "engine/platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/HostPath.h"

namespace qel::platform {

namespace {

std::atomic<std::size_t> write_failure_after{kNoWriteFailure};

// Creates "<target>.XXXXXX.tmp" exclusively; -1 when no name can be made.
int CreateTemporary(const std::string& target, std::string& temporary) {
    temporary = target + ".XXXXXX.tmp";
    int fd = mkostemps(temporary.data(), 4, O_CLOEXEC);
    if (fd < 0) return -1;
    // mkostemps makes the file for its owner alone; a saved file is as readable as any other.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

// Writes the bytes; with an injected failure only the first bytes are written and the write fails.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t count) {
    const std::size_t limit = write_failure_after.load();
    const bool cut = limit != kNoWriteFailure && limit < count;
    const std::size_t end = cut ? limit : count;
    for (std::size_t done = 0; done < end;) {
        ssize_t put = write(fd, data + done, end - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return !cut;
}

}  // namespace

void SetReplacingWriteFailure(std::size_t after_bytes) { write_failure_after.store(after_bytes); }

bool WriteFileReplacing(std::u16string_view path, const void* bytes, std::size_t count) {
    std::string target = ToHostPath(path);
    if (target.empty()) return false;
    std::string temporary;
    int fd = CreateTemporary(target, temporary);
    if (fd < 0) return false;
    bool written = WriteAll(fd, static_cast<const std::uint8_t*>(bytes), count);
    // The data must be on the disk before the name points at it; a failed close loses data too.
    written = written && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}

}  // namespace qel::platform
