#pragma once
// The skip of the whole game (not one per story unit), and its one owner: whether a skip runs,
// whether it stops by itself at the first line not read before, which key holds it, and what ends
// it. While it runs the stage runs its animations at once, voices and system sounds are not
// played, no music or sound effect starts, and the story advances every message. A skip outlives
// the unit it started in: it runs on into the next chapter as it ran (a skip of read lines stops
// at the first line there not read before, a held one ends when its key goes up, whichever unit
// has the keys then). Main thread only: plain values read and written there.

namespace avg {

// Set while a skip runs; every part of the stage reads it. Changed through the functions below.
extern bool SkipMode;

// Starts a skip, or changes the running one into this kind. read_only: it stops by itself at the
// first line not read before. held_key: the key code that holds it down (0: none holds it).
void StartSkipMode(bool read_only, int held_key = 0);

// A skip of read lines runs.
bool IsSkipReadOnly();

// Ends a skip, however it ends: the flag clears, and the music and the looping sound effects the
// story asked for meanwhile (and did not stop) start as they would have without the skip.
void EndSkipMode();

// A key went up: the skip that key holds ends. True when it did.
bool ReleaseSkipKey(int key);

// The keys go to another screen, which will not hand the release on: a skip of every line (the
// one a key holds) ends; a skip of read lines, held by no key, goes on.
void EndHeldSkip();

// The music and the looping sound effects held back so far play now. The skip itself goes on
// until what ends it comes.
void PlayHeldSkipSound();

// The story now waits for the player: a choice stands, or a screen is called over the story (a
// pop-up of the story, the text history, the menu). What the skip held back plays now, once: the
// player hears the scene that stands. keys_leave: the screen takes the keys and will not hand
// the release on, so a skip that a key holds ends (EndHeldSkip); a skip of read lines goes on
// once the player has answered.
void WaitForPlayer(bool keys_leave);

}  // namespace avg
