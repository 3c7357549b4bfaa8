// The game folder made by the game-data build: every archive opens, the scripts and lists read
// back as the texts they were written from, and the skin's pictures and the logo movie are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Compress.h"
#include "engine/core/KAR.h"
#include "engine/core/SystemPaths.h"
#include "engine/graphics/TEXPicture.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/Utf8.h"
#include "game/story/GameData.h"
#include "game/story/ScriptFile.h"

namespace {

namespace fs = std::filesystem;

std::string ReadSource(const std::string& relative) {
    std::ifstream in(fs::path(KESTRIN_GAME_SOURCE) / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game opens its archives from the current folder, as when the program runs in the folder.
class GameFolderTest : public ::testing::Test {
protected:
    // Packed skin pictures unpack through the program's own compression plug-ins.
    static void SetUpTestSuite() {
        qel::SetSystemString(qel::PlugInsFolder, qel::platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
    }
    static void TearDownTestSuite() { qel::ClearCompressInterfaces(); }

    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(KESTRIN_GAME_DIR);
    }
    void TearDown() override {
        avg::FreeGameData();
        fs::current_path(previous);
    }

    fs::path previous;
};

TEST_F(GameFolderTest, TheGameOpensItsArchivesAndReadsItsTexts) {
    ASSERT_TRUE(avg::OpenArchives());
    std::unique_ptr<char16_t[]> text;
    int32_t count = avg::ReadScriptText(u"Define.CPP", text);
    ASSERT_GT(count, 0);
    EXPECT_EQ(qel::platform::EncodeUtf8(std::u16string(text.get(), static_cast<size_t>(count))),
              ReadSource("Local/Script/Define.CPP"));
    const char16_t* name = avg::GetSystemText(u"GameName");
    ASSERT_NE(name, nullptr);
    // The text of the source's line, which the game's own list reader found in the converted list.
    std::string list = ReadSource("Local/System.list");
    size_t line = list.find("GameName\t");
    ASSERT_NE(line, std::string::npos);
    size_t start = line + 9, end = list.find_first_of("\r\n", start);
    EXPECT_EQ(qel::platform::EncodeUtf8(name), list.substr(start, end - start));
    ASSERT_NE(avg::DataArchive, nullptr);
    for (const char16_t* movie : {u"Movie\\logo.ogv", u"Movie\\logo.ogg"}) {
        std::unique_ptr<uint8_t[]> bytes;
        int32_t size = 0;
        ASSERT_TRUE(avg::DataArchive->LoadFile(movie, bytes, size));
        ASSERT_GT(size, 4);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.get()), 4), "OggS");
    }
}

TEST_F(GameFolderTest, TheSkinArchiveHoldsEveryTextureTheWidgetsLoad) {
    std::unique_ptr<qel::KAR> skin = qel::OpenKAR(qel::platform::ToEnginePath(KESTRIN_GAME_DIR "/GUI/TideGUI.KAR").c_str());
    ASSERT_NE(skin, nullptr);
    const char16_t* names[] = {u"Rounded.TEX",      u"RoundedBox.TEX",   u"RoundedShadow.TEX", u"RectangleShadow.TEX",
                               u"CheckBox.TEX",     u"CheckTrue.TEX",    u"RadioButton.TEX",   u"RadioSelect.TEX",
                               u"EditBox.TEX",      u"Slot.TEX",         u"RilieviPanel.TEX",  u"IntaglioPanel.TEX",
                               u"ScrollSlot.TEX",   u"ScrollBall.TEX",   u"TrackBarSlot.TEX",  u"TrackBar.TEX",
                               u"RightArrow.TEX",   u"UpDown.TEX"};
    for (const char16_t* name : names) {
        SCOPED_TRACE(qel::platform::EncodeUtf8(name));
        uint32_t format = 0;
        int32_t width = 0, height = 0;
        qel::ColorType type = qel::ColorTypeNone;
        EXPECT_NE(qel::ReadPicture(skin.get(), name, format, width, height, type), nullptr);
        EXPECT_GT(width, 0);
    }
}

}  // namespace
