/*
 * Fills the title screen's table with makers for the settings, shortcut and extras screens, and
 * empties those same entries again. The load and continue entries are not touched here.
 */
#include "game/screens/TitleScreenEntries.h"

#include "game/screens/Ablum.h"
#include "game/screens/ConfigScreenMaker.h"
#include "game/screens/Ending.h"
#include "game/screens/Movie.h"
#include "game/screens/Music.h"
#include "game/screens/ShortCutForm.h"
#include "game/screens/StartScreenMakers.h"

namespace avg {

namespace {

// One instantiation per screen type, so each entry holds a plain function that allocates a new
// screen on every call.
template <class Screen>
qel::FlowObject* Make() {
    return new Screen;
}

}  // namespace

void InstallTitleScreenEntries() {
    StartScreens.settings = MakeConfigScreen;
    StartScreens.shortcut = Make<ShortCutForm>;
    StartScreens.ending_list = Make<Ending>;
    StartScreens.clear_list = Make<ClearList>;
    StartScreens.scene_list = Make<SceneTitle>;
    StartScreens.album = Make<Ablum>;
    StartScreens.music_room = Make<Music>;
    StartScreens.movie_list = Make<Movie>;
}

// Assigning nullptr empties each std::function, so the title treats these entries as opening
// nothing.
void RemoveTitleScreenEntries() {
    StartScreens.settings = nullptr;
    StartScreens.shortcut = nullptr;
    StartScreens.ending_list = nullptr;
    StartScreens.clear_list = nullptr;
    StartScreens.scene_list = nullptr;
    StartScreens.album = nullptr;
    StartScreens.music_room = nullptr;
    StartScreens.movie_list = nullptr;
}

}  // namespace avg
