#include "plugins/audio/VorbisSetup.h"

#include <ogg/ogg.h>

#include <cmath>
#include <cstring>
#include <memory>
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

// The third packet of the stream of that serial, reading pages from begin on.
bool FindSetupPacket(const unsigned char* data, long size, long begin, int serial, std::vector<unsigned char>& setup) {
    constexpr long kFeed = 8192;
    ogg_sync_state sync;
    ogg_stream_state stream;
    ogg_sync_init(&sync);
    ogg_stream_init(&stream, serial);
    long fed = begin;
    int packets = 0;
    bool found = false;
    bool over = false;
    while (!found && !over) {
        ogg_page page;
        const int paged = ogg_sync_pageout(&sync, &page);
        if (paged == 0) {
            const long count = size - fed < kFeed ? size - fed : kFeed;
            char* buffer = count > 0 ? ogg_sync_buffer(&sync, count) : nullptr;
            if (buffer == nullptr) break;
            std::memcpy(buffer, data + fed, static_cast<std::size_t>(count));
            ogg_sync_wrote(&sync, count);
            fed += count;
            continue;
        }
        if (paged < 0 || ogg_page_serialno(&page) != serial || ogg_stream_pagein(&stream, &page) != 0) continue;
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
    ogg_sync_clear(&sync);
    return found;
}

}  // namespace

bool IsSetupUsable(const unsigned char* packet, std::size_t bytes) {
    if (packet == nullptr || bytes < 7 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0) return false;
    BitReader bits(packet + 7, bytes - 7);
    std::vector<uint32_t> dimensions(bits.Read(8) + 1);
    SetupTotals totals;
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

bool AreSetupsUsable(const unsigned char* data, long size) {
    struct Headers {
        int serial = 0;
        int packets = 0;
        bool vorbis = false;
        bool taken = false;  // every header packet so far taken by the library
        ogg_stream_state stream;
        vorbis_info info;
        vorbis_comment comment;
    };
    std::vector<std::unique_ptr<Headers>> streams;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    bool usable = true;
    char* buffer = size > 0 ? ogg_sync_buffer(&sync, size) : nullptr;
    if (buffer != nullptr) {
        std::memcpy(buffer, data, static_cast<std::size_t>(size));
        ogg_sync_wrote(&sync, size);
    }
    // The library opens a link of a chain only when a Vorbis stream of the link has all three
    // headers, and the list of serial numbers it keeps for a later link that fails is not freed
    // again: a link without them is refused here. A link starts with a beginning page of a serial
    // that the link before does not have.
    std::vector<int> link_serials;
    bool link_has_data = false;
    bool link_whole = false;
    int last_serial = 0;
    ogg_page page;
    for (int paged; usable && (paged = ogg_sync_pageout(&sync, &page)) != 0;) {
        if (paged < 0) continue;
        const int serial = ogg_page_serialno(&page);
        last_serial = serial;
        const bool begins = ogg_page_bos(&page) != 0;
        bool in_link = false;
        for (int each : link_serials) in_link = in_link || each == serial;
        if (begins && !in_link && link_has_data) {
            if (!link_whole) {
                usable = false;
                break;
            }
            link_serials.clear();
            link_has_data = false;
            link_whole = false;
        }
        if (begins && !in_link) link_serials.push_back(serial);
        if (!begins) link_has_data = true;
        Headers* headers = nullptr;
        for (auto& each : streams) {
            if (each->serial == serial) headers = each.get();
        }
        if (begins) {
            // A new link: its headers are read afresh.
            if (headers == nullptr) {
                streams.push_back(std::make_unique<Headers>());
                headers = streams.back().get();
            } else {
                ogg_stream_clear(&headers->stream);
                vorbis_comment_clear(&headers->comment);
                vorbis_info_clear(&headers->info);
            }
            headers->serial = serial;
            headers->packets = 0;
            headers->vorbis = false;
            headers->taken = false;
            ogg_stream_init(&headers->stream, serial);
            vorbis_info_init(&headers->info);
            vorbis_comment_init(&headers->comment);
        }
        if (headers == nullptr || headers->packets >= 3 || ogg_stream_pagein(&headers->stream, &page) != 0) continue;
        ogg_packet packet;
        for (int got; usable && headers->packets < 3 && (got = ogg_stream_packetout(&headers->stream, &packet)) != 0;) {
            if (got < 0) continue;
            if (++headers->packets == 1) {
                headers->vorbis = packet.bytes >= 7 && packet.packet[0] == 1 &&
                                  std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
                headers->taken = headers->vorbis;
            } else if (headers->packets == 3 && headers->vorbis) {
                usable = IsSetupUsable(packet.packet, static_cast<std::size_t>(packet.bytes));
            }
            // The setup header goes to the library only once it is known to be usable.
            headers->taken = headers->taken && usable &&
                             vorbis_synthesis_headerin(&headers->info, &headers->comment, &packet) == 0;
            if (headers->packets == 3 && headers->taken) link_whole = true;
        }
    }
    if (usable && !link_serials.empty() && !link_whole) usable = false;
    // The library reads the last page of the file first: one of a stream that the last link does
    // not hold is taken for a link of its own, which has no headers.
    bool last_in_link = false;
    for (int each : link_serials) last_in_link = last_in_link || each == last_serial;
    if (usable && !link_serials.empty() && !last_in_link) usable = false;
    for (auto& each : streams) {
        ogg_stream_clear(&each->stream);
        vorbis_comment_clear(&each->comment);
        vorbis_info_clear(&each->info);
    }
    ogg_sync_clear(&sync);
    return usable;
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
