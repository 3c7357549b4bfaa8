#pragma once
// The held codes of one kind of input (keys or joystick buttons) between two polls: each poll is
// told which codes are down now and the time, and reports what changed against the last poll
// (down, up) and the repeats of codes held long enough. Repeats follow the clock, not the number of
// polls, so polling twice in one frame repeats nothing twice. Codes run from 1 to kMaxCode.
#include <array>
#include <bitset>
#include <cstdint>

namespace kestrin_keyboard {

using CodeCallback = bool (*)(int32_t code);

class HeldCodes {
public:
    static constexpr int kMaxCode = 127;
    using CodeSet = std::bitset<kMaxCode + 1>;

    // Repeats come every interval milliseconds once a code has been held three intervals; an
    // interval below 1 repeats nothing.
    void SetRepeatInterval(int32_t milliseconds) { interval_ = milliseconds; }
    int32_t RepeatInterval() const { return interval_; }
    void SetCallbacks(CodeCallback down, CodeCallback press, CodeCallback up) {
        down_ = down;
        press_ = press;
        up_ = up;
    }

    // Ups first (in code order), then downs, then repeats; a code of 0 is never reported.
    // pressed_between and released_between are the codes that went down and up since the last
    // poll, so that no press is lost between two polls: a code pressed and let go again counts as
    // down for this poll (and up at the next), and a held code let go and pressed again is
    // reported up, then down.
    void Poll(const CodeSet& now_down, uint64_t now_milliseconds, const CodeSet& pressed_between = {},
              const CodeSet& released_between = {});
    // Forgets every held code without reporting it.
    void Reset() { held_.reset(); }
    const CodeSet& Held() const { return held_; }

private:
    static void Call(CodeCallback callback, int code) {
        if (callback != nullptr) callback(code);
    }

    CodeSet held_;
    std::array<uint64_t, kMaxCode + 1> next_repeat_{};
    int32_t interval_ = 100;
    CodeCallback down_ = nullptr;
    CodeCallback press_ = nullptr;
    CodeCallback up_ = nullptr;
};

}  // namespace kestrin_keyboard
