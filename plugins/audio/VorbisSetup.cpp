#include "plugins/audio/VorbisSetup.h"

#include <ogg/ogg.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace vorbis_setup {

namespace {

// What the library may be asked to build. It builds every codebook on the stack of the thread that
// opens the file (a pointer per codeword: a book of 2^20 entries takes 8 MiB and overflows it) and
// keeps each book's codewords and, for a book with a lookup table, its unpacked vectors (entries
// times dimensions) for as long as the file is open. The reference encoder, at every quality and
// rate, writes books of at most 6561 entries (3^8), some twelve thousand entries and sixty
// thousand vector values in all the books of a header; the bounds leave ten times that and more,
// and keep the library's stack use near 512 KiB and its tables under 10 MiB.
constexpr uint32_t kMaxBookEntries = 1u << 16;
constexpr uint64_t kMaxSetupEntries = uint64_t{1} << 18;
constexpr uint64_t kMaxSetupVectorValues = uint64_t{1} << 20;
// The library keeps the headers and tables of every link of a chain while the file is open. Real
// music files are one link or a few, a few tens at most; 64 links, and the codebooks of 64 links
// of the reference encoder (four times the bounds of one header), keep what it holds for a chain
// near 40 MiB, where ten thousand tiny links took 780 MB and 20 s to open.
constexpr long kMaxLinks = 64;
constexpr uint64_t kMaxFileEntries = kMaxSetupEntries * 4;
constexpr uint64_t kMaxFileVectorValues = kMaxSetupVectorValues * 4;
// The header packets of one link, all its streams together: a Vorbis setup header within the
// bounds above takes under 3 MiB, and a comment header may carry a cover picture of a few MiB. A
// packet that never ends is refused past them, not held (libogg grows its buffer with it).
constexpr long kMaxLinkHeaderBytes = long{8} << 20;
// One packet of a stream of a link past the stream's headers: an audio packet of its Vorbis
// stream, or a packet of a stream beside it. An encoder writes a few KiB a packet; a Vorbis packet
// of one or two channels (no other plays) holds at most a long block of 4096 coefficients a
// channel, each coded in at most 8 residue passes by codewords of at most 32 bits: 256 KiB, with
// the floors and classifications a little more. libogg joins a packet whole before it hands it
// out, and the library, when it opens a file, reads the first packets looking for a granule
// position, on the thread that opens it: a packet that goes on and on (pages of 255 full
// segments, none ending it) would be held whole, however long the file. Past 1 MiB the file is
// refused.
constexpr long kMaxPacketBytes = long{1} << 20;

// The packets of one stream as libogg joins them, page by page from the stream's beginning page:
// their lengths only, no packet is held. A packet goes on across pages while a page's last lacing
// value is 255, whatever the next page's "continued" flag says; a page that says it continues a
// packet when none is open has its segments up to the end of that packet passed by; a gap in the
// page numbers drops the open packet; a page of a version other than 0 is not taken, and so
// makes a gap.
class PacketJoin {
public:
    // Joins the page's segments; the longest packet they join: one that ends on the page, or the
    // one still open after it.
    long Add(const ogg_page& page) {
        if (page.header[4] != 0) return 0;
        const int64_t number = ogg_page_pageno(&page);
        if (!started_ || number != next_page_) {
            open_ = 0;
            continues_ = false;
        }
        started_ = true;
        next_page_ = number + 1;
        const int segments = page.header[26];
        int segment = 0;
        if (ogg_page_continued(&page) != 0 && !continues_) {
            while (segment < segments && page.header[27 + segment++] == 255) {}
        }
        long longest = open_;
        for (; segment < segments; ++segment) {
            const unsigned char lacing = page.header[27 + segment];
            open_ += lacing;
            if (open_ > longest) longest = open_;
            continues_ = lacing == 255;
            if (!continues_) open_ = 0;
        }
        return longest;
    }

private:
    bool started_ = false;
    int64_t next_page_ = 0;
    long open_ = 0;           // the bytes of the packet still open
    bool continues_ = false;  // the last segment joined was of 255 bytes: a packet is open
};

// What all the codebooks of one header add up to.
struct SetupTotals {
    uint64_t entries = 0;
    uint64_t vector_values = 0;
};

// Bits of a packet, the first bit the lowest of the first byte. A read past the end gives 0 and
// marks the reader failed for good.
class BitReader {
public:
    BitReader(const unsigned char* data, std::size_t bytes) : data_(data), bits_(uint64_t(bytes) * 8) {}

    uint32_t Read(int count) {
        if (failed_ || uint64_t(count) > bits_ - position_) {
            failed_ = true;
            return 0;
        }
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++position_) {
            if ((data_[position_ >> 3] >> (position_ & 7)) & 1) value |= uint32_t{1} << i;
        }
        return value;
    }
    void Skip(uint64_t count) {
        if (failed_ || count > bits_ - position_) {
            failed_ = true;
            return;
        }
        position_ += count;
    }
    bool Failed() const { return failed_; }

private:
    const unsigned char* data_;
    uint64_t bits_;
    uint64_t position_ = 0;
    bool failed_ = false;
};

int ILog(uint32_t value) {
    int bits = 0;
    for (; value != 0; value >>= 1) ++bits;
    return bits;
}

// The greatest r with r to the power of dimensions at most entries (dimensions at least 1).
uint64_t Lookup1Values(uint32_t entries, uint32_t dimensions) {
    auto fits = [&](uint64_t root) {
        uint64_t power = 1;
        for (uint32_t i = 0; i < dimensions; ++i) {
            power *= root;
            if (power > entries) return false;
            if (root <= 1) break;
        }
        return true;
    };
    auto root = static_cast<uint64_t>(std::floor(std::pow(double(entries), 1.0 / dimensions)));
    while (root > 0 && !fits(root)) --root;
    while (fits(root + 1)) ++root;
    return root;
}

// Codeword lengths as the decoder builds its tree from them: the codewords must fill the tree
// exactly (a book with one codeword of one bit, or with none, is allowed too). The decoder cannot
// build a book that overfills or underfills it, and would go on with that book emptied.
class CodewordTree {
public:
    // count codewords of length bits (1..32).
    bool Add(uint32_t count, uint32_t length) {
        if (count == 0) return true;
        if (length < 1 || length > 32) return false;
        used_ += count;
        single_bit_ = used_ == 1 && length == 1;
        filled_ += uint64_t{count} << (32 - length);
        return filled_ <= kFull;
    }
    bool IsWhole() const { return used_ == 0 || filled_ == kFull || single_bit_; }

private:
    static constexpr uint64_t kFull = uint64_t{1} << 32;
    uint64_t used_ = 0;
    uint64_t filled_ = 0;
    bool single_bit_ = false;
};

// One codebook; its dimensions out, its entries and vector values added to the totals. False when
// it does not read whole, its codewords do not make a whole tree, its lookup table is of an
// unknown type or has no defined size, or it (or all books so far) exceeds the bounds above.
bool ReadCodebook(BitReader& bits, uint32_t& dimensions, SetupTotals& totals) {
    if (bits.Read(24) != 0x564342) return false;
    dimensions = bits.Read(16);
    const uint32_t entries = bits.Read(24);
    totals.entries += entries;
    if (entries > kMaxBookEntries || totals.entries > kMaxSetupEntries) return false;
    CodewordTree tree;
    if (bits.Read(1) != 0) {  // ordered: runs of entries of one length, each a bit longer
        uint32_t length = bits.Read(5) + 1;
        for (uint32_t entry = 0; entry < entries && !bits.Failed(); ++length) {
            const uint32_t run = bits.Read(ILog(entries - entry));
            entry += run;
            if (entry > entries || !tree.Add(run, length)) return false;
        }
    } else {
        const bool sparse = bits.Read(1) != 0;
        for (uint32_t entry = 0; entry < entries && !bits.Failed(); ++entry) {
            if ((!sparse || bits.Read(1) != 0) && !tree.Add(1, bits.Read(5) + 1)) return false;
        }
    }
    if (!tree.IsWhole()) return false;
    const uint32_t lookup = bits.Read(4);
    if (lookup == 1 || lookup == 2) {
        totals.vector_values += uint64_t{entries} * dimensions;
        if (totals.vector_values > kMaxSetupVectorValues) return false;
        bits.Skip(64);  // minimum and delta
        const uint32_t value_bits = bits.Read(4) + 1;
        bits.Read(1);
        if (lookup == 1 && dimensions == 0) return false;
        const uint64_t values = lookup == 1 ? Lookup1Values(entries, dimensions) : uint64_t{entries} * dimensions;
        bits.Skip(values * value_bits);
    } else if (lookup != 0) {
        return false;
    }
    return !bits.Failed();
}

// A book number that names a codebook of vectors.
bool IsVectorBook(uint32_t book, const std::vector<uint32_t>& dimensions) {
    return book < dimensions.size() && dimensions[book] > 0;
}

bool ReadFloor(BitReader& bits, const std::vector<uint32_t>& dimensions) {
    const uint32_t type = bits.Read(16);
    if (type == 0) {
        bits.Skip(8 + 16 + 16 + 6 + 8);  // order, rate, bark map size, amplitude bits and offset
        const uint32_t books = bits.Read(4) + 1;
        for (uint32_t i = 0; i < books; ++i) {
            if (!IsVectorBook(bits.Read(8), dimensions)) return false;
        }
        return !bits.Failed();
    }
    if (type != 1) return false;
    // Floor 1 decodes its books as scalars: only their numbers are checked.
    const uint32_t partitions = bits.Read(5);
    std::vector<uint32_t> partition_class(partitions);
    uint32_t classes = 0;
    for (uint32_t& each : partition_class) {
        each = bits.Read(4);
        if (each + 1 > classes) classes = each + 1;
    }
    std::vector<uint32_t> class_dimensions(classes);
    for (uint32_t c = 0; c < classes; ++c) {
        class_dimensions[c] = bits.Read(3) + 1;
        const uint32_t subclasses = bits.Read(2);
        if (subclasses != 0 && bits.Read(8) >= dimensions.size()) return false;
        for (uint32_t j = 0; j < (1u << subclasses); ++j) {
            const uint32_t book = bits.Read(8);
            if (book != 0 && book - 1 >= dimensions.size()) return false;
        }
    }
    bits.Read(2);
    const uint32_t range_bits = bits.Read(4);
    for (uint32_t each : partition_class) bits.Skip(uint64_t{class_dimensions[each]} * range_bits);
    return !bits.Failed();
}

bool ReadResidue(BitReader& bits, const std::vector<uint32_t>& dimensions) {
    if (bits.Read(16) > 2) return false;
    bits.Skip(24 + 24 + 24);  // begin, end, partition size
    const uint32_t classifications = bits.Read(6) + 1;
    if (!IsVectorBook(bits.Read(8), dimensions)) return false;
    std::vector<uint32_t> cascade(classifications);
    for (uint32_t& each : cascade) {
        each = bits.Read(3);
        if (bits.Read(1) != 0) each |= bits.Read(5) << 3;
    }
    for (uint32_t each : cascade) {
        for (int pass = 0; pass < 8; ++pass) {
            if ((each >> pass) & 1) {
                if (!IsVectorBook(bits.Read(8), dimensions)) return false;
            }
        }
    }
    return !bits.Failed();
}

// A setup header, its codebooks' entries and vector values out in totals.
bool ReadSetup(const unsigned char* packet, std::size_t bytes, SetupTotals& totals) {
    if (packet == nullptr || bytes < 7 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0) return false;
    BitReader bits(packet + 7, bytes - 7);
    std::vector<uint32_t> dimensions(bits.Read(8) + 1);
    for (uint32_t& each : dimensions) {
        if (!ReadCodebook(bits, each, totals)) return false;
    }
    const uint32_t times = bits.Read(6) + 1;
    for (uint32_t i = 0; i < times; ++i) {
        if (bits.Read(16) != 0) return false;
    }
    const uint32_t floors = bits.Read(6) + 1;
    for (uint32_t i = 0; i < floors; ++i) {
        if (!ReadFloor(bits, dimensions)) return false;
    }
    const uint32_t residues = bits.Read(6) + 1;
    for (uint32_t i = 0; i < residues; ++i) {
        if (!ReadResidue(bits, dimensions)) return false;
    }
    return !bits.Failed();
}

// The most streams one link of a file may hold. A real file has one Vorbis stream a link, and a
// multiplexed one a few others beside it (a skeleton, a video, some subtitle tracks); a link of
// more is refused at its beginning page, so that the check keeps and looks through no more for
// each page.
constexpr std::size_t kMaxLinkStreams = 16;

// The pages of a file in memory from begin on, handed to libogg a block at a time: its buffer
// holds a block and a page at most, whatever the file's size. Bytes between pages are skipped.
class PageReader {
public:
    PageReader(const unsigned char* data, long size, long begin) : data_(data), size_(size), fed_(begin) {
        ogg_sync_init(&sync_);
    }
    ~PageReader() { ogg_sync_clear(&sync_); }
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    // The next whole page, valid until the next call; false at the end of the file.
    bool Next(ogg_page& page) {
        for (;;) {
            const int paged = ogg_sync_pageout(&sync_, &page);
            if (paged > 0) return true;
            if (paged < 0) continue;
            const long count = size_ - fed_ < kBlock ? size_ - fed_ : kBlock;
            char* buffer = count > 0 ? ogg_sync_buffer(&sync_, count) : nullptr;
            if (buffer == nullptr) return false;
            std::memcpy(buffer, data_ + fed_, static_cast<std::size_t>(count));
            ogg_sync_wrote(&sync_, count);
            fed_ += count;
        }
    }

private:
    static constexpr long kBlock = 4096;
    const unsigned char* data_;
    long size_;
    long fed_;
    ogg_sync_state sync_;
};

// The header packets of one stream, handed to the library as it would be: kept while they are
// read, and freed once the third is read or the stream is found not to be Vorbis.
class StreamHeaders {
public:
    explicit StreamHeaders(int serial) {
        ogg_stream_init(&stream_, serial);
        vorbis_info_init(&info_);
        vorbis_comment_init(&comment_);
    }
    ~StreamHeaders() {
        ogg_stream_clear(&stream_);
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }
    StreamHeaders(const StreamHeaders&) = delete;
    StreamHeaders& operator=(const StreamHeaders&) = delete;

    // Reads the page's packets, the first page read being the stream's beginning page; a setup
    // header's codebooks are added to the file's totals. Not None when the stream's setup header
    // is not usable or the totals pass their bounds (the file is refused).
    Refusal Read(ogg_page& page, SetupTotals& file_totals) {
        const bool beginning = pages_++ == 0;
        bytes_ += page.body_len;
        if (ogg_stream_pagein(&stream_, &page) != 0) return Refusal::None;
        ogg_packet packet;
        for (int got; !IsRead() && (got = ogg_stream_packetout(&stream_, &packet)) != 0;) {
            if (got < 0) {
                beginning_whole_ = false;
                continue;
            }
            if (++packets_ == 1) {
                vorbis_ = packet.bytes >= 7 && packet.packet[0] == 1 && std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
                taken_ = vorbis_;
                identifies_ = vorbis_ && beginning && beginning_whole_;
            } else if (packets_ == 3 && vorbis_) {
                SetupTotals totals;
                if (!ReadSetup(packet.packet, static_cast<std::size_t>(packet.bytes), totals)) {
                    return Refusal::SetupNotUsable;
                }
                file_totals.entries += totals.entries;
                file_totals.vector_values += totals.vector_values;
                if (file_totals.entries > kMaxFileEntries || file_totals.vector_values > kMaxFileVectorValues) {
                    return Refusal::SetupsTooLarge;
                }
            }
            // The setup header goes to the library only once it is known to be usable.
            taken_ = taken_ && vorbis_synthesis_headerin(&info_, &comment_, &packet) == 0;
        }
        return Refusal::None;
    }
    // The packet bytes of the pages read.
    long Bytes() const { return bytes_; }
    // The beginning page holds a whole Vorbis identification header: the library takes the first
    // stream of a link that has one for the link's sound, and the link is lost when any of that
    // stream's headers fails.
    bool Identifies() const { return identifies_; }
    // All three headers read and taken by the library.
    bool IsWhole() const { return packets_ == 3 && taken_; }
    // Nothing more of the stream matters: its three headers are read, or it is not Vorbis.
    bool IsRead() const { return packets_ >= 3 || (packets_ >= 1 && !vorbis_); }

private:
    ogg_stream_state stream_;
    vorbis_info info_;
    vorbis_comment comment_;
    int pages_ = 0;
    long bytes_ = 0;
    int packets_ = 0;
    bool beginning_whole_ = true;  // no hole before the first packet
    bool vorbis_ = false;
    bool identifies_ = false;
    bool taken_ = false;  // every header packet so far taken by the library
};

// A stream of the link being read, with its headers while they are read.
struct LinkStream {
    int serial = 0;
    std::unique_ptr<StreamHeaders> headers;
    PacketJoin packets;
};

// The third packet of the stream of that serial, reading pages from begin on.
bool FindSetupPacket(const unsigned char* data, long size, long begin, int serial, std::vector<unsigned char>& setup) {
    PageReader pages(data, size, begin);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    int packets = 0;
    bool found = false;
    bool over = false;
    ogg_page page;
    while (!found && !over && pages.Next(page)) {
        if (ogg_page_serialno(&page) != serial || ogg_stream_pagein(&stream, &page) != 0) continue;
        ogg_packet packet;
        for (int got; !found && (got = ogg_stream_packetout(&stream, &packet)) != 0;) {
            if (got < 0) {
                over = true;  // a hole among the headers
                break;
            }
            if (++packets == 3) {
                setup.assign(packet.packet, packet.packet + packet.bytes);
                found = true;
            }
        }
    }
    ogg_stream_clear(&stream);
    return found;
}

}  // namespace

bool IsSetupUsable(const unsigned char* packet, std::size_t bytes) {
    SetupTotals totals;
    return ReadSetup(packet, bytes, totals);
}

bool AreSetupsUsable(const unsigned char* data, long size, CheckWork* work, Refusal* why) {
    CheckWork counted;
    CheckWork& count = work != nullptr ? *work : counted;
    count = CheckWork{};
    Refusal ignored = Refusal::None;
    Refusal& refusal = why != nullptr ? *why : ignored;
    refusal = Refusal::None;
    auto refuse = [&](Refusal reason) {
        refusal = reason;
        return false;
    };
    PageReader pages(data, size > 0 ? size : 0, 0);
    // The library opens a link of a chain only when the link's Vorbis stream (its first) has all
    // three headers, and the list of serial numbers it keeps for a later link that fails is not
    // freed again: a link without them is refused here. A link starts with a beginning page after
    // pages that begin nothing; what was kept of the link before is freed then.
    std::vector<LinkStream> link;
    bool link_has_vorbis = false;
    int vorbis_serial = 0;
    link.reserve(kMaxLinkStreams);
    // Every serial number a beginning page has named. The library finds the links by looking up
    // each page's serial number among a link's: a stream that begins again, in its own link or in
    // a later one, is taken for part of an earlier link, and what lies between is lost.
    std::unordered_set<int> begun;
    bool link_has_data = false;
    bool link_whole = false;
    long links = 0;
    SetupTotals file_totals;
    int last_serial = 0;
    long headers_held = 0;
    long header_bytes_held = 0;
    ogg_page page;
    while (pages.Next(page)) {
        ++count.pages;
        const int serial = ogg_page_serialno(&page);
        last_serial = serial;
        const bool begins = ogg_page_bos(&page) != 0;
        if (begins) {
            if (link_has_data) {
                if (!link_whole) return refuse(Refusal::HeadersIncomplete);
                for (const LinkStream& each : link) headers_held -= each.headers != nullptr;
                link.clear();
                link_has_vorbis = false;
                link_has_data = false;
                link_whole = false;
                header_bytes_held = 0;
            }
            if (link.empty() && ++links > kMaxLinks) return refuse(Refusal::TooManyLinks);
            if (link.size() == kMaxLinkStreams) return refuse(Refusal::TooManyStreams);
            if (!begun.insert(serial).second) return refuse(Refusal::StreamBegunAgain);
            link.push_back({serial, std::make_unique<StreamHeaders>(serial), PacketJoin{}});
            if (++headers_held > count.most_headers_held) count.most_headers_held = headers_held;
        } else {
            link_has_data = true;
        }
        LinkStream* stream = nullptr;
        for (LinkStream& each : link) {
            ++count.streams_looked_at;
            if (each.serial == serial) {
                stream = &each;
                break;
            }
        }
        if (stream == nullptr) continue;
        // Every stream's packets are bounded once its headers are read (while they are held they
        // count as headers), not only those of the Vorbis stream that the library joins: no
        // encoder writes a packet past the bound in any stream, and each pass over the file (each
        // restart of a looping piece) reads all of its pages again.
        const bool past_headers = stream->headers == nullptr;
        const long joined = stream->packets.Add(page);
        if (joined > count.longest_packet) count.longest_packet = joined;
        if (past_headers && joined > kMaxPacketBytes) {
            return refuse(link_has_vorbis && serial == vorbis_serial ? Refusal::AudioPacketTooLarge
                                                                     : Refusal::PacketTooLarge);
        }
        if (stream->headers == nullptr) continue;
        header_bytes_held += page.body_len;
        if (header_bytes_held > kMaxLinkHeaderBytes) return refuse(Refusal::HeaderTooLarge);
        const Refusal read = stream->headers->Read(page, file_totals);
        if (read != Refusal::None) return refuse(read);
        if (!link_has_vorbis && stream->headers->Identifies()) {
            link_has_vorbis = true;
            vorbis_serial = serial;
        }
        if (link_has_vorbis && serial == vorbis_serial && stream->headers->IsWhole()) link_whole = true;
        if (stream->headers->IsRead()) {
            header_bytes_held -= stream->headers->Bytes();
            stream->headers.reset();
            --headers_held;
        }
    }
    if (!link.empty() && !link_whole) return refuse(Refusal::HeadersIncomplete);
    // The library reads the last page of the file first: one of a stream that the last link does
    // not hold is taken for a link of its own, which has no headers.
    bool last_in_link = false;
    for (const LinkStream& each : link) last_in_link = last_in_link || each.serial == last_serial;
    if (!link.empty() && !last_in_link) return refuse(Refusal::StrayLastPage);
    return true;
}

bool AreLinksUsable(OggVorbis_File& vorbis, const unsigned char* data, long size) {
    const long links = ov_streams(&vorbis);
    for (long link = 0; link < links; ++link) {
        // A seekable file has every link's start; otherwise the one link starts the file.
        const ogg_int64_t begin = vorbis.offsets != nullptr ? vorbis.offsets[link] : 0;
        if (begin < 0 || begin >= size) return false;
        std::vector<unsigned char> setup;
        const int serial = static_cast<int>(ov_serialnumber(&vorbis, static_cast<int>(link)));
        if (!FindSetupPacket(data, size, static_cast<long>(begin), serial, setup) ||
            !IsSetupUsable(setup.data(), setup.size())) {
            return false;
        }
    }
    return true;
}

}  // namespace vorbis_setup
