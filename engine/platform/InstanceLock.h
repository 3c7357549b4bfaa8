#pragma once
// The lock that lets one running copy of a program refuse the next: a lock file named after the
// program in the user's runtime folder ($XDG_RUNTIME_DIR, else the temporary folder), locked
// exclusively and kept open while the lock is held. The lock goes with the process, also when it
// crashes. Locks of one name exclude each other within one process as well.
#include <string>
#include <string_view>

namespace qel::platform {

class InstanceLock {
public:
    enum class Result {
        Taken,
        Held,    // another holder has it: another copy runs
        Failed,  // the lock file could not be opened, or is no regular file
    };

    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Releases a lock held, then takes the one of name. Characters that would leave the folder
    // ("/", "\") are replaced, so every name stays a plain file name. The lock file is never
    // reached through a link, and only a regular file serves as one.
    Result Take(std::u16string_view name);
    void Release();
    bool IsHeld() const { return descriptor_ >= 0; }
    // The host path of the lock file; empty while none is held.
    const std::string& Path() const { return path_; }

private:
    int descriptor_ = -1;
    std::string path_;
};

}  // namespace qel::platform
