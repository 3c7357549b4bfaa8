/*
 * Walks the chunks of a RIFF wave held in memory, taking the format from "fmt " and returning at
 * the first "data" chunk with a pointer into the caller's bytes; every offset is a 64-bit value
 * checked against the RIFF size before it is read.
 */
#include "plugins/audio/RiffWave.h"

#include <cstring>

namespace qel::wave {

namespace {

// The OpenAL values for the four PCM layouts that ReadFormat accepts.
constexpr int32_t kFormatMono8 = 0x1100;
constexpr int32_t kFormatMono16 = 0x1101;
constexpr int32_t kFormatStereo8 = 0x1102;
constexpr int32_t kFormatStereo16 = 0x1103;
constexpr uint16_t kPcmTag = 1;

// Little-endian reads; callers must have checked that all the bytes lie inside the buffer.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
bool IsId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The "fmt " chunk's body into info; false for anything but 8 or 16-bit PCM in 1 or 2 channels.
bool ReadFormat(const uint8_t* body, uint32_t size, WaveInfo* info) {
    if (size < 16) return false;
    uint16_t tag = ReadU16(body);
    uint16_t channels = ReadU16(body + 2);
    uint32_t rate = ReadU32(body + 4);
    uint16_t block_align = ReadU16(body + 12);
    uint16_t bits = ReadU16(body + 14);
    if (tag != kPcmTag || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return false;
    // block_align must be exactly one frame: stereo 16-bit gives 2 * 16 / 8 = 4 bytes.
    if (rate == 0 || rate > 0x7FFFFFFF || block_align != channels * bits / 8) return false;
    info->format = channels == 1 ? (bits == 8 ? kFormatMono8 : kFormatMono16)
                                 : (bits == 8 ? kFormatStereo8 : kFormatStereo16);
    info->frequency = static_cast<int32_t>(rate);
    info->frame_size = block_align;
    return true;
}

}  // namespace

bool ParseWave(const uint8_t* data, std::size_t size, WaveInfo* info) {
    *info = WaveInfo{};
    if (data == nullptr || size < 12 || !IsId(data, "RIFF") || !IsId(data + 8, "WAVE")) return false;
    uint64_t riff_size = ReadU32(data + 4);
    // riff_size counts from byte 8, so a value over size - 8 claims bytes past the buffer; with
    // this check end never exceeds size.
    if (riff_size < 4 || riff_size > size - 8) return false;
    const uint64_t end = 8 + riff_size;
    uint64_t offset = 12;
    bool have_format = false;
    while (offset + 8 <= end) {
        const uint8_t* header = data + offset;
        uint64_t chunk_size = ReadU32(header + 4);
        uint64_t body = offset + 8;
        // Comparing with end - body cannot overflow, which body + chunk_size could.
        if (chunk_size > end - body) return false;
        if (IsId(header, "fmt ")) {
            if (!ReadFormat(data + body, static_cast<uint32_t>(chunk_size), info)) return false;
            have_format = true;
        } else if (IsId(header, "data")) {
            if (!have_format) return false;
            // A trailing partial frame is dropped: 1003 bytes of stereo 16-bit (frame size 4) give
            // 1000.
            uint64_t whole = chunk_size - chunk_size % static_cast<uint64_t>(info->frame_size);
            if (whole == 0 || whole > 0x7FFFFFFF) return false;
            info->pcm = data + body;
            info->pcm_size = static_cast<int32_t>(whole);
            return true;
        }
        // Chunks are padded to an even size; the pad byte of the last one may be missing.
        offset = body + chunk_size + (chunk_size & 1);
    }
    // No "data" chunk lies within the RIFF size.
    return false;
}

}  // namespace qel::wave
