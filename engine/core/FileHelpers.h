#pragma once
// The engine's file helpers over engine paths ("\" separators; names match the disk's without
// regard to case). Paths are terminated UTF-16 texts; null counts as empty. Failures are false, 0
// or -1 results, with a log line where one is given below.
#include <cstddef>
#include <cstdint>

namespace qel {

// True when a file or a folder is there.
bool IsFileExist(const char16_t* path);
// True when a folder is there.
bool IsFolder(const char16_t* path);

// folder, "\" unless the folder ends with one, name; an empty folder gives the name alone. A new
// array that the caller frees with delete[].
char16_t* JoinPath(const char16_t* folder, const char16_t* name);
// The same into destination (capacity units, terminator included); false, destination untouched,
// when it does not fit.
bool JoinPathTo(char16_t* destination, int capacity, const char16_t* folder, const char16_t* name);

// Reads a whole file into a new array (*data, freed with delete[] by the caller) and returns its
// size. 0 and a null array when it cannot be opened (logged), its size cannot be read, it cannot
// be read whole (logged), or it is empty.
std::size_t LoadFileToMemory(const char16_t* path, std::uint8_t** data);

// Creates every missing folder along the path (absolute or relative; a trailing "\" is allowed).
// Stops with a log line at the first folder it cannot create, and at a path longer than
// kMakePathUnits - 1 units.
bool MakePath(const char16_t* path);
constexpr int kMakePathUnits = 4096;

constexpr int kFileInfoUnits = 1024;
constexpr std::uint8_t kFileInfoFolder = 0x01;
constexpr std::uint8_t kFileInfoReadOnly = 0x02;

// One entry found by EnumFileEx; valid only during the callback.
struct FileInfo {
    char16_t name[kFileInfoUnits];
    char16_t path[kFileInfoUnits];  // folder, "\" and name; the name alone for an empty folder
    std::uint64_t size;
    std::uint8_t flags;  // kFileInfoFolder, kFileInfoReadOnly
};

using EnumFileCallback = void (*)(void* user_data, const FileInfo* info);

// Reports the entries of folder whose names match pattern ("*" any run, "?" any one unit, letter
// case ignored, a trailing ".*" also matching names without an extension, so "*.*" matches every
// name), never "." or "..", in ordinal name order. With recurse, a sub-folder's entries come
// before the sub-folder itself, and only when folders are wanted. Returns the number reported, or
// -1 when the callback or pattern is missing, the folder cannot be searched, nothing matches, or
// the search path does not fit kFileInfoUnits (logged). An entry whose path does not fit is left
// out with a log line.
int EnumFileEx(const char16_t* folder, const char16_t* pattern, void* user_data, bool with_folders,
               bool with_files, bool recurse, EnumFileCallback callback);
// EnumFileEx with folders and files, without recursion.
int EnumFile(const char16_t* folder, const char16_t* pattern, void* user_data, EnumFileCallback callback);

// Deletes a file.
bool RemoveFile(const char16_t* path);
// Renames or moves a file; false when the new path already exists (it is never replaced).
bool RenameFile(const char16_t* old_path, const char16_t* new_path);

// True when name matches a pattern of EnumFileEx.
bool MatchFilePattern(const char16_t* pattern, const char16_t* name);

}  // namespace qel
