// The check that the Ogg Vorbis decoder makes of a file before the library opens it, built into
// this test so that its work can be counted: it reads the file once, looks through no more than
// one link's streams for each page, holds the headers of one link's streams at most, and reads no
// further than the 65th link of a chain.
#include "plugins/audio/VorbisSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "support/SoundFixtures.h"

namespace {

using qel::test::Joined;
using qel::test::MakeBeginningPages;
using qel::test::MakeChain;
using qel::test::PacketCopy;
using qel::test::SoundBytes;

constexpr long kLinkStreams = 16;

long CountPages(const SoundBytes& file) {
    long pages = 0;
    const char tag[] = "OggS";
    for (auto at = file.begin(); (at = std::search(at, file.end(), tag, tag + 4)) != file.end(); ++at) ++pages;
    return pages;
}

// links links, each of the tone under a serial of its own, with extra streams of each link's
// own: one-byte beginning pages, or a second Vorbis stream of one header that never ends before
// its link does (so that its headers are held until then).
SoundBytes MakeLinks(const std::vector<PacketCopy>& packets, int links, int extra, bool lone_headers) {
    SoundBytes file;
    for (int link = 0; link < links; ++link) {
        const int serial = 1000 * (link + 1);
        const SoundBytes tone = MakeChain(packets, {serial});
        const std::size_t first_page = qel::test::FirstPageSize(tone);
        SoundBytes others;
        for (int i = 1; i <= extra; ++i) {
            const SoundBytes other =
                lone_headers ? qel::test::WritePackets({packets[0]}, serial + i) : MakeBeginningPages(1, serial + i);
            others.insert(others.end(), other.begin(), other.begin() + qel::test::FirstPageSize(other));
        }
        const SoundBytes joined = Joined({SoundBytes(tone.begin(), tone.begin() + first_page), others,
                                          SoundBytes(tone.begin() + first_page, tone.end())});
        file.insert(file.end(), joined.begin(), joined.end());
    }
    return file;
}

TEST(VorbisCheck, ReadsEachPageOnceAndHoldsOneLinkAtMost) {
    const SoundBytes tone = qel::test::EncodeVorbis(qel::test::MakeTone(2000, 1, 22050), 1, 22050);
    const std::vector<PacketCopy> packets = qel::test::ReadPackets(tone);
    ASSERT_GE(packets.size(), 3u);
    const long links_64 = CountPages(MakeLinks(packets, 64, 0, false));
    const long links_64_of_16 = CountPages(MakeLinks(packets, 64, 15, true));
    struct Case {
        std::string what;
        SoundBytes file;
        bool usable;
        long most_held;
        long pages;  // read before a refusal; 0: the whole file
    } cases[] = {
        // Refused at the seventeenth page, however many follow; a stream that is not Vorbis is let
        // go at its first packet.
        {"20,000 beginning pages", MakeBeginningPages(20000), false, 1, kLinkStreams + 1},
        {"40,000 beginning pages", MakeBeginningPages(40000), false, 1, kLinkStreams + 1},
        {"32 links", MakeLinks(packets, 32, 0, false), true, 1, 0},
        {"64 links", MakeLinks(packets, 64, 0, false), true, 1, 0},
        {"64 links of 16 streams", MakeLinks(packets, 64, 15, false), true, 2, 0},
        {"64 links, each with a stream kept to its end", MakeLinks(packets, 64, 1, true), true, 2, 0},
        {"32 links, each with 15 streams kept to its end", MakeLinks(packets, 32, 15, true), true, kLinkStreams, 0},
        {"64 links, each with 15 streams kept to its end", MakeLinks(packets, 64, 15, true), true, kLinkStreams, 0},
        // Refused at the beginning page of the 65th link, however many follow.
        {"100 links", MakeLinks(packets, 100, 0, false), false, 1, links_64 + 1},
        {"10,000 links", MakeLinks(packets, 10000, 0, false), false, 1, links_64 + 1},
        {"200 links, each with 15 streams kept to its end", MakeLinks(packets, 200, 15, true), false, kLinkStreams,
         links_64_of_16 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vorbis_setup::CheckWork work;
        EXPECT_EQ(vorbis_setup::AreSetupsUsable(c.file.data(), long(c.file.size()), &work), c.usable);
        EXPECT_EQ(work.pages, c.pages == 0 ? CountPages(c.file) : c.pages);
        EXPECT_LE(work.streams_looked_at, kLinkStreams * work.pages);
        EXPECT_EQ(work.most_headers_held, c.most_held);
    }
}

}  // namespace

namespace {

using qel::test::MakePage;
using qel::test::kPageContinued;

// The longest packet that libogg joins of any stream of the file, the file read page by page and
// each stream paged in from its beginning page on, as the library does: the packets it hands out
// and the one still open after each page.
long LongestJoinedPacket(const SoundBytes& file) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::memcpy(ogg_sync_buffer(&sync, long(file.size())), file.data(), file.size());
    ogg_sync_wrote(&sync, long(file.size()));
    std::map<int, ogg_stream_state> streams;
    long longest = 0;
    ogg_page page;
    for (int got; (got = ogg_sync_pageout(&sync, &page)) != 0;) {
        if (got < 0) continue;
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page) != 0 && streams.count(serial) == 0) {
            ogg_stream_init(&streams[serial], serial);
            ogg_stream_reset(&streams[serial]);
        }
        const auto found = streams.find(serial);
        if (found == streams.end()) continue;
        ogg_stream_state& stream = found->second;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        for (int out; (out = ogg_stream_packetout(&stream, &packet)) != 0;) {
            if (out > 0) longest = std::max(longest, packet.bytes);
        }
        long open = 0;
        for (long i = stream.lacing_packet; i < stream.lacing_fill; ++i) open += stream.lacing_vals[i] & 0xFF;
        longest = std::max(longest, open);
    }
    for (auto& [serial, stream] : streams) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return longest;
}

// Pages of a stream beside the Vorbis one, each with a few segments mostly of 255 bytes, the
// "continued" flag set or not at random, now and then a page number skipped or a page of another
// version: the check joins their packets as libogg does.
TEST(VorbisCheck, JoinsPacketsAsLiboggDoes) {
    const SoundBytes tone = qel::test::EncodeVorbis(qel::test::MakeTone(2000, 1, 22050), 1, 22050);
    std::mt19937 random(7);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        SoundBytes file = qel::test::WithSideStreamPacket(tone, 9, 0, false);
        std::uint32_t sequence = 1;
        for (int page = 0; page < 60; ++page) {
            SoundBytes lacing(random() % 8);
            for (std::uint8_t& value : lacing) value = chance(75) ? 255 : std::uint8_t(random() % 255);
            if (chance(10)) ++sequence;
            const SoundBytes next = MakePage(9, sequence++, chance(50) ? kPageContinued : 0, lacing, {},
                                             chance(5) ? 1 : 0);
            file.insert(file.end(), next.begin(), next.end());
        }
        vorbis_setup::CheckWork work;
        EXPECT_TRUE(vorbis_setup::AreSetupsUsable(file.data(), long(file.size()), &work));
        EXPECT_EQ(work.pages, CountPages(file));
        EXPECT_EQ(work.longest_packet, LongestJoinedPacket(file));
    }
}

// A packet is bounded as libogg joins it, whatever its pages' "continued" flags say, in every
// stream of every link; one that libogg drops (a gap in the page numbers) is not counted on.
TEST(VorbisCheck, RefusesEveryPacketThatLiboggWouldJoinPastTheBound) {
    const SoundBytes tone = qel::test::EncodeVorbis(qel::test::MakeTone(2000, 1, 22050), 1, 22050);
    const std::vector<PacketCopy> packets = qel::test::ReadPackets(tone);
    ASSERT_GE(packets.size(), 3u);
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    constexpr std::size_t kPage = 255 * 255;
    // The headers of the tone and then pages of 255 full segments of one packet, each page marked
    // or not as continuing it, with the numbers of some pages skipped.
    auto unended = [&](std::size_t pages, bool marked, std::size_t skip_every) {
        SoundBytes file = qel::test::MakeUnendedAudioPacket(packets, 0);
        const auto first = std::uint32_t(qel::test::SplitPages(file).size());
        for (std::uint32_t page = 0, sequence = first; page < pages; ++page, ++sequence) {
            if (skip_every != 0 && page != 0 && page % skip_every == 0) ++sequence;
            const SoundBytes next = qel::test::UnendedPacketPage(1, sequence, marked && page > 0);
            file.insert(file.end(), next.begin(), next.end());
        }
        return file;
    };
    using vorbis_setup::Refusal;
    const std::size_t past = kMiB / kPage + 1;
    const SoundBytes second_link = qel::test::EncodeVorbis(qel::test::MakeTone(2000, 1, 22050), 1, 22050, 2);
    struct Case {
        const char* what;
        SoundBytes file;
        Refusal why;
    } cases[] = {
        {"an audio packet past 1 MiB, its pages marked", unended(past, true, 0), Refusal::AudioPacketTooLarge},
        {"an audio packet past 1 MiB, no page marked", unended(past, false, 0), Refusal::AudioPacketTooLarge},
        {"4 MiB of pages, none marked, a page number skipped every 15 pages", unended(4 * past, false, 15),
         Refusal::None},
        {"4 MiB of marked pages after a page number skipped", unended(4 * past, true, 2), Refusal::None},
        {"a packet of the stream beside, past 1 MiB", qel::test::WithSideStreamPacket(tone, 9, kMiB + kPage, false),
         Refusal::PacketTooLarge},
        {"a packet of the stream beside, under 1 MiB", qel::test::WithSideStreamPacket(tone, 9, kMiB - kPage, true),
         Refusal::None},
        {"a packet of the stream beside in the second link, past 1 MiB",
         Joined({tone, qel::test::WithSideStreamPacket(second_link, 9, kMiB + kPage, false)}),
         Refusal::PacketTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Refusal why = Refusal::None;
        EXPECT_EQ(vorbis_setup::AreSetupsUsable(c.file.data(), long(c.file.size()), nullptr, &why),
                  c.why == Refusal::None);
        EXPECT_EQ(why, c.why);
    }
}

}  // namespace
