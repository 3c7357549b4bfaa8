// The two decoder plug-ins, "Audio.Wav" and "Audio.VorbisOGG", through the tables that the
// engine's bridge hands out.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Source/OpenALEE/AudioPlugIn.h"
#include "Source/OpenALEE/OpenALTypes.h"
#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"
#include "support/LogRecorder.h"
#include "support/PeakMemory.h"
#include "support/SoundFixtures.h"

using namespace qel;
using test::SoundBytes;
using test::PacketCopy;
using test::CodebookFields;
using test::ReadPackets;
using test::WritePackets;
using test::FindCodebookFields;
using test::ClearBits;
using test::FlipBit;
using test::Joined;

namespace {

// Bits written the way a Vorbis packet lays them out, the first bit the lowest of the first byte.
class BitWriter {
public:
    void Put(uint64_t value, int count) {
        for (int i = 0; i < count; ++i, ++bits_) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= uint8_t(1u << (bits_ % 8));
        }
    }
    // The bits [begin, end) of a packet.
    void Copy(const SoundBytes& from, std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end; ++at) Put((from[at / 8] >> (at % 8)) & 1, 1);
    }
    const SoundBytes& Bytes() const { return bytes_; }

private:
    SoundBytes bytes_;
    std::size_t bits_ = 0;
};

// Codebooks added after those of a setup header: count books of 2^entry_bits entries whose
// codewords all have entry_bits bits (a whole tree), with a lookup table of type 1 when asked.
struct ExtraBooks {
    int count;
    int entry_bits;
    uint32_t dimensions;
    bool lookup;
};

SoundBytes WithExtraBooks(const SoundBytes& setup, const ExtraBooks& extra) {
    const std::vector<CodebookFields> books = FindCodebookFields(setup);
    BitWriter out;
    out.Copy(setup, 0, 7 * 8);
    out.Put(books.size() + extra.count - 1, 8);
    out.Copy(setup, 8 * 8, books.back().end);
    const uint32_t entries = 1u << extra.entry_bits;
    for (int book = 0; book < extra.count; ++book) {
        out.Put(0x564342, 24);
        out.Put(extra.dimensions, 16);
        out.Put(entries, 24);
        out.Put(1, 1);  // ordered: one run of entries, all of one length
        out.Put(extra.entry_bits - 1, 5);
        out.Put(entries, extra.entry_bits + 1);
        out.Put(extra.lookup ? 1 : 0, 4);
        if (extra.lookup) {
            out.Put(0, 32);  // minimum
            out.Put(0, 32);  // delta
            out.Put(0, 4);   // one bit a value
            out.Put(0, 1);
            uint64_t values = 1;  // the greatest r with r^dimensions at most entries
            for (uint64_t next = 2;; ++next) {
                uint64_t power = 1;
                for (uint32_t i = 0; i < extra.dimensions && power <= entries; ++i) power *= next;
                if (power > entries) break;
                values = next;
            }
            out.Put(0, int(values));
        }
    }
    out.Copy(setup, books.back().end, setup.size() * 8);
    return out.Bytes();
}

// streams Vorbis streams of one link (serials 1 on) whose identification and comment headers are
// whole and whose setup header never ends: pages_each pages of it, the streams' pages in turn.
SoundBytes MakeUnendedSetups(const std::vector<PacketCopy>& packets, int streams, int pages_each) {
    std::vector<SoundBytes> heads(2);
    for (int serial = 1; serial <= streams; ++serial) {
        ogg_stream_state stream;
        ogg_stream_init(&stream, serial);
        for (int i = 0; i < 2; ++i) {
            ogg_packet packet{};
            packet.packet = const_cast<unsigned char*>(packets[i].bytes.data());
            packet.bytes = long(packets[i].bytes.size());
            packet.b_o_s = i == 0;
            packet.packetno = i;
            ogg_stream_packetin(&stream, &packet);
            ogg_page page;
            while (ogg_stream_flush(&stream, &page) != 0) {
                heads[i].insert(heads[i].end(), page.header, page.header + page.header_len);
                heads[i].insert(heads[i].end(), page.body, page.body + page.body_len);
            }
        }
        ogg_stream_clear(&stream);
    }
    SoundBytes file = Joined({heads[0], heads[1]});
    file.reserve(file.size() + std::size_t(streams) * pages_each * (255 * 256 + 28));
    for (int page = 0; page < pages_each; ++page) {
        for (int serial = 1; serial <= streams; ++serial) {
            const SoundBytes next = test::UnendedPacketPage(serial, uint32_t(2 + page), page > 0);
            file.insert(file.end(), next.begin(), next.end());
        }
    }
    return file;
}

// A comment header holding one comment of about bytes bytes, as a cover picture would.
SoundBytes MakeLargeComment(std::size_t bytes) {
    SoundBytes comment = {3, 'v', 'o', 'r', 'b', 'i', 's'};
    test::PutU32(comment, 4);
    comment.insert(comment.end(), {'t', 'e', 's', 't'});
    test::PutU32(comment, 1);
    const std::string name = "METADATA_BLOCK_PICTURE=";
    test::PutU32(comment, uint32_t(name.size() + bytes));
    comment.insert(comment.end(), name.begin(), name.end());
    comment.insert(comment.end(), bytes, 'A');
    comment.push_back(1);  // framing bit
    return comment;
}

struct Decoded {
    bool ok = false;
    int32_t format = 0;
    int32_t frequency = 0;
    double length = 0.0;
    SoundBytes pcm;
};

class AudioDecoders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetSystemString(PlugInsFolder, platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
    }
    static void TearDownTestSuite() {
        UnloadAllPlugIns();
        FreeSystemStrings();
    }

    static const AudioPlugInInterface* Wav() { return GetAudioPlugIn(u"Wav"); }
    static const AudioPlugInInterface* Vorbis() { return GetAudioPlugIn(u"VorbisOGG"); }

    // The whole sound by Load, freed again by Clear.
    static Decoded Load(const AudioPlugInInterface* decoder, const SoundBytes& file) {
        Decoded out;
        void* pcm = nullptr;
        int32_t size = 0;
        uint8_t loop = 0;
        decoder->Load(file.data(), static_cast<int32_t>(file.size()), &out.format, &pcm, &size, &out.frequency, &loop);
        if (pcm != nullptr && size > 0) {
            out.ok = true;
            const auto* bytes = static_cast<const uint8_t*>(pcm);
            out.pcm.assign(bytes, bytes + size);
            decoder->Clear(out.format, pcm, size, out.frequency);
        }
        return out;
    }
    // The sound by Open and Read in chunks of chunk bytes until Read gives 0.
    static Decoded Stream(const AudioPlugInInterface* decoder, const SoundBytes& file, int32_t chunk) {
        Decoded out;
        void* handle = decoder->Open(file.data(), static_cast<int32_t>(file.size()), &out.format, &out.frequency,
                                     &out.length);
        if (handle == nullptr) return out;
        out.ok = true;
        std::vector<uint8_t> buffer(static_cast<std::size_t>(chunk));
        int32_t frame = out.format == AL_FORMAT_STEREO16 ? 4 : out.format == AL_FORMAT_MONO8 ? 1 : 2;
        for (int32_t got; (got = decoder->Read(handle, buffer.data(), chunk)) > 0;) {
            EXPECT_LE(got, chunk);
            EXPECT_EQ(got % frame, 0);
            out.pcm.insert(out.pcm.end(), buffer.begin(), buffer.begin() + got);
        }
        decoder->Close(handle);
        return out;
    }
};

TEST_F(AudioDecoders, WaveFilesDecodeWholeAndStreamedAlike) {
    struct Case {
        int channels;
        int bits;
        int32_t format;
    } cases[] = {{1, 8, AL_FORMAT_MONO8}, {1, 16, AL_FORMAT_MONO16}, {2, 8, AL_FORMAT_STEREO8}, {2, 16, AL_FORMAT_STEREO16}};
    ASSERT_NE(Wav(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        int frame = c.channels * c.bits / 8;
        SoundBytes pcm;
        for (int i = 0; i < 1000 * frame; ++i) pcm.push_back(static_cast<uint8_t>(i * 7));
        // An odd-sized chunk (padded) before the format, and one after the data that is never read.
        SoundBytes file = test::WaveBuilder()
                              .Chunk("LIST", {1, 2, 3})
                              .Format(c.channels, c.bits, 22050)
                              .Data(pcm)
                              .Chunk("junk", {9, 9})
                              .Bytes();
        Decoded whole = Load(Wav(), file);
        ASSERT_TRUE(whole.ok);
        EXPECT_EQ(whole.format, c.format);
        EXPECT_EQ(whole.frequency, 22050);
        EXPECT_EQ(whole.pcm, pcm);
        Decoded streamed = Stream(Wav(), file, 333);
        ASSERT_TRUE(streamed.ok);
        EXPECT_EQ(streamed.pcm, pcm);
        EXPECT_DOUBLE_EQ(streamed.length, 1000.0 / 22050);
    }
}

TEST_F(AudioDecoders, DamagedWaveFilesFail) {
    const SoundBytes pcm(400, 0x40);
    const SoundBytes whole = test::MakeWave(1, 16, 22050, pcm);
    const SoundBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    SoundBytes riff_too_long = test::MakeWave(1, 16, 22050, pcm);
    riff_too_long[4] += 1;
    struct Case {
        const char* what;
        SoundBytes file;
    } cases[] = {
        {"a chunk past the end", test::WaveBuilder().Format(1, 16, 22050).Chunk("data", pcm, 401).Bytes()},
        {"a chunk size near 4 GiB", test::WaveBuilder().Format(1, 16, 22050).Chunk("data", pcm, 0xFFFFFFF0).Bytes()},
        {"the file cut short", cut},
        {"a RIFF size past the end", riff_too_long},
        {"no data chunk", test::WaveBuilder().Format(1, 16, 22050).Bytes()},
        {"data before the format", test::WaveBuilder().Data(pcm).Format(1, 16, 22050).Bytes()},
        {"24 bits", test::WaveBuilder().Format(1, 24, 22050).Data(pcm).Bytes()},
        {"3 channels", test::WaveBuilder().Format(3, 16, 22050).Data(pcm).Bytes()},
        {"rate 0", test::WaveBuilder().Format(1, 16, 0).Data(pcm).Bytes()},
        {"a wrong block alignment", test::WaveBuilder().Format(2, 16, 22050, 3).Data(pcm).Bytes()},
        {"not PCM", test::WaveBuilder().Format(1, 16, 22050, -1, 3).Data(pcm).Bytes()},
        {"a short format chunk", test::WaveBuilder().Chunk("fmt ", {1, 0, 1, 0}).Data(pcm).Bytes()},
        {"less than one frame of data", test::WaveBuilder().Format(2, 16, 22050).Data({1, 2, 3}).Bytes()},
        {"not a RIFF file", SoundBytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"a bare header", SoundBytes{'R', 'I', 'F', 'F'}},
    };
    ASSERT_NE(Wav(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load(Wav(), c.file).ok);
        EXPECT_FALSE(Stream(Wav(), c.file, 256).ok);
    }
}

TEST_F(AudioDecoders, VorbisDecodesWholeAndInChunksToTheSamePcm) {
    ASSERT_NE(Vorbis(), nullptr);
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const int rate = 22050;
        const int frames = rate / 2;
        SoundBytes file = test::EncodeVorbis(test::MakeTone(frames, channels, rate), channels, rate);
        Decoded whole = Load(Vorbis(), file);
        ASSERT_TRUE(whole.ok);
        EXPECT_EQ(whole.format, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16);
        EXPECT_EQ(whole.frequency, rate);
        EXPECT_EQ(whole.pcm.size(), static_cast<std::size_t>(frames * channels * 2));
        // The player's chunk, a tenth of a second, and an odd size that is no whole frame.
        for (int32_t chunk : {rate * channels * 2 / 10, 1001}) {
            Decoded streamed = Stream(Vorbis(), file, chunk);
            ASSERT_TRUE(streamed.ok);
            EXPECT_EQ(streamed.pcm, whole.pcm);
            EXPECT_NEAR(streamed.length, 0.5, 1e-6);
        }
    }
}

TEST_F(AudioDecoders, VorbisRestartAndThreadsShareNothing) {
    ASSERT_NE(Vorbis(), nullptr);
    SoundBytes file = test::EncodeVorbis(test::MakeTone(44100, 2, 44100), 2, 44100);
    Decoded whole = Load(Vorbis(), file);
    ASSERT_TRUE(whole.ok);
    // Two threads at once, each on its own handle, each reading twice with a restart between.
    auto run = [&](SoundBytes* out) {
        int32_t format = 0, frequency = 0;
        double length = 0;
        void* handle = Vorbis()->Open(file.data(), static_cast<int32_t>(file.size()), &format, &frequency, &length);
        if (handle == nullptr) return;
        std::vector<uint8_t> buffer(17640);
        for (int pass = 0; pass < 2; ++pass) {
            out->clear();
            for (int32_t got; (got = Vorbis()->Read(handle, buffer.data(), 17640)) > 0;)
                out->insert(out->end(), buffer.begin(), buffer.begin() + got);
            Vorbis()->Restart(handle);
        }
        Vorbis()->Close(handle);
    };
    SoundBytes first, second;
    std::thread a(run, &first), b(run, &second);
    a.join();
    b.join();
    EXPECT_EQ(first, whole.pcm);
    EXPECT_EQ(second, whole.pcm);
}

TEST_F(AudioDecoders, VorbisRefusesWhatItCannotPlay) {
    ASSERT_NE(Vorbis(), nullptr);
    SoundBytes low = test::EncodeVorbis(test::MakeTone(4000, 1, 22050), 1, 22050, 1);
    SoundBytes high = test::EncodeVorbis(test::MakeTone(4000, 1, 44100), 1, 44100, 2);
    SoundBytes stereo = test::EncodeVorbis(test::MakeTone(4000, 2, 22050), 2, 22050, 3);
    SoundBytes same = test::EncodeVorbis(test::MakeTone(4000, 1, 22050), 1, 22050, 4);
    auto chain = [](SoundBytes a, const SoundBytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Later links that the library cannot open: it refuses the file, and what it kept of such a
    // link must not be lost (the sanitizer build reports it at exit).
    const std::vector<PacketCopy> packets = ReadPackets(same);
    ASSERT_GE(packets.size(), 3u);
    std::vector<PacketCopy> no_channels(packets.begin(), packets.begin() + 3);
    no_channels[0].bytes[11] = 0;
    const SoundBytes not_vorbis = {0x80, 't', 'h', 'e', 'o', 'r', 'a', 3, 2, 1};
    // The last page of a stream of its own (the library reads the last page first).
    const SoundBytes other = WritePackets(packets, 9);
    const char tag[] = "OggS";
    const SoundBytes stray_page(std::find_end(other.begin(), other.end(), tag, tag + 4), other.end());
    struct Case {
        const char* what;
        SoundBytes file;
        bool plays;
    } cases[] = {
        {"a chain of one rate", chain(low, same), true},
        {"a chain of two rates", chain(low, high), false},
        {"a chain of mono and stereo", chain(low, stereo), false},
        {"a chain whose second link ends after its first header", chain(low, WritePackets({packets[0]}, 5)), false},
        {"a chain whose second link has no setup header",
         chain(low, WritePackets({packets[0], packets[1]}, 5)), false},
        {"a chain whose second link has no channels", chain(low, WritePackets(no_channels, 5)), false},
        {"a chain whose second link is not Vorbis", chain(low, WritePackets({{not_vorbis}}, 5)), false},
        {"a chain that ends in a page of a stream no link has", chain(chain(low, same), stray_page), false},
        {"three channels", test::EncodeVorbis(test::MakeTone(4000, 3, 22050), 3, 22050), false},
        {"a wave file", test::MakeWave(1, 16, 22050, SoundBytes(100, 0)), false},
        {"nothing", SoundBytes{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(Vorbis(), c.file).ok, c.plays);
        Decoded streamed = Stream(Vorbis(), c.file, 4096);
        EXPECT_EQ(streamed.ok, c.plays);
        if (c.plays) {
            EXPECT_EQ(streamed.pcm.size(), 8000u * 2);
        }
    }
}

// The library tells the links of a chain apart by the serial numbers of their streams. A stream
// that begins a second time, in its own link or a later one, is taken for part of the earlier
// link and what lies between is lost (serials A, B, A played the first link and the second, not
// the third): refused. So is a link of more streams than real files hold (16), at the beginning
// page past the bound, so that a file of many beginning pages is read no further and holds
// nothing of them.
TEST_F(AudioDecoders, VorbisRefusesCrowdedLinksAndStreamsThatBeginAgain) {
    ASSERT_NE(Vorbis(), nullptr);
    using test::MakeBeginningPages;
    using test::MakeChain;
    const SoundBytes tone = test::EncodeVorbis(test::MakeTone(4000, 1, 22050), 1, 22050, 1);
    const std::vector<PacketCopy> packets = ReadPackets(tone);
    ASSERT_GE(packets.size(), 3u);
    // A link of the tone whose identification page is followed by one of a second Vorbis stream
    // that has no other header: the library plays the first and passes the second by.
    const std::size_t first_page = test::FirstPageSize(tone);
    ASSERT_GT(first_page, 0u);
    const SoundBytes lone_header_file = WritePackets({packets[0]}, 9);
    const SoundBytes lone_header(lone_header_file.begin(),
                                 lone_header_file.begin() + test::FirstPageSize(lone_header_file));
    const SoundBytes with_lone_header = Joined({SoundBytes(tone.begin(), tone.begin() + first_page), lone_header,
                                                SoundBytes(tone.begin() + first_page, tone.end())});
    struct Case {
        const char* what;
        SoundBytes file;
        int frames;  // 0: refused
    } cases[] = {
        {"one link", MakeChain(packets, {1}), 4000},
        {"three links", MakeChain(packets, {1, 2, 3}), 12000},
        {"a link with a second Vorbis stream of one header", with_lone_header, 4000},
        // The library takes the first for the link's sound, and cannot open the link: what it kept
        // of a later link would be lost (the sanitizer build reports it at exit).
        {"a link whose first Vorbis stream has one header", Joined({lone_header, tone}), 0},
        {"a second link whose first Vorbis stream has one header", Joined({MakeChain(packets, {2}), lone_header, tone}),
         0},
        {"a link of 16 streams", Joined({MakeBeginningPages(15, 100), tone}), 4000},
        {"a second link of 16 streams", Joined({tone, MakeBeginningPages(15, 100), MakeChain(packets, {2})}), 8000},
        {"a link of 17 streams", Joined({MakeBeginningPages(16, 100), tone}), 0},
        {"serials A, B, A", MakeChain(packets, {1, 2, 1}), 0},
        {"serials A, A", MakeChain(packets, {1, 1}), 0},
        {"serials A, B, C, B", MakeChain(packets, {1, 2, 3, 2}), 0},
        {"a stream that begins twice in its link", Joined({MakeBeginningPages(1, 7), MakeBeginningPages(1, 7), tone}),
         0},
        {"a link's stream beginning again in the next", Joined({MakeBeginningPages(1, 7), tone,
                                                                MakeBeginningPages(1, 7), MakeChain(packets, {2})}),
         0},
        {"20,000 beginning pages", MakeBeginningPages(20000), 0},
        {"40,000 beginning pages", MakeBeginningPages(40000), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kestrin_test::PeakGrowth growth;
        growth.Start();
        const Decoded whole = Load(Vorbis(), c.file);
        const Decoded streamed = Stream(Vorbis(), c.file, 4096);
        EXPECT_GE(growth.Growth(), 0);
        EXPECT_LT(growth.Growth(), int64_t{16} << 20);
        EXPECT_EQ(whole.ok, c.frames > 0);
        EXPECT_EQ(streamed.ok, c.frames > 0);
        EXPECT_EQ(whole.pcm.size(), std::size_t(c.frames) * 2);
        EXPECT_EQ(streamed.pcm, whole.pcm);
    }
}

// The library keeps every link's headers and tables while the file is open, and libogg holds a
// packet whole until it ends: a chain of more than 64 links, links whose codebooks add up to more
// than 64 real links hold, a link of more than 8 MiB of header packets and a packet of more than
// 1 MiB past its stream's headers (in any stream of a link, however its pages are marked) are
// refused before it reads them, each with the reason logged. A cover picture of a few MiB in the
// comment header still plays, and a refused file is read no further than the bound.
TEST_F(AudioDecoders, VorbisRefusesChainsAndHeadersPastTheirBoundsAndSaysWhy) {
    ASSERT_NE(Vorbis(), nullptr);
    const SoundBytes tone = test::EncodeVorbis(test::MakeTone(4000, 1, 22050), 1, 22050, 1);
    const std::vector<PacketCopy> packets = ReadPackets(tone);
    ASSERT_GE(packets.size(), 3u);
    auto serials = [](int count) {
        std::vector<int> all(std::size_t(count), 0);
        for (int i = 0; i < count; ++i) all[std::size_t(i)] = i + 1;
        return all;
    };
    // Links whose setup headers carry three unused books of 2^16 entries: four links hold under
    // 2^20 entries in all, six more.
    std::vector<PacketCopy> large_books = packets;
    large_books[2].bytes = WithExtraBooks(packets[2].bytes, {3, 16, 1, false});
    auto with_comment = [&](std::size_t bytes) {
        std::vector<PacketCopy> crafted = packets;
        crafted[1].bytes = MakeLargeComment(bytes);
        return WritePackets(crafted, 1);
    };
    const SoundBytes high = test::EncodeVorbis(test::MakeTone(4000, 1, 44100), 1, 44100, 2);
    constexpr int64_t kMiB = int64_t{1} << 20;
    struct Case {
        const char* what;
        SoundBytes file;
        int frames;             // 0: refused
        const char16_t* why;    // the reason logged for a refused file
        int64_t memory;         // the growth of resident memory it may cause, 0: not measured
    } cases[] = {
        {"64 links", MakeChain(packets, serials(64)), 64 * 4000, nullptr, 0},
        {"65 links", MakeChain(packets, serials(65)), 0, u"文件由超过64段连接而成", 0},
        {"2,000 links", MakeChain(packets, serials(2000)), 0, u"文件由超过64段连接而成", 16 * kMiB},
        {"4 links of large codebooks", MakeChain(large_books, serials(4)), 4 * 4000, nullptr, 0},
        {"6 links of large codebooks", MakeChain(large_books, serials(6)), 0, u"各段的码本合计过大", 0},
        {"a cover picture of 6 MiB", with_comment(6 << 20), 4000, nullptr, 0},
        {"a cover picture of 9 MiB", with_comment(9 << 20), 0, u"一段的头数据包超过8MB", 0},
        {"16 setup headers that never end, 96 MiB", MakeUnendedSetups(packets, 16, 96), 0,
         u"一段的头数据包超过8MB", 64 * kMiB},
        {"serials A, B, A", MakeChain(packets, {1, 2, 1}), 0, u"流的序列号再次出现", 0},
        {"an audio packet that never ends, a page past 1 MiB",
         test::MakeUnendedAudioPacket(packets, kMiB + 255 * 255), 0, u"一个音频数据包超过1MB", 2 * kMiB},
        {"an audio packet that never ends, in pages that never say they continue it",
         test::MakeUnendedAudioPacket(packets, kMiB + 255 * 255, false), 0, u"一个音频数据包超过1MB", 2 * kMiB},
        {"a packet past 1 MiB of a stream beside the Vorbis one",
         test::WithSideStreamPacket(tone, 9, kMiB + 255 * 255, false), 0, u"一段中其他流的一个数据包超过1MB", 2 * kMiB},
        {"a stream beside the Vorbis one, its packet under 1 MiB",
         test::WithSideStreamPacket(tone, 9, kMiB - 255 * 255, true), 4000, nullptr, 0},
        {"a link of 17 streams", Joined({test::MakeBeginningPages(16, 100), tone}), 0, u"一段中的流超过16个", 0},
        {"a chain of two rates", Joined({tone, high}), 0, u"各段的采样率或声道数不同", 0},
        {"damaged codebooks", test::BreakVorbisCodebooks(tone), 0, u"Vorbis设置头损坏或码本过大", 0},
        {"a wave file", test::MakeWave(1, 16, 22050, SoundBytes(100, 0)), 0, u"不是Ogg Vorbis文件", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogRecorder log;
        kestrin_test::PeakGrowth growth;
        growth.Start();
        const Decoded streamed = Stream(Vorbis(), c.file, 1 << 16);
        if (c.memory > 0) {
            EXPECT_GE(growth.Growth(), 0);
            EXPECT_LT(growth.Growth(), c.memory);
        }
        EXPECT_EQ(streamed.ok, c.frames > 0);
        EXPECT_EQ(streamed.pcm.size(), std::size_t(c.frames) * 2);
        if (c.why != nullptr) {
            EXPECT_EQ(log.Infos(), std::vector<std::u16string>{u"音频解码器<VorbisOGG>拒绝了文件：" + std::u16string(c.why)});
        } else {
            EXPECT_TRUE(log.Infos().empty());
        }
        EXPECT_EQ(Load(Vorbis(), c.file).ok, c.frames > 0 && c.frames <= 60 * 22050);
    }
}

// Damaged codebooks in the setup header, one at a time. A codebook whose codeword lengths do not
// fill the code tree exactly cannot be built; the library then empties it and, asked again,
// decodes with it and divides by its zero dimensions. A codebook of zero dimensions that a
// residue reads vectors from does the same. Both are refused when the file opens, also in a later
// link of a chain. A codebook that only a floor reads (as scalars) may have zero dimensions: the
// file plays as before.
TEST_F(AudioDecoders, VorbisRefusesCodebooksThatDecodingWouldDivideBy) {
    ASSERT_NE(Vorbis(), nullptr);
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const SoundBytes file = test::EncodeVorbis(test::MakeTone(8000, channels, 22050), channels, 22050);
        const Decoded good = Load(Vorbis(), file);
        ASSERT_TRUE(good.ok);
        const std::vector<PacketCopy> packets = ReadPackets(file);
        ASSERT_GT(packets.size(), 3u);
        ASSERT_EQ(WritePackets(packets, 1), file);
        const std::vector<CodebookFields> books = FindCodebookFields(packets[2].bytes);
        ASSERT_GT(books.size(), 4u);
        struct Case {
            std::string what;
            std::vector<PacketCopy> packets;
            bool may_play;
        };
        std::vector<Case> cases;
        for (std::size_t book = 0; book < books.size(); ++book) {
            Case flat{"codebook " + std::to_string(book) + " of zero dimensions", packets, true};
            ClearBits(flat.packets[2].bytes, books[book].dimensions, 16);
            cases.push_back(flat);
            if (books[book].first_length != 0) {
                Case tree{"codebook " + std::to_string(book) + " with a codeword a bit longer or shorter", packets,
                          false};
                FlipBit(tree.packets[2].bytes, books[book].first_length);
                cases.push_back(tree);
            }
        }
        int refused = 0;
        int played = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const SoundBytes bad = WritePackets(c.packets, 1);
            const Decoded whole = Load(Vorbis(), bad);
            const Decoded streamed = Stream(Vorbis(), bad, 4096);
            EXPECT_EQ(whole.ok, streamed.ok);
            if (whole.ok) {
                ++played;
                EXPECT_TRUE(c.may_play);
                EXPECT_EQ(whole.pcm, good.pcm);
                EXPECT_EQ(streamed.pcm, good.pcm);
                continue;
            }
            ++refused;
            SoundBytes chain = file;
            const SoundBytes second = WritePackets(c.packets, 2);
            chain.insert(chain.end(), second.begin(), second.end());
            EXPECT_FALSE(Load(Vorbis(), chain).ok);
            EXPECT_FALSE(Stream(Vorbis(), chain, 4096).ok);
        }
        // Some codebooks of each kind were damaged, and zero dimensions were not refused blindly.
        EXPECT_GT(cases.size(), books.size() + 2);
        EXPECT_GT(refused, int(cases.size() - books.size()));
        EXPECT_GT(played, 0);
    }
}

// Codebooks far larger than encoders write: the library builds each on the stack (a book of 2^20
// entries overflows it) and keeps their tables while the file is open. Books up to 2^16 entries,
// 2^18 entries in all and 2^20 unpacked vector values are taken.
TEST_F(AudioDecoders, VorbisRefusesCodebooksLargerThanEncodersWrite) {
    ASSERT_NE(Vorbis(), nullptr);
    const SoundBytes file = test::EncodeVorbis(test::MakeTone(8000, 1, 22050), 1, 22050);
    const Decoded good = Load(Vorbis(), file);
    ASSERT_TRUE(good.ok);
    const std::vector<PacketCopy> packets = ReadPackets(file);
    ASSERT_GT(packets.size(), 3u);
    struct Case {
        const char* what;
        ExtraBooks books;
        bool plays;
    } cases[] = {
        {"a book of 2^16 entries", {1, 16, 1, false}, true},
        {"a book of 2^17 entries", {1, 17, 1, false}, false},
        {"a book of 2^20 entries", {1, 20, 1, false}, false},
        {"three books of 2^16 entries", {3, 16, 1, false}, true},
        {"five books of 2^16 entries", {5, 16, 1, false}, false},
        {"200 books of 2^17 entries", {200, 17, 1, false}, false},
        {"nearly 2^20 vector values", {1, 12, 240, true}, true},
        {"2^23 vector values", {1, 12, 2048, true}, false},
        {"32 books of 2^23 vector values", {32, 12, 2047, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PacketCopy> crafted = packets;
        crafted[2].bytes = WithExtraBooks(packets[2].bytes, c.books);
        const SoundBytes bad = WritePackets(crafted, 1);
        const Decoded whole = Load(Vorbis(), bad);
        const Decoded streamed = Stream(Vorbis(), bad, 4096);
        EXPECT_EQ(whole.ok, c.plays);
        EXPECT_EQ(streamed.ok, c.plays);
        // The added books are never used: what plays is the sound itself.
        if (c.plays) {
            EXPECT_EQ(whole.pcm, good.pcm);
            EXPECT_EQ(streamed.pcm, good.pcm);
        }
    }
}

// A small file of many tiny packets decodes to far more than it holds. Decoded whole it may hold a
// minute at its own rate; streamed, it plays whole.
TEST_F(AudioDecoders, VorbisDecodedWholeHoldsAMinuteAtMost) {
    ASSERT_NE(Vorbis(), nullptr);
    const int rate = 22050;
    struct Case {
        int seconds;
        bool whole;
    } cases[] = {{59, true}, {61, false}, {600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const SoundBytes file = test::MakeTinyPacketSilence(int64_t{c.seconds} * rate, rate);
        const Decoded streamed = Stream(Vorbis(), file, rate / 5);
        ASSERT_TRUE(streamed.ok);
        EXPECT_GT(streamed.pcm.size(), std::size_t(c.seconds - 1) * rate * 2);
        EXPECT_LT(file.size() * 100, streamed.pcm.size());
        const Decoded whole = Load(Vorbis(), file);
        EXPECT_EQ(whole.ok, c.whole);
        if (c.whole) {
            EXPECT_EQ(whole.pcm, streamed.pcm);
        }
    }
}

TEST_F(AudioDecoders, TruncatedVorbisNeverCrashes) {
    ASSERT_NE(Vorbis(), nullptr);
    SoundBytes file = test::EncodeVorbis(test::MakeTone(11025, 1, 11025), 1, 11025);
    Decoded full = Load(Vorbis(), file);
    ASSERT_TRUE(full.ok);
    for (std::size_t cut = 0; cut < file.size(); cut += 97) {
        SCOPED_TRACE(cut);
        // The cut copy lives in a block of exactly its size, so a read past it is caught.
        SoundBytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        Decoded whole = Load(Vorbis(), part);
        Decoded streamed = Stream(Vorbis(), part, 2205 * 2);
        EXPECT_EQ(whole.ok, streamed.ok && !streamed.pcm.empty());
        EXPECT_LE(whole.pcm.size(), full.pcm.size());
        if (whole.ok) {
            EXPECT_EQ(streamed.pcm, whole.pcm);
        }
    }
}

}  // namespace
