// The title screen's entries for the settings screen, the shortcut screen and the extras.
#include "game/screens/TitleScreenEntries.h"

#include <functional>
#include <memory>

#include "game/screens/Ablum.h"
#include "game/screens/ConfigForm.h"
#include "game/screens/ConfigScreenMaker.h"
#include "game/screens/Ending.h"
#include "game/screens/Movie.h"
#include "game/screens/Music.h"
#include "game/screens/ShortCutForm.h"
#include "game/screens/StartScreenMakers.h"
#include "screens/ScreenFixture.h"

namespace {

using namespace screen_test;

// Removing the entries in TearDown keeps them from leaking into later tests, and it still runs
// when an assertion stops the test early.
class TitleEntriesTest : public ScreenTest {
protected:
    void TearDown() override {
        avg::RemoveTitleScreenEntries();
        ScreenTest::TearDown();
    }
};

TEST_F(TitleEntriesTest, EachEntryMakesItsScreenUntilRemoved) {
    OpenGame(ArchiveFiles());
    avg::InstallTitleScreenEntries();
    using Maker = std::function<qel::FlowObject*()>;
    // Each case points at the std::function slot itself, so the same table checks the entries both
    // after install and after removal.
    struct Case {
        const char* name;
        Maker* entry;
        std::function<bool(qel::FlowObject*)> is_screen;
    };
    const Case cases[] = {
        {"settings", &avg::StartScreens.settings,
         [](qel::FlowObject* s) { return dynamic_cast<avg::config::ConfigForm*>(s) != nullptr; }},
        {"shortcut", &avg::StartScreens.shortcut,
         [](qel::FlowObject* s) { return dynamic_cast<avg::ShortCutForm*>(s) != nullptr; }},
        {"ending_list", &avg::StartScreens.ending_list,
         [](qel::FlowObject* s) { return dynamic_cast<avg::Ending*>(s) != nullptr; }},
        {"clear_list", &avg::StartScreens.clear_list,
         [](qel::FlowObject* s) { return dynamic_cast<avg::ClearList*>(s) != nullptr; }},
        {"scene_list", &avg::StartScreens.scene_list,
         [](qel::FlowObject* s) { return dynamic_cast<avg::SceneTitle*>(s) != nullptr; }},
        {"album", &avg::StartScreens.album, [](qel::FlowObject* s) { return dynamic_cast<avg::Ablum*>(s) != nullptr; }},
        {"music_room", &avg::StartScreens.music_room,
         [](qel::FlowObject* s) { return dynamic_cast<avg::Music*>(s) != nullptr; }},
        {"movie_list", &avg::StartScreens.movie_list,
         [](qel::FlowObject* s) { return dynamic_cast<avg::Movie*>(s) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Install must fill every listed slot, and an empty one stops the loop before it is
        // called.
        ASSERT_TRUE(bool(*c.entry));
        // No flow control takes the screen, so the test owns it and deletes it.
        std::unique_ptr<qel::FlowObject> screen((*c.entry)());
        EXPECT_TRUE(c.is_screen(screen.get()));
    }
    // The in-game menu's maker gives the same settings screen.
    std::unique_ptr<qel::FlowObject> settings(avg::MakeConfigScreen());
    EXPECT_NE(dynamic_cast<avg::config::ConfigForm*>(settings.get()), nullptr);

    avg::RemoveTitleScreenEntries();
    // After removal, every slot in the table is empty.
    for (const Case& c : cases) EXPECT_FALSE(bool(*c.entry)) << c.name;
}

}  // namespace
