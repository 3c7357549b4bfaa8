// The check that the Ogg Vorbis decoder makes of a file before the library opens it, built into
// this test so that its work can be counted: it reads the file once, looks through no more than
// one link's streams for each page, holds the headers of one link's streams at most, and reads no
// further than the 65th link of a chain.
#include "plugins/audio/VorbisSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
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
