#pragma once
// What the story's music, sound effects and voices share: volume settings turned into gains, and
// the streaming players they make on files of the game's archives.
#include <cstdint>
#include <memory>

#include "Source/OpenALEE/AudioPlayer.h"
#include "engine/core/KAR.h"
#include "engine/core/String.h"

namespace avg {

// A volume setting (0 to 1000) as a gain; a larger value, as an edited "Config.TDF" may hold, is
// taken as 1000.
float VolumeToGain(uint32_t volume);

// True while OpenAL is loaded and can make sources. Without it the game runs silent: no player
// is made, so no sound command writes an error line.
bool IsAudioReady();

// A new streaming player on the Ogg Vorbis file at path in the archive, not yet started; null
// without OpenAL. A file the decoder refuses gives an empty player (length 0, playing nothing).
std::unique_ptr<qel::AudioPlayer> MakeStoryPlayer(qel::KAR& archive, const qel::String& path);

}  // namespace avg
