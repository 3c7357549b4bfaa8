#include "engine/core/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

#include "engine/core/Mutex.h"
#include "engine/core/Semaphore.h"
#include "engine/platform/Threads.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A thread whose body is a function, run with the thread itself.
class FunctionThread : public qel::Thread {
public:
    explicit FunctionThread(std::function<void(FunctionThread&)> body) : body_(std::move(body)) {}
    ~FunctionThread() override { Terminate(); }
    void Execute() override { body_(*this); }

private:
    std::function<void(FunctionThread&)> body_;
};

TEST(MutexTest, IsRecursiveForItsHolderAndRefusesOtherThreads) {
    qel::Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_TRUE(mutex.WaitLock(0));
    std::atomic<bool> other_got_it{true};
    FunctionThread other([&](FunctionThread&) { other_got_it = mutex.TryLock(); });
    other.Start();
    other.Wait(0);
    EXPECT_FALSE(other_got_it);
    // Three levels taken, three given back: only then may another thread take it.
    mutex.Unlock();
    mutex.Unlock();
    mutex.Unlock();
    FunctionThread again([&](FunctionThread&) {
        other_got_it = mutex.TryLock();
        if (other_got_it) mutex.Unlock();
    });
    again.Start();
    again.Wait(0);
    EXPECT_TRUE(other_got_it);
}

TEST(MutexTest, WaitLockTimesOutOrGetsTheLockWhenReleased) {
    qel::Mutex mutex;
    qel::Semaphore holding(0, 1);
    qel::Semaphore let_go(0, 1);
    FunctionThread holder([&](FunctionThread&) {
        mutex.Lock();
        holding.Release(1);
        let_go.Acquire(0);
        mutex.Unlock();
    });
    holder.Start();
    ASSERT_TRUE(holding.Acquire(0));
    // The holder keeps the lock until it is let go: the wait can only end by its time-out, which
    // is never shorter than asked.
    auto start = Clock::now();
    EXPECT_FALSE(mutex.WaitLock(50));
    EXPECT_GE(MillisecondsSince(start), 45);
    let_go.Release(1);
    // A time-out no test run reaches: the wait ends when the holder lets go.
    EXPECT_TRUE(mutex.WaitLock(UINT32_MAX));
    mutex.Unlock();
}

TEST(SemaphoreTest, AcquireWithoutLimitWaitsForARelease) {
    qel::Semaphore semaphore(0, 1);
    EXPECT_FALSE(semaphore.TryAcquire());
    FunctionThread releaser([&](FunctionThread& self) {
        self.Sleep(50);
        semaphore.Release(1);
    });
    auto start = Clock::now();
    releaser.Start();
    EXPECT_TRUE(semaphore.Acquire(0));
    EXPECT_GE(MillisecondsSince(start), 45);
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(SemaphoreTest, KeepsItsMaximumAndTimesOut) {
    qel::Semaphore semaphore(1, 2);
    EXPECT_TRUE(semaphore.Release(1));
    EXPECT_FALSE(semaphore.Release(1));  // would pass the maximum of 2
    EXPECT_FALSE(semaphore.Release(0));
    EXPECT_FALSE(semaphore.Release(-1));
    EXPECT_EQ(semaphore.GetCount(), 2);
    EXPECT_TRUE(semaphore.TryAcquire());
    EXPECT_TRUE(semaphore.Acquire(10));
    auto start = Clock::now();
    EXPECT_FALSE(semaphore.Acquire(30));
    EXPECT_GE(MillisecondsSince(start), 25);
}

TEST(ThreadTest, SeesItselfAsCurrentAndRunningInsideExecute) {
    std::atomic<bool> current{false};
    std::atomic<bool> running{false};
    FunctionThread thread([&](FunctionThread& self) {
        current = self.IsCurrentThread;
        running = self.IsRunning;
    });
    EXPECT_FALSE(thread.GetIsRunning());
    EXPECT_TRUE(thread.Wait(0));  // never started: returns at once
    ASSERT_TRUE(thread.Start(qel::ThreadPriority::Normal));
    EXPECT_TRUE(thread.Wait(0));
    EXPECT_TRUE(current);
    EXPECT_TRUE(running);
    EXPECT_FALSE(thread.IsCurrentThread);
    // The body has returned, and the thread still counts as running until Terminate.
    EXPECT_TRUE(thread.GetIsRunning());
    EXPECT_FALSE(thread.Start());
    thread.Terminate();
    EXPECT_FALSE(thread.GetIsRunning());
    EXPECT_TRUE(thread.Start());  // idle again: it may start anew
    EXPECT_TRUE(thread.Wait(0));
}

TEST(ThreadTest, TerminateStopsAndJoinsASleepingBodyAndCallsTheExitBinding) {
    std::atomic<int> passes{0};
    std::atomic<qel::Thread*> exited{nullptr};
    FunctionThread thread([&](FunctionThread& self) {
        while (!self.IsStopRequested()) {
            ++passes;
            self.Sleep(UINT32_MAX);
        }
    });
    thread.exit_binding.Set(
        [](void* object, qel::Thread* ended) {
            static_cast<std::atomic<qel::Thread*>*>(object)->store(ended);
        },
        &exited);
    thread.Start();
    EXPECT_FALSE(thread.Wait(20));
    // The sleep outlasts any test run: Terminate returns only if it cuts the sleep short.
    thread.Terminate();
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(exited.load(), &thread);
    EXPECT_FALSE(thread.GetIsRunning());
}

TEST(ThreadTest, SuspendPausesTheBodyAtItsNextSleepUntilResume) {
    std::atomic<int> passes{0};
    FunctionThread thread([&](FunctionThread& self) {
        while (!self.IsStopRequested()) {
            ++passes;
            self.Sleep(1);
        }
    });
    EXPECT_EQ(thread.Suspend(), -1);  // no thread yet
    thread.Start();
    EXPECT_EQ(thread.Suspend(), 0);
    const int asked_at = passes;
    EXPECT_EQ(thread.Suspend(), 1);
    // The body finishes the pass it is in and pauses at its next sleep: one pass more at most,
    // however long it is left.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int paused_at = passes;
    EXPECT_LE(paused_at, asked_at + 1);
    EXPECT_EQ(thread.Resume(), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(passes, asked_at + 1);  // one pause request is still pending
    EXPECT_EQ(thread.Resume(), 1);
    while (passes <= asked_at + 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A suspended body still stops on Terminate.
    thread.Suspend();
    thread.Terminate();
    EXPECT_FALSE(thread.GetIsRunning());
}

TEST(ThreadTest, PriorityIsStoredBeforeStartAndAppliedToARunningThread) {
    std::atomic<int64_t> system_id{0};
    qel::Semaphore stop(0, 1);
    FunctionThread thread([&](FunctionThread&) {
        system_id = qel::platform::GetCurrentSystemThreadId();
        stop.Acquire(0);
    });
    thread.SetPriority(qel::ThreadPriority::Lowest);
    EXPECT_EQ(thread.GetPriority(), qel::ThreadPriority::Lowest);
    ASSERT_TRUE(thread.Start(qel::ThreadPriority::Normal));
    EXPECT_EQ(thread.GetPriority(), qel::ThreadPriority::Normal);
    while (system_id == 0) std::this_thread::yield();
    ASSERT_TRUE(qel::platform::GetThreadNice(system_id).has_value());
    thread.SetPriority(qel::ThreadPriority::Idle);
    EXPECT_EQ(qel::platform::GetThreadNice(system_id), 19);  // lowering is always allowed
    thread.Priority = qel::ThreadPriority::TimeCritical;
    EXPECT_EQ(thread.Priority.Get(), qel::ThreadPriority::TimeCritical);
    // Raising needs a privilege; without it the thread keeps running where it was.
    if (qel::platform::SetThreadNice(system_id, -20)) {
        EXPECT_EQ(qel::platform::GetThreadNice(system_id), -20);
    }
    stop.Release(1);
}

}  // namespace
