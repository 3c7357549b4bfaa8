// The sample game of the build (build/game) played by the program of build/bin from the logo to
// its endings, the way a player would: key presses and clicks through the X server, the settings
// file prepared for a fast play, the story taken through each option of its choices (the first
// chapter's option and routes A and B in the first run; the other option, C and A again in the
// second), a game saved into a slot and loaded again through the in-game menu (at a line of the
// flashback, and at a wait of its letter, which comes back as it stood), a quick save loaded again from the title in each run,
// every screen of the extras page opened, and every run left through the title's exit button. What
// the runs did is read back through the game's own files (the seen lists and flags of the
// cross-save file, the read-message records, the settings file, the saved games, the log), from
// the window's pixels, and from the mix, which OpenAL writes into a wave file in each run. A run of its own moves the pointer in jumps over the title's strips;
// another takes the title's shortcut into the third chapter.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/Utf8.h"
#include "game/story/Config.h"
#include "game/story/MsgHistory.h"
#include "game/story/SystemFlag.h"
#include "tests/sample/DrivenGameTest.h"

namespace {

using namespace std::chrono_literals;
using kestrin_test::GameDriver;
using kestrin_test::kGuard;
using kestrin_test::kLoadButton;
using kestrin_test::kMenuLoad;
using kestrin_test::kSelectedWarmPixels;
using kestrin_test::kSlotRowX;
using kestrin_test::kSlotRowY;
using kestrin_test::Pause;
using Clock = std::chrono::steady_clock;

// The guard of a play through the story from the title back to it (a loaded machine draws few
// frames a second, and the title's strips grow in and its petals drift frame by frame).
constexpr std::chrono::milliseconds kPlayGuard = 5min;

// The choice's options are centred on the 800 x 600 canvas, one line of the large message font
// (36 pixels with its gap) apart, around y 298; so is the story's pop-up form.
constexpr int kChoiceX = 400;
constexpr int kFirstOfTwoY = 280;    // the first option while two are shown
constexpr int kSecondOfTwoY = 316;   // the second
constexpr int kFirstOfThreeY = 262;  // the first while three are shown
constexpr int kThirdOfThreeY = 334;  // the third, hidden on a first play, while three are shown
// The pop-up's button, below the centre of its centred form.
constexpr int kPopUpButtonY = 316;
// The title's main page, once the ending has unlocked the extras: start, load, extras, settings,
// exit, from right to left.
constexpr int kExtraButton = 2;
constexpr int kSettingsButton = 3;
constexpr int kExitButton = 4;
// The settings screen: a 576 x 370 form centred on the canvas; the music volume's bar lies at
// (144, 70) in it, 422 x 14 pixels. A click near its left end turns the music down.
constexpr int kMusicBarX = (800 - 576) / 2 + 144 + 8;
constexpr int kMusicBarY = (600 - 370) / 2 + 70 + 7;
constexpr uint32_t kMusicVolume = 300;
constexpr int kMixRate = 22050;
// A sample of the mix above this is a sound heard (silence stays within a few steps of 0).
constexpr int kHeardSample = 300;
const char* const kSlotFile = "2.save";
// The third slot's row, a row of the menu font (32 pixels, and a tenth more) lower.
constexpr int kThirdSlotRowY = kSlotRowY + 35;
const char* const kThirdSlotFile = "3.save";

const std::u16string kLogoEnded = u"影片解码线程已退出！";  // also the end of any movie
const std::u16string kMovieOpened = u"加载插件<Cinevra>";
const std::u16string kQuickSaved = u"保存存档到<";
// Words of the lines that tell of a failure.
const char16_t* const kFailureWords[] = {u"失败", u"没有查到", u"无法", u"错误", u"Error", u"缺少", u"不能"};

std::string Utf8(const std::u16string& text) { return qel::platform::EncodeUtf8(text); }

std::vector<std::u16string> FailureLines(const std::vector<std::u16string>& lines) {
    std::vector<std::u16string> failures;
    for (const std::u16string& line : lines)
        for (const char16_t* word : kFailureWords)
            if (line.find(word) != std::u16string::npos) {
                failures.push_back(line);
                break;
            }
    return failures;
}

// The option the player takes at the choice.
enum class Option { First, Second, HiddenThird, FirstOfThree };

int OptionY(Option option) {
    switch (option) {
        case Option::First: return kFirstOfTwoY;
        case Option::Second: return kSecondOfTwoY;
        case Option::HiddenThird: return kThirdOfThreeY;
        case Option::FirstOfThree: return kFirstOfThreeY;
    }
    return kFirstOfTwoY;
}

// How the story's text is got through.
enum class Pace {
    SkipAll,   // the control key held (it also turns automatic advance off)
    SkipRead,  // the skip-read-text key, and automatic advance for the rest
};

class PlayThroughTest : public kestrin_test::DrivenGameTest {
protected:
    PlayThroughTest() : DrivenGameTest(KESTRIN_GAME_DIR, "kestrin-playthrough-failure.ppm", 100ms) {}

    // Automatic advance with fast text and a short wait after each line.
    static void WriteFastSettings() {
        avg::LoadConfig();
        avg::ConfigGlobals.audio.auto_continue = true;
        avg::ConfigGlobals.graphics.text_speed = 2000;
        avg::ConfigGlobals.graphics.end_wait_time = 0.05;
        avg::ConfigGlobals.audio.bgm = kMusicVolume;
        ASSERT_TRUE(avg::SaveConfig());
    }

    // Fast text and no automatic advance (a line stays until the player moves on), with the music
    // and the voices silent: what sounds is the sound effects and the screens' sounds alone.
    static void WriteQuietSettings() {
        LoadQuietSettings();
        avg::ConfigGlobals.graphics.end_wait_time = 0.05;
        ASSERT_TRUE(avg::SaveConfig());
    }

    // The next start writes the mix into the wave file, in step with the clock (16-bit stereo).
    void CaptureMix() {
        const std::filesystem::path conf = folder_.Path() / "alsoft.conf";
        std::ofstream out(conf);
        out << "drivers=wave\nsample-type=int16\nchannels=stereo\nfrequency=" << kMixRate << "\n[wave]\nfile="
            << MixPath().string() << "\n";
        out.close();
        driver_->SetEnvironment("ALSOFT_CONF", conf.string());
        driver_->SetEnvironment("ALSOFT_DRIVERS", "wave");
    }
    std::filesystem::path MixPath() const { return folder_.Path() / "mix.wav"; }
    // How much of the mix has been written so far (bytes of the file).
    std::uintmax_t MixWritten() const {
        std::error_code missing;
        const std::uintmax_t size = std::filesystem::file_size(MixPath(), missing);
        return missing ? 0 : size;
    }
    // The loudest sample of the mix written between the two sizes of the file; -1 when the file
    // holds no samples there.
    int LoudestSample(std::uintmax_t from, std::uintmax_t to) const {
        std::ifstream in(MixPath(), std::ios::binary);
        std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
        const std::string head(bytes.data(), std::min<size_t>(bytes.size(), 256));
        const size_t tag = head.find("data");
        if (tag == std::string::npos) return -1;
        const std::uintmax_t data = tag + 8;
        from = std::max(from, data);
        from = data + (from - data) / 4 * 4;  // on a frame
        to = std::min<std::uintmax_t>(to, bytes.size());
        int loudest = -1;
        for (std::uintmax_t at = from; at + 1 < to; at += 2) {
            const int16_t sample = int16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
            loudest = std::max(loudest, std::abs(int(sample)));
        }
        return loudest;
    }

    // Waits until the window's glance is wanted; the last glance in seen.
    template <typename Wanted>
    bool WaitForGlance(Wanted wanted, std::vector<unsigned char>* seen = nullptr) {
        std::vector<unsigned char> glance;
        const bool found = WaitUntil([&] {
            glance = driver_->Glance();
            return wanted(glance);
        });
        if (seen != nullptr) *seen = glance;
        return found;
    }

    // How many log lines hold part.
    int CountLogLines(const std::u16string& part) const {
        int count = 0;
        for (const std::u16string& line : driver_->LogLines()) count += line.find(part) != std::u16string::npos;
        return count;
    }
    // Waits until the log holds part on count lines.
    bool WaitForLogCount(const std::u16string& part, int count, std::chrono::milliseconds deadline) {
        const auto end = Clock::now() + deadline;
        while (CountLogLines(part) < count) {
            if (Clock::now() >= end || !driver_->IsRunning()) return false;
            Pause(100ms);
        }
        return true;
    }

    // From the title, a new story played up to the flashback that the first chapter calls: the
    // text skipped up to the opening movie, the movie watched, and the lines after it (the school
    // bell among them) read one by one, up to the quick save that the call writes.
    bool PlayIntoTheFlashback(int& from) {
        const int movies = CountLogLines(kMovieOpened);
        const auto end = Clock::now() + kGuard;
        while (CountLogLines(kMovieOpened) <= movies) {
            if (Clock::now() >= end || !driver_->IsRunning()) return false;
            driver_->KeyDown(XK_Control_L);
            for (int i = 0; i < 10 && CountLogLines(kMovieOpened) <= movies; ++i) Pause(100ms);
            driver_->KeyUp(XK_Control_L);
            if (CountLogLines(kMovieOpened) <= movies) driver_->Click(kChoiceX, kPopUpButtonY);
        }
        // The movie cannot be skipped before it has been seen once.
        if (!WaitForLogCount(kLogoEnded, CountLogLines(kLogoEnded) + 1, kGuard)) return false;
        // The line before the movie, a speaker's, does not come back while the classroom is
        // uncovered: the classroom's first line has no speaker, and until the player reads on no
        // name is drawn in the name box (a frame still black from the movie aside).
        for (int i = 0; i < 8; ++i) {
            Pause(150ms);
            const int name_shadows = driver_->CountPixelsNear(16, 448, 140, 482, 0x000000, 40);
            EXPECT_TRUE(name_shadows < 10 || name_shadows > 124 * 34 / 2) << "a name over the classroom";
        }
        from = static_cast<int>(driver_->LogLines().size());
        for (int i = 0; i < 80; ++i) {
            if (NoteQuickSave(from, 500ms)) return true;
            driver_->Tap(XK_Return);
        }
        return false;
    }


    // The glance's cells over the message box's text (rows 20 and 21 of the 25-pixel grid).
    static std::vector<unsigned char> MessageCells(const std::vector<unsigned char>& glance) {
        constexpr size_t kRow = 32 * 3;
        if (glance.size() < 22 * kRow) return {};
        return std::vector<unsigned char>(glance.begin() + 20 * kRow, glance.begin() + 22 * kRow);
    }

    // The letter's paper (the flashback's picture message over the middle of the stage), drawn
    // over everything but the message box; a quarter of it is some 30000 pixels.
    int LetterPixels() { return driver_->CountPixelsNear(90, 190, 710, 410, 0xFBF4E2, 24); }
    static constexpr int kLetterShows = 5000;
    // The white of the captions in the top-left corner (the chapter's title and the date below it).
    int CaptionPixels() { return driver_->CountPixelsNear(0, 0, 400, 120, 0xFFFFFF, 16); }
    static constexpr int kCaptionShows = 100;

    // The white of the message text over the message box's two text rows.
    int MessageTextPixels() { return driver_->CountPixelsNear(30, 488, 770, 560, 0xFFFFFF, 24); }
    // The bands' difference as a share of their sum: below a hundredth for one line drawn twice,
    // a quarter for the flashback's first line and its promise, the two nearest alike.
    static double BandsApart(const std::vector<int>& a, const std::vector<int>& b) {
        return GameDriver::BandsApart(a, b);
    }

    // In the flashback: the game saved into a slot through the in-game menu, two lines read on, and
    // the slot loaded again through the menu, which brings its line back and no sound. (The stage itself sways
    // and drifts here: the line's text tells the lines apart.)
    void SaveAndLoadThroughTheMenu() {
        // The flashback's first line comes once its fades are done (the caller hid its last one).
        const int callers_text = MessageTextPixels();
        int saved_text = callers_text;
        WaitUntil([&] {
            saved_text = MessageTextPixels();
            return saved_text >= 200 && std::abs(saved_text - callers_text) >= callers_text / 4;
        });
        Pause(300ms);
        saved_text = MessageTextPixels();
        const std::vector<int> first_line = TextBands();
        ASSERT_GT(saved_text, 200) << "the flashback shows no line";
        ASSERT_GT(std::abs(saved_text - callers_text), callers_text / 4) << "the flashback shows no line of its own";
        ASSERT_NO_FATAL_FAILURE(SaveIntoEmptySlot(kSlotRowY, kSlotFile));
        const auto shows_saved_line = [&] { return std::abs(MessageTextPixels() - saved_text) <= saved_text / 10; };
        EXPECT_TRUE(WaitUntil(shows_saved_line)) << "the menu left another line";
        for (int line = 0; line < 2; ++line) {
            driver_->Tap(XK_Return);
            Pause(600ms);
        }
        ASSERT_TRUE(WaitUntil([&] { return std::abs(MessageTextPixels() - saved_text) > saved_text / 4; }))
            << "the story did not read on";
        OpenMenuEntry(kMenuLoad);
        driver_->Click(kSlotRowX, kSlotRowY);
        Pause(1500ms);
        EXPECT_TRUE(WaitUntil(shows_saved_line)) << "the loaded game shows another line";
        // The school bell rang before the flashback, but nothing sounds at this line except the
        // music and the voice, both silent: a sound that the load starts again is a fault.
        const std::uintmax_t from = MixWritten();
        ASSERT_GT(from, 0u) << "no mix is written";
        Pause(8s);
        const int loudest = LoudestSample(from, MixWritten());
        EXPECT_GE(loudest, 0) << "the mix holds no samples";
        EXPECT_LE(loudest, 8) << "a sound plays after the load where none should";
        ASSERT_NO_FATAL_FAILURE(SaveAndLoadInTheLetter(first_line));
    }

    // Further in the flashback: its lines read on up to the letter, whose lines come one by one
    // while the window is down, at waits of the script, as a skip passes them; a game saved there
    // into another slot and loaded comes back with the letter as it stood (and no date or title
    // that did not stand), waits out the rest of its wait and goes on with the letter to the
    // promise that ends it, not with the flashback's first line again. Two lines on, the
    // flashback returns into the chapter it was called from, whose title does not come again.
    void SaveAndLoadInTheLetter(const std::vector<int>& first_line) {
        bool hidden = false;
        for (int i = 0; i < 20 && !hidden; ++i) {
            driver_->Tap(XK_Return);
            for (int look = 0; look < 10 && !hidden; ++look) {
                Pause(150ms);
                hidden = MessageTextPixels() < 20;
            }
        }
        ASSERT_TRUE(hidden) << "the window did not go down for the letter";
        ASSERT_TRUE(WaitUntil([&] { return LetterPixels() > kLetterShows; })) << "no letter is drawn";
        const int captions_saved = CaptionPixels();
        ASSERT_NO_FATAL_FAILURE(SaveIntoEmptySlot(kThirdSlotRowY, kThirdSlotFile));
        ASSERT_TRUE(WaitUntil([&] { return MessageTextPixels() > 200; })) << "the letter ends in no line";
        Pause(300ms);
        const std::vector<int> promise = TextBands();
        ASSERT_GT(BandsApart(promise, first_line), 0.12) << "the promise and the first line look alike";
        OpenMenuEntry(kMenuLoad);
        driver_->Click(kSlotRowX, kThirdSlotRowY);
        Pause(1500ms);
        // The letter stands from the load on (the promise comes after the rest of the wait, and
        // the letter stays under it).
        EXPECT_TRUE(WaitUntil([&] { return LetterPixels() > kLetterShows; })) << "the loaded game shows no letter";
        EXPECT_LE(CaptionPixels(), captions_saved + kCaptionShows) << "the load shows a date or a title";
        ASSERT_TRUE(WaitUntil([&] { return MessageTextPixels() > 200; })) << "the loaded game shows no line";
        Pause(300ms);
        const std::vector<int> loaded = TextBands();
        EXPECT_LT(BandsApart(loaded, promise), 0.06) << "the loaded game does not go on with the letter";
        EXPECT_GT(BandsApart(loaded, first_line), 0.12) << "the loaded game starts the flashback again";
        EXPECT_GT(LetterPixels(), kLetterShows) << "the promise comes without its letter";
        // The flashback's last line over the classroom, then the chapter's next one. A line counts
        // once it stands: its bands the same a moment later (not a window fading out).
        std::vector<int> line = loaded;
        int captions_before = 0;
        for (int step = 0; step < 2; ++step) {
            const std::vector<int> before = line;
            driver_->Tap(XK_Return);
            ASSERT_TRUE(WaitUntil([&] {
                if (MessageTextPixels() <= 200) return false;
                line = TextBands();
                if (BandsApart(line, before) <= 0.12) return false;
                Pause(300ms);
                return BandsApart(TextBands(), line) < 0.02;
            })) << "the story did not read on to the next line";
            if (step == 0) captions_before = CaptionPixels();
        }
        EXPECT_LE(CaptionPixels(), captions_before + kCaptionShows) << "the chapter's title shows after the return";
    }

    // The extras page, unlocked by an ending, and each of its screens (album, music room, movies,
    // scenes, endings, completion list), opened from the page in turn and left with the right
    // button, which brings the page back with the same entry selected. In the album a category's
    // page is opened, and in the music room the first piece is played.
    void OpenEveryExtraScreen() {
        ASSERT_TRUE(WaitForTitleStrips(5)) << "the title's main page is not there";
        PressTitleButton(kExtraButton);
        ASSERT_TRUE(WaitForTitleStrips(6)) << "the extras page did not open";
        const std::vector<unsigned char> page = driver_->Glance();
        for (int entry = 0; entry < 6; ++entry) {
            SCOPED_TRACE(entry);
            if (entry > 0) {
                driver_->Tap(XK_Left);
                ASSERT_TRUE(WaitForSelectedStrip(entry)) << "the selection did not move left";
            }
            driver_->Tap(XK_Return);
            Pause(1200ms);
            std::vector<unsigned char> screen;
            EXPECT_TRUE(WaitForGlance([&](const auto& glance) { return GameDriver::Likeness(glance, page) < 0.7; }, &screen))
                << "no screen opened";
            if (entry < 2) {
                driver_->Tap(XK_Return);
                Pause(1200ms);
                EXPECT_TRUE(WaitForGlance([&](const auto& glance) { return GameDriver::Likeness(glance, screen) < 0.8; }))
                    << "the screen's first entry opened nothing";
                GoBack(1);
            }
            GoBack(1);
            ASSERT_TRUE(WaitForTitleStrips(6)) << "the extras page did not come back";
            EXPECT_TRUE(WaitForGlance([&](const auto& glance) { return GameDriver::Likeness(glance, page) > 0.8; }))
                << "the extras page did not come back";
        }
        GoBack(1);
        ASSERT_TRUE(WaitForTitleStrips(5)) << "the main page did not come back";
        ASSERT_TRUE(WaitUntil([&] { return LooksLikeTitle(); }));
        ToMainPage();
    }


    // Notes a quick save written since line from of the log, and how the stage looked just
    // after it; moves from past it.
    bool NoteQuickSave(int& from, std::chrono::milliseconds wait) {
        const int saved = driver_->WaitForLogLine(kQuickSaved, wait, from);
        if (saved < 0) return false;
        Pause(150ms);
        saved_stage_ = driver_->Glance();
        ++quick_saves_;
        from = saved + 1;
        return true;
    }

    // Plays until the title is back: each round gets through text at the pace, then clicks. The
    // choice writes a quick save as it opens, so before a quick save no choice is open and the
    // click goes where the pop-up's button lies (elsewhere it only advances the story); just
    // after one, the wanted option is clicked instead. The log is read once more with the
    // pointer in place, right before the button goes down. from: the first log line to look at.
    // False once the guard has passed.
    bool PlayToTitle(Pace pace, Option option, int from = -1) {
        const auto end = Clock::now() + kPlayGuard;
        if (from < 0) from = static_cast<int>(driver_->LogLines().size());
        while (Clock::now() < end && driver_->IsRunning()) {
            if (pace == Pace::SkipAll) driver_->KeyDown(XK_Control_L);
            if (pace == Pace::SkipRead) driver_->Tap(XK_Tab);
            bool choice_may_be_open = false;
            for (int i = 0; i < 12; ++i) choice_may_be_open = NoteQuickSave(from, 100ms) || choice_may_be_open;
            if (pace == Pace::SkipAll) driver_->KeyUp(XK_Control_L);
            if (LooksLikeTitle()) {
                ToMainPage();
                return true;
            }
            const int option_y = OptionY(option);
            driver_->MovePointer(kChoiceX, choice_may_be_open ? option_y : kPopUpButtonY);
            Pause(80ms);
            if (!choice_may_be_open && NoteQuickSave(from, 0ms)) {
                driver_->Click(kChoiceX, option_y);
                continue;
            }
            driver_->PressButton();
        }
        return false;
    }

    void ExpectCleanExit(const char* run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(driver_->WaitForExit(kGuard), 0);
        std::vector<std::u16string> lines = driver_->LogLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), u"关闭日志!");
        for (const std::u16string& line : FailureLines(lines)) ADD_FAILURE() << "log: " << Utf8(line);
    }

    std::vector<unsigned char> saved_stage_;
    int quick_saves_ = 0;
};

TEST_F(PlayThroughTest, PlaysEveryRouteWithSavesLoadedFromTheMenuAndTheTitle) {
    // First play: the story up to the flashback (the chapter's title shown as it starts); a game
    // saved there into a slot and loaded again through the in-game menu; then all text skipped,
    // past the pop-up that follows a line, and the first option taken at both choices (route A);
    // the extras page with each of its screens; the quick save continued from the title's load
    // page and the second option taken (route B); the title's exit.
    ASSERT_NO_FATAL_FAILURE(WriteQuietSettings());
    CaptureMix();
    ASSERT_NO_FATAL_FAILURE(StartToTitle());
    PressTitleButton(0);
    EXPECT_TRUE(WaitUntil([&] { return ChapterTitleShows(); })) << "no chapter title is drawn";
    int from = 0;
    ASSERT_TRUE(PlayIntoTheFlashback(from)) << "the story did not reach the flashback";
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadThroughTheMenu());
    ASSERT_TRUE(PlayToTitle(Pace::SkipAll, Option::First)) << "the first play did not come back to the title";
    ASSERT_GT(quick_saves_, 0);
    ASSERT_NO_FATAL_FAILURE(OpenEveryExtraScreen());
    const std::vector<unsigned char> saved_stage = saved_stage_;
    const int log_before_load = static_cast<int>(driver_->LogLines().size());
    PressTitleButton(kLoadButton);  // the load page, with continue selected
    ASSERT_TRUE(WaitForTitleStrips(3)) << "the load page did not open";
    driver_->Tap(XK_Return);
    Pause(1500ms);
    EXPECT_TRUE(WaitForGlance([&](const auto& glance) { return GameDriver::Likeness(glance, saved_stage) > 0.8; }))
        << "the loaded game shows another stage";
    EXPECT_LT(driver_->WaitForLogLine(u"无法继续游戏", 0ms, log_before_load), 0);
    // The choice's quick save was written while the text was skipped; it holds the rain that the
    // station asked for meanwhile, and the load starts it (the music is silent in this run).
    const std::uintmax_t loaded = MixWritten();
    Pause(1s);
    EXPECT_GT(LoudestSample(loaded, MixWritten()), kHeardSample) << "the station's rain is not heard after the load";
    ASSERT_TRUE(PlayToTitle(Pace::SkipAll, Option::Second, log_before_load)) << "the loaded game did not come back to the title";
    PressTitleButton(kExitButton);
    ExpectCleanExit("first play");

    ASSERT_TRUE(avg::LoadSystemFlag());
    for (const char16_t* chapter : {u"main00", u"sub00", u"main01", u"main02"})
        EXPECT_TRUE(avg::IsChapterSeen(chapter)) << Utf8(chapter);
    EXPECT_EQ(avg::GetSystemFlag(u"SF_END_A"), 1);
    EXPECT_EQ(avg::GetSystemFlag(u"SF_END_B"), 1);
    EXPECT_EQ(avg::GetSystemFlag(u"SF_OMAKE_ENA"), 1);
    EXPECT_EQ(avg::GetSelectCount(), 3);

    // Second play: read text skipped up to the first choice, heard while it stands, and the rest
    // skipped or advanced automatically; the first chapter's second option (the third, aimed at,
    // lies past its two) and the option hidden on a first play are taken; then the quick save is
    // continued and route A taken with the first chapter's other outcome.
    ASSERT_NO_FATAL_FAILURE(WriteFastSettings());
    ASSERT_NO_FATAL_FAILURE(StartToTitle());
    PressTitleButton(0);
    // The skip of read lines, started once, runs through the read chapter (the movie watched on
    // the way) to the lunch choice, which its quick save tells of (the call into the flashback
    // wrote the first). The choice stands with the skip still on; the music the classroom asked
    // for meanwhile is heard while it waits.
    const int log_at_start = static_cast<int>(driver_->LogLines().size());
    driver_->Tap(XK_Tab);
    const int call_saved = driver_->WaitForLogLine(kQuickSaved, kPlayGuard, log_at_start);
    ASSERT_GE(call_saved, 0) << "the skip did not reach the flashback";
    const int choice_saved = driver_->WaitForLogLine(kQuickSaved, kPlayGuard, call_saved + 1);
    ASSERT_GE(choice_saved, 0) << "the skip did not reach the lunch choice";
    Pause(500ms);
    const std::uintmax_t choice_mix = MixWritten();
    Pause(1500ms);
    EXPECT_GT(LoudestSample(choice_mix, MixWritten()), kHeardSample) << "the choice stands in silence";
    ASSERT_TRUE(PlayToTitle(Pace::SkipRead, Option::HiddenThird, choice_saved))
        << "the second play did not come back to the title";
    const int log_before_second_load = static_cast<int>(driver_->LogLines().size());
    PressTitleButton(kLoadButton);
    ASSERT_TRUE(WaitForTitleStrips(3)) << "the load page did not open";
    driver_->Tap(XK_Return);
    Pause(1500ms);
    ASSERT_TRUE(PlayToTitle(Pace::SkipRead, Option::FirstOfThree, log_before_second_load))
        << "the second loaded game did not come back to the title";
    // The settings screen turns the music down and is left with the right button (which does
    // nothing on the title's main page); the settings button stays selected, and the exit button
    // lies left of it.
    PressTitleButton(kSettingsButton);
    driver_->Click(kMusicBarX, kMusicBarY);
    driver_->Click(2, 2, 3);
    Pause(800ms);
    ASSERT_TRUE(WaitUntil([&] { return LooksLikeTitle(); }));
    PressTitleButton(kExitButton - kSettingsButton);
    ExpectCleanExit("second play");
    avg::LoadConfig();
    EXPECT_LT(avg::ConfigGlobals.audio.bgm, kMusicVolume);

    ASSERT_TRUE(avg::LoadSystemFlag());
    EXPECT_EQ(avg::GetSystemFlag(u"SF_END_C"), 1);
    EXPECT_EQ(avg::GetSelectCount(), 5);
    // Every line of every chapter has been read on one route or another.
    for (const char16_t* chapter : {u"main00", u"main01", u"main02"}) {
        SCOPED_TRACE(Utf8(chapter));
        int32_t read = 0, total = 0;
        ASSERT_TRUE(avg::history::ReadHistoryCounts(qel::String(chapter), read, total));
        EXPECT_GT(total, 0);
        EXPECT_EQ(read, total);
    }
}

// The shortcut that the true ending opens starts the third chapter on the route its choice took
// there (C), reached as a player does: LOAD, SHORTCUT, the third row. The route's first line tells
// of the evening after the rain: the sky above the platform under it is the evening's, lit and
// warm, not the dark blue of the rainy night at the station of the chapter before.
TEST_F(PlayThroughTest, TheThirdChaptersShortcutOpensOnTheClearEvening) {
    ASSERT_NO_FATAL_FAILURE(WriteQuietSettings());
    avg::LoadSystemFlag();
    for (const char16_t* flag : {u"SF_OMAKE_ENA", u"SF_END_C"}) avg::SetSystemFlag(flag, 1);
    ASSERT_TRUE(avg::SaveSystemFlag());
    ASSERT_NO_FATAL_FAILURE(StartToTitle());
    ASSERT_NO_FATAL_FAILURE(JumpToChapter(2));
    ASSERT_TRUE(WaitUntil([&] { return ChapterTitleShows() && MessageTextPixels() > 200; }))
        << "the jump shows no chapter title and line";
    Pause(300ms);
    std::vector<unsigned long> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(driver_->ReadPixels(pixels, width, height));
    ASSERT_GE(height, 600);
    double red = 0, green = 0, blue = 0;
    for (int y = 100; y < 290; ++y)
        for (int x = 0; x < 800; ++x) {
            const unsigned long pixel = pixels[static_cast<size_t>(y * width + x)];
            red += double(pixel >> 16 & 0xFF);
            green += double(pixel >> 8 & 0xFF);
            blue += double(pixel & 0xFF);
        }
    const double count = 190.0 * 800.0;
    red /= count, green /= count, blue /= count;
    EXPECT_GT((red + green + blue) / 3, 100) << "the sky is dark: " << red << ", " << green << ", " << blue;
    EXPECT_GT(red, blue + 10) << "the sky is not the evening's: " << red << ", " << green << ", " << blue;
    driver_->Kill();
}

// One motion of the pointer from a strip of the title straight onto another, as a touch screen, a
// tablet, a remote desktop or a quick flick gives it: the strip it lands on lights up and the one
// it left goes dark, for every pair of the main page's strips of a first start (start, load,
// settings, exit). Each jump starts on a strip the pointer entered from outside the strips.
TEST_F(PlayThroughTest, AJumpFromStripToStripLightsTheStripItLandsOn) {
    ASSERT_NO_FATAL_FAILURE(WriteQuietSettings());
    ASSERT_NO_FATAL_FAILURE(StartToTitle());
    ASSERT_TRUE(WaitForTitleStrips(4)) << "the title's main page is not there";
    std::vector<TitleStrip> strips;
    ASSERT_TRUE(ReadTitleStrips(strips));
    // Inside the strips' pictures, which start at 0.6 of the canvas's height.
    constexpr int kStripY = 420;
    const auto lit_alone = [&](size_t lit) {
        std::vector<TitleStrip> now;
        if (!ReadTitleStrips(now) || now.size() != strips.size()) return false;
        for (size_t i = 0; i < now.size(); ++i)
            if ((now[i].warm >= kSelectedWarmPixels) != (i == lit)) return false;
        return true;
    };
    for (size_t from = 0; from < strips.size(); ++from) {
        for (size_t to = 0; to < strips.size(); ++to) {
            if (to == from) continue;
            SCOPED_TRACE("from strip " + std::to_string(from) + " to " + std::to_string(to) + " (from the left)");
            driver_->MovePointer(2, 2);
            driver_->MovePointer((strips[from].left + strips[from].right) / 2, kStripY);
            ASSERT_TRUE(WaitUntil([&] { return lit_alone(from); })) << "the strip entered from outside is not lit";
            driver_->MovePointer((strips[to].left + strips[to].right) / 2, kStripY);
            ASSERT_TRUE(WaitUntil([&] { return lit_alone(to); })) << "the strip jumped onto is not lit alone";
        }
    }
    driver_->Tap(XK_Escape);
    ExpectCleanExit("jumps over the title");
}

}  // namespace
