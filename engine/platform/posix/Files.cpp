#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace qel::platform {

namespace {

// TODO: route engine paths through the host-path layer (separators and case-insensitive lookup).
std::string ToHost(std::u16string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        char32_t c = path[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (path[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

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
    std::string host = ToHost(path);
    int fd = host.empty() ? -1 : open(host.c_str(), flags, 0666);
    int failure = host.empty() ? ENOENT : errno;
    if (fd >= 0) {
        struct stat info;
        errno = 0;
        bool is_file = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
        if (!is_file) {
            failure = errno != 0 ? errno : EISDIR;
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        if (error != nullptr) *error = failure;
        return nullptr;
    }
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
    return done;
}

std::int64_t GetOpenFileSize(FileHandle* file) {
    struct stat info;
    if (file == nullptr || fstat(file->fd, &info) != 0) return -1;
    return static_cast<std::int64_t>(info.st_size);
}

bool SetOpenFileSize(FileHandle* file, std::int64_t size) {
    return file != nullptr && size >= 0 && ftruncate(file->fd, static_cast<off_t>(size)) == 0;
}

bool FlushFile(FileHandle* file) { return file != nullptr && fsync(file->fd) == 0; }

}  // namespace qel::platform
