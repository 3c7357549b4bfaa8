#pragma once
// A reader of RIFF wave files holding PCM of 8 or 16 bits in 1 or 2 channels. Wave files come
// from archives and are untrusted: every size is checked against the bytes that are really there.
#include <cstddef>
#include <cstdint>

namespace qel::wave {

struct WaveInfo {
    int32_t format = 0;       // the OpenAL PCM format
    int32_t frequency = 0;    // frames per second
    int32_t frame_size = 0;   // bytes per frame
    const uint8_t* pcm = nullptr;  // into the file's bytes
    int32_t pcm_size = 0;     // whole frames only
};

// True when the bytes are a wave file this reader can play, with *info describing its samples.
// The chunks must all lie inside the file (an odd size is followed by a pad byte), "fmt " must
// come before "data", and the format must be PCM with a consistent block alignment and a rate.
bool ParseWave(const uint8_t* data, std::size_t size, WaveInfo* info);

}  // namespace qel::wave
