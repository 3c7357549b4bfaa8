/*
 * Encodes interleaved float PCM into one Ogg Vorbis stream in a byte vector. It first writes the
 * three header packets and flushes them onto their own pages. It then feeds the samples in
 * 1024-frame pieces, pulls blocks and packets out, and appends each page as it fills. Every piece
 * of encoder state is set up in order and cleared in reverse order on the way out.
 */
#include "tools/genlib/VorbisEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace gen {

namespace {

void Append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> EncodeVorbis(const float* samples, size_t frames, int channels, int rate, float quality,
                                  int serial) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // A channel count of 0 or less, or a format the encoder rejects, returns an empty vector after
    // releasing the info.
    if (channels <= 0 || vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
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
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // The headers end their own page, so that the sound data starts on a fresh one.
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    const size_t step = 1024;
    // For 2500 frames the passes carry 1024, 1024, 452 and then 0 frames. The zero pass tells the
    // encoder the input has ended, so the last blocks come out before the break. With no frames at
    // all, the first pass already ends the input.
    for (size_t start = 0;; start += step) {
        size_t count = frames > start ? std::min(step, frames - start) : 0;
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                // The interleaved samples are split into the encoder's per-channel buffers: frame
                // i, channel c is read from (start + i) * channels + c.
                for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(start + i) * channels + c];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            // ogg_stream_pageout emits only full pages, and the final flush after the loop writes
            // the remainder.
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) Append(out, page);
            }
        }
        if (count == 0) break;
    }
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace gen
