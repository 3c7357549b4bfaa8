#include "engine/platform/QuitSignals.h"

#include <signal.h>

namespace qel::platform {

namespace {

// The event layer turns a termination into its quit request; a hang-up and an interrupt are
// handed on as one. raise is safe inside a handler.
void AsTermination(int) { raise(SIGTERM); }

void HandOn(int number) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = &AsTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

}  // namespace

void CatchQuitSignals() {
    static const bool installed = [] {
        // Only where a termination is caught (the event layer's own handler): otherwise the
        // other signals keep what they do.
        struct sigaction termination {};
        if (sigaction(SIGTERM, nullptr, &termination) != 0 || termination.sa_handler == SIG_DFL ||
            termination.sa_handler == SIG_IGN) {
            return false;
        }
        HandOn(SIGHUP);
        HandOn(SIGINT);
        return true;
    }();
    (void)installed;
}

}  // namespace qel::platform
