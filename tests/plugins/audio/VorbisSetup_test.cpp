// The check that the Ogg Vorbis decoder makes of a file before the library opens it, built into
// this test so that its work can be counted: it reads the file once, looks through no more than
// one link's streams for each page, and holds the headers of one link's streams at most.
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
        file = Joined({file, SoundBytes(tone.begin(), tone.begin() + first_page), others,
                       SoundBytes(tone.begin() + first_page, tone.end())});
    }
    return file;
}

TEST(VorbisCheck, ReadsEachPageOnceAndHoldsOneLinkAtMost) {
    const SoundBytes tone = qel::test::EncodeVorbis(qel::test::MakeTone(2000, 1, 22050), 1, 22050);
    const std::vector<PacketCopy> packets = qel::test::ReadPackets(tone);
    ASSERT_GE(packets.size(), 3u);
    struct Case {
        std::string what;
        SoundBytes file;
        bool usable;
        long most_held;
    } cases[] = {
        // Refused at the seventeenth page, however many follow; a stream that is not Vorbis is let
        // go at its first packet.
        {"20,000 beginning pages", MakeBeginningPages(20000), false, 1},
        {"40,000 beginning pages", MakeBeginningPages(40000), false, 1},
        {"100 links", MakeLinks(packets, 100, 0, false), true, 1},
        {"200 links", MakeLinks(packets, 200, 0, false), true, 1},
        {"100 links of 16 streams", MakeLinks(packets, 100, 15, false), true, 2},
        {"100 links, each with a stream kept to its end", MakeLinks(packets, 100, 1, true), true, 2},
        {"100 links, each with 15 streams kept to its end", MakeLinks(packets, 100, 15, true), true, kLinkStreams},
        {"200 links, each with 15 streams kept to its end", MakeLinks(packets, 200, 15, true), true, kLinkStreams},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vorbis_setup::CheckWork work;
        EXPECT_EQ(vorbis_setup::AreSetupsUsable(c.file.data(), long(c.file.size()), &work), c.usable);
        EXPECT_EQ(work.pages, c.usable ? CountPages(c.file) : kLinkStreams + 1);
        EXPECT_LE(work.streams_looked_at, kLinkStreams * work.pages);
        EXPECT_EQ(work.most_headers_held, c.most_held);
    }
}

}  // namespace
