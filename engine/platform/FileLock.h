#pragma once
// An exclusive lock that several processes sharing one folder take around a read-change-write of
// a file there: a lock file, locked while the lock is held and left in place afterwards. The lock
// goes with its holder, also when the process dies. Not thread-safe by itself.
#include <string_view>

namespace qel::platform {

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Releases a lock held, then waits for the lock of the file at the engine path (created when
    // missing), two seconds at most. False when the file cannot be opened or another holder keeps
    // the lock longer than that. The lock file is never reached through a link, and only a
    // regular file serves as one.
    bool Take(std::u16string_view path);
    void Release();
    bool IsHeld() const { return descriptor_ >= 0; }

    // For tests: how many times Take tries before it gives up, 5 ms apart (400 by default; 1
    // tries once without waiting). Applies to every lock of the process.
    static void SetAttempts(int attempts);

private:
    int descriptor_ = -1;
};

}  // namespace qel::platform
