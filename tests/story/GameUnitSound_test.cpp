// The story's music and looping effects across a skip: nothing starts while the skip runs, and
// whatever way it ends, what the story asked for meanwhile (and did not stop) plays from there on.
// On the system's OpenAL with the real decoder.
#include "game/story/Config.h"
#include "game/story/SkipMode.h"
#include "game/story/SoundEffect.h"
#include "GameUnitFixture.h"
#include "story/StoryAudioFixture.h"

namespace story_test {
namespace {

constexpr double kThemeSeconds = 2.5, kBattleSeconds = 1.75, kMarchSeconds = 2.0;
constexpr double kRainSeconds = 1.5, kWindSeconds = 1.0, kDoorSeconds = 1.25;

// A screen the unit opens; it stays until the test ends.
struct ProbeScreen : qel::FlowObject {};

// What sounds: the length of the piece and of each channel's effect playing, 0 where none plays.
struct Heard {
    double music = 0, effect0 = 0, effect1 = 0;
};

double PlayingLength(qel::AudioPlayer* player) { return IsPlaying(player) ? player->GetLength() : 0.0; }

Heard HeardNow() {
    return {PlayingLength(avg::GetMusicPlayer()), PlayingLength(avg::GetSoundEffectPlayer(0)),
            PlayingLength(avg::GetSoundEffectPlayer(1))};
}

void ExpectHeard(const Heard& heard, const Heard& wanted) {
    EXPECT_NEAR(heard.music, wanted.music, 0.01);
    EXPECT_NEAR(heard.effect0, wanted.effect0, 0.01);
    EXPECT_NEAR(heard.effect1, wanted.effect1, 0.01);
}

class GameUnitSoundTest : public WithStoryAudio<GameUnitTest> {
protected:
    void SetUp() override {
        WithStoryAudio<GameUnitTest>::SetUp();
        avg::ScreenMakers.pop_form = [](const qel::String&, const qel::String&) { return new ProbeScreen; };
        avg::ScreenMakers.menu_form = [](avg::GameUnit*) { return new ProbeScreen; };
        avg::ScreenMakers.start_menu = [] { return new ProbeScreen; };
    }

    void StartStory(const std::u16string& script) {
        Start({{u"a", script}}, {},
              ArchiveFiles()
                  .Add(u"BGM\\theme.ogg", Tone(330, kThemeSeconds))
                  .Add(u"BGM\\battle.ogg", Tone(440, kBattleSeconds))
                  .Add(u"BGM\\march.ogg", Tone(550, kMarchSeconds))
                  .Add(u"SE\\rainL.ogg", Tone(700, kRainSeconds))
                  .Add(u"SE\\windL.ogg", Tone(750, kWindSeconds))
                  .Add(u"SE\\door.ogg", Tone(600, kDoorSeconds)));
    }
    // The lines as read before, so that a skip of read lines passes them.
    void MarkRead(const std::vector<const char16_t*>& lines) {
        avg::history::MsgHistory* record = unit_->dialog_box->GetHistory();
        ASSERT_NE(record, nullptr);
        for (const char16_t* line : lines) {
            record->CollectMessage(qel::String(line));
            record->MarkMessageRead(qel::String(line));
        }
    }
};

// Each way a skip ends starts the music and the loop that the skip passed; a movie stops them.
TEST_F(GameUnitSoundTest, EveryEndOfASkipStartsWhatItPassed) {
    enum Event { CtrlDown, CtrlUp, TabDown, LeftDown, EscDown, Tick };
    struct Case {
        const char* what;
        std::u16string command;             // run under the skip, after the sounds were asked for
        std::vector<Event> events;          // from the first line on
        std::vector<const char16_t*> read;  // lines read before
        Heard heard;
    };
    const Heard asked{kThemeSeconds, kRainSeconds, 0};
    const std::vector<Case> cases = {
        {"ctrl released", u"", {CtrlDown, Tick, Tick, CtrlUp}, {}, asked},
        {"tab again", u"", {TabDown, Tick, Tick, TabDown}, {u"a", u"b", u"c", u"d"}, asked},
        {"an unread line", u"", {TabDown, Tick, Tick, Tick}, {u"a", u"b"}, asked},
        {"a click", u"", {CtrlDown, Tick, Tick, LeftDown}, {}, asked},
        {"the in-game menu", u"", {CtrlDown, Tick, Tick, EscDown}, {}, asked},
        {"a pop-up", u"PopupForm(\"x\");", {CtrlDown, Tick, Tick}, {}, asked},
        {"the end of the game", u"GameEnd();", {CtrlDown, Tick, Tick}, {}, asked},
        {"a movie", u"PlayMovie(\"op\", \"s\");", {CtrlDown, Tick, Tick}, {}, {}},
    };
    avg::ConfigGlobals.graphics.movie_quality = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartStory(u"func main() { MSG(\"a\"); MUS_STA(\"theme\"); SE_STA0_L(\"rainL\"); MSG(\"b\"); " + c.command +
                   u" MSG(\"c\"); MSG(\"d\"); MSG(\"e\"); HOLD(); }");
        ASSERT_NO_FATAL_FAILURE(MarkRead(c.read));
        Frame();
        ASSERT_EQ(Message(), u"a");
        for (Event event : c.events) {
            if (avg::SkipMode) ExpectHeard(HeardNow(), {});  // nothing starts while it runs
            switch (event) {
                case CtrlDown: unit_->Proc_KeyDown(67); break;
                case CtrlUp: unit_->Proc_KeyUp(67); break;
                case TabDown: unit_->Proc_KeyDown(29); break;
                case LeftDown: unit_->Proc_MouseLeftDown(1, 1, 0); break;
                case EscDown: unit_->Proc_KeyDown(1); break;
                case Tick: Frame(); break;
            }
        }
        EXPECT_FALSE(avg::SkipMode);
        ExpectHeard(HeardNow(), c.heard);
        flow_.reset();
        avg::FreeGameData();
    }
}

// A choice stands until the player takes it, and its buttons take the click that would end a
// skip: what the skip passed is heard while it stands, and the skip goes on until its own end.
TEST_F(GameUnitSoundTest, AChoiceThatStandsPlaysWhatTheSkipPassed) {
    struct Case {
        const char* what;
        int key;
        std::vector<const char16_t*> read;
    };
    for (const Case& c : {Case{"ctrl held", 67, {}}, Case{"read lines", 29, {u"a", u"b"}}}) {
        SCOPED_TRACE(c.what);
        StartStory(u"func main() { MSG(\"a\"); MUS_STA(\"theme\"); SE_STA0_L(\"rainL\"); MSG(\"b\"); "
                   u"SELECT(\"FL_C\", 2); SELDT(\"x\", \"ON\"); SELDT(\"y\", \"ON\"); MSG(\"c\"); HOLD(); }");
        ASSERT_NO_FATAL_FAILURE(MarkRead(c.read));
        Frame();
        unit_->Proc_KeyDown(c.key);
        Frames(3);
        ASSERT_EQ(unit_->state, avg::gsSelect);
        EXPECT_TRUE(avg::SkipMode);
        ExpectHeard(HeardNow(), {kThemeSeconds, kRainSeconds, 0});
        flow_.reset();
        avg::SkipMode = false;
        avg::FreeGameData();
    }
}

// Whatever stands waiting for the player plays what a skip passed, as a choice does: a pop-up of
// the story, and the text history called over it by the wheel. A skip of read lines goes on (the
// screen holds the story), a held one ends (its key's release goes to the screen); what plays
// starts once and keeps playing while the screen stands.
TEST_F(GameUnitSoundTest, WhatWaitsForThePlayerPlaysWhatTheSkipPassed) {
    struct Case {
        const char* what;
        int key;
        bool history;  // the wheel opens the history at the second line; else the script's pop-up
        std::vector<const char16_t*> read;
    };
    avg::ScreenMakers.history_unit = [](avg::GameDialogBox*) { return new ProbeScreen; };
    for (const Case& c : {Case{"a pop-up, read lines", 29, false, {u"a", u"b", u"c"}},
                          Case{"a pop-up, ctrl held", 67, false, {}},
                          Case{"the history, read lines", 29, true, {u"a", u"b", u"c"}},
                          Case{"the history, ctrl held", 67, true, {}}}) {
        SCOPED_TRACE(c.what);
        StartStory(u"func main() { MSG(\"a\"); MUS_STA(\"theme\"); SE_STA0_L(\"rainL\"); MSG(\"b\"); " +
                   std::u16string(c.history ? u"" : u"PopupForm(\"p\"); ") + u"MSG(\"c\"); MSG(\"d\"); HOLD(); }");
        ASSERT_NO_FATAL_FAILURE(MarkRead(c.read));
        Frame();
        ASSERT_EQ(Message(), u"a");
        unit_->Proc_KeyDown(c.key);
        Frame();
        ASSERT_EQ(Message(), u"b");
        if (c.history) {
            ExpectHeard(HeardNow(), {});
            unit_->OnMouseWheel(1, 1, -1);
        } else {
            Frame();
        }
        Frame();
        ASSERT_NE(dynamic_cast<ProbeScreen*>(flow_->GetActiveObject()), nullptr);
        EXPECT_EQ(Message(), u"b");
        EXPECT_EQ(avg::SkipMode, c.key == 29);
        ExpectHeard(HeardNow(), {kThemeSeconds, kRainSeconds, 0});
        qel::AudioPlayer* theme = avg::GetMusicPlayer();
        qel::AudioPlayer* rain = avg::GetSoundEffectPlayer(0);
        Frames(10);
        EXPECT_EQ(avg::GetMusicPlayer(), theme);
        EXPECT_EQ(avg::GetSoundEffectPlayer(0), rain);
        ExpectHeard(HeardNow(), {kThemeSeconds, kRainSeconds, 0});
        flow_.reset();
        avg::SkipMode = false;
        avg::FreeGameData();
    }
}

// What a skip passed, as the story would have left it: the last piece asked for, the loops not
// stopped; what was playing before it goes on when nothing replaced it.
TEST_F(GameUnitSoundTest, TheEndOfASkipStartsWhatTheStoryLastAskedFor) {
    struct Case {
        std::u16string command;  // under the skip
        Heard heard;             // once the skip has ended
        std::u16string loop0;    // the looping name of channel 0 then
    };
    const std::vector<Case> cases = {
        {u"", {kThemeSeconds, kRainSeconds, 0}, u"rainL"},
        {u"MUS_STA(\"battle\"); MUS_STA(\"march\");", {kMarchSeconds, kRainSeconds, 0}, u"rainL"},
        {u"MUS_STP();", {0, kRainSeconds, 0}, u"rainL"},
        {u"MUS_STA(\"battle\"); MUS_STP();", {0, kRainSeconds, 0}, u"rainL"},
        {u"SE_STP0();", {kThemeSeconds, 0, 0}, u"(none)"},
        {u"SE_STA0(\"door\");", {kThemeSeconds, 0, 0}, u"(none)"},
        {u"SE_STA1_L(\"windL\");", {kThemeSeconds, kRainSeconds, kWindSeconds}, u"rainL"},
        {u"SE_STA1_L(\"windL\"); SE_STP1();", {kThemeSeconds, kRainSeconds, 0}, u"rainL"},
        {u"SE_STA0_L(\"windL\"); SE_STA0_L(\"rainL\");", {kThemeSeconds, kRainSeconds, 0}, u"rainL"},
        // A missing effect leaves the one before it playing, and takes the looping name.
        {u"SE_STA0_L(\"windL\"); SE_STA0(\"lost\");", {kThemeSeconds, kWindSeconds, 0}, u"(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.command));
        StartStory(u"func main() { MUS_STA(\"theme\"); SE_STA0_L(\"rainL\"); MSG(\"a\"); " + c.command +
                   u" MSG(\"b\"); MSG(\"c\"); HOLD(); }");
        Frame();
        ASSERT_EQ(Message(), u"a");
        qel::AudioPlayer* theme = avg::GetMusicPlayer();
        qel::AudioPlayer* rain = avg::GetSoundEffectPlayer(0);
        unit_->Proc_KeyDown(67);
        Frames(2);
        ASSERT_EQ(Message(), u"c");
        const Heard skipping = HeardNow();
        EXPECT_TRUE(skipping.music == 0 || avg::GetMusicPlayer() == theme);
        EXPECT_TRUE(skipping.effect0 == 0 || avg::GetSoundEffectPlayer(0) == rain);
        EXPECT_EQ(skipping.effect1, 0);
        unit_->Proc_KeyUp(67);
        ExpectHeard(HeardNow(), c.heard);
        const char16_t* loop0 = avg::GetLoopingSoundEffectName(0);
        EXPECT_EQ(loop0 != nullptr ? std::u16string(loop0) : u"(none)", c.loop0);
        // Everything that plays loops.
        for (qel::AudioPlayer* player : {avg::GetMusicPlayer(), avg::GetSoundEffectPlayer(0), avg::GetSoundEffectPlayer(1)})
            EXPECT_TRUE(!IsPlaying(player) || player->GetLoop());
        if (c.command.empty()) {
            // Nothing new was asked for: the piece and the loop played on, never started again.
            EXPECT_EQ(avg::GetMusicPlayer(), theme);
            EXPECT_EQ(avg::GetSoundEffectPlayer(0), rain);
        }
        flow_.reset();
        avg::FreeGameData();
    }
}

}  // namespace
}  // namespace story_test
