#pragma once
// A file that one process writes at a time: opening takes an exclusive lock on it before anything
// is changed, so a file that another running copy holds is never emptied. Not thread-safe by
// itself; its owner serialises the calls.
#include <cstddef>
#include <string_view>

namespace qel::platform {

class LockedFile {
public:
    enum class OpenResult {
        Opened,
        Held,            // another open file holds the lock: try another name
        NameRefused,     // this name cannot be written, another in the same folder may be
        FolderRefused,   // nothing can be created in the folder (read-only, missing, no rights)
    };

    LockedFile() = default;
    ~LockedFile() { Close(); }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Creates the file or opens the existing one, locks it, then empties it.
    OpenResult OpenForWriting(std::u16string_view path);
    // Writes all bytes; false when the file is not open or the write fails.
    bool Write(const void* bytes, std::size_t count);
    void Close();
    bool IsOpen() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

}  // namespace qel::platform
