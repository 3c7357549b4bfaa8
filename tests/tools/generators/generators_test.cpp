// Runs picgen, soundgen and moviegen on descriptions written by the test and reads what they make
// back through libpng and the program's own sound and movie dumps.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "support/TempFolder.h"
#include "support/ToolRunner.h"
#include "tools/genlib/Description.h"
#include "tools/genlib/PngFile.h"
#include "tools/genlib/SoundSynth.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture giving each test a fresh temporary folder and a tool runner that works in it.
class GeneratorsTest : public ::testing::Test {
protected:
    // Reads the whole file from the temporary folder into a string; a file that cannot be opened
    // yields an empty string.
    std::string Text(const std::string& name) const {
        std::ifstream in(temp.Path() / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Reads a little-endian 32-bit value at offset at; for example the bytes 44 AC 00 00 give 0x44
    // + 0xAC * 256 = 44100. The top byte is widened before the shift by 24 so a byte of 0x80 or
    // more does not shift into the sign of an int. Callers check the size first; nothing here
    // checks bounds.
    static uint32_t U32(const Bytes& bytes, size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    }

    // tool is initialised from temp, and members are initialised in declaration order, so temp has
    // to stay declared before tool.
    kestrin_test::TempFolder temp;
    kestrin_test::ToolRunner tool{temp};
};

TEST_F(GeneratorsTest, PicgenDrawsTheSameBytesEveryRun) {
    temp.WriteFile("frame.txt",
                   "# a message-box frame\n"
                   "size 48 32\n"
                   "fill #00000000\n"
                   "rect 0 0 48 32 linear 0 0 0 32 #FFFFFFE0 #C0C8D8E0 radius 10 soft 2\n"
                   "rect 0 0 48 32 #203050 radius 10 line 2\n"
                   "ellipse 24 16 6 6 radial 24 16 6 #FF0000 #FF000000 soft 4\n"
                   "polygon #00FF00 4 28 10 20 16 28\n"
                   "text 24 2 1 #000000 \"OK\" align center\n");
    // Two separate runs on the same description; their PNG files must match byte for byte.
    ASSERT_EQ(tool.Run("picgen", tool.Quoted("frame.txt") + " " + tool.Quoted("a.png")), 0);
    ASSERT_EQ(tool.Run("picgen", tool.Quoted("frame.txt") + " " + tool.Quoted("b.png")), 0);
    EXPECT_EQ(temp.ReadBytes("a.png"), temp.ReadBytes("b.png"));
    gen::Image image;
    std::string error;
    // ReadPng returns false and puts the reason in error when the file cannot be read.
    ASSERT_TRUE(gen::ReadPng((temp.Path() / "a.png").string(), image, error)) << error;
    ASSERT_EQ(image.width, 48);
    ASSERT_EQ(image.height, 32);
    auto pixel = [&image](int x, int y) {
        // Pixels are RGBA rows of 48, so pixel (24, 16) starts at byte (16 * 48 + 24) * 4 = 3168.
        const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 48 + x) * 4];
        return Bytes(p, p + 4);
    };
    EXPECT_EQ(pixel(0, 0)[3], 0);                            // outside the rounded corner
    EXPECT_EQ(pixel(24, 1), (Bytes{0x20, 0x30, 0x50, 255}));  // on the frame's line
    EXPECT_GT(pixel(24, 16)[0], pixel(24, 16)[1] + 100);      // the red glow's centre
    // The polygon's corners are (4,28), (10,20) and (16,28), so (10,26) lies inside, 2 above its
    // base; it is drawn after both rects and covers them.
    EXPECT_EQ(pixel(10, 26), (Bytes{0, 255, 0, 255}));        // inside the triangle
}

TEST_F(GeneratorsTest, PicgenWritesTheAskedLayoutAndRefusesBadLines) {
    temp.WriteFile("ramp.txt", "size 256 2\nformat grey\nfill linear 0 0 256 0 #000000 #FFFFFF\n");
    ASSERT_EQ(tool.Run("picgen", tool.Quoted("ramp.txt") + " " + tool.Quoted("ramp.png")), 0);
    Bytes png = temp.ReadBytes("ramp.png");
    // Byte 25 is read below: the 8-byte signature, 4-byte chunk length and 4-byte IHDR type put
    // width at 16, height at 20, bit depth at 24 and colour type at 25.
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[25], 0);  // PNG colour type 0: grey
    gen::Image image;
    std::string error;
    // Even for a grey file ReadPng hands back four bytes per pixel, so the loop reads the first
    // byte of column x at x * 4; the columns checked are 0, 51, 102, 153, 204 and 255.
    ASSERT_TRUE(gen::ReadPng((temp.Path() / "ramp.png").string(), image, error)) << error;
    // A grey ramp for the mask transitions: every step from black to white.
    for (int x = 0; x < 256; x += 51) EXPECT_EQ(image.pixels[static_cast<size_t>(x) * 4], x);

    // Each pair is a description and the message text expected after the file name; the number
    // between colons is the line that fails.
    const char* bad[][2] = {{"fill #000000\n", ":1: fill: the picture needs its size first"},
                            {"size 8 8\nrect 0 0 4 4 #12345\n", ":2: rect: paint must be a colour"},
                            {"size 8 8\nellipse 1 1 2 2 #000000 blur 3\n", ":2: ellipse: unknown setting \"blur\""},
                            {"size 0 8\n", ":1: size: width must be"},
                            {"size 8 8\nspiral 1\n", ":2: spiral: unknown command"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c[0]);
        temp.WriteFile("bad.txt", c[0]);
        // Status 1 is how picgen reports a bad description.
        EXPECT_EQ(tool.Run("picgen", tool.Quoted("bad.txt") + " " + tool.Quoted("bad.png")), 1);
        EXPECT_NE(tool.Errors().find(std::string("bad.txt") + c[1]), std::string::npos) << tool.Errors();
        // A failed run must leave no picture behind, checked under the same name each time.
        EXPECT_FALSE(std::filesystem::exists(temp.Path() / "bad.png"));
    }
}

TEST_F(GeneratorsTest, SoundgenFileDecodesToItsLengthAndRate) {
    struct Case {
        const char* description;
        uint32_t channels, rate, frames;
    } cases[] = {
        {"rate 22050\nchannels 2\nlength 1.5\nloop yes\ninstrument pad triangle attack 0.05 release 0.4\n"
         "repeat 3 0.5\nnote 0 0.45 C4 pad pan -0.5\nnote 0.25 0.45 E4 pad pan 0.5\nend\n",
         2, 22050, 33075},
        // Without a length the sound lasts until its last event has died away.
        {"rate 44100\nclick 0\nchime 0.1 A5 length 0.9\n", 1, 44100, 44100},
        {"rate 16000\nsyllable 0 0.2 220 a\nsyllable 0.2 0.25 200 o gain 0.8\n", 1, 16000, 7200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        temp.WriteFile("sound.txt", c.description);
        ASSERT_EQ(tool.Run("soundgen", tool.Quoted("sound.txt") + " " + tool.Quoted("sound.ogg")), 0);
        // sounddump decodes the Ogg file to a WAV file whose header is read below.
        ASSERT_EQ(tool.Run("sounddump", tool.Quoted("sound.ogg") + " " + tool.Quoted("sound.wav")), 0);
        Bytes wave = temp.ReadBytes("sound.wav");
        // The offsets below follow the canonical 44-byte WAV header, with the data chunk right
        // after the format chunk.
        ASSERT_GE(wave.size(), 44u);
        // Offset 22 is the low byte of the channel count and offset 24 the sample rate.
        EXPECT_EQ(wave[22], c.channels);
        EXPECT_EQ(U32(wave, 24), c.rate);
        // Offset 40 is the data size in bytes at 16-bit samples; the first case gives 33075 * 2 *
        // 2 = 132300.
        EXPECT_EQ(U32(wave, 40), c.frames * c.channels * 2);
    }
}

// A data script's length fields become the whole minutes and seconds of the sounds the build made;
// a field that names no readable sound below the folder fails the conversion.
TEST_F(GeneratorsTest, TextconvFillsLengthFieldsFromTheSoundsItNames) {
    std::filesystem::create_directories(temp.Path() / "BGM");
    // 75.9 s is expected as 1 minute 15 seconds with the fraction dropped; the 0.4 s sound below
    // becomes 0, 0.
    temp.WriteFile("BGM/long.txt", "rate 8000\nlength 75.9\nclick 0\n");
    temp.WriteFile("BGM/short.txt", "rate 11025\nlength 0.4\nclick 0\n");
    for (const char* name : {"long", "short"}) {
        const std::string sound = std::string("BGM/") + name;
        ASSERT_EQ(tool.Run("soundgen", tool.Quoted(sound + ".txt") + " " + tool.Quoted(sound + ".ogg")), 0);
    }
    // The second line also has a field outside any call, which is replaced just the same.
    temp.WriteFile("table.in",
                   "SetMusic(\"A\", ${length BGM/long.ogg}, \"\xE5\xBF\x83\");\n"
                   "SetMusic(\"B\", ${length BGM/short.ogg}, \"B\"); ${length BGM/short.ogg}\n");
    const std::string folder = tool.Quoted(".");
    // --lengths names the folder that the paths inside the fields are read from.
    ASSERT_EQ(tool.Run("textconv", tool.Quoted("table.in") + " " + tool.Quoted("table.CPP") + " --lengths " + folder), 0);
    const std::u16string expected = u"SetMusic(\"A\", 1, 15, \"\u5FC3\");\nSetMusic(\"B\", 0, 0, \"B\"); 0, 0\n";
    Bytes written = temp.ReadBytes("table.CPP");
    // The output is UTF-16 with a byte-order mark: 2 bytes for the mark and 2 per unit. The
    // non-ASCII bytes of the input are expected as a single unit.
    ASSERT_EQ(written.size(), 2 + expected.size() * 2);
    // FF FE is the little-endian byte-order mark.
    EXPECT_EQ(written[0], 0xFF);
    EXPECT_EQ(written[1], 0xFE);
    std::u16string units;
    // Rebuilds the text units from byte pairs, low byte first.
    for (size_t i = 2; i + 1 < written.size(); i += 2) units.push_back(char16_t(written[i] | written[i + 1] << 8));
    EXPECT_TRUE(units == expected);

    // These are, in order: a missing sound, a description rather than a sound, a field cut by a
    // line break, a path climbing out with .., and an absolute path. Each makes textconv exit with
    // 1.
    for (const char* text : {"${length BGM/none.ogg}\n", "${length BGM/long.txt}\n", "${length BGM/long.ogg\n}\n",
                             "${length ../BGM/long.ogg}\n", "${length /BGM/long.ogg}\n"}) {
        SCOPED_TRACE(text);
        temp.WriteFile("bad.in", text);
        EXPECT_EQ(tool.Run("textconv", tool.Quoted("bad.in") + " " + tool.Quoted("bad.CPP") + " --lengths " + folder), 1);
    }
    // Without the option the fields stay as they are.
    temp.WriteFile("plain.in", "${length BGM/none.ogg}");
    ASSERT_EQ(tool.Run("textconv", tool.Quoted("plain.in") + " " + tool.Quoted("plain.CPP")), 0);
    // The 22 characters of the field, with no newline in the input, come out unchanged: 2 + 44 =
    // 46 bytes.
    EXPECT_EQ(temp.ReadBytes("plain.CPP").size(), 2 + 22 * 2u);
}

TEST_F(GeneratorsTest, LoopingMusicJoinsItsEndToItsStart) {
    // A held note across the loop point, and one whose release passes the end.
    gen::Description description;
    std::string error;
    // With attack 0, decay 0 and sustain 1 the organ plays at a steady level; the first note spans
    // the whole second, so it crosses the loop point.
    ASSERT_TRUE(description.Parse("rate 8000\nlength 1\nloop yes\ngain 0.4\ninstrument organ sine attack 0 decay 0 sustain 1 release 0.3\n"
                                  "note 0 1 200 organ\nnote 0.5 0.4 300 organ\n",
                                  "loop.txt", error))
        << error;
    gen::SoundSynth synth;
    // Load is where the description's events are checked; the error cases below parse without
    // complaint and fail here.
    ASSERT_TRUE(synth.Load(description, error)) << error;
    std::vector<float> samples = synth.Render();
    // 1 s at 8000 Hz is 8000 mono samples.
    ASSERT_EQ(samples.size(), 8000u);
    // The step from the last sample to the first is no larger than the steps inside the sound.
    float largest = 0;
    // Finds the largest step between neighbouring samples, to compare with the step across the
    // loop point.
    for (size_t i = 1; i < samples.size(); ++i) largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
    EXPECT_LE(std::abs(samples.front() - samples.back()), largest);
    // The release of the second note is carried round to the start: the start is not the plain
    // 200 Hz sine alone.
    EXPECT_GT(std::abs(samples[433] - 0.4 * std::sin(2 * M_PI * 200 * 433 / 8000.0)), 0.05);

    // Each entry is a description that parses but does not load, with the text expected in the
    // error.
    const char* bad[][2] = {{"loop yes\n", "a looping sound needs a length"},
                            {"note 0 1 C4 piano\n", ":1: note: no instrument \"piano\" above"},
                            {"instrument p sine\nnote 0 1 H4 p\n", ":2: note: bad pitch \"H4\""},
                            {"repeat 2 1\nclick 0\n", "a repeat has no end"},
                            {"end\n", ":1: end: no repeat to end"}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c[0]);
        // A fresh synth for each case, so no earlier load can affect the result.
        gen::SoundSynth failing;
        ASSERT_TRUE(description.Parse(c[0], "bad.txt", error));
        EXPECT_FALSE(failing.Load(description, error));
        EXPECT_NE(error.find(c[1]), std::string::npos) << error;
    }
}

TEST_F(GeneratorsTest, MoviegenPlaysThroughMoviedumpWithItsTrackBeside) {
    // The movie's sound: 2 s at 22050 Hz and mono, since no channels line is given.
    temp.WriteFile("track.txt", "rate 22050\nlength 2\nchime 0 C5\n");
    temp.WriteFile("logo.txt",
                   "size 160 96\nfps 24\nlength 2\nbitrate 200000\nkeyframe 32\n"
                   "background linear 0 0 0 96 #101830 #304060\n"
                   "shape ellipse 30 30 #FFD070 from 20 80 to 140 20 soft 6\n"
                   "shape rect 40 10 #FFFFFF80 from 80 80 radius 4 during 1 2\n"
                   "title \"LOGO\" 3 #FFFFFF fadein 0.2 1 fadeout 1.6 2\n"
                   "sound track.txt\n");
    ASSERT_EQ(tool.Run("moviegen", tool.Quoted("logo.txt") + " " + tool.Quoted("logo.ogv")), 0);
    // moviedump's standard output goes to dump.txt, which holds its summary line.
    ASSERT_EQ(tool.Run("moviedump", tool.Quoted("logo.ogv") + " " + tool.Quoted("frames"), "dump.txt"), 0);
    // 2 s at 24 fps is 48 frames.
    EXPECT_NE(Text("dump.txt").find("frames 48 size 160x96 fps 24"), std::string::npos) << Text("dump.txt");
    // moviegen writes the sound as logo.ogg beside logo.ogv.
    ASSERT_EQ(tool.Run("sounddump", tool.Quoted("logo.ogg") + " " + tool.Quoted("logo.wav")), 0);
    // 22050 Hz * 2 s = 44100 frames at 2 bytes each, which is 88200 bytes of data.
    EXPECT_EQ(U32(temp.ReadBytes("logo.wav"), 40), 44100u * 2);

    temp.WriteFile("odd.txt", "size 161 96\nlength 1\n");
    EXPECT_EQ(tool.Run("moviegen", tool.Quoted("odd.txt") + " " + tool.Quoted("odd.ogv")), 1);
    EXPECT_NE(tool.Errors().find("odd.txt:1: size: width and height must be even"), std::string::npos) << tool.Errors();
    // A movie description without a length must fail and leave no movie file.
    temp.WriteFile("short.txt", "size 32 32\n");
    EXPECT_EQ(tool.Run("moviegen", tool.Quoted("short.txt") + " " + tool.Quoted("short.ogv")), 1);
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "short.ogv"));
}

}  // namespace
