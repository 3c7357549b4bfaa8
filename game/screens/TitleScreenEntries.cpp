#include "game/screens/TitleScreenEntries.h"

#include "game/screens/ConfigScreenMaker.h"
#include "game/screens/Ending.h"
#include "game/screens/ShortCutForm.h"
#include "game/screens/StartScreenMakers.h"

namespace avg {

namespace {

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
}

void RemoveTitleScreenEntries() {
    StartScreens.settings = nullptr;
    StartScreens.shortcut = nullptr;
    StartScreens.ending_list = nullptr;
    StartScreens.clear_list = nullptr;
    StartScreens.scene_list = nullptr;
}

}  // namespace avg
