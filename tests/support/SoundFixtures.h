#pragma once
// Sounds made in code for the audio tests and benchmarks: tones as 16-bit PCM, RIFF wave files
// built chunk by chunk (so that damaged ones are easy to make), and Ogg Vorbis files encoded with
// the generators' encoder. Header-only; a program that includes it links genlib.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/genlib/VorbisEncoder.h"

namespace qel::test {

using SoundBytes = std::vector<std::uint8_t>;

inline void PutU16(SoundBytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void PutU32(SoundBytes& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// Interleaved 16-bit samples of a 440 Hz tone (the second channel a fifth above).
inline std::vector<std::int16_t> MakeTone(int frames, int channels, int rate) {
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            double t = static_cast<double>(i) / rate;
            samples.push_back(static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * (1.0 + 0.5 * c) * t)));
        }
    }
    return samples;
}

inline SoundBytes SamplesToBytes(const std::vector<std::int16_t>& samples) {
    SoundBytes bytes;
    for (std::int16_t s : samples) PutU16(bytes, static_cast<std::uint16_t>(s));
    return bytes;
}

// A RIFF wave file put together chunk by chunk; Bytes() adds the RIFF header.
class WaveBuilder {
public:
    WaveBuilder& Format(int channels, int bits, std::uint32_t rate, int block_align = -1, int tag = 1) {
        SoundBytes body;
        int align = block_align >= 0 ? block_align : channels * bits / 8;
        PutU16(body, static_cast<std::uint32_t>(tag));
        PutU16(body, static_cast<std::uint32_t>(channels));
        PutU32(body, rate);
        PutU32(body, rate * static_cast<std::uint32_t>(align));
        PutU16(body, static_cast<std::uint32_t>(align));
        PutU16(body, static_cast<std::uint32_t>(bits));
        return Chunk("fmt ", body);
    }
    WaveBuilder& Data(const SoundBytes& pcm) { return Chunk("data", pcm); }
    // A chunk whose size field may claim other than its body (declared_size >= 0).
    WaveBuilder& Chunk(const char* id, const SoundBytes& body, std::int64_t declared_size = -1) {
        chunks_.insert(chunks_.end(), id, id + 4);
        PutU32(chunks_, static_cast<std::uint32_t>(declared_size >= 0 ? declared_size : body.size()));
        chunks_.insert(chunks_.end(), body.begin(), body.end());
        if (body.size() % 2 != 0 && declared_size < 0) chunks_.push_back(0);
        return *this;
    }
    SoundBytes Bytes() const {
        SoundBytes out = {'R', 'I', 'F', 'F'};
        PutU32(out, static_cast<std::uint32_t>(chunks_.size() + 4));
        out.insert(out.end(), {'W', 'A', 'V', 'E'});
        out.insert(out.end(), chunks_.begin(), chunks_.end());
        return out;
    }

private:
    SoundBytes chunks_;
};

inline SoundBytes MakeWave(int channels, int bits, std::uint32_t rate, const SoundBytes& pcm) {
    return WaveBuilder().Format(channels, bits, rate).Data(pcm).Bytes();
}

// One Ogg Vorbis stream (quality 0.4) of interleaved 16-bit samples, through the generators'
// encoder; serial numbers must differ between the links of a chained file.
inline SoundBytes EncodeVorbis(const std::vector<std::int16_t>& samples, int channels, int rate, int serial = 1) {
    std::vector<float> scaled(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) scaled[i] = samples[i] / 32768.0f;
    return gen::EncodeVorbis(scaled.data(), samples.size() / static_cast<std::size_t>(channels), channels, rate, 0.4f,
                             serial);
}

}  // namespace qel::test
