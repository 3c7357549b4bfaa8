#pragma once
// The global skip flag of the whole game (not one per story unit). While it is set the stage
// runs its animations at once, voices and system sounds are not played, no music or sound
// effect starts, and the story advances every message. Main thread only: a plain flag read and
// written there.

namespace avg {

extern bool SkipMode;

// Ends a skip, however it ends: the flag clears, and the music and the looping sound effects the
// story asked for meanwhile (and did not stop) start as they would have without the skip.
void EndSkipMode();

}  // namespace avg
