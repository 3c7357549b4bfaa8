#pragma once
// The system sounds of the screens and the choices. They play through the story's system-sound
// source (SoundEffect.h); a listener, when set, hears each number first (diagnostics and tests
// follow the interface's sounds through it). Main thread only.
#include <cstdint>

namespace avg {

using SystemSoundListener = void (*)(int32_t n);

// Tells the listener, then plays system sound n, not exclusive.
void PlayScreenSound(int32_t n);
// Tells the listener, then plays system sound n with the exclusive flag as given.
void PlaySystemSoundListened(int32_t n, bool exclusive);
// Gives the listener that was set before; null sets none.
SystemSoundListener SetSystemSoundListener(SystemSoundListener listener);

}  // namespace avg
