#include "engine/platform/sdl/CutShortCall.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>

namespace qel::platform {

namespace {

// The call whose fault handler is set, from the handler's setting to its removal: the handler
// finds the handler before and the way back through it.
std::atomic<CutShortCall*> armed_call{nullptr};

// The alternate stack of a thread that has none of its own (one thread at a time makes calls).
constexpr std::size_t kFaultStackSize = 128 * 1024;
alignas(16) char fault_stack[kFaultStackSize];

}  // namespace

bool CutShortCall::SetFaultHandler() {
    if (sigaction(SIGSEGV, nullptr, &fault_before_) != 0) return false;
    own_stack_ = false;
    if (sigaltstack(nullptr, &stack_before_) == 0 && (stack_before_.ss_flags & SS_DISABLE) != 0) {
        stack_t own{};
        own.ss_sp = fault_stack;
        own.ss_size = sizeof fault_stack;
        own_stack_ = sigaltstack(&own, nullptr) == 0;
    }
    struct sigaction on_fault {};
    on_fault.sa_sigaction = &CutShortCall::OnFault;
    on_fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&on_fault.sa_mask);
    if (sigaction(SIGSEGV, &on_fault, nullptr) == 0) return true;
    if (own_stack_) {
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        sigaltstack(&none, nullptr);
        own_stack_ = false;
    }
    return false;
}

void CutShortCall::Restore() {
    if (handler_set_) {
        sigaction(SIGSEGV, &fault_before_, nullptr);
        handler_set_ = false;
    }
    if (own_stack_) {
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        sigaltstack(&none, nullptr);
        own_stack_ = false;
    }
    armed_call = nullptr;
}

// Between the jump's setting and the call's return only the call's own frames lie, and nothing
// of this frame changes after the setting but the object's own fields: the jump back leaves
// nothing undone here. The signal mask is saved with the jump, so that a fault handler left by
// the jump leaves no signal blocked.
bool CutShortCall::Run(void (*call)(void* data), void* data, FaultIsLoss fault_is_loss) {
    if (armed_call != nullptr) {
        // Part of the call already running on this thread, whose way back serves it too; on
        // another thread (never: one thread at a time) it runs without one.
        call(data);
        return true;
    }
    thread_ = pthread_self();
    fault_is_loss_ = fault_is_loss;
    running_ = false;
    // Armed before the handler is set: a fault in between finds the handler before.
    armed_call = this;
    handler_set_ = SetFaultHandler();
    if (sigsetjmp(back_, 1) != 0) {
        Restore();
        return false;
    }
    running_ = true;
    call(data);
    running_ = false;
    Restore();
    return true;
}

void CutShortCall::CutShortHere() {
    CutShortCall* call = armed_call;
    if (call == nullptr || !call->running_ || !pthread_equal(call->thread_, pthread_self())) return;
    call->running_ = false;
    siglongjmp(call->back_, 1);
}

bool CutShortCall::IsRunningHere() {
    CutShortCall* call = armed_call;
    return call != nullptr && call->running_ && pthread_equal(call->thread_, pthread_self());
}

void CutShortCall::OnFault(int, siginfo_t* info, void*) {
    CutShortCall* call = armed_call;
    if (call != nullptr && call->running_ && pthread_equal(call->thread_, pthread_self()) &&
        call->fault_is_loss_ != nullptr && call->fault_is_loss_()) {
        call->running_ = false;
        siglongjmp(call->back_, 1);
    }
    // Not the loss: the handler before takes the fault, which the faulting instruction makes
    // again once this returns; a fault sent from outside is sent again, to be taken once this
    // returns (the signal is blocked until then).
    if (call != nullptr) {
        sigaction(SIGSEGV, &call->fault_before_, nullptr);
    } else {
        signal(SIGSEGV, SIG_DFL);
    }
    if (info == nullptr || info->si_code <= 0) raise(SIGSEGV);
}

}  // namespace qel::platform
