#include "engine/platform/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/platform/HostPath.h"

namespace qel::platform {

bool WriteFileReplacing(std::u16string_view path, const void* bytes, std::size_t count) {
    std::string target = ToHostPath(path);
    if (target.empty()) return false;
    std::string temporary = target + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    bool written = true;
    for (std::size_t done = 0; written && done < count;) {
        ssize_t put = write(fd, data + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) written = false;
        else done += static_cast<std::size_t>(put);
    }
    // The data must be on the disk before the name points at it; a failed close loses data too.
    written = written && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
    unlink(temporary.c_str());
    return false;
}

}  // namespace qel::platform
