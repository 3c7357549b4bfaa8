#pragma once
// Files and folders of the host, named by engine paths (see HostPath.h). No function throws;
// failures are false results. Safe to call from any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qel::platform {

struct FileStatus {
    std::uint64_t size = 0;
    bool is_folder = false;
    bool read_only = false;  // nobody may write it
    std::int64_t modified = 0;  // the last change of its contents, in nanoseconds since 1970
};

// What the path names (links followed); false when nothing is there.
bool GetFileStatus(std::u16string_view path, FileStatus* status);

// Creates one folder whose parent exists; false when it cannot, or when something is already there.
bool CreateFolder(std::u16string_view path);

// Deletes a file (not a folder).
bool DeleteFile(std::u16string_view path);

// Renames or moves a file or folder; false when the new path already exists: it is never replaced.
bool RenameNoReplace(std::u16string_view old_path, std::u16string_view new_path);

struct FolderEntry {
    std::u16string name;
    FileStatus status;
};

// The entries of a folder without "." and "..", in the host's order; false when the folder cannot
// be read.
bool ListFolder(std::u16string_view folder, std::vector<FolderEntry>* entries);

// The process's current folder in engine form, without a trailing separator; empty on failure.
std::u16string GetCurrentFolder();

// Makes the folder the process's current folder; false when it cannot (nothing changes then).
bool SetCurrentFolder(std::u16string_view path);

enum class ReadFileResult {
    Read,
    OpenFailed,
    SizeFailed,  // opened, but its size cannot be read or it is not a regular file
    ReadFailed,  // also when its size cannot be allocated
};

// Which file a name leads to, so that a reader can tell later whether another process has put a
// different file under the name since. All zero: no file. An identity keeps its file open (copies
// share that): a file's number is given to a new file once the old one is gone, and a file held
// open is never gone, so that an identity never names two files while it is kept.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::shared_ptr<void> held;

    bool IsSameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// Reads a whole file into a new array (null for an empty file) and its size in bytes; identity,
// when given, tells which file was read. Only regular files are read: a pipe, a device or a
// socket under the name gives SizeFailed at once, without waiting for a writer.
ReadFileResult ReadWholeFile(std::u16string_view path, std::unique_ptr<std::uint8_t[]>* bytes,
                             std::size_t* size, FileIdentity* identity = nullptr);

// ---- open files, read and written at given offsets ---------------------------------------------
// An open file keeps no position of its own that reads or writes depend on: every transfer names
// its offset, so several threads may read one open file at once. Closing is the owner's, once.

struct FileHandle;

enum class FileAccess : unsigned char { Read, Write, ReadWrite };

enum class FileCreation : unsigned char {
    MustExist,         // the file must exist
    OpenOrCreate,      // open, or create when missing
    CreateOrTruncate,  // create, or truncate an existing file
};

// Opens a file; null on failure with the host's error number in *error (when error is not null).
// Only regular files are opened: folders, pipes, devices and sockets are refused, and opening
// never waits for the other end of a pipe.
FileHandle* OpenFile(std::u16string_view path, FileAccess access, FileCreation creation, int* error);
void CloseFile(FileHandle* file);

// Reads up to count bytes at offset; the bytes read (fewer only at the end of the file, 0 past it),
// -1 on failure or for a negative offset or count.
std::int64_t ReadFileAt(FileHandle* file, std::int64_t offset, void* buffer, std::int64_t count);
// Writes count bytes at offset; the bytes written, -1 on failure or for a negative offset or count.
std::int64_t WriteFileAt(FileHandle* file, std::int64_t offset, const void* buffer, std::int64_t count);
// The file's size in bytes, -1 on failure.
std::int64_t GetOpenFileSize(FileHandle* file);
// Cuts or extends the file to size bytes.
bool SetOpenFileSize(FileHandle* file, std::int64_t size);
// Hands what was written to the disk; false when the host reports a failure.
bool FlushFile(FileHandle* file);

}  // namespace qel::platform
