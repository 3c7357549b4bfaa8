// The whole mix heard through OpenAL's wave writer: music, both effect channels, a voice and a
// system sound, each a tone of its own pitch, found by frequency in the captured file while they
// should sound and missing once they were stopped.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "story/GameUnitFixture.h"
#include "story/StoryAudioFixture.h"

namespace {

using namespace story_test;

constexpr double kMusicHz = 300, kEffect0Hz = 500, kEffect1Hz = 700, kVoiceHz = 900, kSystemHz = 1100;
constexpr double kSilentHz = 1300;

uint32_t ReadU32(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The captured mix as mono samples from -1 to 1.
struct Capture {
    int rate = 0;
    std::vector<float> samples;

    bool Load(const Bytes& file) {
        int channels = 0, bits = 0;
        for (size_t at = 12; at + 8 <= file.size();) {
            std::string id(file.begin() + long(at), file.begin() + long(at) + 4);
            size_t size = ReadU32(file, at + 4);
            size_t body = at + 8;
            if (id == "fmt " && body + 16 <= file.size()) {
                channels = file[body + 2] | file[body + 3] << 8;
                rate = int(ReadU32(file, body + 4));
                bits = file[body + 14] | file[body + 15] << 8;
            } else if (id == "data") {
                // The writer may not have fixed the size up: take what is there.
                size_t end = std::min(file.size(), body + size);
                if (channels < 1 || bits != 16) return false;
                size_t frame = size_t(channels) * 2;
                for (size_t p = body; p + frame <= end; p += frame) {
                    float sum = 0;
                    for (int c = 0; c < channels; ++c)
                        sum += float(int16_t(file[p + 2 * c] | file[p + 2 * c + 1] << 8)) / 32768.0f;
                    samples.push_back(sum / float(channels));
                }
                return rate > 0;
            }
            at = body + size + (size & 1);
        }
        return false;
    }
    // The amplitude of that frequency between the two times (seconds from the capture's start): the
    // mean over tenths of a second, in which every tone of the test has whole periods. Each tenth is
    // measured apart, so that a looping sound whose restart shifts its phase still counts in full,
    // and a sound heard in only part of the span counts for that part.
    double Amplitude(double hertz, double from, double to) const {
        const size_t block = size_t(rate / 10);
        size_t first = size_t(from * rate), last = std::min(samples.size(), size_t(to * rate));
        if (block == 0 || last < first + block) return -1.0;
        double sum = 0;
        int blocks = 0;
        for (size_t start = first; start + block <= last; start += block, ++blocks) {
            double re = 0, im = 0;
            for (size_t i = start; i < start + block; ++i) {
                double phase = 2.0 * M_PI * hertz * double(i) / rate;
                re += samples[i] * std::cos(phase);
                im += samples[i] * std::sin(phase);
            }
            sum += 2.0 * std::sqrt(re * re + im * im) / double(block);
        }
        return sum / blocks;
    }
};

// The device's own clock: how much of the mix it has rendered, in seconds. A change made now is
// heard from there on in the captured file, however far the writer's thread lags behind or how
// long opening took, which a wall clock cannot say on a busy machine.
class DeviceClock {
public:
    bool Open() {
        if (qel::ALC.alcGetCurrentContext == nullptr || qel::ALC.alcGetProcAddress == nullptr) return false;
        device_ = qel::ALC.alcGetContextsDevice(qel::ALC.alcGetCurrentContext());
        if (device_ == nullptr || !qel::ALC.alcIsExtensionPresent(device_, "ALC_SOFT_device_clock")) return false;
        query_ = reinterpret_cast<Query>(qel::ALC.alcGetProcAddress(device_, "alcGetInteger64vSOFT"));
        return query_ != nullptr;
    }
    double Seconds() const {
        constexpr qel::ALCenum kDeviceClock = 0x1600;  // in nanoseconds
        int64_t nanoseconds = 0;
        query_(device_, kDeviceClock, 1, &nanoseconds);
        return double(nanoseconds) / 1e9;
    }

private:
    using Query = void (*)(ALCdevice*, qel::ALCenum, qel::ALCsizei, int64_t*);
    ALCdevice* device_ = nullptr;
    Query query_ = nullptr;
};

// A story fixture (Base) whose OpenAL, opened by the test, writes the mix into a wave file.
template <class Base>
class CapturedMix : public WithStoryAudio<Base> {
protected:
    CapturedMix() { this->open_audio_ = false; }
    void SetUp() override {
        WithStoryAudio<Base>::SetUp();
        for (const char* name : {"ALSOFT_CONF", "ALSOFT_DRIVERS"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        wave_ = this->folder_.Path() / "mix.wav";
        this->folder_.WriteFile("alsoft.conf", "[general]\ndrivers=wave\nsample-type=int16\nfrequency=44100\n"
                                               "[wave]\nfile=" + wave_.string() + "\n");
        setenv("ALSOFT_CONF", (this->folder_.Path() / "alsoft.conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    void TearDown() override {
        WithStoryAudio<Base>::TearDown();
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

    std::filesystem::path wave_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

using StoryAudioMix = CapturedMix<StoryTest>;

TEST_F(StoryAudioMix, EverySoundIsHeardAndStoppedOnesFallSilent) {
    WriteArchive("Voice.KAR", ArchiveFiles().Add(u"line.ogg", Tone(kVoiceHz, 4.0, 0.15)));
    OpenGame({}, ArchiveFiles()
                     .Add(u"BGM\\theme.ogg", Tone(kMusicHz, 4.0, 0.15))
                     .Add(u"SE\\humL.ogg", Tone(kEffect0Hz, 1.0, 0.15))
                     .Add(u"SE\\bell.ogg", Tone(kEffect1Hz, 4.0, 0.15))
                     .Add(u"SystemSE\\sysse01.ogg", Tone(kSystemHz, 4.0, 0.15)));
    avg::ConfigGlobals.audio = {1000, 1000, 1000, {}, false, false};
    ASSERT_TRUE(qel::InitOpenAL(nullptr, nullptr));
    DeviceClock clock;
    ASSERT_TRUE(clock.Open()) << "the wave writer has no device clock";
    avg::InitGameData();

    // Each sound is heard from before the clock is read after its start, and until after the
    // clock is read before its stop.
    avg::PlayMusic(u"theme", true);
    avg::PlaySoundEffect(0, u"humL");  // loops past its one second
    avg::PlaySoundEffect(1, u"bell");
    avg::PlayVoice(u"line");
    avg::PlaySystemSound(avg::SystemSoundStart, true);
    double started = clock.Seconds();
    PauseFor(1500);
    double stopping = clock.Seconds();
    avg::StopMusic();
    avg::StopVoice();
    double stopped = clock.Seconds();
    PauseFor(1000);
    double ended = clock.Seconds();
    avg::FreeGameData();
    qel::CloseOpenAL();  // the writer completes the file as the device closes

    Capture capture;
    ASSERT_TRUE(capture.Load(folder_.ReadBytes("mix.wav")));
    ASSERT_GT(capture.samples.size(), size_t(capture.rate * 2));
    struct Case {
        double hertz;
        bool after_stop;  // still heard after the music and the voice were stopped
    } cases[] = {{kMusicHz, false}, {kEffect0Hz, true}, {kEffect1Hz, true}, {kVoiceHz, false}, {kSystemHz, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hertz);
        EXPECT_GT(capture.Amplitude(c.hertz, started + 0.3, stopping - 0.2), 0.03);
        double after = capture.Amplitude(c.hertz, stopped + 0.3, ended - 0.2);
        if (c.after_stop) {
            EXPECT_GT(after, 0.03);
        } else {
            EXPECT_LT(after, 0.005);
        }
    }
    EXPECT_LT(capture.Amplitude(kSilentHz, started + 0.3, stopping - 0.2), 0.005);
}

class GameUnitMix : public CapturedMix<GameUnitTest> {
protected:
    // The story with a piece and a looping effect, each a tone of its own, and the mix's device
    // clock; false when OpenAL does not open or the writer has no clock.
    bool StartWithTones(const std::u16string& script, DeviceClock& clock) {
        Start({{u"a", script}}, {},
              ArchiveFiles()
                  .Add(u"BGM\\theme.ogg", Tone(kMusicHz, 4.0, 0.15))
                  .Add(u"SE\\humL.ogg", Tone(kEffect0Hz, 1.0, 0.15)));
        avg::ConfigGlobals.audio = {1000, 1000, 1000, {}, false, false};
        return qel::InitOpenAL(nullptr, nullptr) && clock.Open();
    }
    // What stands now is left for a second and a half: the piece and the loop are heard meanwhile.
    void ExpectBothTonesWhileItStands(DeviceClock& clock) {
        const double standing = clock.Seconds();
        PauseFor(1500);
        const double taken = clock.Seconds();
        flow_.reset();
        avg::SkipMode = false;
        avg::FreeGameData();
        qel::CloseOpenAL();  // the writer completes the file as the device closes

        Capture capture;
        ASSERT_TRUE(capture.Load(folder_.ReadBytes("mix.wav")));
        for (double hertz : {kMusicHz, kEffect0Hz}) {
            SCOPED_TRACE(hertz);
            EXPECT_GT(capture.Amplitude(hertz, standing + 0.3, taken - 0.2), 0.03);
        }
    }
};

// A skip held by the control key passes a piece and a looping effect: the scene stays silent
// while it runs, and both are heard from the moment the key is released.
TEST_F(GameUnitMix, WhatASkipPassedIsHeardOnceTheSkipEnds) {
    DeviceClock clock;
    ASSERT_TRUE(StartWithTones(u"func main() { MSG(\"a\"); MUS_STA(\"theme\"); SE_STA0_L(\"humL\"); MSG(\"b\"); "
                               u"MSG(\"c\"); MSG(\"d\"); HOLD(); }",
                               clock))
        << "OpenAL or the wave writer's device clock did not open";

    Frame();
    unit_->Proc_KeyDown(67);
    Frames(2);
    ASSERT_EQ(Message(), u"c");
    const double skipping = clock.Seconds();
    PauseFor(1000);
    const double releasing = clock.Seconds();
    unit_->Proc_KeyUp(67);
    const double released = clock.Seconds();
    PauseFor(1500);
    const double ended = clock.Seconds();
    flow_.reset();
    avg::FreeGameData();
    qel::CloseOpenAL();  // the writer completes the file as the device closes

    Capture capture;
    ASSERT_TRUE(capture.Load(folder_.ReadBytes("mix.wav")));
    for (double hertz : {kMusicHz, kEffect0Hz}) {
        SCOPED_TRACE(hertz);
        EXPECT_LT(capture.Amplitude(hertz, skipping, releasing), 0.005);
        EXPECT_GT(capture.Amplitude(hertz, released + 0.3, ended - 0.2), 0.03);
    }
}

// A skip that reaches a choice: the choice stands with the key still held (its buttons would take
// the click that ends a skip), and the piece and the loop the skip passed are heard while it does.
TEST_F(GameUnitMix, WhatASkipPassedIsHeardWhileAChoiceStands) {
    DeviceClock clock;
    ASSERT_TRUE(StartWithTones(u"func main() { MSG(\"a\"); MUS_STA(\"theme\"); SE_STA0_L(\"humL\"); MSG(\"b\"); "
                               u"SELECT(\"FL_C\", 2); SELDT(\"x\", \"ON\"); SELDT(\"y\", \"ON\"); HOLD(); }",
                               clock))
        << "OpenAL or the wave writer's device clock did not open";

    Frame();
    unit_->Proc_KeyDown(67);
    Frames(3);
    ASSERT_EQ(unit_->state, avg::gsSelect);
    ASSERT_TRUE(avg::SkipMode);
    ExpectBothTonesWhileItStands(clock);
}


// A skip of read lines under which the player opens the text history: the history holds the
// story, and the piece and the loop the skip passed are heard while it stands.
TEST_F(GameUnitMix, WhatASkipPassedIsHeardWhileTheHistoryStands) {
    DeviceClock clock;
    ASSERT_TRUE(StartWithTones(u"func main() { MSG(\"a\"); MUS_STA(\"theme\"); SE_STA0_L(\"humL\"); MSG(\"b\"); "
                               u"MSG(\"c\"); HOLD(); }",
                               clock))
        << "OpenAL or the wave writer's device clock did not open";
    avg::ScreenMakers.history_unit = [](avg::GameDialogBox*) { return new qel::FlowObject; };
    avg::history::MsgHistory* record = unit_->dialog_box->GetHistory();
    ASSERT_NE(record, nullptr);
    for (const char16_t* line : {u"a", u"b", u"c"}) {
        record->CollectMessage(qel::String(line));
        record->MarkMessageRead(qel::String(line));
    }

    Frame();
    unit_->Proc_KeyDown(29);
    Frame();
    ASSERT_EQ(Message(), u"b");
    unit_->OnMouseWheel(1, 1, -1);
    Frame();
    ASSERT_NE(flow_->GetActiveObject(), unit_);
    ASSERT_TRUE(avg::SkipMode);
    ExpectBothTonesWhileItStands(clock);
}

}  // namespace
