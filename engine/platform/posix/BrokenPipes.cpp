/*
 * Replaces the default SIGPIPE action with an empty handler, so a write to a closed pipe or socket
 * fails with EPIPE instead of ending the process.
 */
#include "engine/platform/BrokenPipes.h"

#include <signal.h>

namespace qel::platform {

namespace {

void TakeBrokenPipe(int) {}

}  // namespace

void FailWritesToBrokenPipes() {
    struct sigaction current {};
    // A SIGPIPE that is already ignored is left alone.
    if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = &TakeBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace qel::platform
