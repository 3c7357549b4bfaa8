/*
 * Tests how decoder plug-ins are looked up by name through GetAudioPlugIn, and how an audio file
 * type is resolved from a requested type and a file name. Before each test the fixture points the
 * plug-ins folder at the fixture directory. After each test it unloads every plug-in and frees the
 * system strings, so each test starts with no decoder loaded. A LogRecorder captures the lines
 * each lookup writes.
 */
#include "Source/OpenALEE/AudioPlugIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"
#include "support/LogRecorder.h"

using namespace qel;

namespace {

class AudioBridge : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before any GetAudioPlugIn call, because decoders are loaded from this
        // folder; ToEnginePath converts the host path to the engine's form.
        SetSystemString(PlugInsFolder, platform::ToEnginePath(KESTRIN_AUDIO_FIXTURE_DIR).c_str());
    }
    void TearDown() override {
        // Unloading here means the next test loads its decoders again, and the once-only log
        // checks below depend on that fresh start.
        UnloadAllPlugIns();
        FreeSystemStrings();
    }
    // The bridge's own error lines about a decoder, without the plug-in host's, which name files.
    std::vector<std::u16string> BridgeErrors(const std::u16string& decoder) const {
        std::vector<std::u16string> errors;
        for (const std::u16string& line : log.Errors())
            if (line.find(u"<" + decoder + u">") != std::u16string::npos) errors.push_back(line);
        return errors;
    }

    test::LogRecorder log;
};

TEST_F(AudioBridge, DecoderIsLoadedOnceAndSharesItsTable) {
    const AudioPlugInInterface* first = GetAudioPlugIn(u"VorbisOGG");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->Open, nullptr);
    // A second lookup returns the very same table pointer, so the decoder is loaded once and then
    // reused.
    EXPECT_EQ(GetAudioPlugIn(u"VorbisOGG"), first);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(AudioBridge, FailedDecodersAreRefusedWithTheirLinesOnce) {
    struct Case {
        const char16_t* name;
        std::vector<std::u16string> errors;
    } cases[] = {
        // The host finds no library: its own line names the file (not the decoder), no version line.
        {u"Missing", {u"加载插件<Missing>失败!"}},
        {u"Old", {u"插件<Old>的版本太低！", u"加载插件<Old>失败!"}},
        {u"Refuse", {u"获取插件<Refuse>接口<ver:2>失败!", u"加载插件<Refuse>失败!"}},
    };
    for (const Case& c : cases) {
        // Narrows each char16_t to char one by one, which is exact only for the ASCII names used
        // in these cases.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        log.Clear();
        EXPECT_EQ(GetAudioPlugIn(c.name), nullptr);
        EXPECT_EQ(BridgeErrors(c.name), c.errors);
        if (c.errors.size() == 1) {
            // When the bridge wrote only its own line, the first error must be the host's
            // module-load line, which comes before it.
            EXPECT_EQ(log.Errors().front().rfind(u"加载模块<", 0), 0u);
        }
        log.Clear();
        // The second lookup of a decoder that failed returns null and logs nothing at all, so the
        // failure is remembered and not retried.
        EXPECT_EQ(GetAudioPlugIn(c.name), nullptr);
        EXPECT_EQ(log.Count(), 0u);
    }
}

TEST(AudioFileTypes, ExtensionsDecideTypeZeroAndOthersAreRefused) {
    struct Case {
        int32_t type;
        const char16_t* name;
        bool wave_allowed;
        int32_t expected;
    } cases[] = {
        {0, u"BGM\\bgm01.OGG", true, AudioFileVorbisOGG},
        {0, u"se.Wav", true, AudioFileWave},
        {0, u"se.wav", false, AudioFileByName},
        {3, u"se.mp3", true, AudioFileByName},
        {3, u"se.ogg", true, AudioFileVorbisOGG},
        {-1, u"se.ogg", true, AudioFileVorbisOGG},
        {1, u"se.ogg", false, AudioFileWave},
        {2, u"se.wav", true, AudioFileVorbisOGG},
        {0, u"ogg", true, AudioFileByName},
        {0, u"se.ogg.txt", true, AudioFileByName},
        {0, nullptr, true, AudioFileByName},
    };
    for (const Case& c : cases) {
        // A type of 1 or 2 gives AudioFileWave or AudioFileVorbisOGG whatever the name. Any other
        // type falls back to the extension, compared without case, and .wav counts only when
        // wave_allowed. No dot, a trailing extra extension or a null name gives AudioFileByName.
        EXPECT_EQ(ResolveAudioFileType(c.type, c.name, c.wave_allowed), c.expected) << c.type;
    }
    // Only types 1 and 2 have decoder names; others give an empty string, which must not be null
    // because a std::u16string is built from it.
    EXPECT_EQ(std::u16string(GetAudioDecoderName(1)), u"Wav");
    EXPECT_EQ(std::u16string(GetAudioDecoderName(2)), u"VorbisOGG");
    EXPECT_EQ(std::u16string(GetAudioDecoderName(3)), u"");
    EXPECT_EQ(std::u16string(GetAudioDecoderName(0)), u"");
}

}  // namespace
