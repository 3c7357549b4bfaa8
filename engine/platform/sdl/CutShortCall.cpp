#include "engine/platform/sdl/CutShortCall.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <csetjmp>
#include <cstddef>

namespace qel::platform {

namespace {

// A call running on a thread: its way back, and whether that is set (from the jump's setting to
// the call's end).
struct Armed {
    sigjmp_buf back;
    volatile sig_atomic_t running = 0;
};

// The call armed on this thread, or null: what the fault handler finds on the faulting thread. The
// program's own thread-local data is made with the thread, so that reading it in the handler
// allocates nothing.
thread_local Armed* armed_here = nullptr;

// Both set once, as the handler is set, and read by it.
struct sigaction fault_before {};
std::atomic<CutShortCall::FaultIsLoss> fault_is_loss{nullptr};

// The alternate stack of the thread that sets the handler, where it has none of its own.
constexpr std::size_t kFaultStackSize = 128 * 1024;
alignas(16) char fault_stack[kFaultStackSize];

// The fault goes to the handler before as its delivery would have taken it there. SIG_DFL and
// SIG_IGN are told by sa_handler whatever the flags say, and the default action ends the process
// with the fault (ours gives way to it, and the faulting instruction makes the fault again once
// this returns; a fault sent is sent again, taken once this returns, the signal being blocked
// until then). A handler runs with its own mask, the signal blocked too unless it asked
// SA_NODEFER; one set with SA_RESETHAND finds the default put back before it runs, ours gone with
// it as delivery would leave it, so that the fault made again once it returns ends the process.
void PassOn(int signal, siginfo_t* info, void* context) {
    const struct sigaction& before = fault_before;
    const bool sent = info == nullptr || info->si_code <= 0;
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    if (before.sa_handler == SIG_DFL || before.sa_handler == SIG_IGN) {
        // A fault sent where it is ignored stays ignored; one the processor makes ends the process
        // whatever the setting.
        if (sent && before.sa_handler == SIG_IGN) return;
        sigaction(SIGSEGV, &by_default, nullptr);
        if (sent) raise(SIGSEGV);
        return;
    }
    if ((before.sa_flags & SA_RESETHAND) != 0) sigaction(SIGSEGV, &by_default, nullptr);
    // Ours runs under the mask the fault came under, the signal added.
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    if ((before.sa_flags & SA_NODEFER) != 0) {
        sigset_t own;
        sigemptyset(&own);
        sigaddset(&own, signal);
        pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
    }
    pthread_sigmask(SIG_BLOCK, &before.sa_mask, nullptr);
    if ((before.sa_flags & SA_SIGINFO) != 0) {
        before.sa_sigaction(signal, info, context);
    } else {
        before.sa_handler(signal);
    }
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

void OnFault(int signal, siginfo_t* info, void* context) {
    Armed* call = armed_here;
    const CutShortCall::FaultIsLoss is_loss = fault_is_loss.load();
    if (call != nullptr && call->running != 0 && is_loss != nullptr && is_loss()) {
        call->running = 0;
        siglongjmp(call->back, 1);
    }
    PassOn(signal, info, context);
}

}  // namespace

bool CutShortCall::WatchFaults(FaultIsLoss loss) {
    static const bool set = [loss] {
        fault_is_loss = loss;
        struct sigaction on_fault {};
        on_fault.sa_sigaction = &OnFault;
        on_fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&on_fault.sa_mask);
        // The handler before is taken as ours is set, in one step: none set meanwhile is lost.
        if (sigaction(SIGSEGV, &on_fault, &fault_before) != 0) return false;
        stack_t stack{};
        if (sigaltstack(nullptr, &stack) == 0 && (stack.ss_flags & SS_DISABLE) != 0) {
            stack_t own{};
            own.ss_sp = fault_stack;
            own.ss_size = sizeof fault_stack;
            sigaltstack(&own, nullptr);
        }
        return true;
    }();
    return set;
}

// Between the jump's setting and the call's return only the call's own frames lie, and nothing
// of this frame changes after the setting but the armed call's flag (volatile): the jump back
// leaves nothing undone here. The signal mask is saved with the jump, so that a fault handler
// left by the jump leaves no signal blocked.
bool CutShortCall::RunCall(void (*call)(void* data), void* data) {
    if (armed_here != nullptr) {
        // Part of the call already running on this thread, whose way back serves it too.
        call(data);
        return true;
    }
    Armed armed;
    armed_here = &armed;
    if (sigsetjmp(armed.back, 1) != 0) {
        armed_here = nullptr;
        return false;
    }
    armed.running = 1;
    call(data);
    armed.running = 0;
    armed_here = nullptr;
    return true;
}

void CutShortCall::CutShortHere() {
    Armed* call = armed_here;
    if (call == nullptr || call->running == 0) return;
    call->running = 0;
    siglongjmp(call->back, 1);
}

bool CutShortCall::IsRunningHere() {
    const Armed* call = armed_here;
    return call != nullptr && call->running != 0;
}

}  // namespace qel::platform
