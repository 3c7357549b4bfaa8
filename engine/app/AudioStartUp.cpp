/*
 * Runs the sound library's start on a worker thread when Thread::Start succeeds, or on the calling
 * thread at Finish when it does not. Begin, Finish and Abandon share begun_, threaded_ and
 * started_, and a new Begin undoes any start still pending.
 */
#include "engine/app/AudioStartUp.h"

#include <utility>

#include "Source/OpenALEE/OpenAL.h"

namespace qel {

AudioStartUp::~AudioStartUp() { Abandon(); }

void AudioStartUp::Begin(const char16_t* library_name, std::string device_name) {
    // A pending start is waited for and undone first, so two starts never overlap.
    Abandon();
    has_library_ = library_name != nullptr;
    library_name_ = has_library_ ? library_name : u"";
    device_name_ = std::move(device_name);
    begun_ = true;
    started_ = false;
    // When no thread starts, threaded_ stays false and Finish runs Start on the calling thread
    // instead.
    threaded_ = Thread::Start(ThreadPriority::Normal);
}

void AudioStartUp::Execute() {
    held_.Hold();
    Start();
    held_.Stop();
}

void AudioStartUp::Start() {
    started_ = InitOpenAL(has_library_ ? library_name_.c_str() : nullptr, device_name_.c_str());
    if (started_) PutOpenALInfo();
}

bool AudioStartUp::Finish() {
    if (!begun_) return false;
    if (threaded_) {
        Terminate();  // joins: the body does not look for a stop request
        held_.Release();
    } else {
        Start();
    }
    begun_ = threaded_ = false;
    return started_;
}

void AudioStartUp::Abandon() {
    if (!begun_) return;
    if (threaded_) {
        Terminate();
        // Terminate has waited for the thread, so every line the start held is there to be
        // dropped.
        held_.Drop();
        // Undone as quietly as it was done.
        held_.Hold();
        CloseOpenAL();
        held_.Stop();
        held_.Drop();
    }
    // Without a thread nothing has started yet, since Start runs only at Finish, so there is
    // nothing to close.
    begun_ = threaded_ = started_ = false;
}

}  // namespace qel
