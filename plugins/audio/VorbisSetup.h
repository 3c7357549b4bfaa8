#pragma once
// What the Vorbis decoder is told before it decodes a sound: the setup header of every link, read
// as far as the residues. The library divides by a codebook's dimensions when a residue reads
// vectors from it, and a codebook it fails to build (codeword lengths that overfill or underfill
// the code tree) is left emptied, with no dimensions, for the next try. Such a stream is refused
// before any audio packet is decoded.
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>

namespace vorbis_setup {

// True when the packet is a setup header whose codebooks all build, are no larger than real
// encoders write (bounded by entries, per book and in all, and by unpacked vector values; see
// VorbisSetup.cpp), whose residues and type-0 floors use only codebooks of at least one
// dimension, and whose codebooks, floors and residues read whole within the packet.
bool IsSetupUsable(const unsigned char* packet, std::size_t bytes);

// Why a check refused a file, for the line that the load logs.
enum class Refusal {
    None,
    SetupNotUsable,        // a setup header damaged, or larger than encoders write
    HeadersIncomplete,     // a link's Vorbis stream lacks a header the library takes
    TooManyStreams,        // a link of more than 16 streams
    StreamBegunAgain,      // a serial number that begins a second time
    HeaderTooLarge,        // header packets of one link past 8 MiB
    TooManyLinks,          // a chain of more than 64 links
    SetupsTooLarge,        // the codebooks of all links together past what 64 real links hold
    StrayLastPage,         // the last page belongs to no stream of the last link
    AudioPacketTooLarge,   // an audio packet of a link's Vorbis stream past 1 MiB
    PacketTooLarge,        // a packet of another stream of a link, past its headers, beyond 1 MiB
};

// What one check of a file did: the pages it read, the streams of the link it looked at to find
// each page's, the most streams whose headers it held at once, and the longest packet that libogg
// joins of any stream of the pages read (headers included, and a packet still open at the end).
struct CheckWork {
    long pages = 0;
    long streams_looked_at = 0;
    long most_headers_held = 0;
    long longest_packet = 0;
};

// True unless a Vorbis stream of the file, read page by page from its start, has a setup header
// that is not usable, the Vorbis stream of a link (its first stream whose beginning page holds an
// identification header) has a header the library does not take, a link holds more than 16
// streams or more than 8 MiB of header packets, the file holds more than 64 links or more
// codebooks than 64 real links, a packet of any stream of a link past the stream's headers goes
// on past 1 MiB (an audio packet of its Vorbis stream, or one of a stream beside it; packets
// joined as libogg joins them), or a stream begins a second time (in its link or a later one):
// checked before the library reads the headers at all (some damaged ones it does not free again,
// nor what it keeps of a later link that it cannot open; it keeps every link's headers and tables
// while the file is open). The work is a few steps a page, and what is held one link's streams;
// work, when given, counts it, and why, when given, says why a file is refused.
bool AreSetupsUsable(const unsigned char* data, long size, CheckWork* work = nullptr, Refusal* why = nullptr);

// True when every link of the opened file has a usable setup header: the third packet of the
// link's stream, read from where the decoder found the link (the file is the decoder's data).
bool AreLinksUsable(OggVorbis_File& vorbis, const unsigned char* data, long size);

}  // namespace vorbis_setup
