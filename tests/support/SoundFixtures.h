#pragma once
// Sounds made in code for the audio tests and benchmarks: tones as 16-bit PCM, RIFF wave files
// built chunk by chunk (so that damaged ones are easy to make), and Ogg Vorbis files encoded with
// libvorbisenc. Header-only; a program that includes it links vorbisenc.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

// One Ogg Vorbis stream (quality 0.4) of interleaved 16-bit samples; serial numbers must differ
// between the links of a chained file.
inline SoundBytes EncodeVorbis(const std::vector<std::int16_t>& samples, int channels, int rate, int serial = 1) {
    SoundBytes out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_page page;
    ogg_packet packet;
    auto write_page = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    while (ogg_stream_flush(&stream, &page) != 0) write_page(page);

    const int frames = static_cast<int>(samples.size() / static_cast<std::size_t>(channels));
    const int step = 1024;
    for (int start = 0;; start += step) {
        int count = frames - start < step ? frames - start : step;
        if (count <= 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[static_cast<std::size_t>(start + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, count);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) write_page(page);
            }
        }
        if (count <= 0) break;
    }
    while (ogg_stream_flush(&stream, &page) != 0) write_page(page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace qel::test
