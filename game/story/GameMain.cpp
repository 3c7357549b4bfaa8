#include "game/story/GameMain.h"

#include "engine/app/GameApplication.h"
#include "engine/app/SystemInitInfo.h"
#include "engine/core/FileHelpers.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/gui/TheoraMovie.h"
#include "engine/platform/QuitSignals.h"
#include "engine/script/VexaVM.h"
#include "game/screens/MenuForm.h"
#include "game/screens/RecordScreens.h"
#include "game/screens/StartMenu.h"
#include "game/screens/StartScreenMakers.h"
#include "game/screens/TitleScreenEntries.h"
#include "game/story/Config.h"
#include "game/story/GameData.h"
#include "game/story/GameScreenMakers.h"
#include "game/story/MessageSkin.h"
#include "game/story/Music.h"
#include "game/story/StoryFailure.h"
#include "game/story/SystemFlag.h"
#include "game/story/UserData.h"

namespace avg {
namespace {

// The name through the font's own copy (its change notice runs), the boldness through its setter.
void SetFont(qel::Font& font, const qel::String& name, bool bold) {
    qel::Font named(name, font.GetWidth(), font.GetHeight(), font.IsBold(), font.IsItalic());
    font.Assign(&named);
    font.SetBold(bold);
}

}  // namespace

bool CreateUserFolders() {
    qel::String folder = GetUserDataFolder();
    if (folder.IsEmpty()) {
        // Without an application-data folder the path would start at the root.
        qel::LogError(u"创建目录<%s>失败！", u"\\Larkwood\\Kestrin");
        return false;
    }
    if (!qel::MakePath(folder.GetText())) return false;
    qel::String history = folder + u"\\History";
    return qel::MakePath(history.GetText());
}

void FillStartupDescription(qel::SystemInitInfo& description) {
    const config::Settings& settings = ConfigGlobals;
    const config::GraphicsConfig& graphics = settings.graphics;
    description.info.game_name = GetSystemText(u"GameName");
    description.info.code_name = GetSystemText(u"CodeName");
    SetFont(description.graphics.font.chs_font, graphics.menu_chs_font, graphics.menu_chs_font_bold);
    SetFont(description.graphics.font.eng_font, graphics.menu_eng_font, graphics.menu_eng_font_bold);
    description.graphics.window_width = 800;
    description.graphics.window_height = 600;
    description.graphics.screen_width = int(settings.screen_width);
    description.graphics.screen_height = int(settings.screen_height);
    description.graphics.color_bits = int(graphics.color_bit);
    description.graphics.full_screen = graphics.full_screen;
    description.graphics.frequency = int(graphics.frequency);
    description.graphics.gui.use_gui = true;
    description.run_mode = 2;
    description.window.top_most = graphics.top_most;
    description.wait_inactive = graphics.wait_active;
    description.no_draw_inactive = graphics.back_not_draw;
    description.disable_screen_saver = graphics.disable_screen_save;
    description.audio.audio_device = settings.audio.device;
    description.window.icon = u"Icon\\ks.ico";
}

// The title is made (its pictures loaded, and before it the message skin and fonts that its
// buttons and every later screen draw with) only when the logo hands over, so that the first frame
// waits for neither. The logo's sound track is music, as every movie's is.
qel::TheoraMovie* MakeLogoMovie() {
    auto* logo = new qel::TheoraMovie(DataArchive.get(), u"Movie\\logo", false, false);
    logo->SetSoundGain(GetMusicGain());
    logo->SetNextMaker([] {
        InitMessageSkin();
        return static_cast<qel::FlowObject*>(new StartMenu);
    });
    return logo;
}

}  // namespace avg

int GameMain(int /*count*/, char16_t** /*arguments*/) {
    using namespace avg;
    // A script that runs without waiting keeps the main loop from its next turn, where a request
    // to end the program is taken: its run stops at once instead (and in any case at the bound of
    // a frame's commands).
    qel::SetVexaRunInterrupt(&qel::platform::IsQuitSignalled);
    if (!CreateUserFolders()) return kExitCannotStart;
    RemoveStaleUserTemporaries();
    if (!OpenArchives()) {
        CloseArchives();
        return kExitCannotStart;
    }
    qel::SystemInitInfo description;
    LoadConfig();
    FillStartupDescription(description);
    if (!qel::StartEngine(&description)) {
        // Nothing of the game's data was made; the archives and their loader threads go now,
        // before the application shuts down.
        CloseArchives();
        return kExitCannotStart;
    }
    // The message skin and fonts come with the title (below).
    InitGameTables();
    LoadSystemFlag();
    ScreenMakers.start_menu = [] { return static_cast<qel::FlowObject*>(new StartMenu); };
    InstallRecordScreens();
    InstallGameScreens();
    InstallTitleScreenEntries();
    qel::SetStartFlowObject(MakeLogoMovie());
    qel::RunMainLoop();
    ScreenMakers.start_menu = nullptr;
    RemoveRecordScreens();
    RemoveGameScreens();
    RemoveTitleScreenEntries();
    SaveConfig();
    SaveSystemFlag();
    FreeGameData();
    return StoryFailure.IsEmpty() ? 0 : kExitStoryFailed;
}
