// The unit's own commands and the player's input, on stepped frames.
#include "Source/OpenALEE/AudioPlayer.h"
#include "Source/OpenALEE/OpenAL.h"
#include "engine/gui/TheoraMovie.h"
#include "game/story/Config.h"
#include "game/story/MessageSkin.h"
#include "game/story/PictureLoaders.h"
#include "game/story/SkipMode.h"
#include "game/story/SystemFlag.h"
#include "GameUnitDrawFixture.h"
#include "story/EffectFixture.h"

namespace story_test {
namespace {

// A screen the unit opens: it counts what it was made for and lives until the test ends it.
struct ProbeScreen : qel::FlowObject {
    explicit ProbeScreen(int* made) { ++*made; }
};

class GameUnitCommandsTest : public GameUnitTest {
protected:
    // Ends the active screen as its own return would.
    void ReturnFromScreen() {
        flow_->GetActiveObject()->flow_state = qel::FlowObject::fosReturn;
        flow_->UpdateState();
    }
    // A story that shows "a1", runs command (which calls a screen of type Screen), then shows "a2"
    // and sets FL_AFTER: the player clicks past "a1" and the screen returns.
    template <class Screen>
    void ClickIntoScreenAndBack(const std::u16string& command) {
        Start({{u"a", u"func main() { MES(\"a1\"); " + command +
                          u" MES(\"a2\"); RSET(\"FL_AFTER\", \"1\"); HOLD(); }"}});
        Frame();
        ASSERT_EQ(Message(), u"a1");
        unit_->Proc_MouseLeftDown(1, 1, 0);
        Frame();
        ASSERT_NE(dynamic_cast<Screen*>(flow_->GetActiveObject()), nullptr);
        ReturnFromScreen();
        ASSERT_EQ(flow_->GetActiveObject(), unit_);
    }
    int made_ = 0;
};

TEST_F(GameUnitDrawTest, ShowDateShowsOnlyLinesInRangeUnderTheTitle) {
    struct Case {
        const char16_t* calendar;
        int line;  // -1: nothing shown
    };
    // Line 0 is one character wide, line 1 four.
    ArchiveFiles extra;
    extra.Add(u"Date.list", Utf16(u"一\r\n二二二二\r\n"));
    const int left = kLargeHeight / 2, top = kLargeHeight * 3 / 2;
    const int long_end = left + 3 * qel::test::kAdvance + kLargeHeight;
    for (const Case& c : {Case{u"", -1}, Case{u"SetCalendar(\"OFF\");", 0}, Case{u"SetCalendar(\"ON\");", 1},
                          Case{u"SetCalendar(\"ON\"); IncreaseCalendar(1);", -1},
                          Case{u"SetCalendar(\"ON\"); IncreaseCalendar(5); IncreaseCalendar(-6);", 0}}) {
        SCOPED_TRACE(testing::Message() << Utf8(c.calendar));
        Start({{u"a", u"func main() { " + std::u16string(c.calendar) + u" ShowDate(); HOLD(); }"}}, extra);
        ASSERT_EQ(unit_->date_list.GetCount(), 2);
        DrawFrame();
        DrawFrame();
        EXPECT_EQ(IsWhite(At(left, top)), c.line >= 0);
        EXPECT_EQ(IsWhite(At(long_end - 2, top + kLargeHeight - 2)), c.line == 1);
        EXPECT_TRUE(IsDark(At(left + 5, top - 2)));
        EXPECT_TRUE(IsDark(At(left - 1, top + 5)));
        flow_.reset();
    }
}

TEST_F(GameUnitDrawTest, GraphErsAndGraphIniClearTheStageAndTakeTheNormalMessageBox) {
    // The box's left end piece shows its texture: red for "MI", blue for the normal box.
    ArchiveFiles data;
    data.Add(u"System\\MessageBox_MI.TEX", SolidTexture(16, 16, {255, 0, 0, 255}));
    data.Add(u"System\\MessageBox_Normal.TEX", SolidTexture(16, 16, {0, 0, 255, 255}));
    for (const char16_t* command : {u"GRAPH_ERS", u"GRAPH_INI"}) {
        SCOPED_TRACE(Utf8(command));
        Start({{u"a", u"func main() { SetBackgroundColor(0, 0, 128, 0); SetMessageColor(\"MI\"); MES(\"一\"); " +
                          std::u16string(command) + u"(); MES(\"二\"); }"}},
              {}, data);
        std::unique_ptr<qel::Texture2D> textures[] = {avg::LoadTexture2D(u"System\\MessageBox_MI.TEX", 0),
                                                      avg::LoadTexture2D(u"System\\MessageBox_Normal.TEX", 0)};
        avg::MessageBoxTextures[avg::MessageSkin_MI] = textures[0].get();
        avg::MessageBoxTextures[avg::MessageSkin_Normal] = textures[1].get();
        DrawFrames(20);
        const qel::RectScope& box = unit_->dialog_box->GetTextArea();
        const int x = int(box.Left) + 4, y = int(box.Top + box.Height / 2);
        EXPECT_EQ(At(x, y), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(At(400, 100), (Pixel{0, 255, 0, 255})) << "the background";
        unit_->Advance();
        DrawFrames(20);
        ASSERT_EQ(Message(), u"二");
        EXPECT_EQ(std::u16string(unit_->dialog_box->GetColourCode()), u"TU");
        EXPECT_EQ(At(x, y), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(At(400, 100), (Pixel{0, 0, 0, 255})) << "the background is gone";
        flow_.reset();
        for (auto& texture : avg::MessageBoxTextures) texture = nullptr;
    }
}

TEST_F(GameUnitCommandsTest, TheCalendarWrapsWithoutOverflow) {
    Start({{u"a", u"func main() { IncreaseCalendar(2147483647); IncreaseCalendar(2147483647); HOLD(); }"}});
    Frame();
    EXPECT_EQ(unit_->date_index, -3);
}

TEST_F(GameUnitCommandsTest, WinOffHidesTheWindowThenWaits) {
    Start({{u"a", u"func main() { WIN_OFF(); RSET(\"FL_A\", \"1\"); HOLD(); }"}});
    Frame();
    EXPECT_FALSE(unit_->dialog_box->shown);
    EXPECT_EQ(unit_->state, avg::gsWait);
    Frames(11);
    EXPECT_EQ(Var(u"FL_A"), 0);
    Frames(2);
    EXPECT_EQ(Var(u"FL_A"), 1);
}

TEST_F(GameUnitCommandsTest, GameEndHandsOverToTheStartMenuOrEndsTheRun) {
    Start({{u"a", u"func main() { GameEnd(); }"}});
    avg::SkipMode = true;
    Frame();
    EXPECT_FALSE(avg::SkipMode);
    EXPECT_EQ(flow_->GetActiveObject(), nullptr);
    EXPECT_EQ(flow_->flow_state, qel::FlowObject::fosExit);
    flow_.reset();

    avg::ScreenMakers.start_menu = [this] { return new ProbeScreen(&made_); };
    Start({{u"a", u"func main() { RSET(\"SF_END_A\", \"1\"); GameEnd(); }"}});
    Frame();
    EXPECT_EQ(made_, 1);
    EXPECT_NE(dynamic_cast<ProbeScreen*>(flow_->GetActiveObject()), nullptr);
    // The ending is in the file at once: a run closed from the title on still has it.
    avg::SystemFlag.Clear();
    ASSERT_TRUE(avg::LoadSystemFlag());
    EXPECT_EQ(avg::GetSystemFlag(u"SF_END_A"), 1);
}

TEST_F(GameUnitCommandsTest, PopupFormPausesOnlyWithAScreenAndItsCloseResumesNothing) {
    Start({{u"a", u"func main() { PopupForm(\"hello\"); RSET(\"FL_A\", \"1\"); HOLD(); }"}});
    Frame();
    EXPECT_TRUE(log_.Has(u"hello"));
    EXPECT_EQ(Var(u"FL_A"), 1);
    flow_.reset();

    // Under the start step's successor (ResumeScript) the story goes on after the pop-up.
    avg::ScreenMakers.pop_form = [this](const qel::String&, const qel::String&) { return new ProbeScreen(&made_); };
    Start({{u"a", u"func main() { PopupForm(\"hello\"); RSET(\"FL_A\", \"1\"); HOLD(); }"}});
    Frame();
    ASSERT_NE(dynamic_cast<ProbeScreen*>(flow_->GetActiveObject()), nullptr);
    Frame();
    EXPECT_EQ(Var(u"FL_A"), 0);
    ReturnFromScreen();
    EXPECT_EQ(Var(u"FL_A"), 0);
    Frame();
    EXPECT_EQ(Var(u"FL_A"), 1);
    flow_.reset();

    // In a state without a step, closing it resumes nothing.
    Start({{u"a", u"func main() { WAIT(0.1); PopupForm(\"x\"); RSET(\"FL_A\", \"1\"); HOLD(); }"}});
    Frame();
    unit_->SetState(avg::gsBackground);
    unit_->PopupForm(u"x");
    flow_->UpdateState();
    ReturnFromScreen();
    Frames(10);
    EXPECT_EQ(Var(u"FL_A"), 0);
}

// A pop-up right after a message: once it has closed, every way of going on passes the message
// shown before it, and only that one.
TEST_F(GameUnitCommandsTest, AfterAPopUpThatFollowsAMessageEveryAdvanceGoesOn) {
    enum Way { Click, EnterKey, AutoPlay, SkipAll, SkipReadLines };
    struct Case {
        const char* what;
        Way way;
        bool passes_the_next_line;
    };
    avg::ScreenMakers.pop_form = [this](const qel::String&, const qel::String&) { return new ProbeScreen(&made_); };
    avg::ConfigGlobals.graphics.end_wait_time = 1.0;
    avg::ConfigGlobals.enter_key = avg::config::KeyAdvance;
    // The skip of read lines comes first, while the line after the pop-up has not been read.
    for (const Case& c : {Case{"skip of read lines", SkipReadLines, false}, Case{"click", Click, false},
                          Case{"enter", EnterKey, false}, Case{"automatic play", AutoPlay, false},
                          Case{"skip", SkipAll, true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(ClickIntoScreenAndBack<ProbeScreen>(u"PopupForm(\"note\");"));
        Frames(3);
        ASSERT_EQ(Message(), u"a1");
        switch (c.way) {
            case Click: unit_->Proc_MouseLeftDown(1, 1, 0); break;
            case EnterKey: unit_->Proc_KeyDown(54); break;
            case AutoPlay:
                avg::ConfigGlobals.audio.auto_continue = true;
                Frame();
                Frame(1100);
                break;
            case SkipAll: unit_->Proc_KeyDown(67); break;
            case SkipReadLines: unit_->Proc_KeyDown(29); break;
        }
        Frames(3);
        EXPECT_EQ(Message(), u"a2");
        EXPECT_EQ(Var(u"FL_AFTER"), c.passes_the_next_line ? 1 : 0);
        flow_.reset();
        avg::SkipMode = false;
        avg::ConfigGlobals.audio.auto_continue = false;
    }
}

// Ctrl held skips into a pop-up, which takes the keys and so the key's release: the skip ends as
// the pop-up opens, and after it the story waits for the player.
TEST_F(GameUnitCommandsTest, ASkipHeldIntoAPopUpEndsThere) {
    avg::ScreenMakers.pop_form = [this](const qel::String&, const qel::String&) { return new ProbeScreen(&made_); };
    Start({{u"a", u"func main() { MES(\"a1\"); PopupForm(\"note\"); MES(\"a2\"); RSET(\"FL_AFTER\", \"1\"); HOLD(); }"}});
    Frame();
    unit_->Proc_KeyDown(67);
    Frames(3);
    ASSERT_NE(dynamic_cast<ProbeScreen*>(flow_->GetActiveObject()), nullptr);
    EXPECT_FALSE(avg::SkipMode);
    flow_->GetActiveObject()->Proc_KeyUp(67);
    ReturnFromScreen();
    Frames(5);
    EXPECT_EQ(Message(), u"a1");
    unit_->Proc_KeyDown(67);
    Frames(3);
    EXPECT_EQ(Var(u"FL_AFTER"), 1) << "ctrl pressed again skips on";
    avg::SkipMode = false;
}

TEST_F(GameUnitCommandsTest, MoviesPlayOneAfterTheOtherAndEachResumesOnce) {
    avg::ConfigGlobals.graphics.movie_quality = 0;
    avg::ScreenMakers.start_menu = [this] { return new ProbeScreen(&made_); };
    Start({{u"a", u"func main() { PlayMovie(\"op\", \"s\"); RADD(\"FLAG\", \"1\"); PlayMovie(\"ed\", \"s\"); "
                  u"RADD(\"FLAG\", \"1\"); GameEnd(); }"}});
    Frame();
    for (int movie = 0; movie < 2; ++movie) {
        SCOPED_TRACE(movie);
        auto* playing = dynamic_cast<qel::TheoraMovie*>(flow_->GetActiveObject());
        ASSERT_NE(playing, nullptr);
        // The unit's state flag counts the resumptions: it goes when the game ends.
        EXPECT_EQ(avg::GetSystemFlag(u"FLAG"), movie);
        ReturnFromScreen();
        ASSERT_EQ(flow_->GetActiveObject(), unit_);
        Frame();
        EXPECT_EQ(avg::GetSystemFlag(u"FLAG"), movie + 1);
    }
    // The first showing marks each seen; the end of the game after the second takes over.
    EXPECT_TRUE(avg::IsMovieSeen(u"op"));
    EXPECT_TRUE(avg::IsMovieSeen(u"ed"));
    EXPECT_EQ(made_, 1);
    EXPECT_NE(dynamic_cast<ProbeScreen*>(flow_->GetActiveObject()), nullptr);
}

// A movie's sound track is music: it plays at the music volume, as the piece it replaces did.
TEST_F(GameUnitCommandsTest, AMoviesSoundTrackPlaysAtTheMusicVolume) {
    ASSERT_TRUE(qel::InitOpenAL(nullptr, nullptr));
    // The players go before OpenAL closes, also when a check stops the test.
    struct CloseAudio {
        std::unique_ptr<qel::FlowControl>& flow;
        ~CloseAudio() {
            flow.reset();
            qel::CloseOpenAL();
        }
    } close_audio{flow_};
    avg::ConfigGlobals.graphics.movie_quality = 0;
    for (uint32_t volume : {0u, 300u, 1000u}) {
        SCOPED_TRACE(volume);
        avg::ConfigGlobals.audio.bgm = volume;
        Start({{u"a", u"func main() { PlayMovie(\"op\", \"s\"); HOLD(); }"}});
        Frame();
        auto* movie = dynamic_cast<qel::TheoraMovie*>(flow_->GetActiveObject());
        ASSERT_NE(movie, nullptr);
        ASSERT_NE(movie->GetAudio(), nullptr);
        EXPECT_FLOAT_EQ(const_cast<qel::AudioPlayer*>(movie->GetAudio())->GetGain(), float(volume) * 0.001f);
        flow_.reset();
    }
}

// Input: one table of event sequences on a unit that waits after its first message.
TEST_F(GameUnitCommandsTest, InputDrivesTheUnit) {
    enum Event { LeftDown, RightDown, RightUp, MidDown, WheelUp, WheelDown, KeyDown, KeyUp, Tick };
    struct Step {
        Event event;
        int key = 0;
    };
    struct Case {
        const char* what;
        uint8_t space = avg::config::KeyHideMessage;
        std::vector<Step> steps;
        bool skipping;
        int state;
        std::u16string message;
        int screens = 0;
        // Automatic play, on at the start, after the steps: the player's own advance ends it.
        bool auto_play = true;
    };
    const std::vector<Case> cases = {
        {"ctrl held skips", 1, {{KeyDown, 67}, {Tick}, {Tick}}, true, avg::gsMessage, u"c", 0, false},
        {"ctrl released stops", 1, {{KeyDown, 71}, {Tick}, {KeyUp, 71}, {Tick}}, false, avg::gsMessage, u"b", 0, false},
        {"29 toggles on", 1, {{KeyDown, 29}}, true, avg::gsMessage, u"a"},
        {"29 toggles off", 1, {{KeyDown, 29}, {KeyDown, 29}}, false, avg::gsMessage, u"a"},
        {"click stops a skip first", 1, {{KeyDown, 67}, {LeftDown}}, false, avg::gsMessage, u"b", 0, false},
        {"click advances", 1, {{LeftDown}}, false, avg::gsMessage, u"b", 0, false},
        {"space hides", 1, {{KeyDown, 69}}, false, avg::gsWindowHidden, u"a"},
        {"space release shows", 1, {{KeyDown, 69}, {KeyUp, 69}}, false, avg::gsMessage, u"a"},
        {"space advances by setting 0", 0, {{KeyDown, 69}}, false, avg::gsMessage, u"b", 0, false},
        {"setting 7 does nothing", 7, {{KeyDown, 69}}, false, avg::gsMessage, u"a"},
        {"click shows a hidden window", 1, {{KeyDown, 69}, {LeftDown}}, false, avg::gsMessage, u"a"},
        {"enter advances", 1, {{KeyDown, 54}, {KeyDown, 101}}, false, avg::gsMessage, u"c", 0, false},
        {"right button opens the menu", 1, {{RightDown}}, false, avg::gsMessage, u"a", 1},
        {"two escapes open one menu", 1, {{KeyDown, 1}, {KeyDown, 1}}, false, avg::gsMessage, u"a", 1},
        {"middle button opens the history", 1, {{MidDown}}, false, avg::gsMessage, u"a", 1},
        {"wheel up opens the history", 1, {{WheelUp}}, false, avg::gsMessage, u"a", 1},
        {"wheel down opens the history", 1, {{WheelDown}}, false, avg::gsMessage, u"a", 1},
        // The history takes the keys: the release of ctrl would never reach the unit.
        {"ctrl held into the history stops", 1, {{KeyDown, 67}, {WheelUp}}, false, avg::gsMessage, u"a", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        made_ = 0;
        avg::ScreenMakers.menu_form = [this](avg::GameUnit*) { return new ProbeScreen(&made_); };
        avg::ScreenMakers.history_unit = [this](avg::GameDialogBox*) { return new ProbeScreen(&made_); };
        Start({{u"a", u"func main() { MSG(\"a\"); MSG(\"b\"); MSG(\"c\"); MSG(\"d\"); MSG(\"e\"); }"}});
        avg::ConfigGlobals.space_key = c.space;
        avg::ConfigGlobals.audio.auto_continue = true;
        Frame();
        ASSERT_EQ(Message(), u"a");
        for (const Step& s : c.steps) {
            switch (s.event) {
                case LeftDown: unit_->Proc_MouseLeftDown(1, 1, 0); break;
                case RightDown: unit_->Proc_MouseRightDown(1, 1, 0); break;
                case RightUp: unit_->Proc_MouseRightUp(1, 1, 0); break;
                case MidDown: unit_->Proc_MouseMidDown(1, 1, 0); break;
                case WheelUp: unit_->Proc_MouseWheel(1, 1, 120); break;
                case WheelDown: unit_->Proc_MouseWheel(1, 1, -120); break;
                case KeyDown: unit_->Proc_KeyDown(s.key); break;
                case KeyUp: unit_->Proc_KeyUp(s.key); break;
                case Tick: Frame(); break;
            }
        }
        EXPECT_EQ(avg::SkipMode, c.skipping);
        EXPECT_EQ(unit_->state, c.state);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(made_, c.screens);
        EXPECT_EQ(avg::ConfigGlobals.audio.auto_continue, c.auto_play);
        if (c.screens > 0) {
            flow_->UpdateState();
            EXPECT_NE(dynamic_cast<ProbeScreen*>(flow_->GetActiveObject()), nullptr);
            ReturnFromScreen();
            EXPECT_EQ(unit_->menu_form, nullptr);
            EXPECT_EQ(flow_->GetActiveObject(), unit_);
        }
        flow_.reset();
        avg::SkipMode = false;
    }
}

// Automatic play switched off while its wait runs (from the menu) advances nothing more; the
// player's click that ends it advances once.
TEST_F(GameUnitCommandsTest, AutomaticPlayEndsWithTheSettingOrThePlayersClick) {
    avg::ConfigGlobals.graphics.end_wait_time = 1.0;
    Start({{u"a", u"func main() { MSG(\"a\"); MSG(\"b\"); MSG(\"c\"); MSG(\"d\"); }"}});
    avg::ConfigGlobals.audio.auto_continue = true;
    Frame();
    ASSERT_EQ(Message(), u"a");
    Frame();
    Frame(1100);
    Frames(2);
    ASSERT_EQ(Message(), u"b");  // automatic play goes on by itself
    Frames(2);
    ASSERT_GT(unit_->wait_duration, 0);
    avg::ConfigGlobals.audio.auto_continue = false;
    Frame(5000);
    Frames(2);
    EXPECT_EQ(Message(), u"b");

    avg::ConfigGlobals.audio.auto_continue = true;
    Frames(2);
    unit_->Proc_MouseLeftDown(1, 1, 0);
    EXPECT_EQ(Message(), u"c");
    EXPECT_FALSE(avg::ConfigGlobals.audio.auto_continue);
    Frame(5000);
    Frames(2);
    EXPECT_EQ(Message(), u"c");
}

// A click that lands after a movie has returned but before the story goes on finds the message
// state of the line before the movie: it must not resume the story, or the line after the movie
// would be passed unseen (and never marked read).
TEST_F(GameUnitCommandsTest, AClickAfterAMovieDoesNotPassTheNextLineUnseen) {
    avg::ConfigGlobals.graphics.movie_quality = 0;
    ASSERT_NO_FATAL_FAILURE(ClickIntoScreenAndBack<qel::TheoraMovie>(u"PlayMovie(\"op\", \"s\");"));
    unit_->Proc_MouseLeftDown(1, 1, 0);
    EXPECT_EQ(Message(), u"a1");
    Frames(3);
    EXPECT_EQ(Message(), u"a2");
    EXPECT_EQ(unit_->state, avg::gsMessage);
    EXPECT_EQ(Var(u"FL_AFTER"), 0);
    unit_->Proc_MouseLeftDown(1, 1, 0);
    Frame();
    EXPECT_EQ(Var(u"FL_AFTER"), 1);
}

// The skip of read lines (Tab) stops only at a line not read before: a movie between read lines
// and a change of chapter do not end it, and in the next chapter it still stops at the first
// unread line. The first session reads every line but the last.
TEST_F(GameUnitCommandsTest, ASkipOfReadLinesGoesOnAfterAMovieAndIntoTheNextChapter) {
    avg::ConfigGlobals.graphics.movie_quality = 0;
    const auto play = [this](bool skipping, int frames) {
        Start({{u"a", u"func main() { MES(\"a1\"); PlayMovie(\"op\", \"s\"); MES(\"a2\"); EXT_GOTO(\"b\"); }"},
               {u"b", u"func main() { MES(\"b1\"); MES(\"b2\"); MES(\"b3\"); }"}});
        Frame();
        if (skipping) unit_->Proc_KeyDown(29);
        for (int i = 0; i < frames; ++i) {
            Frame(100);
            if (dynamic_cast<qel::TheoraMovie*>(flow_->GetActiveObject()) != nullptr) ReturnFromScreen();
            avg::GameUnit* unit = Unit();
            if (!skipping && unit->state == avg::gsMessage && Message() != u"b2") unit->Advance();
        }
    };
    play(false, 80);
    ASSERT_EQ(Message(), u"b2");
    flow_.reset();  // the end of the first session writes the records

    play(true, 80);
    EXPECT_EQ(Text(Unit()->script_name), u"b");
    EXPECT_EQ(Message(), u"b2");
    EXPECT_FALSE(avg::SkipMode);
    EXPECT_EQ(Unit()->state, avg::gsMessage);
}

TEST_F(GameUnitCommandsTest, WithoutScreensTheKeysAreTakenAndOpenNothing) {
    Start({{u"a", u"func main() { MSG(\"a\"); }"}});
    Frame();
    EXPECT_TRUE(unit_->Proc_KeyDown(1));
    EXPECT_TRUE(unit_->Proc_MouseMidDown(0, 0, 0));
    EXPECT_EQ(unit_->next_object, nullptr);
    EXPECT_EQ(unit_->flow_state, qel::FlowObject::fosNone);
    EXPECT_FALSE(unit_->Proc_KeyDown(2));
}

TEST_F(GameUnitCommandsTest, TheFadeOutIgnoresInput) {
    Start({{u"a", u"func main() { EXT_GOTO(\"b\"); }"}, {u"b", u"func main() { HOLD(); }"}});
    Frame();
    ASSERT_EQ(unit_->state, avg::gsFadeOut);
    EXPECT_FALSE(unit_->Proc_KeyDown(67));
    EXPECT_FALSE(unit_->Proc_MouseLeftDown(0, 0, 0));
    EXPECT_FALSE(avg::SkipMode);
}

// The fading unit takes nothing but the release of the key that holds a skip: released during the
// fade, the skip ends, and the next chapter waits at its first line. The other ctrl key, not the
// one held, ends nothing.
TEST_F(GameUnitCommandsTest, AHeldSkipEndsWhenItsKeyGoesUpDuringTheFade) {
    for (bool released : {true, false}) {
        SCOPED_TRACE(released ? "released in the fade" : "the other ctrl released");
        Start({{u"a", u"func main() { MES(\"a\"); EXT_GOTO(\"b\"); }"},
               {u"b", u"func main() { MES(\"b1\"); MES(\"b2\"); MES(\"b3\"); }"}});
        Frame();
        unit_->Proc_KeyDown(67);
        Frame();
        ASSERT_EQ(unit_->state, avg::gsFadeOut);
        ASSERT_TRUE(avg::SkipMode);
        EXPECT_EQ(unit_->Proc_KeyUp(released ? 67 : 71), released);
        Frame(3100);
        Frames(4);
        ASSERT_NE(Unit(), unit_);
        EXPECT_EQ(avg::SkipMode, !released);
        EXPECT_EQ(Message(), released ? u"b1" : u"b3");
        flow_.reset();
        avg::SkipMode = false;
    }
}

}  // namespace
}  // namespace story_test
