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

enum class ReadFileResult {
    Read,
    OpenFailed,
    SizeFailed,  // opened, but its size cannot be read or it is not a regular file
    ReadFailed,  // also when its size cannot be allocated
};

// Reads a whole file into a new array (null for an empty file) and its size in bytes.
ReadFileResult ReadWholeFile(std::u16string_view path, std::unique_ptr<std::uint8_t[]>* bytes,
                             std::size_t* size);

}  // namespace qel::platform
