#include "engine/platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/Environment.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/UserFolders.h"
#include "engine/platform/Utf8.h"

namespace qel::platform {

namespace {

std::string LockFolder() {
    std::optional<std::string> runtime = GetEnvironment("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty()) return *runtime;
    return ToHostPath(GetTempFolder());
}

std::string LockFileName(std::u16string_view name) {
    std::string file = EncodeUtf8(name);
    for (char& c : file)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    // Within the host's limit of one name, with room for the ending.
    if (file.size() > 200) file.resize(200);
    return file + ".lock";
}

}  // namespace

InstanceLock::Result InstanceLock::Take(std::u16string_view name) {
    Release();
    std::string path = LockFolder() + "/" + LockFileName(name);
    // The folder may be the shared temporary folder: a link planted under the name is not followed.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return Result::Failed;
    // Only a regular file serves: a pipe or a device planted under the name is no lock of ours.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Result::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return Result::Held;
    }
    descriptor_ = fd;
    path_ = path;
    return Result::Taken;
}

void InstanceLock::Release() {
    if (descriptor_ < 0) return;
    // The file stays: removing it would let a copy that opened it meanwhile lock a file that no
    // longer has a name, beside a new one.
    close(descriptor_);
    descriptor_ = -1;
    path_.clear();
}

}  // namespace qel::platform
