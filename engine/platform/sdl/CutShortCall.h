#pragma once
// A call that a loss found while it runs cuts short: the call runs with a way back of its own (a
// jump buffer), armed on the calling thread for the call's length. Two things take that way back:
// a handler of a library the call entered that reports the loss (CutShortHere, from the window
// system's exit handler), and a memory fault on that thread while the loss is there to see (the
// fault test given to WatchFaults).
//
// The fault handler is the process's, set once (WatchFaults) and never taken off: a call arms
// only its own thread, and sets and puts back nothing of the process. A fault the handler does
// not take (on a thread with no armed call, or not the loss) goes on to the handler there was
// before it was set, which then reports it as it would have without ours. A handler that someone
// sets after ours, during a call or between calls, stays; faults then reach ours only through it.
// The handler runs on the faulting thread's alternate signal stack: the thread that sets it gets
// one of its own when it has none, so that a stack overflow inside a call there still reaches the
// handler before. Any thread may make calls, each its own; a call made inside another on the same
// thread runs as part of the outer one.
//
// Nothing runs after the jump in the call's own frames: the call must hold nothing that needs
// undoing when cut short (a lock, a half-made list), and what it made is left as it is. Whatever
// tells of the loss (a log line) is told by the caller after Run, never from inside the call.
namespace qel::platform {

class CutShortCall {
public:
    // Whether a fault is the loss: async-signal-safe (it runs in the fault handler), looking at
    // nothing the fault may have damaged.
    using FaultIsLoss = bool (*)();

    CutShortCall() = delete;

    // Sets the process's fault handler, and the calling thread's alternate stack where it has
    // none, for the rest of the process; the first call sets them, a later one changes nothing.
    // False when the handler could not be set: calls then run without the fault's way back (the
    // library's report still cuts them short).
    static bool WatchFaults(FaultIsLoss fault_is_loss);

    // Runs call(): true when it ran whole, false when the loss cut it short.
    template <typename Call>
    static bool Run(Call call) {
        return RunCall([](void* armed) { (*static_cast<Call*>(armed))(); }, &call);
    }

    // From inside a call running on this thread: jumps back to its Run, which returns false.
    // Returns when no call runs on this thread.
    static void CutShortHere();
    // True while a call runs on this thread.
    static bool IsRunningHere();

private:
    static bool RunCall(void (*call)(void* data), void* data);
};

}  // namespace qel::platform
