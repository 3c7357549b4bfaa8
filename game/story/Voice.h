#pragma once
// The spoken lines: Ogg Vorbis files "<name>.ogg" at the top of the optional "Voice.KAR", played
// one at a time on one streaming player. Without "Voice.KAR" the game is silent of voices.
//
// Main thread only; the player streams on a worker of its own and is deleted (its worker joined
// first) when the next voice replaces it and in ReleaseVoice, which must run before OpenAL
// closes. The message box, the history view, the movie command and the settings screen call in.
#include <cstdint>

#include "Source/OpenALEE/AudioPlayer.h"
#include "engine/core/String.h"

namespace avg {

// Starts the voice, replacing the one that speaks, and gives its length in seconds. 0, and the
// voice that speaks goes on, without "Voice.KAR", for an empty name or a name the archive lacks
// (nothing is logged). The caller takes 0 to mean that no voice plays.
double PlayVoice(const qel::String& name);
// Stops the player when there is one (it stays).
void StopVoice();
// The player's gain for a volume setting (0 to 1000), when there is a player.
void SetVoiceVolume(uint32_t volume);
// SetVoiceVolume with the configured voice volume.
void ApplyVoiceVolume();
// Stops and deletes the player.
void ReleaseVoice();

// The player for observation (tests, diagnostics); null until the first voice and after
// ReleaseVoice. Owned here.
qel::AudioPlayer* GetVoicePlayer();

}  // namespace avg
