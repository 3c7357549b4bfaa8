#pragma once
// The story's clock: the engine's seconds clock less the time the story has stood under screens
// called over it (the in-game menu, the history, a pop-up, a movie). Every wait, fade, transition
// and effect of the stage reads it, so that what the story was doing when a screen came over it
// goes on from where it stood once the screen has gone, and a save made under the screen holds the
// stage as it stood. The screens themselves, the sound (and the mouths that follow the voices)
// and the play time keep the engine's clock. Main thread only.

namespace avg {

// Seconds: the engine's clock while the story has never stood, a reading that stays put while it
// stands, and later readings short of the engine's by every stretch it stood.
double GetStoryTime();

// The clock stands from the first hold to the last release (holds nest), and goes on from the
// reading it stood at.
void HoldStoryTime();
void ReleaseStoryTime();
bool IsStoryTimeHeld();

// A story unit comes and goes. While none lives nothing reads the story's time, and the clock is
// level with the engine's again: a new story starts on the engine's clock.
void EnterStoryClock();
void LeaveStoryClock();

}  // namespace avg
