/*
 * Holds the running skip's flag, its kind and its holding key in plain globals; every way a skip
 * ends goes through EndSkipMode, which clears all three and then starts the music and loops held
 * back.
 */
#include "game/story/SkipMode.h"

#include "game/story/Music.h"
#include "game/story/SoundEffect.h"

namespace avg {

bool SkipMode = false;

namespace {

bool read_only_skip = false;
int holding_key = 0;

}  // namespace

void StartSkipMode(bool read_only, int held_key) {
    SkipMode = true;
    read_only_skip = read_only;
    holding_key = held_key;
}

bool IsSkipReadOnly() { return SkipMode && read_only_skip; }

void EndSkipMode() {
    SkipMode = false;
    read_only_skip = false;
    holding_key = 0;
    PlayHeldSkipSound();
}

bool ReleaseSkipKey(int key) {
    // A skip held by no key (0) never ends here, whatever key goes up.
    if (!SkipMode || holding_key == 0 || key != holding_key) return false;
    EndSkipMode();
    return true;
}

void EndHeldSkip() {
    if (SkipMode && !read_only_skip) EndSkipMode();
}

void PlayHeldSkipSound() {
    StartHeldMusic();
    StartHeldSoundEffects();
}

void WaitForPlayer(bool keys_leave) {
    if (keys_leave) EndHeldSkip();
    PlayHeldSkipSound();
}

}  // namespace avg
