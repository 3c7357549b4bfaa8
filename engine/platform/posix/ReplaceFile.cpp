#include "engine/platform/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "engine/platform/HostPath.h"
#include "engine/platform/posix/HoldIdentity.h"
#include "engine/platform/Utf8.h"

namespace qel::platform {

namespace {

std::atomic<std::size_t> write_failure_after{kNoWriteFailure};

std::mutex interruption_mutex;
std::function<void()> interruptions[2];  // by WritePoint

std::atomic<bool> has_links{true};
std::atomic<bool> has_exchange{true};

// link and the exchange of two names, as the file system (or a test of one without them) allows.
int Link(const char* from, const char* to) {
    if (!has_links) {
        errno = EPERM;  // what vfat and exfat answer
        return -1;
    }
    return link(from, to);
}

int Exchange(const char* from, const char* to) {
    if (!has_exchange) {
        errno = EINVAL;
        return -1;
    }
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
}

// The answers of link where the file system has no second names for a file.
bool MeansNoLinks(int error) {
    return error == EPERM || error == EXDEV || error == EMLINK || error == EOPNOTSUPP || error == ENOSYS;
}

// The ending of every temporary, after the six characters that make it unique.
constexpr std::string_view kTemporaryEnding = ".tmp";
constexpr std::size_t kUniqueLength = 6;

// Files in use under the name of a temporary are held with a shared lock: holders never wait for
// each other, and the start-up clean-up, which takes the lock exclusively and without waiting,
// leaves every held file alone.
bool Hold(int fd, bool wait) { return flock(fd, LOCK_SH | (wait ? 0 : LOCK_NB)) == 0; }

// Creates "<target>.XXXXXX.tmp" exclusively and holds it, so that a start-up clean-up in another
// process sees that it is in use; -1 when no name can be made.
int CreateTemporary(const std::string& target, std::string& temporary) {
    // A clean-up may remove the file between its creation and the lock; then another is made.
    for (int attempt = 0; attempt < 5; ++attempt) {
        temporary = target + ".XXXXXX.tmp";
        int fd = mkostemps(temporary.data(), int(kTemporaryEnding.size()), O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat info;
        if (Hold(fd, true) && fstat(fd, &info) == 0 && info.st_nlink > 0) {
            // mkostemps makes the file for its owner alone; a saved file is as readable as any other.
            const mode_t mask = umask(0);
            umask(mask);
            fchmod(fd, 0666 & ~mask);
            return fd;
        }
        close(fd);
    }
    return -1;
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

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename last: a rename is an entry of its folder, which has a flush of its own. Some
// file systems cannot flush a folder; the file itself is on the disk already.
void FlushFolder(const std::string& path) {
    int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Whether the two names lead to one file.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first;
    struct stat second;
    return lstat(a.c_str(), &first) == 0 && lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool IsTemporaryName(std::string_view name) {
    const std::size_t tail = 1 + kUniqueLength + kTemporaryEnding.size();
    if (name.size() <= tail || !name.ends_with(kTemporaryEnding)) return false;
    std::string_view unique = name.substr(name.size() - tail, 1 + kUniqueLength);
    if (unique[0] != '.') return false;
    for (char c : unique.substr(1)) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter) return false;
    }
    return true;
}

// The temporary of one write: written whole, flushed and closed, and still held (through a
// second descriptor) until its owner is done with it.
struct Temporary {
    std::string path;
    int lock = -1;
    FileIdentity identity;

    ~Temporary() {
        if (lock >= 0) close(lock);
    }
};

// Fills a new temporary of the target through fill, which writes into the descriptor it is given.
bool WriteTemporary(const std::string& target, const std::function<bool(int)>& fill, Temporary& temporary) {
    int fd = CreateTemporary(target, temporary.path);
    if (fd < 0) return false;
    // The lock lives with the open file, not with one descriptor: a second one holds it until the
    // rename, while the first is closed and its result checked.
    temporary.lock = dup(fd);
    bool written = temporary.lock >= 0 && fill(fd);
    // The data must be on the disk before the name points at it; a failed close loses data too.
    written = written && fsync(fd) == 0;
    struct stat info;
    written = written && fstat(fd, &info) == 0;
    if (written) temporary.identity = HoldIdentity(fd, info);
    written = close(fd) == 0 && written;
    if (!written) unlink(temporary.path.c_str());
    return written;
}

bool WriteTemporary(const std::string& target, const void* bytes, std::size_t count, Temporary& temporary) {
    return WriteTemporary(
        target, [&](int fd) { return WriteAll(fd, static_cast<const std::uint8_t*>(bytes), count); }, temporary);
}

// The regular file at path, open for reading without waiting on a pipe; -1 when there is none.
int OpenRegular(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

// Copies everything the descriptor from holds into to.
bool CopyBytes(int from, int to) {
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteAll(to, buffer, std::size_t(got))) return false;
    }
}

// keep becomes a whole copy of the file at target, through a temporary of its own, as a replacing
// write of keep would make it.
bool CopyAs(const std::string& target, const std::string& keep) {
    int from = OpenRegular(target);
    if (from < 0) return false;
    Temporary copy;
    const bool written = WriteTemporary(keep, [from](int to) { return CopyBytes(from, to); }, copy);
    close(from);
    if (!written) return false;
    if (std::rename(copy.path.c_str(), keep.c_str()) != 0) {
        unlink(copy.path.c_str());
        return false;
    }
    return true;
}

// Gives the file at target the second name keep, through the free name staged, so that keep
// always names a whole file. Where the folder allows no second name for a file, keep becomes a
// copy of it instead.
bool KeepAs(const std::string& target, const std::string& staged, const std::string& keep) {
    if (Link(target.c_str(), staged.c_str()) != 0) return MeansNoLinks(errno) && CopyAs(target, keep);
    if (std::rename(staged.c_str(), keep.c_str()) != 0) {
        unlink(staged.c_str());
        return false;
    }
    // A rename between two names of one file does nothing and succeeds: keep named this file
    // already, and the staged name is still there.
    if (SameFile(staged, keep)) unlink(staged.c_str());
    return true;
}

// The staged name is one of this write's: "<keep>" and the temporary's unique ending.
bool KeepOldFile(const std::string& target, const std::string& temporary, const std::string& keep) {
    return KeepAs(target, keep + temporary.substr(target.size()), keep);
}

void RunInterruption(WritePoint point = WritePoint::BeforeRename) {
    std::function<void()> once;
    {
        std::lock_guard<std::mutex> guard(interruption_mutex);
        once.swap(interruptions[int(point)]);
    }
    if (once) once();
}

// The written temporary takes the target's name; the old file keeps keep_old_as where given.
bool MoveIntoPlace(const std::string& target, const Temporary& temporary, std::u16string_view keep_old_as) {
    if (!keep_old_as.empty()) {
        std::string keep = ToHostPath(keep_old_as);
        if (!keep.empty() && keep != target) KeepOldFile(target, temporary.path, keep);
    }
    if (std::rename(temporary.path.c_str(), target.c_str()) != 0) {
        unlink(temporary.path.c_str());
        return false;
    }
    FlushFolder(target);
    return true;
}

bool Replace(std::u16string_view path, const void* bytes, std::size_t count, std::u16string_view keep_old_as) {
    std::string target = ToHostPath(path);
    if (target.empty()) return false;
    Temporary temporary;
    if (!WriteTemporary(target, bytes, count, temporary)) return false;
    RunInterruption();
    return MoveIntoPlace(target, temporary, keep_old_as);
}

// Whether the file open as fd is not the expected one (also when that cannot be told); when not,
// its bytes when it is a regular file.
bool ReadUnexpected(int fd, const FileIdentity& expected, std::vector<std::uint8_t>* bytes) {
    bytes->clear();
    struct stat info;
    if (fstat(fd, &info) != 0) return true;
    const FileIdentity identity{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), nullptr};
    if (identity.IsSameFile(expected)) return false;
    // A tree reader takes no more than 2 GB; a file larger than that is of no use to merge.
    if (!S_ISREG(info.st_mode) || info.st_size > INT32_MAX) return true;
    try {
        bytes->resize(std::size_t(info.st_size));
    } catch (const std::bad_alloc&) {
        bytes->clear();
    }
    std::size_t done = 0;
    while (done < bytes->size()) {
        ssize_t got = pread(fd, bytes->data() + done, bytes->size() - done, off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += std::size_t(got);
    }
    bytes->resize(done);
    return true;
}

// The file at path, open and held (when no clean-up holds it), for as long as the result lives.
struct HeldFile {
    int fd = -1;
    explicit HeldFile(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {
        if (fd >= 0) Hold(fd, false);
    }
    ~HeldFile() {
        if (fd >= 0) close(fd);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool IsAt(const std::string& path) const {
        struct stat opened;
        struct stat named;
        return fd >= 0 && fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
               opened.st_ino == named.st_ino;
    }
};

}  // namespace

CheckedReplace WriteFileReplacingChecked(std::u16string_view path, const void* bytes, std::size_t count,
                                         std::u16string_view keep_old_as, const FileIdentity& expected,
                                         FileIdentity* written, std::vector<std::uint8_t>* other) {
    std::string target = ToHostPath(path);
    if (target.empty()) return CheckedReplace::Failed;
    Temporary temporary;
    if (!WriteTemporary(target, bytes, count, temporary)) return CheckedReplace::Failed;
    *written = temporary.identity;
    RunInterruption();
    const char* from = temporary.path.c_str();
    // No old file: the name is taken only while nobody else took it meanwhile.
    if (renameat2(AT_FDCWD, from, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        FlushFolder(target);
        return CheckedReplace::Replaced;
    }
    int error = errno;
    if (error == EEXIST) {
        // The file about to be replaced is held first: once the exchange gives it the name of a
        // temporary, a copy that starts meanwhile must not take it for one left by a killed save.
        HeldFile old(target);
        const bool exchanged = Exchange(from, target.c_str()) == 0;
        error = errno;
        if (exchanged) {
            // The temporary's name now leads to the file that was replaced: the one held, unless
            // another write put its own in place between the two steps.
            FlushFolder(target);
            RunInterruption(WritePoint::AfterExchange);
            std::optional<HeldFile> reopened;
            const int replaced = old.IsAt(temporary.path) ? old.fd : reopened.emplace(temporary.path).fd;
            // One that cannot be read cannot be told from another's.
            const bool unexpected = replaced < 0 || ReadUnexpected(replaced, expected, other);
            std::string keep = keep_old_as.empty() ? std::string() : ToHostPath(keep_old_as);
            if (keep.empty() || keep == target || std::rename(from, keep.c_str()) != 0) unlink(from);
            return unexpected ? CheckedReplace::Other : CheckedReplace::Replaced;
        }
    }
    if (error != EINVAL && error != ENOSYS && error != EEXIST) {
        unlink(from);
        return CheckedReplace::Failed;
    }
    // A file system without the exchange: the plain replacing write. It tells of another write
    // made before it looks at the file, just before its rename; one made in between goes unseen.
    bool unexpected = false;
    {
        HeldFile old(target);
        unexpected = old.fd >= 0 && ReadUnexpected(old.fd, expected, other);
    }
    if (!MoveIntoPlace(target, temporary, keep_old_as)) return CheckedReplace::Failed;
    return unexpected ? CheckedReplace::Other : CheckedReplace::Replaced;
}

bool KeepCopyAs(std::u16string_view path, std::u16string_view copy) {
    std::string target = ToHostPath(path);
    std::string keep = ToHostPath(copy);
    if (target.empty() || keep.empty() || keep == target) return false;
    // The staged name has the form of a temporary, so that a kill before the rename leaves nothing
    // that the next start does not clear away.
    std::string staged = keep + ".XXXXXX.tmp";
    int fd = mkostemps(staged.data(), int(kTemporaryEnding.size()), O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    unlink(staged.c_str());
    if (!KeepAs(target, staged, keep)) return false;
    FlushFolder(keep);
    return true;
}

void SetReplacingWriteFailure(std::size_t after_bytes) { write_failure_after.store(after_bytes); }

void SetFileSystemFeatures(const FileSystemFeatures& features) {
    has_links.store(features.links);
    has_exchange.store(features.exchange);
}

void SetReplacingWriteInterruption(std::function<void()> once, WritePoint point) {
    std::lock_guard<std::mutex> guard(interruption_mutex);
    interruptions[int(point)] = std::move(once);
}

bool WriteFileReplacing(std::u16string_view path, const void* bytes, std::size_t count) {
    return Replace(path, bytes, count, {});
}

bool WriteFileReplacing(std::u16string_view path, const void* bytes, std::size_t count,
                        std::u16string_view keep_old_as) {
    return Replace(path, bytes, count, keep_old_as);
}

int RemoveStaleTemporaries(std::u16string_view folder) { return RemoveStaleTemporaries(folder, nullptr); }

int RemoveStaleTemporaries(std::u16string_view folder, const std::function<bool(std::u16string_view)>& is_ours) {
    std::string host = ToHostPath(folder);
    DIR* dir = opendir(host.empty() ? "." : host.c_str());
    if (dir == nullptr) return 0;
    const int dir_fd = dirfd(dir);
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        if (is_ours) {
            std::string_view name(entry->d_name);
            name.remove_suffix(1 + kUniqueLength + kTemporaryEnding.size());
            if (!is_ours(DecodeUtf8(name))) continue;
        }
        int fd = openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened;
        struct stat named;
        // A write under way holds its lock until its rename; only a file nobody holds goes, and
        // only while the name still leads to the file that was locked.
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev && unlinkat(dir_fd, entry->d_name, 0) == 0) {
            ++removed;
        }
        close(fd);
    }
    closedir(dir);
    return removed;
}

}  // namespace qel::platform
