#pragma once
// Files of the host, named by engine paths. No function throws; failures are false, null or -1
// results.
#include <cstdint>
#include <string_view>

namespace qel::platform {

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
// Folders are refused.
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
