#pragma once
// A counting semaphore with a maximum count, shared by all threads of the process.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qel {

class Semaphore {
public:
    // A maximum below 1 is taken as 1 and the initial count is kept within 0 to the maximum.
    Semaphore(int32_t initial_count, int32_t maximum_count);
    virtual ~Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds count; false (and nothing added) when count is below 1 or the maximum would be exceeded.
    virtual bool Release(int32_t count = 1);
    // Takes one count without waiting; true when taken.
    virtual bool TryAcquire();
    // Takes one count, waiting at most that many milliseconds (0: no limit); true when taken.
    virtual bool Acquire(uint32_t milliseconds);

    int32_t GetCount() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable available_;
    int32_t count_;
    int32_t maximum_;
};

}  // namespace qel
