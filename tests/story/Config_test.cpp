/*
 * Tests how settings are loaded from and saved to "Config.TDF" in the user folder, a tree with the
 * groups Graphics, Audio and Key. LoadConfig starts from the defaults every time, then reads each
 * stored key it finds. A broken string, an unknown name or an out-of-range value makes the file
 * damaged. Such a file is kept as "Config.TDF.damaged" and logged, and the settings come from
 * "Config.TDF.previous", the copy a second save leaves behind, or from the defaults when there is
 * none. SaveConfig writes every setting at a fixed size per key and keeps the old file when a
 * write fails. The tests build files with TDFNode and check results in ConfigGlobals.
 */
#include "game/story/Config.h"

#include <gtest/gtest.h>
#include "engine/platform/ReplaceFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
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
        // The assertion makes a failed write stop the test here, before any load reads a stale
        // file.
        ASSERT_TRUE(root.SaveToFile(UserFile("Config.TDF").c_str()));
    }
};

// Read-only view, so checks cannot change the settings by mistake.
const avg::config::Settings& Config() { return avg::ConfigGlobals; }

TEST_F(ConfigTest, WithoutAFileTheDefaultsStandAndAreAllSaved) {
    // Values that are not defaults show that LoadConfig resets them when there is no file.
    avg::ConfigGlobals.screen_width = 1;
    avg::ConfigGlobals.audio.device = u"Other";
    avg::LoadConfig();
    EXPECT_EQ(Config().screen_width, 800u);
    EXPECT_EQ(Config().screen_height, 600u);
    EXPECT_EQ(Config().graphics.color_bit, 32u);
    EXPECT_EQ(Config().graphics.alpha, 0.5f);
    // This is the nearest float to 0.3 widened to double, so the default end wait is stored as a
    // float value.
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
        // The byte size of the stored value.
        int size;
    };
    // Sizes follow from the defaults. Numbers take 4 bytes, bools 1 and a double 8. A string takes
    // 4 bytes plus two per unit: "Tahoma" gives 4 + 12 = 16, "Times New Roman" 4 + 30 = 34, and an
    // empty device name 4.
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
    // Every listed key was found, so an equal total means no key outside the list is written.
    EXPECT_EQ(stored, root.GetChild(0)->GetChildCount() + root.GetChild(1)->GetChildCount() +
                          root.GetChild(2)->GetChildCount());
}

TEST_F(ConfigTest, MissingGroupsAndKeysKeepTheirDefaults) {
    // Only Key.Space is stored; every other setting must come from the defaults.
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
    // Little-endian bytes 0x34, 0x12 read as 0x1234 = 4660, which is a usable width, so a short
    // value fills only the low bytes.
    const uint8_t width[] = {0x34, 0x12};  // two bytes of a four-byte value
    // Any non-zero byte reads as true.
    const uint8_t two = 2;                 // a bool byte other than 0 and 1
    WriteConfig([&](qel::TDFNode& root) {
        qel::TDFNode* graphics = root.AddChild(u"Graphics");
        graphics->SetData(u"ScreenWidth", width, 2);
        graphics->SetData(u"FullScreen", &two, 1);
        graphics->SetDouble(u"EndWaitTime", 0.1234567890123);
        graphics->SetString(u"MSGENGFont", u"Serif");
        // An empty value reads as false.
        graphics->SetData(u"TopMost", nullptr, 0);
    });
    avg::LoadConfig();
    EXPECT_EQ(Config().screen_width, 0x1234u);
    EXPECT_TRUE(Config().graphics.full_screen);
    // MenuCHSFont is not stored, so it keeps its default.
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
    // The bool that was read from byte 2 is written back as byte 1.
    EXPECT_EQ(graphics->FindChild(u"FullScreen")->GetValueBytes()[0], 1);
}

// A stored value put in place of a setting's own.
std::function<void(qel::TDFNode&)> SetValue(const char16_t* group, std::function<void(qel::TDFNode&)> set) {
    // Uses the group node if it exists, so several setters in one WriteConfig share one group
    // rather than adding a duplicate.
    return [=](qel::TDFNode& root) {
        qel::TDFNode* node = root.FindChild(group);
        if (node == nullptr) node = root.AddChild(group);
        set(*node);
    };
}
std::function<void(qel::TDFNode&)> SetUInt32(const char16_t* group, const char16_t* key, uint32_t value) {
    return SetValue(group, [=](qel::TDFNode& node) { node.SetUInt32(key, value); });
}
std::function<void(qel::TDFNode&)> SetUInt8(const char16_t* group, const char16_t* key, uint8_t value) {
    return SetValue(group, [=](qel::TDFNode& node) { node.SetUInt8(key, value); });
}
std::function<void(qel::TDFNode&)> SetFloat(const char16_t* key, float value) {
    return SetValue(u"Graphics", [=](qel::TDFNode& node) { node.SetFloat(key, value); });
}
std::function<void(qel::TDFNode&)> SetDouble(const char16_t* key, double value) {
    return SetValue(u"Graphics", [=](qel::TDFNode& node) { node.SetDouble(key, value); });
}

// The default size with one bit of one side flipped, each that no window can have: the flips of
// the bits from 14 up.
std::vector<std::pair<std::string, std::function<void(qel::TDFNode&)>>> UnusableSizeFlips() {
    std::vector<std::pair<std::string, std::function<void(qel::TDFNode&)>>> flips;
    for (const auto& [key, side] : {std::pair{u"ScreenWidth", 800u}, std::pair{u"ScreenHeight", 600u}}) {
        for (int bit = 0; bit < 32; ++bit) {
            // For example, bit 0 gives 801 and is skipped, while bit 14 gives 800 ^ 16384 = 17184
            // and is kept. Flipping any bit below 14 leaves a value from 1 to 16384, so only bits
            // 14 to 31 are kept.
            const uint32_t flipped = side ^ (1u << bit);
            if (flipped >= 1 && flipped <= 16384) continue;
            // key[6] is 'W' in "ScreenWidth" and 'H' in "ScreenHeight".
            flips.emplace_back((key[6] == u'W' ? "ScreenWidth " : "ScreenHeight ") + std::to_string(flipped),
                               SetUInt32(u"Graphics", key, flipped));
        }
    }
    return flips;
}

// The settings were saved twice; then one value of "Config.TDF" is damaged so that the file still
// reads as a tree. A string that is not one whole string, a name the game never writes where one
// it always writes is missing, or a value that its setting cannot have makes the file damaged: it
// is kept as "Config.TDF.damaged", the log names it and what failed, and the settings come back
// from the last good copy.
TEST_F(ConfigTest, ADamagedSettingGivesWayToTheLastGoodCopy) {
    struct Case {
        std::string what;
        std::function<void(qel::TDFNode&)> damage;
    };
    // Copies the bytes of a stored value, lets the case change them, and writes them back under
    // the same key, so the file still loads as a tree.
    const auto edit_value = [](const char16_t* group, const char16_t* key, std::function<void(Bytes&)> edit) {
        return [=](qel::TDFNode& root) {
            qel::TDFNode* node = root.FindChild(group)->FindChild(key);
            Bytes value(node->GetValueBytes(), node->GetValueBytes() + node->GetValueSize());
            edit(value);
            root.FindChild(group)->SetData(key, value.data(), int32_t(value.size()));
        };
    };
    std::vector<Case> cases = {
        {"a font name's length past its end", edit_value(u"Graphics", u"MenuCHSFont", [](Bytes& v) { v[3] = 0x10; })},
        {"a font name's length short of it", edit_value(u"Graphics", u"MSGENGFont", [](Bytes& v) { v[0] = 3; })},
        {"a device name with no length", edit_value(u"Audio", u"Device", [](Bytes& v) { v.resize(2); })},
        {"a key's name flipped", [](qel::TDFNode& root) { root.FindChild(u"Audio")->FindChild(u"BGM")->SetName(u"BGN"); }},
        {"a group's name flipped", [](qel::TDFNode& root) { root.FindChild(u"Audio")->SetName(u"Audjo"); }},
        {"ScreenWidth 0", SetUInt32(u"Graphics", u"ScreenWidth", 0)},
        {"ScreenHeight 16385", SetUInt32(u"Graphics", u"ScreenHeight", 16385)},
        {"ScreenHeight 66136 in three bytes", edit_value(u"Graphics", u"ScreenHeight", [](Bytes& v) {
             // 0x58, 0x02 is 600, and the third byte adds 65536, making 66136, which is above
             // 16384.
             v = {0x58, 0x02, 0x01};  // 600 and the third byte's lowest bit
         })},
        {"ColorBit 0", SetUInt32(u"Graphics", u"ColorBit", 0)},
        {"ColorBit 48", SetUInt32(u"Graphics", u"ColorBit", 48)},
        {"Frequency 1001", SetUInt32(u"Graphics", u"Frequency", 1001)},
        {"Alpha -0.5", SetFloat(u"Alpha", -0.5f)},
        {"Alpha 1.5", SetFloat(u"Alpha", 1.5f)},
        {"Alpha NaN", SetFloat(u"Alpha", std::numeric_limits<float>::quiet_NaN())},
        {"TextSpeed 0", SetUInt32(u"Graphics", u"TextSpeed", 0)},
        {"EndWaitTime 0", SetDouble(u"EndWaitTime", 0.0)},
        {"EndWaitTime -0.3", SetDouble(u"EndWaitTime", -0.3)},
        {"EndWaitTime infinite", SetDouble(u"EndWaitTime", std::numeric_limits<double>::infinity())},
        {"EndWaitTime NaN", SetDouble(u"EndWaitTime", std::numeric_limits<double>::quiet_NaN())},
        {"BGM 1001", SetUInt32(u"Audio", u"BGM", 1001)},
        {"SE 0x80000320", SetUInt32(u"Audio", u"SE", 0x80000320u)},
        {"Voice 1064", SetUInt32(u"Audio", u"Voice", 1064)},
        {"Space 3", SetUInt8(u"Key", u"Space", 3)},
        {"Enter 0x80", SetUInt8(u"Key", u"Enter", 0x80)},
        {"MouseRight 6", SetUInt8(u"Key", u"MouseRight", 6)},
    };
    // The size flips that no window can have join the damage cases.
    for (auto& [what, damage] : UnusableSizeFlips()) cases.push_back({what, damage});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three copies are removed, so no case sees files left by the one before.
        for (const char* copy : {"", ".previous", ".damaged"})
            std::filesystem::remove(UserFolder() / (std::string("Config.TDF") + copy));
        ResetGlobals();
        // The good copy holds values that are not defaults, so recovering it shows up in the
        // checks below.
        avg::ConfigGlobals.audio.bgm = 123;
        avg::ConfigGlobals.graphics.menu_chs_font = u"宋体";
        avg::ConfigGlobals.graphics.msg_eng_font = u"Serif";
        avg::ConfigGlobals.audio.device = u"Card";
        ASSERT_TRUE(avg::SaveConfig());
        // The second save moves the first to "Config.TDF.previous".
        ASSERT_TRUE(avg::SaveConfig());
        // Kept, to check after recovery that the good copy is not replaced.
        const Bytes previous = ReadUserFile("Config.TDF.previous");
        qel::TDFNode root;
        ASSERT_TRUE(root.LoadFromFile(UserFile("Config.TDF").c_str()));
        c.damage(root);
        ASSERT_TRUE(root.SaveToFile(UserFile("Config.TDF").c_str()));
        const Bytes damaged = ReadUserFile("Config.TDF");

        // Resetting again means the values seen after loading can only come from the good copy.
        ResetGlobals();
        qel::test::LogRecorder log;
        avg::LoadConfig();
        EXPECT_EQ(Config().audio.bgm, 123u);
        EXPECT_EQ(Text(Config().graphics.menu_chs_font), u"宋体");
        EXPECT_EQ(Text(Config().graphics.msg_eng_font), u"Serif");
        EXPECT_EQ(Text(Config().audio.device), u"Card");
        // The damaged file is kept byte for byte.
        EXPECT_EQ(ReadUserFile("Config.TDF.damaged"), damaged);
        const std::vector<std::u16string> infos = log.Infos();
        EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [](const std::u16string& line) {
            return line.find(u"Config.TDF>的内容已损坏") != std::u16string::npos;
        }));
        ASSERT_TRUE(avg::SaveConfig());
        // After recovery, a new save must leave the good copy as "previous", not the damaged file.
        EXPECT_EQ(ReadUserFile("Config.TDF.previous"), previous) << "the damaged file is never the last good copy";
    }
}

// The ends of what each setting can have are read as they stand, and so are the size flips that
// leave a size some window has; the values the settings screen writes at its ends come back from
// a save as they went.
TEST_F(ConfigTest, ValuesTheGameCanUseAreReadAsStored) {
    using avg::ConfigGlobals;
    const auto& s = ConfigGlobals;
    // The smallest positive subnormal and the largest finite double. Any positive finite end wait
    // reads as stored, while 0, negatives, infinity and NaN count as damage in the test above.
    const double tiny = std::numeric_limits<double>::denorm_min(), huge = std::numeric_limits<double>::max();
    // Entry 0 sets each setting to its low end and entry 1 to its high end.
    const std::vector<std::function<void(qel::TDFNode&)>> ends[] = {
        {SetUInt32(u"Graphics", u"ScreenWidth", 1), SetUInt32(u"Graphics", u"ScreenHeight", 1),
         SetUInt32(u"Graphics", u"ColorBit", 8), SetUInt32(u"Graphics", u"Frequency", 0), SetFloat(u"Alpha", 0.0f),
         SetUInt32(u"Graphics", u"TextSpeed", 1), SetDouble(u"EndWaitTime", tiny),
         SetUInt8(u"Graphics", u"MovieQuality", 0), SetUInt32(u"Audio", u"BGM", 0), SetUInt32(u"Audio", u"SE", 0),
         SetUInt32(u"Audio", u"Voice", 0), SetUInt8(u"Key", u"Space", 0), SetUInt8(u"Key", u"Enter", 0),
         SetUInt8(u"Key", u"MouseRight", 0)},
        {SetUInt32(u"Graphics", u"ScreenWidth", 16384), SetUInt32(u"Graphics", u"ScreenHeight", 16384),
         SetUInt32(u"Graphics", u"ColorBit", 32), SetUInt32(u"Graphics", u"Frequency", 1000), SetFloat(u"Alpha", 1.0f),
         SetUInt32(u"Graphics", u"TextSpeed", UINT32_MAX), SetDouble(u"EndWaitTime", huge),
         SetUInt8(u"Graphics", u"MovieQuality", 255), SetUInt32(u"Audio", u"BGM", 1000), SetUInt32(u"Audio", u"SE", 1000),
         SetUInt32(u"Audio", u"Voice", 1000), SetUInt8(u"Key", u"Space", 2), SetUInt8(u"Key", u"Enter", 2),
         SetUInt8(u"Key", u"MouseRight", 2)},
    };
    for (int high = 0; high < 2; ++high) {
        SCOPED_TRACE(high ? "the high ends" : "the low ends");
        ResetGlobals();
        WriteConfig([&](qel::TDFNode& root) {
            for (const auto& set : ends[high]) set(root);
        });
        avg::LoadConfig();
        EXPECT_FALSE(HasUserFile("Config.TDF.damaged"));
        EXPECT_EQ(s.screen_width, high ? 16384u : 1u);
        EXPECT_EQ(s.graphics.color_bit, high ? 32u : 8u);
        EXPECT_EQ(s.graphics.frequency, high ? 1000u : 0u);
        EXPECT_EQ(s.graphics.alpha, high ? 1.0f : 0.0f);
        EXPECT_EQ(s.graphics.text_speed, high ? UINT32_MAX : 1u);
        EXPECT_EQ(s.graphics.end_wait_time, high ? huge : tiny);
        EXPECT_EQ(s.graphics.movie_quality, high ? 255 : 0);
        EXPECT_EQ(s.audio.voice, high ? 1000u : 0u);
        EXPECT_EQ(s.mouse_right, high ? 2 : 0);
    }
    for (const auto& [key, side] : {std::pair{u"ScreenWidth", 800u}, std::pair{u"ScreenHeight", 600u}}) {
        for (int bit = 0; bit < 32; ++bit) {
            const uint32_t flipped = side ^ (1u << bit);
            // Flips that stay at or below 16384 are sizes a window can have, so they load with no
            // damaged file.
            if (flipped > 16384) continue;
            SCOPED_TRACE(flipped);
            ResetGlobals();
            WriteConfig(SetUInt32(u"Graphics", key, flipped));
            avg::LoadConfig();
            EXPECT_FALSE(HasUserFile("Config.TDF.damaged"));
            EXPECT_EQ(key[6] == u'W' ? s.screen_width : s.screen_height, flipped);
        }
    }
    // The settings screen's ends, saved and read back.
    for (int high = 0; high < 2; ++high) {
        ResetGlobals();
        // Values built as an integer times 0.001 must come back from a save equal to the plain
        // values checked below.
        ConfigGlobals.graphics.alpha = float(double(high ? 1000 : 0) * 0.001);
        ConfigGlobals.graphics.text_speed = high ? 100 : 1;
        ConfigGlobals.graphics.end_wait_time = double(high ? 10000 : 300) * 0.001;
        ConfigGlobals.audio.bgm = high ? 1000 : 0;
        // These key actions are stored as 2 and 0, as the check below shows.
        ConfigGlobals.enter_key = high ? avg::config::KeyGameMenu : avg::config::KeyAdvance;
        ASSERT_TRUE(avg::SaveConfig());
        // Two saves, so a previous copy also exists and a load that fell back to it would still
        // pass the checks.
        ASSERT_TRUE(avg::SaveConfig());
        ResetGlobals();
        avg::LoadConfig();
        EXPECT_FALSE(HasUserFile("Config.TDF.damaged"));
        EXPECT_EQ(s.graphics.alpha, high ? 1.0f : 0.0f);
        EXPECT_EQ(s.graphics.text_speed, high ? 100u : 1u);
        EXPECT_EQ(s.graphics.end_wait_time, high ? 10.0 : 0.3);
        EXPECT_EQ(s.audio.bgm, high ? 1000u : 0u);
        EXPECT_EQ(s.enter_key, high ? 2 : 0);
    }
}

// Without a last good copy a setting that no window can have takes nothing else with it: the file
// is kept as damaged and every setting has its default, the window's size among them.
TEST_F(ConfigTest, AnUnusableSizeWithoutALastGoodCopyGivesTheDefaults) {
    WriteConfig([](qel::TDFNode& root) {
        // A height of 66136 is unusable and there is no previous copy, so the valid BGM of 123 is
        // dropped too.
        SetUInt32(u"Graphics", u"ScreenHeight", 66136)(root);
        SetUInt32(u"Audio", u"BGM", 123)(root);
    });
    const Bytes damaged = ReadUserFile("Config.TDF");
    qel::test::LogRecorder log;
    avg::LoadConfig();
    EXPECT_EQ(Config().screen_width, 800u);
    EXPECT_EQ(Config().screen_height, 600u);
    EXPECT_EQ(Config().audio.bgm, 300u);
    EXPECT_EQ(ReadUserFile("Config.TDF.damaged"), damaged);
    const std::vector<std::u16string> infos = log.Infos();
    EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [](const std::u16string& line) {
        // The log line ends with the group, the key and the stored value.
        return line.ends_with(u"Config.TDF>的内容已损坏：<Graphics>下的<ScreenHeight>的值<66136>超出了游戏能用的范围");
    }));
}

TEST_F(ConfigTest, DefaultsKeepTheValuesThatAreNotSettings) {
    avg::ConfigGlobals.graphics.fsaa = 4;
    avg::ConfigGlobals.audio.continue_voice = true;
    avg::ConfigGlobals.audio.auto_continue = true;
    avg::ConfigGlobals.audio.device = u"Card";
    avg::ConfigGlobals.audio.bgm = 1;
    // Only some values are reset: fsaa, continue_voice and auto_continue keep what was set, while
    // device and bgm return to their defaults.
    avg::SetDefaultConfig();
    EXPECT_EQ(Config().graphics.fsaa, 4u);
    EXPECT_TRUE(Config().audio.continue_voice);
    EXPECT_TRUE(Config().audio.auto_continue);
    EXPECT_TRUE(Config().audio.device.IsEmpty());
    EXPECT_EQ(Config().audio.bgm, 300u);

    qel::String cjk, latin;
    // Fonts come back as a CJK name and a Latin name.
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
    // Disarmed at once, so later saves write normally.
    qel::platform::SetReplacingWriteFailure(qel::platform::kNoWriteFailure);
    EXPECT_FALSE(log.Errors().empty());
    EXPECT_EQ(ReadUserFile("Config.TDF"), before);
    // No backup file is left behind by the failed attempt.
    EXPECT_FALSE(HasUserFile("Config.TDF.backup"));
    avg::LoadConfig();
    // Reloading reads the file from the first save, so BGM is still 77.
    EXPECT_EQ(Config().audio.bgm, 77u);
}

}  // namespace
