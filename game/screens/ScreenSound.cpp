/*
 * Sends every screen sound first to one listener stored in this file, then to the system sound
 * source.
 */
#include "game/screens/ScreenSound.h"

#include "game/story/SoundEffect.h"

namespace avg {
namespace {

SystemSoundListener listener_ = nullptr;

}  // namespace

void PlayScreenSound(int32_t n) { PlaySystemSoundListened(n, false); }

void PlaySystemSoundListened(int32_t n, bool exclusive) {
    // The listener hears the number before the sound is played.
    if (listener_ != nullptr) listener_(n);
    PlaySystemSound(n, exclusive);
}

SystemSoundListener SetSystemSoundListener(SystemSoundListener listener) {
    SystemSoundListener previous = listener_;
    listener_ = listener;
    return previous;
}

}  // namespace avg
