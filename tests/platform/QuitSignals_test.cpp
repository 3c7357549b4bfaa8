// A closed terminal (hang-up) and Ctrl+C (interrupt) ask the program to end as a termination does:
// the event pump gives WM_CLOSE, the close box's message, and the process lives on to save.
#include "engine/platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include "engine/platform/WindowMessages.h"

using namespace qel::platform;

namespace {

TEST(QuitSignals, HangUpAndInterruptBecomeTheCloseMessage) {
    WindowMessage message;
    while (PeekWindowMessage(message)) {
    }
    for (int number : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(number);
        kill(getpid(), number);
        // The request arrives at a later pump; the wait wakes for it.
        bool closed = false;
        while (!closed) {
            WaitWindowMessage();
            while (PeekWindowMessage(message)) closed = closed || message.message == WM_CLOSE;
        }
        EXPECT_TRUE(closed);
    }
}

}  // namespace
