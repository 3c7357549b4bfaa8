/*
 * Forwards each Mutex call to a std::recursive_timed_mutex; WaitLock with zero milliseconds tries
 * once instead of starting a timed wait.
 */
#include "engine/core/Mutex.h"

#include <chrono>

namespace qel {

void Mutex::Lock() {
    mutex_.lock();
}

bool Mutex::TryLock() {
    return mutex_.try_lock();
}

bool Mutex::WaitLock(uint32_t milliseconds) {
    if (milliseconds == 0) return mutex_.try_lock();
    return mutex_.try_lock_for(std::chrono::milliseconds(milliseconds));
}

void Mutex::Unlock() {
    mutex_.unlock();
}

}  // namespace qel
