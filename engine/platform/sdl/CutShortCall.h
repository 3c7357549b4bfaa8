#pragma once
// A call that a loss found while it runs cuts short: the call runs with a way back of its own (a
// jump buffer), armed on the calling thread for the call's length. Two things take that way back:
// a handler of a library the call entered that reports the loss (CutShortHere, from the window
// system's exit handler), and a memory fault on that thread while the loss is there to see (the
// fault test given to Run). Any other fault goes on to the handler there was before the call,
// which then reports it as it would have without the call. While the call runs the fault handler
// takes the thread's alternate signal stack (one of the call's own when the thread has none), so
// that a stack overflow inside the call still reaches that handler. Both are as they were when
// Run returns.
//
// Nothing runs after the jump in the call's own frames: the call must hold nothing that needs
// undoing when cut short (a lock, a half-made list), and what it made is left as it is. Whatever
// tells of the loss (a log line) is told by the caller after Run, never from inside the call.
// One thread of the process at a time makes these calls (the alternate stack is shared); a call
// made inside another on the same thread runs as part of the outer one.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <csetjmp>

namespace qel::platform {

class CutShortCall {
public:
    // Whether a fault is the loss: async-signal-safe (it runs in the fault handler), looking at
    // nothing the fault may have damaged.
    using FaultIsLoss = bool (*)();

    CutShortCall() = default;
    CutShortCall(const CutShortCall&) = delete;
    CutShortCall& operator=(const CutShortCall&) = delete;

    // Runs call(data): true when it ran whole, false when the loss cut it short.
    bool Run(void (*call)(void* data), void* data, FaultIsLoss fault_is_loss);

    // From inside a call running on this thread: jumps back to its Run, which returns false.
    // Returns when no call runs on this thread.
    static void CutShortHere();
    // True while a call runs on this thread.
    static bool IsRunningHere();

private:
    static void OnFault(int signal, siginfo_t* info, void* context);
    // Sets the fault handler and, where the thread has none, the alternate stack for the call;
    // false when the handler cannot be set (the call then runs without the fault's way back, and
    // nothing was changed).
    bool SetFaultHandler();
    // The handler and the stack as they were, and no call armed.
    void Restore();

    sigjmp_buf back_;
    pthread_t thread_{};
    FaultIsLoss fault_is_loss_ = nullptr;
    // True while the call runs: the way back is set.
    std::atomic<bool> running_{false};
    bool handler_set_ = false;
    struct sigaction fault_before_ {};
    stack_t stack_before_{};
    bool own_stack_ = false;
};

}  // namespace qel::platform
