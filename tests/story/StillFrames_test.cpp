// Frames that are left out or composed from a kept picture show what drawing every frame shows:
// story scenes played on the stepped clock with every frame drawn in full, and again with still
// frames kept (the window shown whole, or in parts where it can), comparing what the window shows
// after every frame.
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/app/InputCodes.h"
#include "engine/app/StillFrames.h"
#include "engine/core/Random.h"
#include "engine/graphics/FontUnit.h"
#include "engine/graphics/RenderState.h"
#include "game/story/CharacterTable.h"
#include "game/story/ChapterTable.h"
#include "game/story/Config.h"
#include "game/screens/VT3Button.h"
#include "game/story/MessageSkin.h"
#include "game/story/PictureBuffer.h"
#include "game/story/SelectUnit.h"
#include "graphics/FakeGlyphSource.h"
#include "story/GameUnitFixture.h"
#include "story/PictureFixture.h"
#include "support/GLContext.h"
#include "support/ShownWindow.h"

// Last: the window system's macros would change the names above.
#include "support/ScreenReader.h"

namespace story_test {
namespace {

using Outcome = qel::StillFrames::Outcome;

// A picture file (TDF tree) of one RGBA colour, for the skin's textures.
Bytes SolidTexture(int32_t width, int32_t height, std::array<uint8_t, 4> colour) {
    qel::TDFNode root;
    root.SetInt32(u"宽", width);
    root.SetInt32(u"高", height);
    root.SetInt8(u"色彩", 4);
    std::vector<uint8_t> pixels;
    for (int32_t i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
    root.SetData(u"象素数据", pixels.data(), int32_t(pixels.size()));
    return qel::test::TreeToBytes(root);
}

// A layered picture whose pixels pixel(layer, x, y) gives, RGBA.
Bytes MadePicture(int32_t width, int32_t height, int layers, const std::function<Pixel(int, int, int)>& pixel) {
    std::vector<qel::test::KPTLayerRecipe> recipes;
    for (int layer = 0; layer < layers; ++layer) {
        qel::test::KPTLayerRecipe recipe;
        recipe.width = width;
        recipe.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Pixel p = pixel(layer, x, y);
                recipe.pixels.insert(recipe.pixels.end(), p.begin(), p.end());
            }
        recipes.push_back(recipe);
    }
    return qel::test::TreeToBytes(*qel::test::MakeKPTTree(width, height, recipes));
}

// A voice of a fixed length; the rest as the box does it.
class FixedVoice : public avg::MessageSpeech {
public:
    explicit FixedVoice(double seconds) : seconds_(seconds) {}
    double PlayVoice(const qel::String&) override { return seconds_; }
    void StopVoice() override {}

private:
    double seconds_;
};

// What the window shows after a frame, as tile hashes.
constexpr int kTile = qel::test::ShownWindow::kTile;
constexpr int kTilesAcross = (qel::test::kCanvasWidth + kTile - 1) / kTile;
using Picture = qel::test::ShownWindow::Tiles;

Picture TileHashes(const std::vector<uint8_t>& rgb) {
    return qel::test::ShownWindow::TileHashes(rgb, qel::test::kCanvasWidth, qel::test::kCanvasHeight);
}

struct Scene {
    std::u16string script;
    ArchiveFiles local;  // besides the script
    ArchiveFiles data;   // besides the skin's textures
    int frames = 0;
    double frame_milliseconds = 16;
    std::function<void()> prepare;  // before the unit is made
    std::function<void()> begin;    // after it is made, before the first frame
    // actions[frame] runs before that frame's update, as input would (and disturbs that frame).
    std::map<int, std::function<void()>> actions;
};

class StillFramesTest : public GameUnitTest {
protected:
    void SetUp() override {
        GameUnitTest::SetUp();
        UseTestContext();
        for (char16_t c = u'!'; c < 0x7F; ++c) glyphs_.AddGlyph(c, 6, 10, 1, 10, 10);
        for (char16_t c : std::u16string(u"美衣你好")) glyphs_.AddGlyph(c, 18, 18, 1, 18, 23);
    }
    void TearDown() override {
        avg::FreeMessageSkin();
        qel::ClearFontUnits();
        GameUnitTest::TearDown();
    }

    enum class Mode { EveryFrame, Kept, KeptShownInParts, OnScreen };

    // The scene from its start. Gives what the window shows after each frame: a swap shows the
    // whole back buffer and leaves it undefined (here: filled with magenta), a part shown alone
    // shows that part and leaves the back buffer as it is.
    // OnScreen: the test window is shown and frames go to the screen as the program shows them
    // (swapped, or shown in parts through the window system); after each frame the window is read
    // back from the X server, again until it shows the expected frame (*expected, whole pixels).
    // full, when given, gets the whole pixels of every frame as well.
    std::vector<Picture> Play(Mode mode, const Scene& scene, std::vector<Outcome>* outcomes,
                              std::vector<std::vector<uint8_t>>* full = nullptr,
                              const std::vector<std::vector<uint8_t>>* expected = nullptr,
                              qel::test::ScreenReader* screen = nullptr) {
        ArchiveFiles local = scene.local;
        local.Script(u"main.CPP", scene.script);
        ArchiveFiles data = scene.data;
        data.Add(u"System\\Cursor.TEX", SolidTexture(256, 64, {250, 200, 40, 255}));
        data.Add(u"System\\MessageBox_Normal.TEX", SolidTexture(64, 64, {30, 60, 200, 200}));
        data.Add(u"System\\SelectBox.TEX", SolidTexture(64, 64, {200, 220, 240, 160}));
        data.Add(u"System\\SelectCursor.TEX", SolidTexture(32, 32, {255, 90, 30, 255}));
        data.Add(u"System\\SelectCurrent.TEX", SolidTexture(64, 16, {40, 250, 120, 140}));
        OpenGame(local, data);
        avg::CreatePictureBuffer();
        // The skin first: a chapter title made with the unit takes its large font.
        avg::InitMessageSkin();
        qel::SetRandomSeed(7);
        if (scene.prepare) scene.prepare();
        unit_ = new ProbeUnit;
        unit_->LoadGameScript(qel::String(u"main"));
        flow_ = std::make_unique<qel::FlowControl>();
        flow_->SetStartObject(unit_);
        if (scene.begin) scene.begin();

        qel::StillFrames still;
        still.SetDrawEveryFrame(mode == Mode::EveryFrame);
        qel::test::ShownWindow window(qel::test::kCanvasWidth, qel::test::kCanvasHeight);
        const std::function<void()> swap = window.SwapFunction();
        std::function<void()> swap_shown = swap;
        qel::StillFrames::ShowPart show_part;
        if (mode == Mode::KeptShownInParts) show_part = window.PartFunction();
        if (mode == Mode::OnScreen) {
            swap_shown = qel::test::ShownWindow::ScreenSwapFunction();
            show_part = window.ScreenPartFunction();
        }
        std::vector<Picture> shown;
        for (int frame = 0; frame < scene.frames; ++frame) {
            bool disturbed = frame == 0;
            if (auto action = scene.actions.find(frame); action != scene.actions.end()) {
                action->second();
                flow_->UpdateState();
                disturbed = true;
            }
            // Whole milliseconds, so that both plays see the same millisecond clock readings.
            clock_.AdvanceMilliseconds(scene.frame_milliseconds);
            flow_->Update();
            flow_->UpdateState();
            const Outcome outcome = still.DrawFrame(*flow_, disturbed, swap_shown, show_part);
            if (outcomes != nullptr) outcomes->push_back(outcome);
            flow_->UpdateState();
            std::vector<uint8_t> read;
            if (mode == Mode::OnScreen) {
                glFinish();
                read = screen->ReadExpecting((*expected)[size_t(frame)]);
            }
            const std::vector<uint8_t>& pixels = mode == Mode::OnScreen ? read : window.Pixels();
            shown.push_back(TileHashes(pixels));
            if (full != nullptr) full->push_back(pixels);
        }
        still.Release();
        flow_.reset();
        avg::FreeMessageSkin();
        avg::FreePictureBuffer();
        return shown;
    }

    // Plays the scene drawn every frame and then kept both ways, expecting the same pictures at
    // every frame; gives the outcomes of the kept plays (shown whole, then in parts).
    std::array<std::vector<Outcome>, 2> ExpectSamePictures(const Scene& scene) {
        const auto drawn = Play(Mode::EveryFrame, scene, nullptr);
        std::array<std::vector<Outcome>, 2> all;
        for (int m = 0; m < 2; ++m) {
            const Mode mode = m == 0 ? Mode::Kept : Mode::KeptShownInParts;
            SCOPED_TRACE(mode == Mode::Kept ? "shown whole" : "shown in parts");
            std::vector<Outcome>& outcomes = all[size_t(m)];
            const auto kept = Play(mode, scene, &outcomes);
            EXPECT_EQ(drawn.size(), kept.size());
            const int differing =
                qel::test::ShownWindow::CountDifferingTiles(drawn, kept, qel::test::kCanvasWidth, outcomes);
            EXPECT_EQ(differing, 0);
        }
        return all;
    }

    static int Count(const std::vector<Outcome>& outcomes, size_t from, size_t to, std::initializer_list<Outcome> of) {
        int count = 0;
        for (size_t i = from; i < std::min(to, outcomes.size()); ++i)
            count += std::find(of.begin(), of.end(), outcomes[i]) != of.end() ? 1 : 0;
        return count;
    }

    qel::test::FakeGlyphSource glyphs_;
};

constexpr std::initializer_list<Outcome> kComposed = {Outcome::Composed, Outcome::ComposedInPart};

TEST_F(StillFramesTest, KeptAndComposedFramesShowWhatDrawingEveryFrameShows) {
    // Typing, then the waiting page; a first advance, a background fade and the second page; the
    // window hidden and shown again; the last page over a looping frame animation.
    Scene scene;
    scene.script =
        u"func main() { SetBackground(0, \"BG_WHITE\"); MES(\"你好 hello 美衣\"); "
        u"FadeBackground(0, \"BG_BLACK\", 0.2); MES(\"second page\"); "
        u"ALFrameAnimation(\"BGIANM09\"); MES(\"你好\"); }";
    scene.data.Add(u"BGI\\BGIANM09.KPT", SolidPicture(16, 16, {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 64}}));
    scene.frames = 200;
    scene.actions = {
        {40, [this] { Unit()->Advance(); }},
        {70, [this] { Unit()->HideMessageWindow(); }},
        {95, [this] { Unit()->ShowMessageWindow(); }},
        {120, [this] { Unit()->Advance(); }},
    };
    // Something moved between frames: the comparison is not of one picture.
    const auto drawn = Play(Mode::EveryFrame, scene, nullptr);
    EXPECT_NE(drawn[10], drawn[60]);
    const auto outcomes = ExpectSamePictures(scene);
    // The scene did have still stretches: the waiting pages were composed (in parts where the
    // window can show them), and the frames around them drawn.
    for (size_t m = 0; m < outcomes.size(); ++m) {
        const auto& of = outcomes[m];
        EXPECT_GT(Count(of, 0, of.size(), kComposed), 60);
        EXPECT_GT(Count(of, 0, of.size(), {Outcome::Drawn}), 10);
        if (m == 1) EXPECT_GT(Count(of, 0, of.size(), {Outcome::ComposedInPart}), 50);
        else EXPECT_EQ(Count(of, 0, of.size(), {Outcome::ComposedInPart}), 0);
    }
}

// Changes made in the update of a manager's last change reach the window: the speaking
// character's mouth closing when its voice ends, the last step of a face, and a frame animation
// of one frame reaching full opacity, each while a page waits with its cursor.
TEST_F(StillFramesTest, TheLastChangeOfAVoiceAFaceAndAnAnimationIsShown) {
    FixedVoice voice(0.9);
    Scene scene;
    scene.script =
        u"func main() { SetBackground(0, \"BG_WHITE\"); SetCharacter(0, \"AB01\"); "
        u"SetFaceColor(0, 0, 128, 0); SetFaceCoord(0, 0.1, 0.1, 0.2, 0.2); SetFaceAlpha(0, 0.0); "
        u"SetFaceToAlpha(0, 1.0); SetFaceToCoord(0, 0.3, 0.1, 0.2, 0.2); "
        u"ShowMessage(\"AB\", \"AB0001\", \"hello\"); StartFace(0, 0.41); MES(\"again\"); "
        u"ALFrameAnimation(\"BGIANM01\"); MES(\"last\"); }";
    // The character covers the canvas; its layers are the mouth's frames.
    scene.data.Add(u"Character\\AB\\AB01.KPT",
                   SolidPicture(8, 8, {{200, 60, 60, 255}, {60, 200, 60, 255}, {60, 60, 200, 255}}));
    scene.data.Add(u"BGI\\BGIANM01.KPT", SolidPicture(16, 16, {{0, 0, 255, 128}}));
    scene.frames = 170;
    scene.prepare = [] {
        avg::data::LoadCharacterTable();
        avg::data::SetCharacter(u"AB", u"Name", 0);
    };
    scene.begin = [this, &voice] { Unit()->dialog_box->SetSpeech(&voice); };
    scene.actions = {{70, [this] { Unit()->Advance(); }}, {130, [this] { Unit()->Advance(); }}};
    const auto drawn = Play(Mode::EveryFrame, scene, nullptr);
    // The top left tile shows the character alone: its mouth moved, and had closed before the
    // advance; the face moved after it and stood before the last frame.
    int mouth_changes = 0;
    for (size_t frame = 1; frame < drawn.size(); ++frame) mouth_changes += drawn[frame][0] != drawn[frame - 1][0];
    EXPECT_GT(mouth_changes, 3);
    EXPECT_EQ(drawn[65][0], drawn[129][0]);
    constexpr size_t kFaceTile = 3 * kTilesAcross + 10;  // (320, 96)
    EXPECT_NE(drawn[75][kFaceTile], drawn[90][kFaceTile]);
    EXPECT_EQ(drawn[110][kFaceTile], drawn[129][kFaceTile]);
    // The animation covers the canvas: it faded in over twenty frames, then stood.
    EXPECT_NE(drawn[135][0], drawn[145][0]);
    EXPECT_EQ(drawn[155][0], drawn.back()[0]);
    ExpectSamePictures(scene);
}

// A chapter title and a date while they show and fade, and the cursor during automatic play
// (the caption up at the top right): the labels are held still while they show fully and drawn
// apart over the still layers while they fade, and the cursor keeps moving.
TEST_F(StillFramesTest, FadingLabelsAndTheCursorInAutomaticPlay) {
    Scene scene;
    // The title shows from the start, the date from the second page on (its fade lags the
    // title's); every page waits 2.5 seconds once typed.
    scene.script =
        u"func main() { SetBackground(0, \"BG_WHITE\"); MES(\"first page\"); IncreaseCalendar(1); ShowDate(); "
        u"MES(\"second page\"); MES(\"third page\"); MES(\"fourth page\"); HOLD(); }";
    scene.local.Add(u"Date.list", Utf16(u"April 1st\r\n"));
    scene.frames = 300;
    scene.frame_milliseconds = 32;
    scene.prepare = [] {
        avg::data::SetChapter(u"Route", u"Chapter One", u"main");
        avg::ConfigGlobals.audio.auto_continue = true;
        avg::ConfigGlobals.graphics.end_wait_time = 2.5;
    };
    const auto drawn = Play(Mode::EveryFrame, scene, nullptr);
    // The labels' tiles at the top left: shown, then faded out.
    auto labels = [](const Picture& picture) {
        Picture top;
        for (int row = 0; row < 3; ++row)
            top.insert(top.end(), picture.begin() + row * kTilesAcross, picture.begin() + row * kTilesAcross + 8);
        return top;
    };
    EXPECT_NE(labels(drawn[100]), labels(drawn[180]));
    EXPECT_NE(labels(drawn[180]), labels(drawn[260]));
    const auto outcomes = ExpectSamePictures(scene);
    // Held and fading alike, the waits were composed: the title fades from 4 to 8 seconds (frames
    // 125 to 250).
    for (const auto& of : outcomes) {
        EXPECT_GT(Count(of, 20, 120, kComposed), 60);
        EXPECT_GT(Count(of, 130, 250, kComposed), 70);
    }
}

// During automatic play the caption is up at the top right and each page waits by itself: the
// cursor keeps moving through the wait.
TEST_F(StillFramesTest, TheCursorMovesDuringAutomaticPlay) {
    Scene scene;
    scene.script = u"func main() { SetBackground(0, \"BG_WHITE\"); MES(\"first page\"); MES(\"second page\"); HOLD(); }";
    scene.frames = 100;
    scene.frame_milliseconds = 32;
    scene.prepare = [] {
        avg::ConfigGlobals.audio.auto_continue = true;
        avg::ConfigGlobals.graphics.end_wait_time = 2.0;
    };
    const auto outcomes = ExpectSamePictures(scene);
    for (const auto& of : outcomes) EXPECT_GT(Count(of, 10, 60, kComposed), 40);
}

// A looping frame animation of small motes (each frame's content a little square with a faint
// edge, clear elsewhere; one frame empty) over a background of many colours, while pages wait
// with their cursor and the window hides and shows: where the window shows parts, each step of
// the animation is drawn in the area of the frames it leaves and shows, and the frames between
// the steps show the cursor alone.
TEST_F(StillFramesTest, TheStepsOfAFrameAnimationAreDrawnWhereTheyChange) {
    Scene scene;
    scene.script =
        u"func main() { SetBackground(0, \"BGMANY\"); ALFrameAnimation(\"BGIANM07\"); MES(\"你好 hello\"); "
        u"MES(\"second page\"); }";
    scene.data.Add(u"BG\\BGMANY.KPT", MadePicture(8, 6, 1, [](int, int x, int y) {
        return Pixel{uint8_t(30 * x), uint8_t(40 * y), uint8_t(200 - 20 * x), 255};
    }));
    scene.data.Add(u"BGI\\BGIANM07.KPT", MadePicture(40, 30, 5, [](int layer, int x, int y) {
        if (layer == 3) return Pixel{0, 0, 0, 0};
        const int left = 4 + 9 * layer, top = 3 + 6 * layer;
        if (x < left || x > left + 3 || y < top || y > top + 2) return Pixel{0, 0, 0, 0};
        if (x == left) return Pixel{255, 40, 40, 70};
        return Pixel{uint8_t(250 - 50 * layer), 250, uint8_t(60 * layer), 255};
    }));
    scene.frames = 190;
    scene.actions = {
        {80, [this] { Unit()->Advance(); }},
        {120, [this] { Unit()->HideMessageWindow(); }},
        {140, [this] { Unit()->ShowMessageWindow(); }},
    };
    const auto drawn = Play(Mode::EveryFrame, scene, nullptr);
    // The motes moved over the waits: the first frame's tile at (96, 64) and the third's at
    // (320, 224) showed and cleared.
    constexpr size_t kFirst = 2 * kTilesAcross + 3, kThird = 7 * kTilesAcross + 10;
    int first_changes = 0, third_changes = 0;
    for (size_t frame = 41; frame < 120; ++frame) {
        first_changes += drawn[frame][kFirst] != drawn[frame - 1][kFirst];
        third_changes += drawn[frame][kThird] != drawn[frame - 1][kThird];
    }
    EXPECT_GT(first_changes, 5);
    EXPECT_GT(third_changes, 5);
    const auto outcomes = ExpectSamePictures(scene);
    EXPECT_GT(Count(outcomes[1], 40, 80, {Outcome::AreasComposedInPart}), 8);
    EXPECT_GT(Count(outcomes[1], 40, 80, {Outcome::ComposedInPart}), 15);
    EXPECT_GT(Count(outcomes[1], 150, 190, {Outcome::AreasComposedInPart}), 8);
    EXPECT_EQ(Count(outcomes[0], 0, 190, {Outcome::AreasComposedInPart}), 0);
}

// A skip over pages of different lengths (one long enough to take a second line, one with a
// speaker's name, vertical pages that grow and end) and a background fade on the way: where the window shows parts, the pages that the message commands
// alone turn are drawn where the page was and where it is now.
TEST_F(StillFramesTest, SkippedPagesAreDrawnWhereThePageChanges) {
    Scene scene;
    scene.script =
        u"func main() { SetBackground(0, \"BGMANY\"); MES(\"first page\"); "
        u"MES(\"a second page, long enough to run on and on over the end of its first line\"); MES(\"3\"); "
        u"MES(\"你好 美衣 hello\"); FadeBackground(0, \"BGOTHER\", 0.2); MES(\"after the fade\"); MES(\"x\"); "
        u"MES(\"【美衣】你好 hello\"); MES(\"no name\"); MES(\"down one%K%N\"); "
        u"MES(\"a longer line going down%K%N\"); MES(\"short%K%O030\"); MES(\"the last page\"); }";
    const auto colours = [](int shift) {
        return [shift](int, int x, int y) {
            return Pixel{uint8_t(30 * x + shift), uint8_t(40 * y), uint8_t(200 - 20 * x), 255};
        };
    };
    scene.data.Add(u"BG\\BGMANY.KPT", MadePicture(8, 6, 1, colours(0)));
    scene.data.Add(u"BG\\BGOTHER.KPT", MadePicture(8, 6, 1, colours(40)));
    scene.frames = 80;
    scene.actions = {{40, [this] { Unit()->StartSkip(false); }}, {70, [this] { Unit()->StopSkip(); }}};
    const auto drawn = Play(Mode::EveryFrame, scene, nullptr);
    // One page a frame: the pages before and after the fade differ, and so do the background's.
    EXPECT_NE(drawn[41], drawn[42]);
    EXPECT_NE(drawn[42].front(), drawn[48].front());
    const auto outcomes = ExpectSamePictures(scene);
    EXPECT_GE(Count(outcomes[1], 41, 60, {Outcome::AreasComposedInPart}), 8);
}

// A choice of two options over a background of many colours, over the question's page that
// waits with its cursor, or with no page: the focus moves down while the cursor squares bob down,
// and up again while they bob up, and the second option is picked. By keys; or by the pointer,
// which jumps from one button straight onto the other (and back within a frame), onto the band
// between them and off the choice, moves within a button, and clicks. The buttons are drawn apart
// over the still layers (the stage, the page, the band) and the frames show what drawing every
// frame shows.
TEST_F(StillFramesTest, TheCursorsOfAChoiceBobOverTheStillStage) {
    // The option whose button holds the focus: -1 for none.
    const auto focused = [this] {
        const avg::SelectUnit* choice = Unit()->select_unit;
        for (int32_t i = 0; i < choice->GetButtonCount(); ++i)
            if (choice->GetButton(i)->IsFocused()) return i;
        return -1;
    };
    // The pointer at a place of an option's button (dx, dy from its top-left corner), as canvas
    // coordinates.
    const auto at = [this](int32_t option, float dx, float dy) {
        const avg::VT3Button* button = Unit()->select_unit->GetButton(option);
        return std::array<int, 2>{int(button->GetAbsLeft() + dx), int(button->GetAbsTop() + dy)};
    };
    std::vector<int> seen;  // focused() after each pointer move
    const auto move = [this, at, focused, &seen](int32_t option, float dx, float dy) {
        return [this, at, focused, &seen, option, dx, dy] {
            const auto [x, y] = at(option, dx, dy);
            Unit()->Proc_MouseMove(x, y, 1);
            seen.push_back(focused());
        };
    };
    const auto move_to = [this, focused, &seen](int x, int y) {
        return [this, focused, &seen, x, y] {
            Unit()->Proc_MouseMove(x, y, 1);
            seen.push_back(focused());
        };
    };
    const auto click = [this, at](int32_t option) {
        return [this, at, option] {
            const auto [x, y] = at(option, 4, 4);
            Unit()->Proc_MouseLeftDown(x, y, 0x20);
            Unit()->Proc_MouseLeftUp(x, y, 0x40);
        };
    };
    using Actions = std::map<int, std::function<void()>>;
    struct Case {
        const char* name;
        std::u16string question;
        Actions actions;  // from frame 40 on, the choice standing
        std::vector<int> focus_seen;
    };
    const Actions keys = {
        {40, [this] { Unit()->Proc_KeyDown(qel::KeyDown); }},
        {150, [this] { Unit()->Proc_KeyDown(qel::KeyUp); }},
        {240, [this] { Unit()->Proc_KeyDown(qel::KeyDown); }},
        {245, [this] { Unit()->Proc_KeyDown(qel::KeyEnter); }},
    };
    const std::u16string question = u"MES(\"which way now?\"); ";
    const Case cases[] = {
        {"by keys over the question's page", question, keys, {}},
        {"by keys with no page", u"", keys, {}},
        {"by the pointer over the question's page",
         question,
         {{40, move(1, 4, 4)},
          {70, move(1, 30, 8)},  // within the button
          {100,
           [move] {
               move(0, 4, 4)();  // straight onto the first and back before the frame
               move(1, 4, 4)();
           }},
          {150, move(0, 4, 4)},
          {170, move_to(2, 2)},   // off the choice: the first keeps the focus
          {190, move(1, 4, 4)},
          {191, move(0, 4, 4)},
          {220, move(0, -40, 4)},  // onto the band beside the first
          {240, move(1, 4, 4)},
          {245, click(1)}},
         {1, 1, 0, 1, 0, 0, 1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        Scene scene;
        scene.script = u"func main() { SetBackground(0, \"BGMANY\"); " + c.question +
                       u"SELECT(\"F_R\", 2); SELDT(\"the first way\", \"ON\"); "
                       u"SELDT(\"a second way, longer\", \"ON\"); MES(\"chosen\"); HOLD(); }";
        scene.data.Add(u"BG\\BGMANY.KPT", MadePicture(8, 6, 1, [](int, int x, int y) {
            return Pixel{uint8_t(30 * x), uint8_t(40 * y), uint8_t(200 - 20 * x), 255};
        }));
        // The cursors bob down for about 3 seconds (100 frames) from the choice's opening, then up.
        scene.frames = 250;
        scene.frame_milliseconds = 32;
        int picked = -1;
        scene.actions = c.actions;
        scene.actions[30] = [this] { Unit()->Advance(); };
        scene.actions[249] = [this, &picked] { picked = Var(u"F_R"); };
        const auto drawn = Play(Mode::EveryFrame, scene, nullptr);
        // The cursors moved while the choice stood, the focus followed the pointer, and the second
        // option was picked.
        EXPECT_NE(drawn[60], drawn[80]);
        EXPECT_NE(drawn[180], drawn[200]);
        EXPECT_EQ(seen, c.focus_seen);
        EXPECT_EQ(picked, 1);
        const auto outcomes = ExpectSamePictures(scene);
        // The frames of the standing choice that no input disturbed were composed, all but a few.
        const auto undisturbed = [&scene](int from, int to) {
            int count = to - from;
            for (const auto& action : scene.actions) count -= action.first >= from && action.first < to;
            return count;
        };
        for (const auto& of : outcomes) {
            EXPECT_GT(Count(of, 45, 150, kComposed), undisturbed(45, 150) - 10);
            EXPECT_GT(Count(of, 155, 240, kComposed), undisturbed(155, 240) - 10);
        }
        EXPECT_GT(Count(outcomes[1], 45, 240, {Outcome::ComposedInPart}), undisturbed(45, 240) - 24);
    }
}

// The way every Mesa X11 desktop shows the waiting message's cursor: the window system copies the
// cursor's part of the back buffer to the window (the copy-sub-buffer extension). Read back from
// the X server, the window shows after every frame what drawing every frame shows.
TEST_F(StillFramesTest, TheWindowSystemShowsThePartsAsDrawingEveryFrameShows) {
    qel::platform::GLWindow* host = qel::test::GetTestWindow();
    ASSERT_NE(host, nullptr);
    if (!host->CanShowPart())
        GTEST_SKIP() << "the X server's OpenGL offers no GLX_MESA_copy_sub_buffer: parts cannot be shown alone";
    Scene scene;
    scene.script = u"func main() { SetBackground(0, \"BG_WHITE\"); MES(\"你好 hello 美衣\"); "
                   u"FadeBackground(0, \"BG_BLACK\", 0.2); MES(\"second page\"); }";
    scene.frames = 160;
    scene.actions = {{40, [this] { Unit()->Advance(); }}, {110, [this] { Unit()->Advance(); }}};
    std::vector<std::vector<uint8_t>> drawn;
    Play(Mode::EveryFrame, scene, nullptr, &drawn);
    host->Show();
    qel::test::ScreenReader screen;
    if (!screen.WaitViewable()) {
        host->Hide();
        FAIL() << "the test window cannot be read back from the X server";
    }
    std::vector<Outcome> outcomes;
    std::vector<std::vector<uint8_t>> shown;
    Play(Mode::OnScreen, scene, &outcomes, &shown, &drawn, &screen);
    host->Hide();
    EXPECT_EQ(qel::test::ShownWindow::CountDifferingFrames(drawn, shown, qel::test::kCanvasWidth, outcomes), 0);
    EXPECT_GT(std::count(outcomes.begin(), outcomes.end(), Outcome::ComposedInPart), 50);
}

}  // namespace
}  // namespace story_test
