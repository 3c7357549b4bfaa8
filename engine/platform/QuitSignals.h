#pragma once
// The signals that ask the program to end. A terminal that closes sends a hang-up, Ctrl+C an
// interrupt, and a session that ends a termination: each becomes the host's request to quit, which
// the event pump delivers as WM_CLOSE (see WindowMessages.h), so that the program ends the way its
// close box ends it and saves what it saves then. A signal that the program was started with
// ignored stays ignored. Main thread only.

namespace qel::platform {

// Installs the handlers; called by the event pump once it has started, when the host's event
// layer catches terminations. Calling it again does nothing.
void CatchQuitSignals();

}  // namespace qel::platform
