/*
 * Runs one poll of HeldCodes, comparing the codes down now with those held at the last poll.
 */
#include "plugins/keyboard/HeldCodes.h"

namespace kestrin_keyboard {

void HeldCodes::Poll(const CodeSet& now_down, uint64_t now_milliseconds, const CodeSet& pressed_between,
                     const CodeSet& released_between) {
    const CodeSet down = now_down | pressed_between;
    // A code held at the last poll that went up and down again since then is reported up, then
    // down, even though it is still held.
    const CodeSet bounced = held_ & released_between & pressed_between;
    CodeSet released = (held_ & ~down) | bounced;
    CodeSet pressed = (down & ~held_) | bounced;
    for (int code = 1; code <= kMaxCode; ++code)
        if (released[code]) Call(up_, code);
    // With the default interval of 100, a code pressed at 1000 first repeats at the first poll at
    // or after 1300, then every 100.
    uint64_t delay = interval_ > 0 ? static_cast<uint64_t>(interval_) * 3 : 0;
    for (int code = 1; code <= kMaxCode; ++code) {
        if (!pressed[code]) continue;
        next_repeat_[code] = now_milliseconds + delay;
        Call(down_, code);
    }
    if (interval_ > 0) {
        CodeSet kept = held_ & down & ~bounced;
        for (int code = 1; code <= kMaxCode; ++code) {
            if (!kept[code] || now_milliseconds < next_repeat_[code]) continue;
            // One repeat per poll at most; a late poll does not catch up on the ones it missed.
            next_repeat_[code] = now_milliseconds + static_cast<uint64_t>(interval_);
            Call(press_, code);
        }
    }
    held_ = down;
}

}  // namespace kestrin_keyboard
