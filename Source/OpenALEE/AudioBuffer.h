#pragma once
// One OpenAL buffer holding a whole decoded sound, loaded from a Wave or Ogg Vorbis file through
// the audio decoder plug-ins. Without OpenAL every load fails. Main thread only. Sounds from
// archives are untrusted: a file the decoder refuses, or whose decoded form is not a whole sound
// OpenAL accepts, fails the load with a log line.
//
// The sounds held whole are short ones (the interface's system sounds), and they share one budget
// of decoded bytes: a load that would take them past it fails, decoded no further than what was
// left, and a cleared buffer gives its share back. A sound held whole is also a minute long at
// most at its own rate; longer ones are for the streaming player.
#include <cstdint>

#include "Source/OpenALEE/AudioPlugIn.h"
#include "Source/OpenALEE/OpenALTypes.h"

namespace qel {

class KAR;
class Stream;

// What all sounds held whole may hold together, in decoded bytes. The 21 system sounds of a game
// are effects of a fraction of a second to a few seconds: the sample's hold 425 KiB (22050 Hz
// mono), and 21 of three seconds of 44.1 kHz stereo would hold 11 MiB. 16 MiB takes 95 seconds of
// that together; without it, 21 crafted files of a minute each at a rate they claim at will held
// 1.3 GiB.
constexpr int64_t kWholeSoundBudget = int64_t{16} << 20;
// The decoded bytes the valid buffers hold now.
int64_t GetWholeSoundBytes();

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

// Decodes a whole file with the decoder of its type, through its stream, and fills the AL buffer
// with it. The length in seconds, with the decoded byte count in *decoded_size; 0 when there is
// no decoder, the decoder gives no usable sound, the sound goes on past max_size bytes or a
// minute, or OpenAL refuses the data. Nothing past max_size is decoded.
double FillAudioBuffer(ALuint buffer, int32_t type, const void* data, int32_t size, int32_t* decoded_size,
                       int64_t max_size);

}  // namespace qel
