#pragma once
// What a write to a pipe or a socket whose reading end has gone does to the process.

namespace qel::platform {

// Called once at the start of the program, before the video starts. From then on such a write
// fails with EPIPE, and the process goes on, where the signal it raises (SIGPIPE) would end it
// at once. The X server's connection is such a socket: when the server ends while the window
// system's library has requests to send, the write comes before any read that sees the end, and
// only its failure lets the library find the connection broken and the display's loss be handled
// (DisplayLoss.h). A handler that does nothing takes the signal, so a program that the process
// starts gets the signal's default back. A signal that the process was started with ignored stays
// ignored.
void FailWritesToBrokenPipes();

}  // namespace qel::platform
