#pragma once
// A recursive lock of the calling thread: the holder may take it again, and each Lock (or
// successful TryLock / WaitLock) needs its own Unlock. Not shared between processes.
#include <cstdint>
#include <mutex>

namespace qel {

class Mutex {
public:
    Mutex() = default;
    virtual ~Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Waits as long as needed.
    virtual void Lock();
    // Takes the lock without waiting; true when this thread now holds it.
    virtual bool TryLock();
    // Waits at most that many milliseconds (0: does not wait); true when this thread now holds it.
    virtual bool WaitLock(uint32_t milliseconds);
    // Gives up one level of the lock; only the holding thread may call it.
    virtual void Unlock();

private:
    std::recursive_timed_mutex mutex_;
};

// Holds a Mutex for the rest of a scope.
class MutexLocker {
public:
    explicit MutexLocker(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~MutexLocker() { mutex_.Unlock(); }
    MutexLocker(const MutexLocker&) = delete;
    MutexLocker& operator=(const MutexLocker&) = delete;

private:
    Mutex& mutex_;
};

}  // namespace qel
