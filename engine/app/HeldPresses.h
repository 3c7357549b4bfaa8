#pragma once
// qel::HeldPresses: for one kind of input that goes down and comes up again (the keys, the
// joystick's buttons, the mouse buttons), the receiver each held code went down to. The release
// of a code goes to whichever receiver has the input then, as every event does; when that is not
// the one its press went to (a screen called over another takes the input while a key is held),
// the release is also owed to the receiver of the press, which is handed it once it has the input
// again: the key let go under the other screen is up for it as well. An event object that is
// deleted is forgotten by every set. Main thread only.
#include <utility>
#include <vector>

namespace qel {

class EventObject;

class HeldPresses {
public:
    HeldPresses();
    ~HeldPresses();
    HeldPresses(const HeldPresses&) = delete;
    HeldPresses& operator=(const HeldPresses&) = delete;

    // A press of code went to receiver (null: to none, and nothing is owed for it).
    void Pressed(int code, EventObject* receiver);
    // The release of code comes while receiver has the input.
    void Released(int code, EventObject* receiver);
    // The releases owed to receiver, oldest first; they are owed no longer.
    std::vector<int> TakeOwed(EventObject* receiver);
    // object is being deleted: no set keeps a press or a release of it.
    static void Forget(EventObject* object);

private:
    // (code, receiver of its press)
    std::vector<std::pair<int, EventObject*>> held_;
    // (code, receiver it is owed to)
    std::vector<std::pair<int, EventObject*>> owed_;
};

}  // namespace qel
