// The title screen: its pages by the system flags, input in every stage, the music, page changes
// inside a button's own click, and its drawing read back.
#include "game/screens/StartMenu.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>

#include "engine/app/FlowControl.h"
#include "engine/app/InputCodes.h"
#include "engine/app/StillFrames.h"
#include "engine/graphics/DrawArray.h"
#include "engine/graphics/RenderState.h"
#include "game/screens/Ablum.h"
#include "game/screens/Ending.h"
#include "game/screens/KSButton.h"
#include "game/screens/Movie.h"
#include "game/screens/Music.h"
#include "game/screens/StartParticle.h"
#include "game/screens/StartScreenMakers.h"
#include "game/screens/TitleScreenEntries.h"
#include "engine/core/Random.h"
#include "game/story/GameUnit.h"
#include "game/story/PictureLoaders.h"
#include "game/story/Music.h"
#include "game/story/SoundEffect.h"
#include "game/story/SystemFlag.h"
#include "screens/ScreenFixture.h"
#include "support/ShownWindow.h"
#include "support/SteppedClock.h"

// Last: the window system's macros would change the names above.
#include "support/ScreenReader.h"

namespace {

using namespace screen_test;

// 16 strips of 30 x 40 pixels.
ArchiveFiles MenuAtlases() {
    return ArchiveFiles()
        .Add(u"MenuNormal.TEX", SolidTex(480, 40, {200, 200, 200, 255}))
        .Add(u"MenuSelect.TEX", SolidTex(480, 40, {255, 255, 255, 255}));
}

class StartMenuTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        qel::test::UseCanvas(800, 600);
        avg::StartScreens = {};
    }
    void TearDown() override {
        avg::StartScreens = {};
        ScreenTest::TearDown();
    }

    static std::vector<float> Lefts(const avg::StartMenu& menu) {
        std::vector<float> lefts;
        for (avg::KSMenuButton* button : menu.GetButtons()) lefts.push_back(button->GetLeft());
        return lefts;
    }
    static int SelectedIndex(avg::StartMenu& menu) {
        for (size_t i = 0; i < menu.GetButtons().size(); ++i)
            if (menu.objects.GetSelectObject() == menu.GetButtons()[i]) return int(i);
        return -1;
    }
    // A full click in the middle of the button.
    static void Click(avg::StartMenu& menu, avg::KSMenuButton* button) {
        menu.UpdateObject();  // lays the new buttons out
        const int x = int(button->GetLeft() + button->GetWidth() / 2);
        const int y = int(button->GetTop() + button->GetHeight() / 2);
        menu.Proc_MouseMove(x, y, 0);
        menu.Proc_MouseLeftDown(x, y, 1);
        menu.Proc_MouseLeftUp(x, y, 0);
    }
};

TEST_F(StartMenuTest, PagesFollowTheSystemFlags) {
    OpenGame(MenuAtlases());
    struct Case {
        std::vector<const char16_t*> flags;
        bool extras;  // the page shown: main (false) or extras (true)
        size_t count;
        int selected;
    };
    const Case cases[] = {
        {{}, false, 4, 0},
        {{u"SF_OMAKE_ENA"}, false, 5, 0},
        {{u"SF_MUSIC_ENA"}, true, 1, -1},
        {{u"SF_ALBUM_ENA"}, true, 2, 0},
        {{u"SF_ALBUM_ENA", u"SF_MUSIC_ENA", u"SF_MOVIE_ENA", u"SF_CHAPTER_ENA", u"SF_CLRLST_ENA"}, true, 6, 0},
    };
    for (const Case& c : cases) {
        avg::SystemFlag.Clear();
        for (const char16_t* flag : c.flags) avg::SetSystemFlag(flag, 1);
        avg::StartMenu menu;
        ASSERT_TRUE(menu.OnAnyKey(qel::KeyEnter));
        if (c.extras) menu.ShowExtraPage();
        EXPECT_EQ(menu.GetButtons().size(), c.count);
        EXPECT_EQ(menu.IsSubPage(), c.extras);
        EXPECT_EQ(SelectedIndex(menu), c.selected);
        // Right to left from truncate(0.8 W), each 30 pixels wide and 2 apart.
        std::vector<float> lefts = Lefts(menu);
        for (size_t i = 0; i < lefts.size(); ++i) EXPECT_FLOAT_EQ(lefts[i], 640.0f - 32.0f * float(i));
    }
    avg::SystemFlag.Clear();
    avg::StartMenu menu;
    menu.OnAnyKey(qel::KeyEnter);
    menu.ShowLoadPage();  // no quick save: load and shortcut, the load entry selected
    EXPECT_EQ(menu.GetButtons().size(), 2u);
    EXPECT_EQ(SelectedIndex(menu), 0);
}

TEST_F(StartMenuTest, InputInEachStage) {
    OpenGame(MenuAtlases(), ArchiveFiles().Add(u"System\\PressAnyKey.TEX", SolidTex(4, 4, {255, 255, 255, 255})));
    avg::StartMenu menu;
    ASSERT_NE(menu.GetPressAnyKey(), nullptr);
    EXPECT_TRUE(menu.GetButtons().empty());
    // A right click first: sound 1, the main page, the picture gone.
    EXPECT_TRUE(menu.Proc_MouseRightDown(5, 5, 2));
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{avg::SystemSoundStart}));
    EXPECT_EQ(menu.GetPage(), avg::StartMenu::MainPage);
    EXPECT_EQ(menu.GetPressAnyKey(), nullptr);
    EXPECT_EQ(menu.GetButtons().size(), 4u);
    // A right click and other keys on the main page do nothing, but are taken.
    EXPECT_TRUE(menu.Proc_MouseRightDown(5, 5, 2));
    EXPECT_TRUE(menu.Proc_KeyDown(qel::KeyLeft + 40));
    EXPECT_EQ(menu.GetFlowState(), qel::FlowObject::fosNone);
    // Load page, then Esc: new main buttons.
    Click(menu, menu.GetButtons()[1]);
    EXPECT_EQ(menu.GetPage(), avg::StartMenu::LoadPage);
    ASSERT_EQ(menu.GetButtons().size(), 2u);
    std::vector<avg::KSMenuButton*> sub = menu.GetButtons();
    EXPECT_TRUE(menu.Proc_KeyDown(qel::KeyEscape));
    EXPECT_EQ(menu.GetPage(), avg::StartMenu::MainPage);
    EXPECT_EQ(menu.GetButtons().size(), 4u);
    EXPECT_EQ(Sounds().back(), avg::SystemSoundPress);
    for (avg::KSMenuButton* button : menu.GetButtons()) EXPECT_EQ(button->GetProgress(), 0.0f);  // they grow in again
    for (avg::KSMenuButton* old : sub) EXPECT_FALSE(old->IsVisible());
    menu.UpdateObject();
    // A right click on a sub-page goes back as Esc does.
    Click(menu, menu.GetButtons()[1]);
    EXPECT_TRUE(menu.Proc_MouseRightDown(5, 5, 2));
    EXPECT_EQ(menu.GetPage(), avg::StartMenu::MainPage);
    // Esc on the main page ends the program.
    EXPECT_TRUE(menu.Proc_KeyDown(qel::KeyEscape));
    EXPECT_EQ(menu.GetFlowState(), qel::FlowObject::fosExit);
}

TEST_F(StartMenuTest, EntriesSetTheFlowStateAndSuccessor) {
    OpenGame(MenuAtlases());
    static int made = 0;
    avg::StartScreens.settings = [] {
        ++made;
        return new qel::FlowObject;
    };
    {
        avg::StartMenu menu;
        menu.OnAnyKey(0);
        Click(menu, menu.GetButtons()[0]);  // start
        EXPECT_EQ(menu.GetFlowState(), qel::FlowObject::fosReplace);
        auto* unit = dynamic_cast<avg::GameUnit*>(menu.next_object);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(std::u16string(unit->script_name.GetText()), u"main00");
    }
    {
        avg::StartMenu menu;
        menu.OnAnyKey(0);
        Click(menu, menu.GetButtons()[3]);  // exit
        EXPECT_EQ(menu.GetFlowState(), qel::FlowObject::fosReplace);
        EXPECT_EQ(menu.next_object, nullptr);
    }
    {
        avg::StartMenu menu;
        menu.OnAnyKey(0);
        Click(menu, menu.GetButtons()[2]);  // settings
        EXPECT_EQ(menu.GetFlowState(), qel::FlowObject::fosCallOverlay);
        EXPECT_NE(menu.next_object, nullptr);
        EXPECT_EQ(made, 1);
        // An empty entry opens nothing.
        menu.flow_state = qel::FlowObject::fosRun;
        menu.ShowLoadPage();
        Click(menu, menu.GetButtons()[0]);
        EXPECT_EQ(menu.GetFlowState(), qel::FlowObject::fosRun);
    }
}

// The extras page with every extra earned: each button opens its screen over the title through
// the entries the game installs at its start.
TEST_F(StartMenuTest, TheExtrasPageOpensEachExtraThroughTheInstalledEntries) {
    OpenGame(MenuAtlases());
    avg::InstallTitleScreenEntries();
    for (const char16_t* flag : {u"SF_ALBUM_ENA", u"SF_MUSIC_ENA", u"SF_MOVIE_ENA", u"SF_CHAPTER_ENA", u"SF_CLRLST_ENA"})
        avg::SetSystemFlag(flag, 1);
    struct Case {
        const char* name;
        bool (*is_screen)(qel::FlowObject*);
    } cases[] = {
        {"album", [](qel::FlowObject* s) { return dynamic_cast<avg::Ablum*>(s) != nullptr; }},
        {"music room", [](qel::FlowObject* s) { return dynamic_cast<avg::Music*>(s) != nullptr; }},
        {"movie list", [](qel::FlowObject* s) { return dynamic_cast<avg::Movie*>(s) != nullptr; }},
        {"scene list", [](qel::FlowObject* s) { return dynamic_cast<avg::SceneTitle*>(s) != nullptr; }},
        {"ending list", [](qel::FlowObject* s) { return dynamic_cast<avg::Ending*>(s) != nullptr; }},
        {"clear list", [](qel::FlowObject* s) { return dynamic_cast<avg::ClearList*>(s) != nullptr; }},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        avg::StartMenu menu;
        menu.OnAnyKey(0);
        menu.ShowExtraPage();
        ASSERT_EQ(menu.GetButtons().size(), std::size(cases));
        Click(menu, menu.GetButtons()[i]);
        EXPECT_EQ(menu.GetFlowState(), qel::FlowObject::fosCallOverlay);
        EXPECT_TRUE(cases[i].is_screen(menu.next_object));
    }
    avg::RemoveTitleScreenEntries();
    avg::SystemFlag.Clear();
}

TEST_F(StartMenuTest, TitleMusicIsAskedForAgainAfterAReturn) {
    OpenGame({});
    avg::StartMenu menu;
    menu.Update();
    ASSERT_NE(avg::GetCurrentMusicName(), nullptr);
    EXPECT_EQ(std::u16string(avg::GetCurrentMusicName()), u"bgm27");
    avg::PlayMusic(u"BGM03", true);  // a called screen plays its own
    menu.Update();
    EXPECT_EQ(std::u16string(avg::GetCurrentMusicName()), u"bgm03");
    menu.ObjectReturn(nullptr);
    menu.Update();
    EXPECT_EQ(std::u16string(avg::GetCurrentMusicName()), u"bgm27");
}

TEST_F(StartMenuTest, PageChangesInsideAClickByMouseKeyAndPad) {
    OpenGame(MenuAtlases());
    avg::SetSystemFlag(u"SF_OMAKE_ENA", 1);
    avg::StartMenu menu;
    menu.OnAnyKey(0);
    Click(menu, menu.GetButtons()[1]);  // the load page, from its own button's click
    EXPECT_EQ(menu.GetPage(), avg::StartMenu::LoadPage);
    EXPECT_TRUE(menu.Proc_KeyDown(qel::KeyEscape));
    menu.UpdateObject();
    // By key: Enter on the selected button after moving the selection to the extras entry.
    menu.UpdateObject();
    menu.objects.SetSelectObject(menu.GetButtons()[2]);
    EXPECT_TRUE(menu.Proc_KeyDown(qel::KeyEnter));
    EXPECT_EQ(menu.GetPage(), avg::StartMenu::ExtraPage);
    EXPECT_TRUE(menu.GetButtons().empty());
    // Nothing selected is left over from the old page.
    EXPECT_EQ(menu.objects.GetSelectObject(), nullptr);
    EXPECT_TRUE(menu.Proc_KeyDown(qel::KeyEscape));
    // By pad: the accept button on the selected load-page entry.
    menu.UpdateObject();
    menu.objects.SetSelectObject(menu.GetButtons()[1]);
    EXPECT_TRUE(menu.Proc_JoystickDown(6));
    EXPECT_EQ(menu.GetPage(), avg::StartMenu::LoadPage);
    menu.UpdateObject();
    menu.DrawObject();
}

TEST_F(StartMenuTest, BackgroundFillsTheCanvasAndAMissingOneDrawsNothing) {
    OpenGame({}, ArchiveFiles().Add(u"System\\BackGround1.KPT", story_test::SolidPicture(4, 4, {{0, 0, 255, 255}})));
    avg::StartMenu menu;
    qel::ResetRenderState();
    qel::test::UseCanvas(800, 600);
    glColor4f(1, 1, 1, 1);
    menu.Draw();
    for (auto [x, y] : {std::pair{0, 0}, std::pair{799, 599}, std::pair{400, 300}})
        EXPECT_EQ(qel::test::ReadCanvasPixel(x, y), (Pixel{0, 0, 255, 255})) << x << "," << y;
    EXPECT_TRUE(qel::test::TakeGLErrors().empty());
}

TEST_F(StartMenuTest, PressAnyKeyPulseIsATriangleWave) {
    OpenGame({}, ArchiveFiles().Add(u"System\\PressAnyKey.TEX", SolidTex(4, 4, {255, 255, 255, 255})));
    avg::StartMenu menu;
    int first_reset = 0;
    for (int i = 1; i <= 45 && first_reset == 0; ++i) {
        menu.Draw();
        if (menu.GetPulse() == -1.0f) first_reset = i;
    }
    EXPECT_EQ(first_reset, 41);
    // The alpha is the absolute pulse: 1 - 0.025 after the next drawing.
    menu.Draw();
    EXPECT_NEAR(menu.GetPressAnyKey()->color.a, 1.0f, 1e-6f);
}

TEST_F(StartMenuTest, ParticlesSpawnInRangeAndRespawnAboveTheCanvas) {
    OpenGame({}, ArchiveFiles().Add(u"System\\Particle.TEX", SolidTex(32, 16, {255, 255, 255, 255})));
    qel::SetRandomSeed(1234);
    auto texture = avg::LoadTexture2D(u"System\\Particle.TEX", 0);
    for (auto [width, height] : {std::pair{800, 600}, std::pair{100, 20}}) {
        qel::test::UseCanvas(width, height);
        avg::StartParticle particles(texture.get(), 50);
        for (const auto& p : particles.GetParticles()) {
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LE(p.x, float(width));
            // A canvas under 32 pixels has no range: its lower end.
            EXPECT_GE(p.y, float(height + 32));
            EXPECT_LE(p.y, std::max(float(2 * height), float(height + 32)));
            EXPECT_FLOAT_EQ(p.quarter_width, 16.0f);
            EXPECT_FALSE(p.s0 == 0.5f && p.t0 == 0.5f);  // never the lower right quarter
        }
        particles.Update();
        EXPECT_EQ(particles.GetArray()->GetState(), 0);
    }
    // Far in the future every particle has risen past -32 and comes back from below.
    qel::test::UseCanvas(800, 600);
    avg::StartParticle particles(texture.get(), 5);
    std::vector<avg::StartParticle::Particle> before = particles.GetParticles();
    for (auto& p : const_cast<std::vector<avg::StartParticle::Particle>&>(particles.GetParticles())) p.start_time -= 100;
    particles.Update();
    for (const auto& p : particles.GetParticles()) {
        EXPECT_EQ(p.offset_y, 0.0f);
        EXPECT_GE(p.y, 632.0f);
    }
}


// The title screen played on the stepped clock with every frame drawn in full, and again with its
// changed areas alone drawn over the kept frame (shown whole, or in parts where the window can):
// the window shows the same after every frame, through the press-any-key stage, the buttons
// growing in and a hover.
class TitleFramesTest : public StartMenuTest {
protected:
    enum class Mode { EveryFrame, Kept, KeptShownInParts, OnScreen };

    // OnScreen: the test window shown, frames swapped or shown in parts by the window system, and
    // read back from the X server after each (until they show the expected frame, or some reads).
    std::vector<std::vector<uint8_t>> Play(Mode mode, int frames, std::vector<qel::StillFrames::Outcome>* outcomes,
                                           const std::vector<std::vector<uint8_t>>* expected = nullptr,
                                           qel::test::ScreenReader* screen = nullptr) {
        qel::SetRandomSeed(77);
        qel::test::SteppedClock clock;
        auto* menu = new avg::StartMenu;
        qel::FlowControl flow;
        flow.SetStartObject(menu);
        // Far enough into the particles' lives that they rise through the canvas.
        clock.AdvanceMilliseconds(6000);
        qel::StillFrames still;
        still.SetDrawEveryFrame(mode == Mode::EveryFrame);
        qel::test::ShownWindow window(800, 600);
        std::function<void()> swap = window.SwapFunction();
        qel::StillFrames::ShowPart show_part;
        if (mode == Mode::KeptShownInParts) show_part = window.PartFunction();
        if (mode == Mode::OnScreen) {
            swap = qel::test::ShownWindow::ScreenSwapFunction();
            show_part = window.ScreenPartFunction();
        }
        const std::map<int, std::function<void()>> actions = {
            {40, [menu] { menu->Proc_KeyDown(qel::KeyEnter); }},
            {150, [menu] { menu->Proc_MouseMove(int(menu->GetButtons()[1]->GetLeft()) + 3, 400, 0); }},
            {190, [menu] { menu->Proc_MouseMove(5, 5, 0); }},
        };
        std::vector<std::vector<uint8_t>> shown;
        for (int frame = 0; frame < frames; ++frame) {
            bool disturbed = frame == 0;
            if (auto action = actions.find(frame); action != actions.end()) {
                action->second();
                disturbed = true;
            }
            clock.AdvanceMilliseconds(16);
            flow.Update();
            flow.UpdateState();
            const auto outcome = still.DrawFrame(flow, disturbed, swap, show_part);
            if (outcomes != nullptr) outcomes->push_back(outcome);
            if (mode != Mode::OnScreen) {
                shown.push_back(window.Pixels());
                continue;
            }
            glFinish();
            shown.push_back(screen->ReadExpecting((*expected)[size_t(frame)]));
        }
        still.Release();
        return shown;
    }
    // Patterned pictures of the title, the strips and the particles.
    void OpenTitleGame();
};

void TitleFramesTest::OpenTitleGame() {
    ArchiveFiles local = MenuAtlases();
    local.Add(u"BackGround2.KPT", story_test::PatternPicture(800, 600, [](int32_t x, int32_t y) {
        return Pixel{uint8_t(x * 3), 40, uint8_t(y), uint8_t((x / 40 + y / 30) % 2 == 0 ? 0 : 90 + (x + y) % 160)};
    }));
    ArchiveFiles data;
    data.Add(u"System\\BackGround1.KPT", story_test::PatternPicture(800, 600, [](int32_t x, int32_t y) {
        return Pixel{uint8_t(x), uint8_t(y), uint8_t((x * y) >> 4), 255};
    }));
    data.Add(u"System\\Particle.TEX", TexPicture(64, 64, [](int32_t x, int32_t y) {
        return Pixel{255, uint8_t(x * 4), uint8_t(y * 4), uint8_t((x + y) * 2)};
    }));
    data.Add(u"System\\PressAnyKey.TEX", TexPicture(128, 16, [](int32_t x, int32_t y) {
        return Pixel{uint8_t(x * 2), 255, uint8_t(y * 16), 255};
    }));
    OpenGame(local, data);
}

TEST_F(TitleFramesTest, ChangedAreasShowWhatDrawingEveryFrameShows) {
    OpenTitleGame();
    using Outcome = qel::StillFrames::Outcome;
    constexpr int kFrames = 240;
    const auto drawn = Play(Mode::EveryFrame, kFrames, nullptr);
    EXPECT_NE(drawn[10], drawn[11]);
    for (Mode mode : {Mode::Kept, Mode::KeptShownInParts}) {
        SCOPED_TRACE(mode == Mode::Kept ? "shown whole" : "shown in parts");
        std::vector<Outcome> outcomes;
        const auto kept = Play(mode, kFrames, &outcomes);
        ASSERT_EQ(drawn.size(), kept.size());
        EXPECT_EQ(qel::test::ShownWindow::CountDifferingFrames(drawn, kept, 800, outcomes), 0);
        // Most frames drew their changed areas alone; the disturbed ones and those of the buttons
        // growing in were drawn whole.
        const Outcome areas = mode == Mode::Kept ? Outcome::AreasDrawn : Outcome::AreasDrawnInPart;
        EXPECT_GT(std::count(outcomes.begin(), outcomes.end(), areas), 150);
        EXPECT_GT(std::count(outcomes.begin(), outcomes.end(), Outcome::Drawn), 4);
    }
}

// Read back from the X server: the frames shown whole through the window system's copy of parts,
// and the changed areas alone, show what drawing every frame shows.
TEST_F(TitleFramesTest, TheWindowSystemShowsTheChangedAreasAsDrawingEveryFrameShows) {
    qel::platform::GLWindow* host = qel::test::GetTestWindow();
    ASSERT_NE(host, nullptr);
    if (!host->CanShowPart())
        GTEST_SKIP() << "the X server's OpenGL offers no GLX_MESA_copy_sub_buffer: parts cannot be shown alone";
    OpenTitleGame();
    constexpr int kFrames = 240;
    const auto drawn = Play(Mode::EveryFrame, kFrames, nullptr);
    host->Show();
    qel::test::ScreenReader screen;
    if (!screen.WaitViewable()) {
        host->Hide();
        FAIL() << "the test window cannot be read back from the X server";
    }
    std::vector<qel::StillFrames::Outcome> outcomes;
    const auto shown = Play(Mode::OnScreen, kFrames, &outcomes, &drawn, &screen);
    host->Hide();
    EXPECT_EQ(qel::test::ShownWindow::CountDifferingFrames(drawn, shown, 800, outcomes), 0);
    EXPECT_GT(std::count(outcomes.begin(), outcomes.end(), qel::StillFrames::Outcome::AreasDrawnInPart), 150);
}

}  // namespace
