#include "engine/platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "engine/platform/HostPath.h"
#include "engine/platform/Utf8.h"

namespace qel::platform {

namespace {

void FillStatus(const struct stat& info, FileStatus* status) {
    status->is_folder = S_ISDIR(info.st_mode);
    status->size = status->is_folder ? 0 : static_cast<std::uint64_t>(info.st_size);
    status->read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// A file descriptor that closes at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool GetFileStatus(std::u16string_view path, FileStatus* status) {
    struct stat info;
    std::string host = ToHostPath(path);
    if (host.empty() || stat(host.c_str(), &info) != 0) return false;
    FillStatus(info, status);
    return true;
}

bool CreateFolder(std::u16string_view path) {
    std::string host = ToHostPath(path);
    return !host.empty() && mkdir(host.c_str(), 0777) == 0;
}

bool DeleteFile(std::u16string_view path) {
    std::string host = ToHostPath(path);
    return !host.empty() && unlink(host.c_str()) == 0;
}

bool RenameNoReplace(std::u16string_view old_path, std::u16string_view new_path) {
    std::string from = ToHostPath(old_path);
    std::string to = ToHostPath(new_path);
    if (from.empty() || to.empty()) return false;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace rename: a hard link fails on an existing name too.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

bool ListFolder(std::u16string_view folder, std::vector<FolderEntry>* entries) {
    std::string host = ToHostPath(folder);
    DIR* dir = opendir(host.empty() ? "." : host.c_str());
    if (dir == nullptr) return false;
    entries->clear();
    int dir_fd = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        FolderEntry item;
        item.name = DecodeUtf8(name);
        struct stat info;
        // A link that leads nowhere is still listed, as the link itself.
        if (fstatat(dir_fd, entry->d_name, &info, 0) == 0 ||
            fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            FillStatus(info, &item.status);
        }
        entries->push_back(std::move(item));
    }
    closedir(dir);
    return true;
}

std::u16string GetCurrentFolder() {
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    if (buffer.size() > 1 && buffer.back() == '/') buffer.pop_back();
    return ToEnginePath(buffer);
}

ReadFileResult ReadWholeFile(std::u16string_view path, std::unique_ptr<std::uint8_t[]>* bytes,
                             std::size_t* size) {
    std::string host = ToHostPath(path);
    Descriptor file(host.empty() ? -1 : open(host.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return ReadFileResult::OpenFailed;
    struct stat info;
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadFileResult::SizeFailed;
    auto length = static_cast<std::size_t>(info.st_size);
    std::unique_ptr<std::uint8_t[]> buffer;
    if (length > 0) {
        buffer.reset(new (std::nothrow) std::uint8_t[length]);
        if (buffer == nullptr) return ReadFileResult::ReadFailed;
    }
    std::size_t done = 0;
    while (done < length) {
        ssize_t got = read(file.Get(), buffer.get() + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return ReadFileResult::ReadFailed;
        done += static_cast<std::size_t>(got);
    }
    *bytes = std::move(buffer);
    *size = length;
    return ReadFileResult::Read;
}

}  // namespace qel::platform
