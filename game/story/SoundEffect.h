#pragma once
// The story's sound effects and the interface's system sounds.
//
// Effects are Ogg Vorbis files "SE\<name>.ogg" of "Data.KAR", streamed on two channels (0 and 1)
// that the scripts address by number; an effect whose name ends in L (either case) loops, and its
// name is kept for the saved game. System sounds are the 21 files "SystemSE\sysse01.ogg" to
// "sysse21.ogg", decoded whole at start and played by number on one shared source. Both follow the
// sound-effect volume of the settings.
//
// Main thread only. Each channel's player streams on a worker of its own and is deleted (its
// worker joined first) when the next effect on that channel replaces it and in
// ReleaseSoundEffects; the system source and buffers are touched on the main thread alone.
// ReleaseSoundEffects must run before OpenAL closes.
#include <cstdint>

#include "Source/OpenALEE/AudioBuffer.h"
#include "Source/OpenALEE/AudioPlayer.h"
#include "Source/OpenALEE/AudioSource.h"
#include "engine/script/VexaVM.h"

namespace avg {

// The numbers of the system sounds the screens play.
enum SystemSound : int32_t {
    SystemSoundStart = 1,         // the title's press-any-key phase ends (played exclusive)
    SystemSoundChoiceOpen = 6,
    SystemSoundChoiceHover = 7,
    SystemSoundChoiceChosen = 8,
    SystemSoundConfirmOpen = 9,
    SystemSoundHover = 10,
    SystemSoundPress = 11,
    SystemSoundNo = 12,
    SystemSoundSaved = 17,
    SystemSoundLoaded = 18,
    SystemSoundLoadFailed = 19,
};
constexpr int32_t kSystemSoundCount = 21;

// Both channels empty, a system source without an AL source yet, and the 21 system sounds of
// "Data.KAR", each decoded when it is first played (a missing or undecodable file leaves its
// number silent). Releases what an earlier call made first.
void InitSoundEffects();
// Stops everything, then deletes the system source, the system sounds and both channels' players.
void ReleaseSoundEffects();

// Nothing for a channel other than 0 and 1, or for an empty name. The looping name is decided
// from the last letter before the file is looked for; a missing file leaves the channel's player
// playing and writes nothing. While the skip flag is set nothing starts: the channel's player
// goes as the new effect would replace it, and a looping effect is held back for
// StartHeldSoundEffects.
void PlaySoundEffect(int32_t channel, const char16_t* name);
// Starts the looping effects held back by the skip flag, each on its channel, as PlaySoundEffect
// would have, also while the flag still stands (the skip decides when, SkipMode.h). A stop of the
// channel, or a later effect on it whose file is there, ends the hold.
void StartHeldSoundEffects();
// Stops the channel's player (it stays) and empties its looping name.
void StopSoundEffect(int32_t channel);
// The same for both channels.
void StopAllSoundEffects();
// The gain of both channels' players and of the system source, for a volume setting (0 to 1000).
void SetSoundEffectVolume(uint32_t volume);
// The channel's looping name, null when it has none or for another channel number.
const char16_t* GetLoopingSoundEffectName(int32_t channel);

// Plays system sound n (1 to 21) once from its start, replacing the one that plays, unless the
// skip flag is set or the playing one was started exclusive: then the new one is dropped.
void PlaySystemSound(int32_t n, bool exclusive);

// Binds SE_STA0, SE_STA1, SE_PLY, SE_PLY0, SE_PLY1, their _L forms (the same commands), SE_STP0
// and SE_STP1.
bool RegisterSoundEffectFunctions(qel::VexaVM& engine);

// For observation (tests, diagnostics); owned here. The channel's player, null until its first
// effect and outside 0 and 1; the system source, null outside Init and Release; system sound n's
// buffer (decoded here when it was not yet wanted), null outside 1 to 21, outside Init and
// Release, or when its file gave no sound.
qel::AudioPlayer* GetSoundEffectPlayer(int32_t channel);
qel::AudioSource* GetSystemSoundSource();
qel::AudioBuffer* GetSystemSoundBuffer(int32_t n);

}  // namespace avg
