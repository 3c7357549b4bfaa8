#pragma once
// The signals that ask the program to end. A terminal that closes sends a hang-up, Ctrl+C an
// interrupt, and a session that ends a termination: each becomes the host's request to quit, which
// the event pump delivers as WM_CLOSE (see WindowMessages.h), so that the program ends the way its
// close box ends it and saves what it saves then. The handler only counts the signal; the pump,
// and any long work of the main thread that would keep the pump from its next turn (a script that
// never waits), look at the count. A signal that the program was started with ignored stays
// ignored.

namespace qel::platform {

// Installs the handlers; called by the event pump once it has started, when the host's event
// layer catches terminations (otherwise a termination keeps what it does). Calling it again does
// nothing. Main thread only.
void CatchQuitSignals();

// True once a signal asking the program to end has come (and from then on). Any thread; never
// blocks.
bool IsQuitSignalled();

// True when a signal has come that no earlier call took; each signal is taken once. The event
// pump's: one WM_CLOSE a signal. Main thread only.
bool TakeQuitSignal();
// The same without taking it.
bool HasQuitSignal();

}  // namespace qel::platform
