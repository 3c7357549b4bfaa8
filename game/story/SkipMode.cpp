#include "game/story/SkipMode.h"

#include "game/story/Music.h"
#include "game/story/SoundEffect.h"

namespace avg {

bool SkipMode = false;

void EndSkipMode() {
    SkipMode = false;
    StartHeldMusic();
    StartHeldSoundEffects();
}

}  // namespace avg
