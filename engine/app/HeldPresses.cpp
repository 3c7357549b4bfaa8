/*
 * Records, for each code of one kind of input, the receiver its press went to, and when the
 * release lands on a different receiver, queues that release for the press's receiver. Every live
 * set is listed in Sets(), so the static Forget can reach them all. Pressed and Released keep
 * held_; Released and TakeOwed keep owed_.
 */
#include "engine/app/HeldPresses.h"

#include <algorithm>

namespace qel {

namespace {

// Every live set; never freed, so that objects deleted at the end of the program still find it.
std::vector<HeldPresses*>& Sets() {
    static auto* sets = new std::vector<HeldPresses*>;
    return *sets;
}

}  // namespace

HeldPresses::HeldPresses() { Sets().push_back(this); }

HeldPresses::~HeldPresses() { std::erase(Sets(), this); }

void HeldPresses::Pressed(int code, EventObject* receiver) {
    // A code pressed again before its release replaces its earlier receiver, so each code is held
    // at most once; a null receiver only clears it.
    std::erase_if(held_, [code](const auto& press) { return press.first == code; });
    if (receiver != nullptr) held_.emplace_back(code, receiver);
}

void HeldPresses::Released(int code, EventObject* receiver) {
    const auto press = std::find_if(held_.begin(), held_.end(), [code](const auto& held) { return held.first == code; });
    if (press == held_.end()) return;
    const std::pair<int, EventObject*> owed = *press;
    held_.erase(press);
    // A release is owed only when it reaches another receiver; the find keeps one entry per code
    // and receiver. Example: key 5 pressed to A and released while B has the input leaves (5, A)
    // owed.
    if (owed.second != receiver && std::find(owed_.begin(), owed_.end(), owed) == owed_.end()) owed_.push_back(owed);
}

std::vector<int> HeldPresses::TakeOwed(EventObject* receiver) {
    std::vector<int> codes;
    if (receiver == nullptr) return codes;
    for (const auto& owed : owed_)
        if (owed.second == receiver) codes.push_back(owed.first);
    // The codes are copied out before the removal, so they keep the order in which they were owed.
    std::erase_if(owed_, [receiver](const auto& owed) { return owed.second == receiver; });
    return codes;
}

void HeldPresses::Forget(EventObject* object) {
    for (HeldPresses* set : Sets()) {
        std::erase_if(set->held_, [object](const auto& press) { return press.second == object; });
        std::erase_if(set->owed_, [object](const auto& owed) { return owed.second == object; });
    }
}

}  // namespace qel
