/*
 * Wraps POSIX file calls for engine paths, each converted with ToHostPath first. Whole-file reads
 * and opened handles accept only regular files, and they open without blocking so that a named
 * pipe cannot stall the caller. A FileHandle holds only a descriptor: OpenFile allocates it,
 * CloseFile closes and frees it, and reads and writes at offsets use pread and pwrite, which never
 * move a file position. HoldIdentity pairs a file's device and inode with a duplicated descriptor
 * that stays open while any copy of the identity lives.
 */
#include "engine/platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "engine/platform/HostPath.h"
#include "engine/platform/posix/HoldIdentity.h"
#include "engine/platform/Utf8.h"

namespace qel::platform {

namespace {

void FillStatus(const struct stat& info, FileStatus* status) {
    status->is_folder = S_ISDIR(info.st_mode);
    // A folder always reports size 0.
    status->size = status->is_folder ? 0 : static_cast<std::uint64_t>(info.st_size);
    // This checks permission bits only: 0444 counts as read only, 0644 does not, whoever the
    // caller is.
    status->read_only = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    // For example, 3 s and 250 ns give 3000000250.
    status->modified = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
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

FileIdentity HoldIdentity(int fd, const struct stat& info) {
    FileIdentity identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), nullptr};
    const int held = dup(fd);
    // The shared_ptr holds no object, only a deleter that closes the duplicate when the last copy
    // goes. While the file stays open, its device and inode cannot pass to another file. If dup
    // fails, the identity holds nothing.
    if (held >= 0) identity.held = std::shared_ptr<void>(nullptr, [held](void*) { close(held); });
    return identity;
}

bool GetFileStatus(std::u16string_view path, FileStatus* status) {
    struct stat info;
    std::string host = ToHostPath(path);
    // stat follows symbolic links, so a link reports its target.
    if (host.empty() || stat(host.c_str(), &info) != 0) return false;
    FillStatus(info, status);
    return true;
}

bool CreateFolder(std::u16string_view path) {
    std::string host = ToHostPath(path);
    // The 0777 mode is narrowed by the process umask.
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
    // With RENAME_NOREPLACE the call fails, rather than replacing, when new_path already exists.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace rename: a hard link fails on an existing name too.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    // The result of unlink is not checked, so true means the new name was linked.
    unlink(from.c_str());
    return true;
}

bool ListFolder(std::u16string_view folder, std::vector<FolderEntry>* entries) {
    std::string host = ToHostPath(folder);
    // An empty path lists the current folder.
    DIR* dir = opendir(host.empty() ? "." : host.c_str());
    if (dir == nullptr) return false;
    // Entries are cleared only after the folder opens, so a failed call leaves them untouched.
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
            // When both calls fail, the entry keeps a default status.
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
        // The buffer doubles from 256 bytes; any error other than ERANGE, or growth past 1 MiB,
        // returns an empty path.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
    // Shrinks the buffer to the string getcwd wrote.
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    // A trailing slash is dropped, but the root "/" is kept.
    if (buffer.size() > 1 && buffer.back() == '/') buffer.pop_back();
    return ToEnginePath(buffer);
}

bool SetCurrentFolder(std::u16string_view path) {
    if (path.empty()) return false;
    return chdir(ToHostPath(path).c_str()) == 0;
}

ReadFileResult ReadWholeFile(std::u16string_view path, std::unique_ptr<std::uint8_t[]>* bytes,
                             std::size_t* size, FileIdentity* identity) {
    std::string host = ToHostPath(path);
    // Not blocking: a pipe under the name would wait for a writer for ever.
    Descriptor file(host.empty() ? -1 : open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) return ReadFileResult::OpenFailed;
    struct stat info;
    // Folders, devices and pipes are reported as SizeFailed.
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadFileResult::SizeFailed;
    // The identity is taken from the same descriptor that is read, before any read starts.
    if (identity != nullptr) *identity = HoldIdentity(file.Get(), info);
    auto length = static_cast<std::size_t>(info.st_size);
    std::unique_ptr<std::uint8_t[]> buffer;
    // An empty file leaves the buffer null and still returns Read, with size 0.
    if (length > 0) {
        buffer.reset(new (std::nothrow) std::uint8_t[length]);
        if (buffer == nullptr) return ReadFileResult::ReadFailed;
    }
    std::size_t done = 0;
    while (done < length) {
        ssize_t got = read(file.Get(), buffer.get() + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        // A return of 0 means the file held fewer bytes than fstat reported.
        if (got <= 0) return ReadFileResult::ReadFailed;
        done += static_cast<std::size_t>(got);
    }
    *bytes = std::move(buffer);
    *size = length;
    return ReadFileResult::Read;
}

// ---- open files, read and written at given offsets --------------------------------------------

struct FileHandle {
    int fd;
};

FileHandle* OpenFile(std::u16string_view path, FileAccess access, FileCreation creation, int* error) {
    int flags = O_CLOEXEC;
    switch (access) {
        case FileAccess::Read: flags |= O_RDONLY; break;
        case FileAccess::Write: flags |= O_WRONLY; break;
        case FileAccess::ReadWrite: flags |= O_RDWR; break;
    }
    switch (creation) {
        case FileCreation::MustExist: break;
        case FileCreation::OpenOrCreate: flags |= O_CREAT; break;
        case FileCreation::CreateOrTruncate: flags |= O_CREAT | O_TRUNC; break;
    }
    std::string host = ToHostPath(path);
    // Opened without blocking, so that a pipe under the name is refused instead of waited on; a
    // regular file then reads and writes as usual.
    int fd = host.empty() ? -1 : open(host.c_str(), flags | O_NONBLOCK, 0666);
    int failure = host.empty() ? ENOENT : errno;
    if (fd >= 0) {
        struct stat info;
        errno = 0;
        const bool known = fstat(fd, &info) == 0;
        // Clearing the status flags turns blocking back on for later reads and writes.
        bool is_file = known && S_ISREG(info.st_mode) && fcntl(fd, F_SETFL, 0) == 0;
        if (!is_file) {
            // The error comes from fstat or fcntl when they failed; otherwise it is EISDIR for a
            // folder, or EINVAL for a pipe, device or other file that is not regular.
            failure = errno != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        if (error != nullptr) *error = failure;
        return nullptr;
    }
    // The caller must hand this to CloseFile, which closes the descriptor and frees it.
    return new FileHandle{fd};
}

void CloseFile(FileHandle* file) {
    if (file == nullptr) return;
    close(file->fd);
    delete file;
}

std::int64_t ReadFileAt(FileHandle* file, std::int64_t offset, void* buffer, std::int64_t count) {
    if (file == nullptr || offset < 0 || count < 0) return -1;
    std::int64_t done = 0;
    while (done < count) {
        ssize_t got = pread(file->fd, static_cast<char*>(buffer) + done, static_cast<std::size_t>(count - done),
                            static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // At end of file, returns the bytes read so far, which can be fewer than count.
        if (got == 0) break;
        done += got;
    }
    return done;
}

std::int64_t WriteFileAt(FileHandle* file, std::int64_t offset, const void* buffer, std::int64_t count) {
    if (file == nullptr || offset < 0 || count < 0) return -1;
    std::int64_t done = 0;
    while (done < count) {
        ssize_t put = pwrite(file->fd, static_cast<const char*>(buffer) + done,
                             static_cast<std::size_t>(count - done), static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += put;
    }
    // A write that succeeds returns count.
    return done;
}

std::int64_t GetOpenFileSize(FileHandle* file) {
    struct stat info;
    if (file == nullptr || fstat(file->fd, &info) != 0) return -1;
    // The size comes from fstat, so it includes writes made through any descriptor.
    return static_cast<std::int64_t>(info.st_size);
}

bool SetOpenFileSize(FileHandle* file, std::int64_t size) {
    // ftruncate both shortens and extends; an extended part reads as zeros.
    return file != nullptr && size >= 0 && ftruncate(file->fd, static_cast<off_t>(size)) == 0;
}

// fsync returns only after the file's data and metadata have been passed to the storage device.
bool FlushFile(FileHandle* file) { return file != nullptr && fsync(file->fd) == 0; }

}  // namespace qel::platform
