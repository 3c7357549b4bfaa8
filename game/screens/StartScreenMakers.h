#pragma once
// The screens the title screen opens: the settings, the load and shortcut screens and the extras,
// and the continue entry over the quick save. The title reaches them only through this table;
// each screen fills its entry when the game starts. An empty entry opens nothing, and without
// both continue entries the load page has no continue button. Main thread only.
#include <functional>

namespace qel {
class FlowObject;
}

namespace avg {

class GameUnit;

struct StartScreenMakers {
    std::function<qel::FlowObject*()> settings;
    std::function<qel::FlowObject*()> load;  // slots 1 to 100
    std::function<qel::FlowObject*()> shortcut;
    std::function<qel::FlowObject*()> album;
    std::function<qel::FlowObject*()> music_room;
    std::function<qel::FlowObject*()> movie_list;
    std::function<qel::FlowObject*()> scene_list;
    std::function<qel::FlowObject*()> ending_list;
    std::function<qel::FlowObject*()> clear_list;
    // True when the quick save "LastGame" exists.
    std::function<bool()> last_game_exists;
    // Loads "LastGame" into the unit; false (reported to the player) when it cannot run.
    std::function<bool(GameUnit& unit)> load_last_game;
};

// The one table; all entries empty until the screens fill them.
extern StartScreenMakers StartScreens;

}  // namespace avg
