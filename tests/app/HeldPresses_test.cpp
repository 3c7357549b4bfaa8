// Which receiver a held code went down to, and the releases owed to it.
#include "engine/app/HeldPresses.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/app/EventObject.h"

namespace qel {
namespace {

// Code 7 goes down on pressed_on and up on released_on; a release is owed only when the press had
// a receiver and the release went to another receiver or to none. For example, in "let go under
// the screen" the story is owed {7} and the screen nothing, and with no receiver at the press
// nothing is owed.
TEST(HeldPresses, AReleaseIsOwedToThePressesReceiverWhenAnotherHasTheInput) {
    EventObject story, screen;
    struct Case {
        const char* what;
        EventObject* pressed_on;
        EventObject* released_on;
        EventObject* owed_to;  // none: nothing is owed
    } cases[] = {
        {"let go on the story", &story, &story, nullptr},
        {"let go under the screen", &story, &screen, &story},
        {"let go with no receiver", &story, nullptr, &story},
        {"pressed with no receiver", nullptr, &screen, nullptr},
        {"pressed on the screen, let go on the story", &screen, &story, &screen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldPresses presses;
        presses.Pressed(7, c.pressed_on);
        presses.Released(7, c.released_on);
        for (EventObject* receiver : {&story, &screen}) {
            EXPECT_EQ(presses.TakeOwed(receiver), receiver == c.owed_to ? std::vector<int>{7} : std::vector<int>{});
            // TakeOwed clears what it hands over, so a second call is empty.
            EXPECT_TRUE(presses.TakeOwed(receiver).empty());  // handed once
        }
    }
}

// Once the receiver is destroyed, neither set owes it codes 1 or 3, and code 2, still held, owes
// nothing when let go.
TEST(HeldPresses, ADeletedReceiverIsForgottenByEverySet) {
    HeldPresses keys, buttons;
    EventObject screen;
    auto story = std::make_unique<EventObject>();
    EventObject* address = story.get();
    keys.Pressed(1, address);
    keys.Pressed(2, address);
    buttons.Pressed(3, address);
    keys.Released(1, &screen);
    buttons.Released(3, &screen);
    story.reset();
    keys.Released(2, &screen);  // its press was forgotten with the receiver
    EXPECT_TRUE(keys.TakeOwed(address).empty());
    EXPECT_TRUE(buttons.TakeOwed(address).empty());
}

}  // namespace
}  // namespace qel
