#pragma once
// Sounds made in code for the audio tests and benchmarks: tones as 16-bit PCM, RIFF wave files
// built chunk by chunk (so that damaged ones are easy to make), and Ogg Vorbis files encoded with
// the generators' encoder. Header-only; a program that includes it links genlib.

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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

// The packets of a one-stream Ogg file, and the file made again from them (each header packet
// ending its page), so that a packet can be changed and the pages stay whole.
struct PacketCopy {
    SoundBytes bytes;
    ogg_int64_t granule = 0;
};

inline std::vector<PacketCopy> ReadPackets(const SoundBytes& file) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::memcpy(ogg_sync_buffer(&sync, long(file.size())), file.data(), file.size());
    ogg_sync_wrote(&sync, long(file.size()));
    ogg_stream_state stream;
    bool started = false;
    std::vector<PacketCopy> packets;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!started) ogg_stream_init(&stream, ogg_page_serialno(&page));
        started = true;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            packets.push_back({SoundBytes(packet.packet, packet.packet + packet.bytes), packet.granulepos});
        }
    }
    if (started) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return packets;
}

inline SoundBytes WritePackets(const std::vector<PacketCopy>& packets, int serial) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    SoundBytes file;
    ogg_page page;
    auto put = [&] {
        file.insert(file.end(), page.header, page.header + page.header_len);
        file.insert(file.end(), page.body, page.body + page.body_len);
    };
    for (std::size_t i = 0; i < packets.size(); ++i) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(packets[i].bytes.data());
        packet.bytes = long(packets[i].bytes.size());
        packet.b_o_s = i == 0;
        packet.e_o_s = i + 1 == packets.size();
        packet.granulepos = packets[i].granule;
        packet.packetno = ogg_int64_t(i);
        ogg_stream_packetin(&stream, &packet);
        if (i == 0 || i == 2) {
            while (ogg_stream_flush(&stream, &page) != 0) put();
        } else {
            while (ogg_stream_pageout(&stream, &page) != 0) put();
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0) put();
    ogg_stream_clear(&stream);
    return file;
}

// count pages, each the beginning of a stream of its own (serials first_serial, first_serial + 1
// and on) holding one packet of one byte: 29 bytes a page, all of one link.
inline SoundBytes MakeBeginningPages(int count, int first_serial = 1) {
    SoundBytes file;
    file.reserve(std::size_t(count) * 29);
    unsigned char byte = 0;
    for (int i = 0; i < count; ++i) {
        ogg_stream_state stream;
        ogg_stream_init(&stream, first_serial + i);
        ogg_packet packet{};
        packet.packet = &byte;
        packet.bytes = 1;
        packet.b_o_s = 1;
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0) {
            file.insert(file.end(), page.header, page.header + page.header_len);
            file.insert(file.end(), page.body, page.body + page.body_len);
        }
        ogg_stream_clear(&stream);
    }
    return file;
}

// Page flags as an Ogg page header sets them.
constexpr std::uint8_t kPageContinued = 1;
constexpr std::uint8_t kPageBeginning = 2;

// A page of the stream made from its fields: its flags, its lacing values and a body of as many
// bytes 0x55 (or body, when given, which must be as long), with a right checksum.
inline SoundBytes MakePage(int serial, std::uint32_t sequence, std::uint8_t flags, const SoundBytes& lacing,
                           const SoundBytes& body = {}, std::uint8_t version = 0) {
    SoundBytes page_bytes = {'O', 'g', 'g', 'S', version, flags};
    page_bytes.insert(page_bytes.end(), 8, 0xFF);  // no granule position
    for (std::uint32_t value : {std::uint32_t(serial), sequence, std::uint32_t{0}}) {  // the checksum, set below
        for (int shift = 0; shift < 32; shift += 8) page_bytes.push_back(std::uint8_t(value >> shift));
    }
    page_bytes.push_back(std::uint8_t(lacing.size()));
    page_bytes.insert(page_bytes.end(), lacing.begin(), lacing.end());
    const std::size_t header_size = page_bytes.size();
    std::size_t body_size = 0;
    for (std::uint8_t value : lacing) body_size += value;
    if (body.empty()) {
        page_bytes.insert(page_bytes.end(), body_size, 0x55);
    } else {
        page_bytes.insert(page_bytes.end(), body.begin(), body.end());
    }
    ogg_page page{page_bytes.data(), long(header_size), page_bytes.data() + header_size, long(body_size)};
    ogg_page_checksum_set(&page);
    return page_bytes;
}

// A page of 255 segments of 255 bytes of the stream, in which no packet ends: the start of a
// packet, or (continued) more of it.
inline SoundBytes UnendedPacketPage(int serial, std::uint32_t sequence, bool continued) {
    return MakePage(serial, sequence, continued ? kPageContinued : 0, SoundBytes(255, 255));
}

// The pages of an Ogg file, each whole (header, lacing values and body).
inline std::vector<SoundBytes> SplitPages(const SoundBytes& file) {
    std::vector<SoundBytes> pages;
    for (std::size_t at = 0; at + 27 <= file.size();) {
        const std::size_t lacing_end = at + 27 + file[at + 26];
        std::size_t end = lacing_end;
        for (std::size_t i = at + 27; i < lacing_end && i < file.size(); ++i) end += file[i];
        if (end > file.size()) break;
        pages.emplace_back(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(end));
        at = end;
    }
    return pages;
}

// The three header packets of a one-stream file (serial 1), each ending its page, followed by one
// audio packet of at least bytes bytes that never ends: whole pages of segments, marked as
// continuing it (or, when not marked, all of them saying they begin a packet, which libogg joins
// all the same while the page numbers follow each other).
inline SoundBytes MakeUnendedAudioPacket(const std::vector<PacketCopy>& packets, std::size_t bytes,
                                         bool marked = true) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    SoundBytes file;
    for (int i = 0; i < 3; ++i) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(packets[std::size_t(i)].bytes.data());
        packet.bytes = long(packets[std::size_t(i)].bytes.size());
        packet.b_o_s = i == 0;
        packet.packetno = i;
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0) {
            file.insert(file.end(), page.header, page.header + page.header_len);
            file.insert(file.end(), page.body, page.body + page.body_len);
        }
    }
    const std::uint32_t first_sequence = std::uint32_t(stream.pageno);
    ogg_stream_clear(&stream);
    const std::size_t pages = (bytes + 255 * 255 - 1) / (255 * 255);
    for (std::size_t page = 0; page < pages; ++page) {
        const SoundBytes next = UnendedPacketPage(1, first_sequence + std::uint32_t(page), marked && page > 0);
        file.insert(file.end(), next.begin(), next.end());
    }
    return file;
}

// A one-stream Vorbis file with a stream beside it in its link (serial side_serial), as a video
// track would be: the side stream's beginning page, of one header packet that is not Vorbis,
// after the file's first page; after the file's first audio page, a packet of the side stream of
// packet_bytes at least, in whole pages of continued segments, ended by a page of one short
// segment when ended. (The library drops the packets of a stream's end page that is its first
// audio page when it does not follow the headers: a file of one page of audio would not play.)
inline SoundBytes WithSideStreamPacket(const SoundBytes& file, int side_serial, std::size_t packet_bytes,
                                       bool ended) {
    const std::vector<SoundBytes> pages = SplitPages(file);
    const SoundBytes header = {0x80, 't', 'h', 'e', 'o', 'r', 'a', 3, 2, 1, 0, 0, 0, 0, 0, 0};
    std::size_t header_pages = 0;
    // The header pages have the granule position 0, the audio pages a later one.
    while (header_pages < pages.size() && std::all_of(pages[header_pages].begin() + 6,
                                                      pages[header_pages].begin() + 14,
                                                      [](std::uint8_t byte) { return byte == 0; })) {
        ++header_pages;
    }
    SoundBytes out;
    auto put = [&out](const SoundBytes& page) { out.insert(out.end(), page.begin(), page.end()); };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        put(pages[i]);
        if (i == 0) put(MakePage(side_serial, 0, kPageBeginning, {std::uint8_t(header.size())}, header));
        if (i != header_pages) continue;
        const std::uint32_t count = std::uint32_t((packet_bytes + 255 * 255 - 1) / (255 * 255));
        for (std::uint32_t page = 0; page < count; ++page) put(UnendedPacketPage(side_serial, 1 + page, page > 0));
        if (ended) put(MakePage(side_serial, 1 + count, kPageContinued, {1}));
    }
    return out;
}

// The files one after the other.
inline SoundBytes Joined(std::initializer_list<SoundBytes> files) {
    SoundBytes out;
    for (const SoundBytes& each : files) out.insert(out.end(), each.begin(), each.end());
    return out;
}

// The bytes of the first page of an Ogg file (its header, lacing values and body).
inline std::size_t FirstPageSize(const SoundBytes& file) {
    if (file.size() < 27) return 0;
    const std::size_t lacing_end = 27 + std::size_t{file[26]};
    std::size_t size = lacing_end;
    for (std::size_t i = 27; i < lacing_end && i < file.size(); ++i) size += file[i];
    return size <= file.size() ? size : 0;
}

// A chain of one link for each serial, every link the same stream (its packets) under that serial.
inline SoundBytes MakeChain(const std::vector<PacketCopy>& packets, const std::vector<int>& serials) {
    SoundBytes file;
    for (int serial : serials) {
        const SoundBytes link = WritePackets(packets, serial);
        file.insert(file.end(), link.begin(), link.end());
    }
    return file;
}

// Where fields of each codebook lie in a setup header, in bits: its 16-bit dimension count, the
// 5-bit length of its first codeword when the lengths are listed one by one for every entry (else
// 0), and the first bit after the book. The codebooks are read as the Vorbis I format lays them
// out.
struct CodebookFields {
    std::size_t dimensions = 0;
    std::size_t first_length = 0;
    std::size_t end = 0;
};

inline std::vector<CodebookFields> FindCodebookFields(const SoundBytes& setup) {
    std::size_t at = 7 * 8;
    auto read = [&](int count) {
        uint32_t value = 0;
        for (int i = 0; i < count && at / 8 < setup.size(); ++i, ++at) value |= uint32_t((setup[at / 8] >> (at % 8)) & 1) << i;
        return value;
    };
    std::vector<CodebookFields> found;
    const uint32_t books = read(8) + 1;
    for (uint32_t book = 0; book < books && at / 8 < setup.size(); ++book) {
        read(24);
        found.push_back({at, 0});
        const uint32_t dimensions = read(16);
        const uint32_t entries = read(24);
        if (read(1) != 0) {
            read(5);
            for (uint32_t entry = 0; entry < entries && at / 8 < setup.size();) {
                int bits = 0;
                for (uint32_t left = entries - entry; left != 0; left >>= 1) ++bits;
                entry += read(bits);
            }
        } else {
            const bool sparse = read(1) != 0;
            if (!sparse) found.back().first_length = at;
            for (uint32_t entry = 0; entry < entries; ++entry) {
                if (!sparse || read(1) != 0) read(5);
            }
        }
        const uint32_t lookup = read(4);
        if (lookup == 1 || lookup == 2) {
            read(32);
            read(32);
            const uint32_t value_bits = read(4) + 1;
            read(1);
            uint64_t values = uint64_t(entries) * dimensions;
            if (lookup == 1) {
                values = 0;
                for (uint64_t next = 1;; ++next) {
                    uint64_t power = 1;
                    for (uint32_t i = 0; i < dimensions && power <= entries; ++i) power *= next;
                    if (power > entries) break;
                    values = next;
                }
            }
            at += std::size_t(values * value_bits);
        }
        found.back().end = at;
    }
    return found;
}

// A small file of silence, one Vorbis packet of a byte for each half long block: a few KiB that
// decode to frames_wanted frames (rounded down to whole packets) of mono at the rate.
inline SoundBytes MakeTinyPacketSilence(int64_t frames_wanted, int rate) {
    const std::vector<PacketCopy> silence = ReadPackets(EncodeVorbis(std::vector<std::int16_t>(rate, 0), 1, rate));
    if (silence.size() < 10) return {};
    // A packet from the middle lies between long blocks; each copy adds half a long block.
    const PacketCopy& tiny = silence[silence.size() / 2];
    const int64_t half_block = int64_t{1} << ((silence[0].bytes[28] >> 4) - 1);
    std::vector<PacketCopy> packets(silence.begin(), silence.begin() + 3);
    for (int64_t i = 0; i <= frames_wanted / half_block; ++i) packets.push_back({tiny.bytes, i * half_block});
    return WritePackets(packets, 1);
}

inline void ClearBits(SoundBytes& packet, std::size_t at, int count) {
    for (int i = 0; i < count; ++i, ++at) packet[at / 8] &= uint8_t(~(1u << (at % 8)));
}

inline void FlipBit(SoundBytes& packet, std::size_t at) { packet[at / 8] ^= uint8_t(1u << (at % 8)); }

// The file with the first codeword of every codebook whose lengths are listed one by one made a
// bit longer or shorter: its code trees no longer fill, and a decoder cannot build them.
inline SoundBytes BreakVorbisCodebooks(const SoundBytes& file) {
    std::vector<PacketCopy> packets = ReadPackets(file);
    if (packets.size() < 3) return file;
    for (const CodebookFields& book : FindCodebookFields(packets[2].bytes)) {
        if (book.first_length != 0) FlipBit(packets[2].bytes, book.first_length);
    }
    return WritePackets(packets, 1);
}

}  // namespace qel::test
