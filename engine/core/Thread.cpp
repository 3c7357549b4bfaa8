/*
 * Runs a virtual Execute on a std::thread and makes stopping and pausing cooperative. Start
 * launches Run on the new thread and blocks until Run has recorded the thread ids and set
 * started_, because the priority is applied through the system id. state_mutex_ guards started_,
 * finished_ and suspend_count_, and each change is followed by a notify_all on state_changed_ that
 * wakes Start, Wait, Sleep and PauseWhileSuspended. Terminate sets stop_requested_ and drops
 * pending suspensions before joining, so a body held in Sleep or PauseWhileSuspended wakes up and
 * can return.
 */
#include "engine/core/Thread.h"

#include <chrono>
#include <system_error>

#include "engine/platform/Threads.h"

namespace qel {

// Lower niceness means more processor time; the levels span the host range from 19 for Idle to -20
// for TimeCritical.
int GetThreadPriorityNice(ThreadPriority priority) {
    switch (priority) {
        case ThreadPriority::Idle: return 19;
        case ThreadPriority::Lowest: return 10;
        case ThreadPriority::BelowNormal: return 5;
        case ThreadPriority::Normal: return 0;
        case ThreadPriority::AboveNormal: return -5;
        case ThreadPriority::Highest: return -10;
        case ThreadPriority::TimeCritical: return -20;
    }
    // A value outside the seven enumerators falls through the switch and counts as Normal.
    return 0;
}

Thread::Thread() {
    Priority.Bind<&Thread::GetPriority, &Thread::SetPriority>(this);
    IsCurrentThread.Bind<&Thread::GetIsCurrentThread>(this);
    IsRunning.Bind<&Thread::GetIsRunning>(this);
}

Thread::~Thread() {
    if (!thread_.joinable()) return;
    if (GetIsCurrentThread()) {
        // The thread destroys its own object: it cannot join itself, so it is let go.
        stop_requested_ = true;
        thread_.detach();
        return;
    }
    Terminate();
}

void Thread::Run(Thread* self) {
    // The ids are recorded here, before Execute runs, so that the body sees itself as current.
    self->thread_id_ = std::this_thread::get_id();
    self->system_id_ = platform::GetCurrentSystemThreadId();
    {
        std::lock_guard<std::mutex> lock(self->state_mutex_);
        self->started_ = true;
    }
    self->state_changed_.notify_all();
    self->Execute();
    // The exit binding runs before finished_ is set, so a Wait that returns true also means the
    // binding has completed.
    if (self->exit_binding.IsSet()) self->exit_binding(self);
    {
        std::lock_guard<std::mutex> lock(self->state_mutex_);
        self->finished_ = true;
    }
    self->state_changed_.notify_all();
}

bool Thread::Start(ThreadPriority priority) {
    // joinable stays true after Execute returns, until Terminate joins, so a thread that has
    // finished but was not terminated cannot be started again.
    if (thread_.joinable()) return false;
    priority_ = priority;
    {
        std::lock_guard<std::mutex> lock(state_mutex_);
        // A previous run left finished_ true; without this reset a Wait right after Start could
        // return at once.
        started_ = false;
        finished_ = false;
        suspend_count_ = 0;
    }
    stop_requested_ = false;
    running_ = true;
    try {
        thread_ = std::thread(&Thread::Run, this);
    } catch (const std::system_error&) {
        running_ = false;
        return false;
    }
    {
        // The priority needs the system id, which the new thread records first of all.
        std::unique_lock<std::mutex> lock(state_mutex_);
        state_changed_.wait(lock, [this] { return started_; });
    }
    ApplyPriority();
    return true;
}

void Thread::Terminate() {
    if (!thread_.joinable()) return;
    stop_requested_ = true;
    {
        std::lock_guard<std::mutex> lock(state_mutex_);
        // Dropping the pause count under the lock and then notifying wakes a body held in
        // PauseWhileSuspended, and a later Sleep does not pause it again.
        suspend_count_ = 0;
    }
    state_changed_.notify_all();
    // On its own thread Terminate only asks: the thread stays joinable and running_ and the ids
    // are kept.
    if (GetIsCurrentThread()) return;
    thread_.join();
    running_ = false;
    // Once reset, GetIsCurrentThread is false on every thread, and ApplyPriority only stores the
    // priority until the next Start.
    thread_id_ = std::thread::id();
    system_id_ = 0;
}

int32_t Thread::Suspend() {
    if (!thread_.joinable()) return -1;
    std::lock_guard<std::mutex> lock(state_mutex_);
    // Returns the count before the increment, so the first request gives 0.
    return suspend_count_++;
}

int32_t Thread::Resume() {
    if (!thread_.joinable()) return -1;
    int32_t previous;
    {
        std::lock_guard<std::mutex> lock(state_mutex_);
        previous = suspend_count_;
        // The count never drops below 0; a Resume with nothing pending returns 0 and changes
        // nothing.
        if (suspend_count_ > 0) --suspend_count_;
    }
    state_changed_.notify_all();
    return previous;
}

bool Thread::Wait(uint32_t milliseconds) {
    if (!thread_.joinable()) return true;
    // The body waiting for its own end would never wake.
    if (GetIsCurrentThread()) return false;
    std::unique_lock<std::mutex> lock(state_mutex_);
    auto ended = [this] { return finished_; };
    if (milliseconds == 0) {
        state_changed_.wait(lock, ended);
        return true;
    }
    // wait_for with a predicate returns the predicate's result, so false means the time ran out
    // while finished_ was still false.
    return state_changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ended);
}

void Thread::Sleep(uint32_t milliseconds) {
    // Other threads sleep plainly; stop requests and suspensions affect only the body's own
    // thread.
    if (!GetIsCurrentThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    {
        std::unique_lock<std::mutex> lock(state_mutex_);
        state_changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [this] { return stop_requested_.load(); });
    }
    PauseWhileSuspended();
}

void Thread::PauseWhileSuspended() {
    if (!GetIsCurrentThread()) return;
    std::unique_lock<std::mutex> lock(state_mutex_);
    state_changed_.wait(lock, [this] { return suspend_count_ == 0 || stop_requested_.load(); });
}

ThreadPriority Thread::GetPriority() const {
    return priority_;
}

void Thread::SetPriority(ThreadPriority priority) {
    priority_ = priority;
    // A priority set while no thread runs is only stored; Start applies it later.
    if (running_) ApplyPriority();
}

bool Thread::ApplyPriority() {
    int64_t id = system_id_;
    // The system id is 0 before Run records it and again after Terminate; the priority is then
    // only stored.
    if (id == 0) return false;
    return platform::SetThreadNice(id, GetThreadPriorityNice(priority_));
}

bool Thread::GetIsCurrentThread() const {
    return thread_id_.load() == std::this_thread::get_id();
}

bool Thread::GetIsRunning() const {
    return running_;
}

bool Thread::IsStopRequested() const {
    return stop_requested_;
}

}  // namespace qel
