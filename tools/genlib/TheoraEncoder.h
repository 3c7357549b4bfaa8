#pragma once
// Ogg Theora with libtheora's encoder and libogg: the movie generator's encoder, also used by the
// tests and benchmarks that make movies in code. TheoraEncoder turns frames into packets;
// OggWriter puts the packets of one stream into pages, so that callers can lay out streams as
// they need.
#include <cstdint>
#include <functional>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

namespace gen {

using Bytes = std::vector<uint8_t>;

struct TheoraSettings {
    int picture_width = 64;
    int picture_height = 48;
    int picture_x = 0;
    int picture_y = 0;
    // 0: the smallest multiple of 16 that holds the picture at its offset.
    int frame_width = 0;
    int frame_height = 0;
    uint32_t fps_numerator = 30;
    uint32_t fps_denominator = 1;
    int quality = 40;  // 0..63, used when bitrate is 0
    int bitrate = 0;   // bits a second; 0 encodes at the quality
    int keyframe_interval = 64;
};

class TheoraEncoder {
public:
    explicit TheoraEncoder(const TheoraSettings& settings);
    ~TheoraEncoder();
    TheoraEncoder(const TheoraEncoder&) = delete;
    TheoraEncoder& operator=(const TheoraEncoder&) = delete;

    // False when libtheora refused the settings; nothing else works then.
    bool Ready() const { return encoder_ != nullptr; }
    // The coded frame that the planes handed to AddFrame cover: Y at this size, Cb and Cr at
    // half of it each way (4:2:0).
    int FrameWidth() const { return frame_width_; }
    int FrameHeight() const { return frame_height_; }

    // The three header packets, in order.
    std::vector<Bytes> Headers();
    // Encodes a frame, which then shows repeats more times (as empty packets); every packet goes
    // to the callback, the last one of the stream marked when last is set. False on an encoder
    // failure.
    bool AddFrame(th_ycbcr_buffer planes, bool last, int repeats, const std::function<void(ogg_packet&)>& packet);

private:
    th_enc_ctx* encoder_ = nullptr;
    int frame_width_ = 0;
    int frame_height_ = 0;
};

// The pages of one logical Ogg stream, appended to out as they fill (or at Flush).
class OggWriter {
public:
    OggWriter(int serial, Bytes& out);
    ~OggWriter();
    OggWriter(const OggWriter&) = delete;
    OggWriter& operator=(const OggWriter&) = delete;

    void Packet(ogg_packet& packet);
    void Packet(Bytes data, bool first, int64_t granule, int64_t number);
    // Ends the current page (if anything waits) and appends it.
    void Flush();

private:
    ogg_stream_state stream_;
    Bytes& out_;
};

// The planes of one 4:2:0 frame, filled by the caller, handed to TheoraEncoder::AddFrame.
class FramePlanes {
public:
    FramePlanes(int frame_width, int frame_height);
    uint8_t* Row(int plane, int y) { return storage_[plane].data() + static_cast<size_t>(y) * planes_[plane].stride; }
    int Width(int plane) const { return planes_[plane].width; }
    int Height(int plane) const { return planes_[plane].height; }
    th_img_plane* Buffer() { return planes_; }

private:
    th_ycbcr_buffer planes_;
    std::vector<Bytes> storage_;
};

}  // namespace gen
