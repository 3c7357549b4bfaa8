/*
 * Encodes Ogg Theora video through libtheora and frames it into Ogg pages through libogg.
 * TheoraEncoder turns TheoraSettings into a th_info and one encoder context. Headers and AddFrame
 * hand packets back to the caller, and the caller passes them to an OggWriter. OggWriter holds one
 * ogg_stream_state and appends finished pages to a byte vector the caller owns. FramePlanes owns
 * three zeroed 4:2:0 planes, and its Buffer is what AddFrame takes.
 */
#include "tools/genlib/TheoraEncoder.h"

#include <theora/theoraenc.h>

namespace gen {

namespace {

// Rounds up to the next multiple of 16, for example 70 becomes 80, while 64 stays 64.
int RoundUp16(int value) { return (value + 15) / 16 * 16; }

// Gives the smallest shift whose power of two reaches value: 64 gives 6, 100 gives 7, and anything
// up to 1 gives 0.
int Log2Ceiling(int value) {
    int shift = 0;
    while ((1 << shift) < value) ++shift;
    return shift;
}

// A page lies in two separate buffers, so the header and then the body are appended.
void Append(Bytes& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

TheoraEncoder::TheoraEncoder(const TheoraSettings& settings) {
    th_info info;
    th_info_init(&info);
    // With the defaults (a 64 by 48 picture at 0,0) the frame is 64 by 48; a 50-wide picture at x
    // 20 would give 80.
    frame_width_ = settings.frame_width != 0 ? settings.frame_width : RoundUp16(settings.picture_x + settings.picture_width);
    frame_height_ =
        settings.frame_height != 0 ? settings.frame_height : RoundUp16(settings.picture_y + settings.picture_height);
    info.pic_width = static_cast<uint32_t>(settings.picture_width);
    info.pic_height = static_cast<uint32_t>(settings.picture_height);
    info.pic_x = static_cast<uint32_t>(settings.picture_x);
    info.pic_y = static_cast<uint32_t>(settings.picture_y);
    info.frame_width = static_cast<uint32_t>(frame_width_);
    info.frame_height = static_cast<uint32_t>(frame_height_);
    info.fps_numerator = settings.fps_numerator;
    info.fps_denominator = settings.fps_denominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    // A positive bitrate selects bitrate mode with quality 0; otherwise the target bitrate is 0
    // and the quality setting applies.
    info.quality = settings.bitrate > 0 ? 0 : settings.quality;
    info.target_bitrate = settings.bitrate > 0 ? settings.bitrate : 0;
    info.keyframe_granule_shift = Log2Ceiling(settings.keyframe_interval);
    // A null result leaves every other method returning early, which Ready reports.
    encoder_ = th_encode_alloc(&info);
    th_info_clear(&info);
}

TheoraEncoder::~TheoraEncoder() {
    if (encoder_ != nullptr) th_encode_free(encoder_);
}

std::vector<Bytes> TheoraEncoder::Headers() {
    std::vector<Bytes> headers;
    if (encoder_ == nullptr) return headers;
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    // The flush call returns a positive value for each header packet still due, so the loop ends
    // on 0 or an error. Each packet's bytes are copied out before the next call.
    while (th_encode_flushheader(encoder_, &comment, &packet) > 0) {
        headers.emplace_back(packet.packet, packet.packet + packet.bytes);
    }
    th_comment_clear(&comment);
    return headers;
}

bool TheoraEncoder::AddFrame(th_ycbcr_buffer planes, bool last, int repeats,
                             const std::function<void(ogg_packet&)>& packet_out) {
    if (encoder_ == nullptr) return false;
    // The duplicate count is set only for a positive repeats, so a call with 0 leaves it
    // untouched.
    if (repeats > 0) th_encode_ctl(encoder_, TH_ENCCTL_SET_DUP_COUNT, &repeats, sizeof repeats);
    if (th_encode_ycbcr_in(encoder_, planes) != 0) return false;
    ogg_packet packet;
    int result = 0;
    while ((result = th_encode_packetout(encoder_, last ? 1 : 0, &packet)) > 0) packet_out(packet);
    return result == 0;
}

OggWriter::OggWriter(int serial, Bytes& out) : out_(out) { ogg_stream_init(&stream_, serial); }

OggWriter::~OggWriter() { ogg_stream_clear(&stream_); }

void OggWriter::Packet(ogg_packet& packet) { ogg_stream_packetin(&stream_, &packet); }

void OggWriter::Packet(Bytes data, bool first, int64_t granule, int64_t number) {
    ogg_packet packet{};
    packet.packet = data.data();
    packet.bytes = static_cast<long>(data.size());
    packet.b_o_s = first ? 1 : 0;
    packet.granulepos = granule;
    packet.packetno = number;
    ogg_stream_packetin(&stream_, &packet);
}

// ogg_stream_flush ends a page even when it is not full; the loop stops when nothing is left.
void OggWriter::Flush() {
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) > 0) Append(out_, page);
}

// Chroma planes are halved by shift, so a 64 by 48 frame gives 32 by 24 for Cb and Cr. The stride
// equals the width and every byte starts at 0. Each data pointer refers into storage_, which is
// never resized afterwards.
FramePlanes::FramePlanes(int frame_width, int frame_height) : storage_(3) {
    for (int p = 0; p < 3; ++p) {
        planes_[p].width = frame_width >> (p == 0 ? 0 : 1);
        planes_[p].height = frame_height >> (p == 0 ? 0 : 1);
        planes_[p].stride = planes_[p].width;
        storage_[p].assign(static_cast<size_t>(planes_[p].width) * planes_[p].height, 0);
        planes_[p].data = storage_[p].data();
    }
}

}  // namespace gen
