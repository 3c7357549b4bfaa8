#pragma once
// Host thread services that the standard library does not offer: the system's id of a thread and
// its scheduling niceness. Threads themselves are std::thread.
#include <cstdint>
#include <optional>

namespace qel::platform {

// The system's id of the calling thread (the id that the scheduler calls it by).
int64_t GetCurrentSystemThreadId();

// Sets the niceness (-20 most favoured to 19 least) of the thread with that system id. Best effort:
// false when the system refused it (raising a priority needs a privilege that a user may lack).
bool SetThreadNice(int64_t system_thread_id, int nice);

// The niceness of the thread with that system id; nothing when it cannot be read.
std::optional<int> GetThreadNice(int64_t system_thread_id);

}  // namespace qel::platform
