#include "engine/platform/QuitSignals.h"

#include <signal.h>

#include <atomic>

namespace qel::platform {

namespace {

// Counted by the handler, on whatever thread the signal reaches; a lock-free atomic is safe
// inside a handler. Taken: how many of them the pump has delivered (main thread).
std::atomic<int> signals_come{0};
static_assert(std::atomic<int>::is_always_lock_free);
int signals_taken = 0;

void CountQuitSignal(int) { signals_come.fetch_add(1, std::memory_order_relaxed); }

// Takes the signal over unless it was ignored; the other two are held back while one is counted.
void Catch(int number) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = &CountQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int other : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

}  // namespace

void CatchQuitSignals() {
    static const bool installed = [] {
        // Only where a termination is caught (the event layer's own handler, which this one
        // replaces): otherwise the signals keep what they do.
        struct sigaction termination {};
        if (sigaction(SIGTERM, nullptr, &termination) != 0 || termination.sa_handler == SIG_DFL ||
            termination.sa_handler == SIG_IGN) {
            return false;
        }
        for (int number : {SIGHUP, SIGINT, SIGTERM}) Catch(number);
        return true;
    }();
    (void)installed;
}

bool IsQuitSignalled() { return signals_come.load(std::memory_order_relaxed) != 0; }

bool HasQuitSignal() { return signals_come.load(std::memory_order_relaxed) != signals_taken; }

bool TakeQuitSignal() {
    if (!HasQuitSignal()) return false;
    ++signals_taken;
    return true;
}

}  // namespace qel::platform
