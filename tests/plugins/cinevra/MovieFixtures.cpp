#include "MovieFixtures.h"

#include <algorithm>
#include <cstring>

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <theora/theoraenc.h>

namespace cinevra_test {

namespace {

constexpr int kTheoraSerial = 0x7E0A;
constexpr int kOtherSerial = 0x50D1;

int RoundUp16(int value) { return (value + 15) / 16 * 16; }

int Log2Ceiling(int value) {
    int shift = 0;
    while ((1 << shift) < value) ++shift;
    return shift;
}

void Append(Bytes& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

void Flush(ogg_stream_state& stream, Bytes& out) {
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) > 0) Append(out, page);
}

void PutPacket(ogg_stream_state& stream, Bytes data, bool first, int64_t granule, int64_t number) {
    ogg_packet packet{};
    packet.packet = data.data();
    packet.bytes = static_cast<long>(data.size());
    packet.b_o_s = first ? 1 : 0;
    packet.granulepos = granule;
    packet.packetno = number;
    ogg_stream_packetin(&stream, &packet);
}

// A few pages of a stream that is not Theora.
void PutOtherStream(ogg_stream_state& stream, bool first, Bytes& out) {
    Bytes data = {0x01, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2, 0x44, 0xAC, 0, 0};
    if (!first) data.assign(300, 0x5A);
    PutPacket(stream, data, first, first ? 0 : 1000, first ? 0 : 1);
    Flush(stream, out);
}

void FillFrame(const MovieSpec& spec, th_ycbcr_buffer planes, std::vector<Bytes>& storage, int frame) {
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < planes[p].height; ++y) {
            for (int x = 0; x < planes[p].width; ++x) {
                uint8_t value = spec.source            ? spec.source(p, frame, x, y)
                                : p == 0               ? SourceY(frame, x, y)
                                : p == 1               ? SourceCb(frame, x, y)
                                                       : SourceCr(frame, x, y);
                storage[size_t(p)][size_t(y * planes[p].stride + x)] = value;
            }
        }
    }
}

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

MovieSpec SizedMovie(int width, int height, int frames, int quality) {
    MovieSpec spec;
    spec.picture_width = width;
    spec.picture_height = height;
    spec.frames = frames;
    spec.quality = quality;
    return spec;
}

uint8_t SourceY(int frame, int x, int y) { return static_cast<uint8_t>(16 + (x * 3 + y * 2 + frame * 7) % 220); }
uint8_t SourceCb(int frame, int x, int y) { return static_cast<uint8_t>(64 + (x * 5 + y + frame * 3) % 128); }
uint8_t SourceCr(int frame, int x, int y) { return static_cast<uint8_t>(64 + (x + y * 4 + frame * 5) % 128); }

Bytes EncodeMovie(const MovieSpec& spec) {
    th_info info;
    th_info_init(&info);
    info.pic_width = uint32_t(spec.picture_width);
    info.pic_height = uint32_t(spec.picture_height);
    info.pic_x = uint32_t(spec.picture_x);
    info.pic_y = uint32_t(spec.picture_y);
    info.frame_width = uint32_t(spec.frame_width != 0 ? spec.frame_width : RoundUp16(spec.picture_x + spec.picture_width));
    info.frame_height =
        uint32_t(spec.frame_height != 0 ? spec.frame_height : RoundUp16(spec.picture_y + spec.picture_height));
    info.fps_numerator = spec.fps_numerator;
    info.fps_denominator = spec.fps_denominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = spec.quality;
    info.keyframe_granule_shift = Log2Ceiling(spec.keyframe_interval);
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (encoder == nullptr) return {};

    Bytes out;
    ogg_stream_state other;
    ogg_stream_init(&other, kOtherSerial);
    if (spec.other_stream_first || spec.no_theora) PutOtherStream(other, true, out);
    if (spec.no_theora) {
        PutOtherStream(other, false, out);
        ogg_stream_clear(&other);
        th_encode_free(encoder);
        th_info_clear(&info);
        return out;
    }

    th_comment comment;
    th_comment_init(&comment);
    std::vector<Bytes> headers;
    ogg_packet packet;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
        headers.emplace_back(packet.packet, packet.packet + packet.bytes);
    th_comment_clear(&comment);
    if (spec.patch_headers) spec.patch_headers(headers);

    ogg_stream_state stream;
    ogg_stream_init(&stream, kTheoraSerial);
    // The identification header goes alone on the first page; every stream's first page comes
    // before any other page.
    PutPacket(stream, headers[0], true, 0, 0);
    Flush(stream, out);
    for (size_t i = 1; i < headers.size(); ++i) PutPacket(stream, headers[i], false, 0, int64_t(i));
    Flush(stream, out);
    if (spec.other_stream_first) PutOtherStream(other, false, out);
    ogg_stream_clear(&other);

    std::vector<Bytes> storage(3);
    th_ycbcr_buffer planes;
    for (int p = 0; p < 3; ++p) {
        planes[p].width = int(info.frame_width) >> (p == 0 ? 0 : 1);
        planes[p].height = int(info.frame_height) >> (p == 0 ? 0 : 1);
        planes[p].stride = planes[p].width;
        storage[size_t(p)].assign(size_t(planes[p].width * planes[p].height), 0);
        planes[p].data = storage[size_t(p)].data();
    }
    for (int frame = 0; frame < spec.frames; ++frame) {
        auto repeat = spec.repeats.find(frame);
        if (repeat != spec.repeats.end()) {
            int count = repeat->second;
            th_encode_ctl(encoder, TH_ENCCTL_SET_DUP_COUNT, &count, sizeof count);
        }
        FillFrame(spec, planes, storage, frame);
        th_encode_ycbcr_in(encoder, planes);
        while (th_encode_packetout(encoder, frame + 1 == spec.frames, &packet) > 0) {
            // One frame a page, so that every packet carries its granule position.
            ogg_stream_packetin(&stream, &packet);
            Flush(stream, out);
        }
    }
    Flush(stream, out);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}

void SetInfoField(Bytes& header, InfoField field, uint32_t value) {
    auto put = [&header](size_t offset, int bytes, uint32_t v) {
        for (int i = bytes - 1; i >= 0; --i, v >>= 8) header[offset + size_t(i)] = uint8_t(v);
    };
    switch (field) {
        case InfoField::FrameWidthInBlocks: put(10, 2, value); break;
        case InfoField::FrameHeightInBlocks: put(12, 2, value); break;
        case InfoField::FpsNumerator: put(22, 4, value); break;
        case InfoField::FpsDenominator: put(26, 4, value); break;
        // Bits 4 and 3 of the header's last byte.
        case InfoField::PixelFormat: header[41] = uint8_t((header[41] & ~0x18) | ((value & 3) << 3)); break;
    }
}

int DecodeMovie(const Bytes& movie, const std::function<void(const th_img_plane*, const th_info&)>& frame) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(movie.size()));
    if (!movie.empty()) std::memcpy(buffer, movie.data(), movie.size());
    ogg_sync_wrote(&sync, long(movie.size()));
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    ogg_stream_state stream;
    bool found = false;
    int headers = 0, frames = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        if (!found) {
            if (!ogg_page_bos(&page)) continue;
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            found = true;
        }
        if (ogg_stream_pagein(&stream, &page) != 0) continue;
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) > 0) {
            if (headers < 3) {
                if (th_decode_headerin(&info, &comment, &setup, &packet) <= 0) {
                    // Not this stream: try the next one that begins.
                    ogg_stream_clear(&stream);
                    found = false;
                    break;
                }
                if (++headers == 3) decoder = th_decode_alloc(&info, setup);
                continue;
            }
            ogg_int64_t granule = 0;
            int result = th_decode_packetin(decoder, &packet, &granule);
            if (result != 0 && result != TH_DUPFRAME) continue;
            th_ycbcr_buffer planes;
            th_decode_ycbcr_out(decoder, planes);
            if (frame) frame(planes, info);
            ++frames;
        }
    }
    if (found) ogg_stream_clear(&stream);
    if (decoder != nullptr) th_decode_free(decoder);
    th_setup_free(setup);
    th_info_clear(&info);
    th_comment_clear(&comment);
    ogg_sync_clear(&sync);
    return frames;
}

Bytes ConvertReference(const th_img_plane* planes, int picture_x, int picture_y, int width, int height, bool bgr) {
    Bytes out(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int ly = picture_y + y, lx = picture_x + x;
            int luma = planes[0].data[ly * planes[0].stride + lx];
            int cb = planes[1].data[(ly / 2) * planes[1].stride + lx / 2] - 128;
            int cr = planes[2].data[(ly / 2) * planes[2].stride + lx / 2] - 128;
            int term = (298 * (luma - 16)) >> 8;
            uint8_t r = Clamp(term + ((409 * cr + 128) >> 8));
            uint8_t g = Clamp(term - ((208 * cr + 128) >> 8) - ((100 * cb + 128) >> 8));
            uint8_t b = Clamp(term + ((516 * cb + 128) >> 8));
            uint8_t* pixel = &out[(size_t(y) * size_t(width) + size_t(x)) * 3];
            pixel[0] = bgr ? b : r;
            pixel[1] = g;
            pixel[2] = bgr ? r : b;
        }
    }
    return out;
}

std::vector<Bytes> ReferenceFrames(const Bytes& movie) {
    std::vector<Bytes> frames;
    DecodeMovie(movie, [&frames](const th_img_plane* planes, const th_info& info) {
        frames.push_back(ConvertReference(planes, int(info.pic_x), int(info.pic_y), int(info.pic_width),
                                          int(info.pic_height)));
    });
    return frames;
}

int32_t MemoryStream::Seek(void* user, int32_t position) {
    static_cast<MemoryStream*>(user)->position = size_t(position);
    return 0;
}

bool MemoryStream::IsEnd(void* user) {
    auto* stream = static_cast<MemoryStream*>(user);
    if (++stream->end_tests > stream->end_test_guard) return true;
    bool failing = stream->reads_before_failure >= 0 && stream->reads >= stream->reads_before_failure;
    return !failing && stream->position >= stream->bytes->size();
}

int32_t MemoryStream::Read(void* user, void* buffer, int32_t size) {
    auto* stream = static_cast<MemoryStream*>(user);
    stream->largest_request = std::max(stream->largest_request, size);
    const int index = stream->reads++;
    if (stream->reads_before_failure >= 0 && index >= stream->reads_before_failure)
        return stream->failure_above_size ? size + 1 : stream->read_failure;
    size_t count = std::min(size_t(size), stream->bytes->size() - std::min(stream->position, stream->bytes->size()));
    if (count > 0) std::memcpy(buffer, stream->bytes->data() + stream->position, count);
    stream->position += count;
    return int32_t(count);
}

}  // namespace cinevra_test
