/*
 * Implements Semaphore with a count guarded by a mutex and one condition variable. Release adds to
 * the count and wakes waiters. Acquire waits on the variable until the count is positive, and
 * TryAcquire takes a count only if one is there.
 */
#include "engine/core/Semaphore.h"

#include <algorithm>
#include <chrono>

namespace qel {

Semaphore::Semaphore(int32_t initial_count, int32_t maximum_count)
    : maximum_(std::max<int32_t>(maximum_count, 1)) {
    count_ = std::clamp<int32_t>(initial_count, 0, maximum_);
}

bool Semaphore::Release(int32_t count) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Written as a subtraction so that count_ + count cannot overflow. With maximum_ 5 and
        // count_ 3, a count of 3 is refused.
        if (count < 1 || count > maximum_ - count_) return false;
        count_ += count;
    }
    // Waiters are notified after the lock is dropped; one count wakes one waiter, more wake all.
    if (count == 1) {
        available_.notify_one();
    } else {
        available_.notify_all();
    }
    return true;
}

bool Semaphore::TryAcquire() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0) return false;
    --count_;
    return true;
}

bool Semaphore::Acquire(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto has_count = [this] { return count_ > 0; };
    if (milliseconds == 0) {
        available_.wait(lock, has_count);
    } else if (!available_.wait_for(lock, std::chrono::milliseconds(milliseconds), has_count)) {
        return false;
    }
    --count_;
    return true;
}

int32_t Semaphore::GetCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

}  // namespace qel
