#pragma once
// Helpers for the tests that play through OpenAL's null driver, which mixes in real time: a latch
// on the mixer, so that what a call just started can be read before any of it has played, and a
// wait on a condition whose only bound is a guard of minutes that catches a hang, never a slow
// machine. Header-only.
#include <chrono>
#include <functional>
#include <thread>

#include "Source/OpenALEE/OpenAL.h"

namespace qel::test {

// While it holds, the current context's device mixes nothing: playing sources keep their place
// and their queued buffers. Holds() is false where the library cannot pause its device.
class HeldMixer {
public:
    HeldMixer() {
        ALCcontext* context = ALC.alcGetCurrentContext != nullptr ? ALC.alcGetCurrentContext() : nullptr;
        device_ = context != nullptr && ALC.alcGetContextsDevice != nullptr ? ALC.alcGetContextsDevice(context) : nullptr;
        if (device_ == nullptr || ALC.alcGetProcAddress == nullptr) return;
        pause_ = reinterpret_cast<DeviceCall>(ALC.alcGetProcAddress(device_, "alcDevicePauseSOFT"));
        resume_ = reinterpret_cast<DeviceCall>(ALC.alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
        if (pause_ == nullptr || resume_ == nullptr) return;
        pause_(device_);
        holds_ = true;
    }
    ~HeldMixer() { Release(); }
    HeldMixer(const HeldMixer&) = delete;
    HeldMixer& operator=(const HeldMixer&) = delete;

    bool Holds() const { return holds_; }
    void Release() {
        if (holds_) resume_(device_);
        holds_ = false;
    }

private:
    using DeviceCall = void (*)(ALCdevice*);
    ALCdevice* device_ = nullptr;
    DeviceCall pause_ = nullptr;
    DeviceCall resume_ = nullptr;
    bool holds_ = false;
};

// Polls done every few milliseconds until it holds; false once the guard has passed.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds guard = std::chrono::minutes(2)) {
    const auto end = std::chrono::steady_clock::now() + guard;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace qel::test
