#pragma once
// One OpenAL buffer holding a whole decoded sound, loaded from a Wave or Ogg Vorbis file through
// the audio decoder plug-ins. Without OpenAL every load fails and Clear does nothing. Main thread
// only. Sounds from archives are untrusted: a file the decoder refuses, or whose decoded form is
// not a whole sound OpenAL accepts, fails the load with a log line.
#include <cstdint>

#include "Source/OpenALEE/AudioPlugIn.h"
#include "Source/OpenALEE/OpenALTypes.h"

namespace qel {

class KAR;
class Stream;

class AudioBuffer {
public:
    // Empty; with a file name, loaded from that file at once.
    explicit AudioBuffer(const char16_t* file_name = nullptr, int32_t type = AudioFileByName);
    virtual ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    void Clear();
    // The file's bytes, of type 1 or 2.
    bool LoadFromMemory(const void* data, int32_t size, int32_t type);
    // The rest of the stream, of type 1 or 2.
    bool LoadFromStream(Stream* stream, int32_t type);
    // Type 0 is decided by the extension (".wav", ".ogg", any case).
    bool LoadFromFile(const char16_t* path, int32_t type = AudioFileByName);
    bool LoadFromKAR(KAR* archive, const char16_t* name, int32_t type = AudioFileByName);

    bool IsValid() const { return valid != 0; }
    ALuint GetIndex() const { return index; }
    double GetLength() const { return length; }
    int32_t GetSize() const { return size; }

private:
    uint8_t valid = 0;
    ALuint index = 0;
    double length = 0.0;
    int32_t size = 0;
};

// Decodes a whole file with the decoder of its type and fills the AL buffer with it. The length
// in seconds, with the decoded byte count in *decoded_size; 0 when there is no decoder, the
// decoder gives no usable sound or OpenAL refuses the data.
double FillAudioBuffer(ALuint buffer, int32_t type, const void* data, int32_t size, int32_t* decoded_size);

}  // namespace qel
