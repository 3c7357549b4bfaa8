#pragma once
// The bridge to the audio decoder plug-ins: the file types, the decoder that serves each, and the
// lookup that loads a decoder once ("Audio.<Name>.DLL", interface version 2) and remembers a
// failure for the rest of the run. Main thread only; the tables handed out stay valid until the
// plug-ins are unloaded, and their stream operations may be used from any thread, one handle per
// thread at a time.
#include <cstdint>

#include "engine/core/PlugInInterface.h"
#include "engine/core/String.h"

namespace qel {

enum AudioFileType : int32_t {
    AudioFileByName = 0,  // decided by the file name's extension
    AudioFileWave = 1,
    AudioFileVorbisOGG = 2,
};

// The decoder name of type 1 or 2 ("Wav", "VorbisOGG"); empty for any other.
const char16_t* GetAudioDecoderName(int32_t type);
// Type 1 or 2 as given; any other by the name's extension, compared without regard to case:
// ".ogg" gives 2, ".wav" gives 1 (when wave is allowed), anything else 0, a refusal.
int32_t ResolveAudioFileType(int32_t type, const char16_t* file_name, bool wave_allowed = true);

// The decoder's table, loading it on first use; null for a decoder that is missing, too old or
// refuses the interface (logged once, remembered). The registry owns the table. A decoder that
// says why it refuses a file ("SetAudioRefusalReport") is told, as it loads, to log each refusal
// in the line "音频解码器<name>拒绝了文件：<why>" while its Load or Open refuses.
const AudioPlugInInterface* GetAudioPlugIn(const String& decoder_name);

}  // namespace qel
