#pragma once
// A thread whose body is the virtual Execute. It is also a Mutex, which subclasses use to guard the
// fields they share with their body.
//
// The host cannot kill or freeze a thread safely, so both are cooperative here:
// - Terminate (and the destructor) set a stop request and join the thread. A body that loops
//   checks IsStopRequested, or sleeps through Sleep, which returns early on a stop request.
// - Suspend makes the body pause at its next Sleep (or PauseWhileSuspended) until Resume.
// A subclass stops its body and joins it (Terminate or Wait) in its own destructor, before its
// members go; the base destructor joins too, but by then the subclass part is already destroyed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/core/MethodBinding.h"
#include "engine/core/Mutex.h"
#include "engine/core/Property.h"

namespace qel {

// The seven scheduling levels, best effort on the host (a level the user may not take is ignored).
enum class ThreadPriority : int32_t {
    Idle = 0,
    Lowest = 1,
    BelowNormal = 2,
    Normal = 3,
    AboveNormal = 4,
    Highest = 5,
    TimeCritical = 6,
};

// The host niceness that stands for a level (Normal is 0; out-of-range levels count as Normal).
int GetThreadPriorityNice(ThreadPriority priority);

class Thread : public Mutex {
public:
    Thread();
    ~Thread() override;

    // The thread body.
    virtual void Execute() = 0;
    // Stores the priority, starts the thread at once and applies the priority to it. False when no
    // thread could be made, or when this object's thread was started and not yet terminated. A
    // priority the host refuses is not a failure.
    virtual bool Start(ThreadPriority priority = ThreadPriority::Normal);
    // Asks the body to stop and joins it; the object is idle again afterwards. Called on the thread
    // itself it only asks (a thread cannot join itself).
    virtual void Terminate();
    // Counts one more pause request; the body pauses at its next Sleep. Returns the previous count,
    // -1 without a thread.
    virtual int32_t Suspend();
    // Takes back one pause request; returns the previous count, -1 without a thread.
    virtual int32_t Resume();
    // Waits until the body has ended or the time is up (0: no limit). True when it has ended or no
    // thread was started; false on time-out, and at once when called on the thread itself.
    virtual bool Wait(uint32_t milliseconds);

    // Puts the calling thread to sleep. On this object's own thread it returns early on a stop
    // request and then honours a pending Suspend.
    void Sleep(uint32_t milliseconds);
    // On this object's own thread: waits while a Suspend is pending (and no stop is requested).
    void PauseWhileSuspended();

    ThreadPriority GetPriority() const;
    // Stores the priority and applies it to a running thread.
    void SetPriority(ThreadPriority priority);
    // True when called on this object's thread (from the first line of Execute on).
    bool GetIsCurrentThread() const;
    // True from Start until Terminate, also after Execute has returned.
    bool GetIsRunning() const;
    // True once Terminate (or the destructor) asked the body to stop.
    bool IsStopRequested() const;

    // Reads and sets GetPriority / SetPriority.
    Property<ThreadPriority> Priority;
    Property<const bool> IsCurrentThread;
    Property<const bool> IsRunning;
    // Called on the thread, with this thread, after Execute returns; set it before Start.
    MethodBinding<void(Thread*)> exit_binding;

private:
    static void Run(Thread* self);
    bool ApplyPriority();

    std::thread thread_;
    std::atomic<std::thread::id> thread_id_{};
    std::atomic<int64_t> system_id_{0};
    std::atomic<ThreadPriority> priority_{ThreadPriority::Normal};
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_requested_{false};

    // Guards the three flags below; state_changed_ announces each change.
    mutable std::mutex state_mutex_;
    std::condition_variable state_changed_;
    bool started_ = false;
    bool finished_ = false;
    int32_t suspend_count_ = 0;
};

}  // namespace qel
