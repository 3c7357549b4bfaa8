#include "game/story/Config.h"

#include <gtest/gtest.h>
#include "engine/platform/ReplaceFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/TDFNode.h"
#include "StoryFixture.h"
#include "support/LogRecorder.h"

namespace {

using namespace story_test;

class ConfigTest : public StoryTest {
protected:
    // Writes "Config.TDF" with what fill puts into its root.
    template <class Fill>
    void WriteConfig(Fill fill) {
        qel::TDFNode root;
        fill(root);
        ASSERT_TRUE(root.SaveToFile(UserFile("Config.TDF").c_str()));
    }
};

const avg::config::Settings& Config() { return avg::ConfigGlobals; }

TEST_F(ConfigTest, WithoutAFileTheDefaultsStandAndAreAllSaved) {
    avg::ConfigGlobals.screen_width = 1;
    avg::ConfigGlobals.audio.device = u"Other";
    avg::LoadConfig();
    EXPECT_EQ(Config().screen_width, 800u);
    EXPECT_EQ(Config().screen_height, 600u);
    EXPECT_EQ(Config().graphics.color_bit, 32u);
    EXPECT_EQ(Config().graphics.alpha, 0.5f);
    EXPECT_EQ(Config().graphics.end_wait_time, 0.30000001192092896);
    EXPECT_EQ(Text(Config().graphics.menu_chs_font), u"黑体");
    EXPECT_EQ(Text(Config().graphics.msg_eng_font), u"Times New Roman");
    EXPECT_TRUE(Config().graphics.back_not_draw);
    EXPECT_EQ(Config().graphics.movie_quality, 2);
    EXPECT_EQ(Config().audio.bgm, 300u);
    EXPECT_TRUE(Config().audio.device.IsEmpty());
    EXPECT_EQ(Config().space_key, 1);
    EXPECT_EQ(Config().mouse_right, 2);
    ASSERT_TRUE(avg::SaveConfig());

    qel::TDFNode root;
    ASSERT_TRUE(root.LoadFromFile(UserFile("Config.TDF").c_str()));
    struct Key {
        const char16_t* group;
        const char16_t* name;
        int size;
    };
    const Key keys[] = {
        {u"Graphics", u"ScreenWidth", 4}, {u"Graphics", u"ScreenHeight", 4}, {u"Graphics", u"FullScreen", 1},
        {u"Graphics", u"FSAA", 4}, {u"Graphics", u"ColorBit", 4}, {u"Graphics", u"Frequency", 4},
        {u"Graphics", u"Alpha", 4}, {u"Graphics", u"MenuCHSFont", 8}, {u"Graphics", u"MenuENGFont", 16},
        {u"Graphics", u"MenuCHSFontBold", 1}, {u"Graphics", u"MenuENGFontBold", 1},
        {u"Graphics", u"MSGCHSFont", 8}, {u"Graphics", u"MSGENGFont", 34}, {u"Graphics", u"TextSpeed", 4},
        {u"Graphics", u"EndWaitTime", 8}, {u"Graphics", u"BackNotDraw", 1}, {u"Graphics", u"WaitActive", 1},
        {u"Graphics", u"TopMost", 1}, {u"Graphics", u"DisableScreenSave", 1}, {u"Graphics", u"MovieQuality", 1},
        {u"Audio", u"BGM", 4}, {u"Audio", u"SE", 4}, {u"Audio", u"Voice", 4}, {u"Audio", u"Device", 4},
        {u"Audio", u"ContinueVoice", 1}, {u"Audio", u"AutoContinue", 1},
        {u"Key", u"Space", 1}, {u"Key", u"Enter", 1}, {u"Key", u"MouseRight", 1},
    };
    ASSERT_EQ(root.GetChildCount(), 3);
    int stored = 0;
    for (const Key& key : keys) {
        SCOPED_TRACE(qel::ToUtf8ForTests(key.name, qel::GetStrLen(key.name)));
        qel::TDFNode* group = root.FindChild(key.group);
        ASSERT_NE(group, nullptr);
        qel::TDFNode* child = group->FindChild(key.name);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetValueSize(), key.size);
        ++stored;
    }
    EXPECT_EQ(stored, root.GetChild(0)->GetChildCount() + root.GetChild(1)->GetChildCount() +
                          root.GetChild(2)->GetChildCount());
}

TEST_F(ConfigTest, MissingGroupsAndKeysKeepTheirDefaults) {
    WriteConfig([](qel::TDFNode& root) { root.AddChild(u"Key")->SetUInt8(u"Space", 0); });
    avg::LoadConfig();
    EXPECT_EQ(Config().space_key, 0);
    EXPECT_EQ(Config().enter_key, 0);
    EXPECT_EQ(Config().mouse_right, 2);
    EXPECT_EQ(Config().screen_width, 800u);
    EXPECT_EQ(Config().audio.voice, 1000u);

    WriteConfig([](qel::TDFNode& root) {
        root.AddChild(u"Audio")->SetUInt32(u"BGM", 123);
        root.AddChild(u"Key")->SetUInt8(u"Enter", 2);
    });
    avg::LoadConfig();
    EXPECT_EQ(Config().audio.bgm, 123u);
    EXPECT_EQ(Config().audio.se, 800u);
    EXPECT_EQ(Config().enter_key, 2);
    EXPECT_EQ(Config().space_key, 1);  // back to its default: every load starts from the defaults
    EXPECT_EQ(Config().graphics.frequency, 75u);
    EXPECT_EQ(Text(Config().graphics.menu_eng_font), u"Tahoma");
}

TEST_F(ConfigTest, StoredValuesAreReadAsFarAsTheyGo) {
    const uint8_t width[] = {0x34, 0x12};  // two bytes of a four-byte value
    const uint8_t two = 2;                 // a bool byte other than 0 and 1
    WriteConfig([&](qel::TDFNode& root) {
        qel::TDFNode* graphics = root.AddChild(u"Graphics");
        graphics->SetData(u"ScreenWidth", width, 2);
        graphics->SetData(u"FullScreen", &two, 1);
        graphics->SetDouble(u"EndWaitTime", 0.1234567890123);
        graphics->SetString(u"MSGENGFont", u"Serif");
        graphics->SetData(u"TopMost", nullptr, 0);
    });
    avg::LoadConfig();
    EXPECT_EQ(Config().screen_width, 0x1234u);
    EXPECT_TRUE(Config().graphics.full_screen);
    EXPECT_EQ(Text(Config().graphics.menu_chs_font), u"黑体");
    EXPECT_EQ(Text(Config().graphics.msg_eng_font), u"Serif");
    EXPECT_FALSE(Config().graphics.top_most);

    // Written back, the double keeps every bit and the bool is a plain 1.
    ASSERT_TRUE(avg::SaveConfig());
    qel::TDFNode root;
    ASSERT_TRUE(root.LoadFromFile(UserFile("Config.TDF").c_str()));
    qel::TDFNode* graphics = root.FindChild(u"Graphics");
    ASSERT_NE(graphics, nullptr);
    double wait = 0;
    EXPECT_TRUE(graphics->GetDouble(u"EndWaitTime", wait));
    EXPECT_EQ(wait, 0.1234567890123);
    EXPECT_EQ(graphics->FindChild(u"FullScreen")->GetValueBytes()[0], 1);
}

// The settings were saved twice; then one value of "Config.TDF" is damaged so that the file still
// reads as a tree. A string that is not one whole string, or a name the game never writes where
// one it always writes is missing, makes the file damaged: it is kept as "Config.TDF.damaged",
// the log names it and what failed, and the settings come back from the last good copy.
TEST_F(ConfigTest, ADamagedSettingGivesWayToTheLastGoodCopy) {
    struct Case {
        const char* what;
        std::function<void(qel::TDFNode&)> damage;
    };
    const auto edit_value = [](const char16_t* group, const char16_t* key, std::function<void(Bytes&)> edit) {
        return [=](qel::TDFNode& root) {
            qel::TDFNode* node = root.FindChild(group)->FindChild(key);
            Bytes value(node->GetValueBytes(), node->GetValueBytes() + node->GetValueSize());
            edit(value);
            root.FindChild(group)->SetData(key, value.data(), int32_t(value.size()));
        };
    };
    const Case cases[] = {
        {"a font name's length past its end", edit_value(u"Graphics", u"MenuCHSFont", [](Bytes& v) { v[3] = 0x10; })},
        {"a font name's length short of it", edit_value(u"Graphics", u"MSGENGFont", [](Bytes& v) { v[0] = 3; })},
        {"a device name with no length", edit_value(u"Audio", u"Device", [](Bytes& v) { v.resize(2); })},
        {"a key's name flipped", [](qel::TDFNode& root) { root.FindChild(u"Audio")->FindChild(u"BGM")->SetName(u"BGN"); }},
        {"a group's name flipped", [](qel::TDFNode& root) { root.FindChild(u"Audio")->SetName(u"Audjo"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* copy : {"", ".previous", ".damaged"})
            std::filesystem::remove(UserFolder() / (std::string("Config.TDF") + copy));
        ResetGlobals();
        avg::ConfigGlobals.audio.bgm = 123;
        avg::ConfigGlobals.graphics.menu_chs_font = u"宋体";
        avg::ConfigGlobals.graphics.msg_eng_font = u"Serif";
        avg::ConfigGlobals.audio.device = u"Card";
        ASSERT_TRUE(avg::SaveConfig());
        ASSERT_TRUE(avg::SaveConfig());
        const Bytes previous = ReadUserFile("Config.TDF.previous");
        qel::TDFNode root;
        ASSERT_TRUE(root.LoadFromFile(UserFile("Config.TDF").c_str()));
        c.damage(root);
        ASSERT_TRUE(root.SaveToFile(UserFile("Config.TDF").c_str()));
        const Bytes damaged = ReadUserFile("Config.TDF");

        ResetGlobals();
        qel::test::LogRecorder log;
        avg::LoadConfig();
        EXPECT_EQ(Config().audio.bgm, 123u);
        EXPECT_EQ(Text(Config().graphics.menu_chs_font), u"宋体");
        EXPECT_EQ(Text(Config().graphics.msg_eng_font), u"Serif");
        EXPECT_EQ(Text(Config().audio.device), u"Card");
        EXPECT_EQ(ReadUserFile("Config.TDF.damaged"), damaged);
        const std::vector<std::u16string> infos = log.Infos();
        EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [](const std::u16string& line) {
            return line.find(u"Config.TDF>的内容已损坏") != std::u16string::npos;
        }));
        ASSERT_TRUE(avg::SaveConfig());
        EXPECT_EQ(ReadUserFile("Config.TDF.previous"), previous) << "the damaged file is never the last good copy";
    }
}

TEST_F(ConfigTest, DefaultsKeepTheValuesThatAreNotSettings) {
    avg::ConfigGlobals.graphics.fsaa = 4;
    avg::ConfigGlobals.audio.continue_voice = true;
    avg::ConfigGlobals.audio.auto_continue = true;
    avg::ConfigGlobals.audio.device = u"Card";
    avg::ConfigGlobals.audio.bgm = 1;
    avg::SetDefaultConfig();
    EXPECT_EQ(Config().graphics.fsaa, 4u);
    EXPECT_TRUE(Config().audio.continue_voice);
    EXPECT_TRUE(Config().audio.auto_continue);
    EXPECT_TRUE(Config().audio.device.IsEmpty());
    EXPECT_EQ(Config().audio.bgm, 300u);

    qel::String cjk, latin;
    avg::GetMenuFont(cjk, latin);
    EXPECT_EQ(Text(cjk) + u"|" + Text(latin), u"黑体|Tahoma");
    avg::GetMessageFont(cjk, latin);
    EXPECT_EQ(Text(cjk) + u"|" + Text(latin), u"黑体|Times New Roman");
}

TEST_F(ConfigTest, AFailedSaveKeepsTheOldFile) {
    avg::ConfigGlobals.audio.bgm = 77;
    ASSERT_TRUE(avg::SaveConfig());
    Bytes before = ReadUserFile("Config.TDF");
    ASSERT_FALSE(before.empty());
    // A write that fails part-way stops the save, also for root.
    qel::platform::SetReplacingWriteFailure(8);
    avg::ConfigGlobals.audio.bgm = 78;
    qel::test::LogRecorder log;
    EXPECT_FALSE(avg::SaveConfig());
    qel::platform::SetReplacingWriteFailure(qel::platform::kNoWriteFailure);
    EXPECT_FALSE(log.Errors().empty());
    EXPECT_EQ(ReadUserFile("Config.TDF"), before);
    EXPECT_FALSE(HasUserFile("Config.TDF.backup"));
    avg::LoadConfig();
    EXPECT_EQ(Config().audio.bgm, 77u);
}

}  // namespace
