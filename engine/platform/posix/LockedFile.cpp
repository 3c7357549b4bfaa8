/*
 * Opens a file for writing under an exclusive flock, empties it only once the lock is held, and
 * writes whole buffers to it. Closing the file gives up the lock.
 */
#include "engine/platform/LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/platform/HostPath.h"

namespace qel::platform {

LockedFile::OpenResult LockedFile::OpenForWriting(std::u16string_view path) {
    Close();
    std::string host = ToHostPath(path);
    // Not blocking: a pipe under the name would wait for a reader for ever.
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        int error = errno;
        struct stat info;
        bool exists = stat(host.c_str(), &info) == 0;
        // Errors that point at the folder, or a refused access where no file exists yet, are
        // FolderRefused. Any other error, such as EACCES on an existing file, is NameRefused.
        if (error == EROFS || error == ENOENT || error == ENOTDIR || (error == EACCES && !exists)) {
            return OpenResult::FolderRefused;
        }
        return OpenResult::NameRefused;
    }
    struct stat info;
    // Only a regular file is accepted. Clearing the flags drops O_NONBLOCK so that later writes
    // block normally.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        return OpenResult::NameRefused;
    }
    // Another holder makes this return Held at once instead of waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return OpenResult::Held;
    }
    // Emptied only now that the lock is ours.
    if (ftruncate(fd, 0) != 0) {
        close(fd);
        return OpenResult::NameRefused;
    }
    descriptor_ = fd;
    return OpenResult::Opened;
}

bool LockedFile::Write(const void* bytes, std::size_t count) {
    if (descriptor_ < 0) return false;
    const auto* next = static_cast<const char*>(bytes);
    // Short writes are continued and EINTR is retried. On a failure, the bytes already written
    // stay in the file.
    while (count > 0) {
        ssize_t written = write(descriptor_, next, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

void LockedFile::Close() {
    if (descriptor_ < 0) return;
    close(descriptor_);  // also gives up the lock
    descriptor_ = -1;
}

}  // namespace qel::platform
