// Runs the sounddump tool from the build's bin folder on sounds made in code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/SoundFixtures.h"
#include "support/TempFolder.h"
#include "support/ToolRunner.h"

namespace {

using qel::test::SoundBytes;

class SounddumpTest : public ::testing::Test {
protected:
    // before: shell commands to run first, each followed by "&&".
    kestrin_test::ProgramEnd Run(const std::string& arguments, const std::string& before = "") {
        return kestrin_test::RunShell(before + kestrin_test::ToolRunner::Tool("sounddump") + " " + arguments,
                                      temp.Path() / "err.txt");
    }
    std::string Path(const std::string& name) const { return "'" + (temp.Path() / name).string() + "'"; }
    std::string Errors() const {
        std::ifstream in(temp.Path() / "err.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Write(const std::string& name, const SoundBytes& bytes) { temp.WriteBytes(name, bytes); }

    kestrin_test::TempFolder temp;
};

TEST_F(SounddumpTest, WaveComesBackAsTheSameWaveBothWays) {
    SoundBytes pcm = qel::test::SamplesToBytes(qel::test::MakeTone(3001, 2, 32000));
    SoundBytes wave = qel::test::MakeWave(2, 16, 32000, pcm);
    Write("in.wav", wave);
    for (const char* mode : {"", " --stream"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Run(Path("in.wav") + " " + Path("out.wav") + mode), 0);
        EXPECT_EQ(temp.ReadBytes("out.wav"), wave);
    }
}

TEST_F(SounddumpTest, OggFromAnArchiveDecodesAlikeWholeAndStreamed) {
    SoundBytes ogg = qel::test::EncodeVorbis(qel::test::MakeTone(11025, 1, 11025), 1, 11025);
    Write("Data/BGM/Song.ogg", ogg);
    ASSERT_EQ(Run(Path("Data") + ":BGM\\\\song.OGG " + Path("whole.wav")), 0);
    ASSERT_EQ(Run(Path("Data/BGM/Song.ogg") + " " + Path("streamed.wav") + " --stream"), 0);
    SoundBytes whole = temp.ReadBytes("whole.wav");
    EXPECT_EQ(whole, temp.ReadBytes("streamed.wav"));
    SoundBytes expected_header = qel::test::MakeWave(1, 16, 11025, SoundBytes(11025 * 2));
    ASSERT_EQ(whole.size(), expected_header.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 44, expected_header.begin()));
}

TEST_F(SounddumpTest, MissingDamagedAndUnsupportedFilesFail) {
    SoundBytes ogg = qel::test::EncodeVorbis(qel::test::MakeTone(4000, 1, 22050), 1, 22050);
    Write("cut.ogg", SoundBytes(ogg.begin(), ogg.begin() + 30));
    Write("bad.wav", qel::test::WaveBuilder().Format(1, 24, 22050).Data(SoundBytes(30, 1)).Bytes());
    Write("song.mp3", ogg);
    Write("Data/x.wav", qel::test::MakeWave(1, 8, 8000, SoundBytes(8, 1)));
    const char* inputs[] = {"missing.ogg", "cut.ogg", "bad.wav", "song.mp3"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        for (const char* mode : {"", " --stream"}) {
            EXPECT_EQ(Run(Path(input) + " " + Path("out.wav") + mode), 1);
            EXPECT_NE(Errors().find("sounddump:"), std::string::npos);
        }
    }
    EXPECT_EQ(Run(Path("Data") + ":missing.wav " + Path("out.wav")), 1);
    EXPECT_EQ(Run(Path("Data") + ":..\\\\x.wav " + Path("out.wav")), 1);
    EXPECT_EQ(Run(Path("in.wav")), 2);
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "out.wav"));
}

// The file is held once, as the file system or the archive gave it: 64 MiB of a file (no Ogg, so
// refused as damaged once read) are taken by a tool that may hold no more than 40 MiB of data
// beside them (the sanitizers' shadow memory needs more, so there the limit is left out).
TEST_F(SounddumpTest, HoldsTheFileOnce) {
    constexpr size_t kSize = size_t(64) << 20;
    Write("Data/big.ogg", SoundBytes(kSize));
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit;
#else
    const std::string limit = "ulimit -d " + std::to_string((kSize >> 10) + (40 << 10)) + " && ";
#endif
    for (const std::string& input : {Path("Data/big.ogg"), Path("Data") + ":big.ogg"}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(Run(input + " " + Path("out.wav"), limit), 1);
        EXPECT_NE(Errors().find("is damaged"), std::string::npos) << Errors();
    }
}

}  // namespace
