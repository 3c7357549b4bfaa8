// The game's entry without a window: the user folders, the start-up description from the
// settings and "System.list", and the choice of the game folder over folders made in code.
#include "game/story/GameMain.h"

#include <filesystem>

#include "Source/OpenALEE/AudioPlayer.h"
#include "engine/app/SystemInitInfo.h"
#include "engine/gui/TheoraMovie.h"
#include "engine/platform/HostPath.h"
#include "game/story/GameFolder.h"
#include "game/story/UserData.h"
#include "story/StoryAudioFixture.h"

namespace {

using namespace story_test;

// The sound fixture is used where a movie's audio player must exist.
class GameMainTest : public StoryTest {};
class GameMainSoundTest : public StoryAudioTest {};

TEST_F(GameMainTest, UserFoldersAreMadeInOrder) {
    // The parent is removed too, so the whole chain is made from nothing.
    std::filesystem::remove_all(UserFolder().parent_path());
    EXPECT_TRUE(avg::CreateUserFolders());
    EXPECT_TRUE(std::filesystem::is_directory(UserFolder() / "History"));
    EXPECT_TRUE(avg::CreateUserFolders());  // already there
    // A file where the game's folder belongs: the first fails and the second is not tried.
    std::filesystem::remove_all(UserFolder());
    std::filesystem::create_directories(UserFolder().parent_path());
    { std::ofstream(UserFolder()) << "x"; }
    EXPECT_FALSE(avg::CreateUserFolders());
}

TEST_F(GameMainTest, TheDescriptionComesFromTheSettingsAndTheTexts) {
    OpenGame(ArchiveFiles().Add(u"System.list", Utf16(u"CodeName\tkes\r\n")));
    // The settings are changed after LoadConfig, so they replace what it loaded.
    avg::LoadConfig();
    auto& settings = avg::ConfigGlobals;
    settings.graphics.menu_chs_font = u"文泉驿微米黑";
    settings.graphics.menu_eng_font_bold = true;
    settings.graphics.fsaa = 8;
    settings.graphics.full_screen = true;
    settings.screen_width = 1024;
    settings.screen_height = 768;
    settings.audio.device = u"Null Output";
    // Each away from its own default and from the description's.
    settings.graphics.color_bit = 16;
    settings.graphics.frequency = 60;
    settings.graphics.top_most = true;
    settings.graphics.wait_active = true;
    settings.graphics.back_not_draw = false;
    settings.graphics.disable_screen_save = false;
    qel::SystemInitInfo description;
    int changes = 0;
    // The counter is passed as the callback's void* context.
    description.graphics.font.chs_font.OnChange.Set([](void* count, qel::Font*) { ++*static_cast<int*>(count); }, &changes);
    avg::FillStartupDescription(description);
    EXPECT_GT(changes, 0);  // through the font's own setters
    // FSAA 8 still gives multisample 0, the window stays 800 x 600 while the screen takes 1024 x
    // 768, and the "\r\n" after "kes" is not part of the CodeName.
    struct Row {
        const char* what;
        bool holds;
    } rows[] = {
        {"no GameName", description.info.game_name.IsEmpty()},
        {"CodeName", description.info.code_name.Compare(u"kes") == 0},
        {"chs font", description.graphics.font.chs_font.GetName().Compare(u"文泉驿微米黑") == 0},
        {"eng font", description.graphics.font.eng_font.GetName().Compare(u"Tahoma") == 0},
        {"eng bold", description.graphics.font.eng_font.IsBold()},
        {"chs not bold", !description.graphics.font.chs_font.IsBold()},
        {"window 800 x 600", description.graphics.window_width == 800 && description.graphics.window_height == 600},
        {"screen", description.graphics.screen_width == 1024 && description.graphics.screen_height == 768},
        {"full screen", description.graphics.full_screen},
        {"FSAA ignored", description.graphics.multisample == 0},
        {"run mode 2", description.run_mode == 2},
        {"GUI", description.graphics.gui.use_gui},
        {"several copies", description.multi_instance},
        {"device", description.audio.audio_device.Compare(u"Null Output") == 0},
        {"icon", description.window.icon.Compare(u"Icon\\ks.ico") == 0},
        {"colour bits", description.graphics.color_bits == 16},
        {"frequency", description.graphics.frequency == 60},
        {"top most", description.window.top_most},
        {"wait inactive", description.wait_inactive},
        {"draws while inactive", !description.no_draw_inactive},
        {"screen saver allowed", !description.disable_screen_saver},
    };
    // Each failing row reports its name.
    for (const Row& row : rows) EXPECT_TRUE(row.holds) << row.what;
}

// The logo's sound track is music: it plays at the music volume, as the title's music after it.
TEST_F(GameMainSoundTest, TheLogosSoundPlaysAtTheMusicVolume) {
    // The gain is bgm * 0.001: 300 gives 0.3, 1000 gives 1.0.
    OpenGame({}, ArchiveFiles().Add(u"Movie\\logo.ogg", Tone(330, 0.5)));
    for (uint32_t volume : {0u, 300u, 1000u}) {
        SCOPED_TRACE(volume);
        avg::ConfigGlobals.audio.bgm = volume;
        // A new logo is made for each volume and freed at the end of the pass.
        std::unique_ptr<qel::TheoraMovie> logo(avg::MakeLogoMovie());
        ASSERT_NE(logo->GetAudio(), nullptr);
        // GetAudio returns a const player, so the const_cast is needed to call GetGain.
        EXPECT_FLOAT_EQ(const_cast<qel::AudioPlayer*>(logo->GetAudio())->GetGain(), float(volume) * 0.001f);
    }
}

// Under "tree", "here" holds both archives as files and "game" holds them as folders. "half" has
// only Data.KAR, so it is not a game folder, and "bin" is the program's folder.
TEST_F(GameMainTest, TheGameFolderIsTheArgumentTheCurrentFolderOrTheOneBesideTheProgram) {
    namespace fs = std::filesystem;
    const fs::path root = fs::current_path() / "tree";
    auto make_game = [](const fs::path& folder, bool files) {
        fs::create_directories(folder);
        if (files) {
            std::ofstream(folder / "data.kar") << "x";  // names match without regard to case
            std::ofstream(folder / "Local.KAR") << "x";
        } else {
            fs::create_directories(folder / "Data.KAR");
            fs::create_directories(folder / "Local.KAR");
        }
    };
    make_game(root / "here", true);
    make_game(root / "game", false);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "half" / "Data.KAR");
    // Turns a std::filesystem path into the engine's UTF-16 form.
    auto engine = [](const fs::path& p) { return qel::platform::ToEnginePath(p.string()); };
    struct Case {
        const char* what;
        std::optional<fs::path> argument;
        fs::path current;
        bool found;
        fs::path expected;
    } cases[] = {
        {"argument", root / "here", root / "bin", true, root / "here"},
        {"argument wins over the current folder", root / "game", root / "here", true, root / "game"},
        {"a wrong argument has no fallback", root / "half", root / "here", false, {}},
        {"current folder", std::nullopt, root / "here", true, root / "here"},
        {"beside the program", std::nullopt, root / "half", true, root / "game"},
    };
    for (const Case& c : cases) {
        // With no argument the call gets a null pointer, and the empty string is unused.
        std::u16string argument = c.argument ? engine(*c.argument) : u"";
        std::u16string folder, message;
        // Without an argument the current folder is tried first. When it does not qualify, as
        // "half", the expected result is "game", a sibling of "bin".
        bool found = avg::ChooseGameFolder(c.argument ? &argument : nullptr, engine(c.current), engine(root / "bin"),
                                           &folder, &message);
        EXPECT_EQ(found, c.found) << c.what;
        if (c.found) EXPECT_EQ(folder, engine(c.expected)) << c.what;
        else EXPECT_FALSE(message.empty()) << c.what;
    }
    // With "game" gone there is nothing to fall back on, and the message must name the path that
    // was tried.
    fs::remove_all(root / "game");
    std::u16string folder, message;
    EXPECT_FALSE(avg::ChooseGameFolder(nullptr, engine(root / "half"), engine(root / "bin"), &folder, &message));
    EXPECT_NE(message.find(engine(root / "game")), std::u16string::npos);  // names what was tried
}

}  // namespace
