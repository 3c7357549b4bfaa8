/*
 * Runs the archive's background loader. AddLoadItem queues an owned item in pending_ and releases
 * one semaphore count for it. Execute, the thread body, takes a count, serves the oldest pending
 * item through the archive's own lookup and read operations, then moves it to finished_ under the
 * archive's lock. The thread starts through StartLoadThread, or lazily with the first item after
 * StartLoadThreadOnFirstItem. Each item guards its state with its own mutex, so callers can poll
 * it while the thread writes.
 */
#include "engine/core/KAR.h"

#include <new>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/Semaphore.h"

namespace qel {

namespace {

// Upper bound of the job semaphore's count; when Release reports failure, AddLoadItem takes its
// item back.
constexpr int32_t kMaxQueuedItems = 1024;

}  // namespace

KAR::KarLoadItem::~KarLoadItem() {
    if (!caller_buffer) {
        delete[] buffer;
    }
}

KarLoadState KAR::KarLoadItem::GetState() const {
    MutexLocker hold(lock_);
    return state_;
}

void KAR::KarLoadItem::SetState(KarLoadState state) {
    MutexLocker hold(lock_);
    state_ = state;
}

KAR::KAR() = default;

KAR::~KAR() {
    StopLoadThread();
}

bool KAR::StartLoadThread() {
    // An existing semaphore means a thread was already started, so a second start is refused.
    if (semaphore_ != nullptr) {
        return false;
    }
    // The count starts at 0, so the thread blocks until the first item is queued.
    semaphore_ = std::make_unique<Semaphore>(0, kMaxQueuedItems);
    stop_loading_ = false;
    if (!Start(ThreadPriority::Normal)) {
        // Dropping the semaphore leaves the archive without a thread, so AddLoadItem refuses items
        // and a later start can try again.
        semaphore_.reset();
        return false;
    }
    return true;
}

void KAR::StartLoadThreadOnFirstItem(const char16_t* name) {
    start_on_first_item_ = true;
    name_ = name != nullptr ? name : u"";
}

void KAR::StopLoadThread() {
    // The flag ends the loop and the extra count wakes a thread that waits for work; when the
    // semaphore is full the thread has counts to take and wakes anyway.
    stop_loading_ = true;
    if (semaphore_ != nullptr) {
        semaphore_->Release(1);
    }
    Terminate();
}

bool KAR::AddLoadItem(std::unique_ptr<KarLoadItem> item) {
    // After a stop, no item is accepted even though the semaphore still exists.
    if (item == nullptr || stop_loading_) {
        return false;
    }
    if (semaphore_ == nullptr) {
        if (!start_on_first_item_) return false;
        if (!StartLoadThread()) {
            LogError(u"KAR包<%s>的加载线程无法启动", name_);
            return false;
        }
    }
    MutexLocker hold(*this);
    pending_.push_back(std::move(item));
    // The count is released after the push, so a woken thread finds the item; on a refused count
    // the item is removed, keeping pending_ and the count equal.
    if (!semaphore_->Release(1)) {
        pending_.pop_back();
        return false;
    }
    return true;
}

void KAR::Execute() {
    while (!stop_loading_) {
        // A timed-out wait only rechecks the stop flag; a count taken once stopping has begun is
        // dropped.
        if (!semaphore_->Acquire(job_wait_milliseconds_) || stop_loading_) {
            continue;
        }
        KarLoadItem* item = nullptr;
        {
            MutexLocker hold(*this);
            if (!pending_.empty()) {
                item = pending_.front().get();
            }
        }
        if (item == nullptr) {
            continue;
        }
        // The lock is not held while serving, so AddLoadItem can queue meanwhile; the item stays
        // in pending_ until it is served.
        ServeLoadItem(*item);
        MutexLocker hold(*this);
        // Only this thread pops pending_, so the front is still the served item; finished_ keeps
        // it alive until the archive is deleted.
        finished_.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
}

void KAR::ServeLoadItem(KarLoadItem& item) {
    if (item.file == nullptr) {
        int32_t found_size = 0;
        item.file = FindFileInFolder(item.folder, item.name.GetText(), &found_size);
        // Offset 0 with size 0 asks for the whole file, so a found 300-byte file gives size 300;
        // any other range keeps its size for ReadFilePart to check.
        if (item.offset == 0 && item.size == 0) {
            item.size = found_size;
        }
    }
    if (item.file == nullptr) {
        item.SetState(KarLoadState::NotFound);
        return;
    }
    item.SetState(KarLoadState::Loading);
    if (!item.caller_buffer) {
        // A negative size gets no buffer and ends as ReadFailed; size 0 allocates one byte.
        item.buffer = item.size >= 0 ? new (std::nothrow) uint8_t[item.size > 0 ? item.size : 1] : nullptr;
    }
    if (item.buffer != nullptr && ReadFilePart(item.file, item.offset, item.size, item.buffer)) {
        item.SetState(KarLoadState::Done);
        return;
    }
    // Freeing and nulling the loader's own buffer leaves no partial bytes and keeps the destructor
    // from deleting it again.
    if (!item.caller_buffer) {
        delete[] item.buffer;
        item.buffer = nullptr;
    }
    item.SetState(KarLoadState::ReadFailed);
}

}  // namespace qel
