// The message box's overlays over a scripted engine, stepped on the test clock and read back:
// the filter's fades and their resuming, its save node, the frame animation, the cocktail light
// and their save nodes, and the picture message.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/TDFNode.h"
#include "game/story/EffectManage.h"
#include "game/story/GameDialogBox.h"
#include "game/story/PictureBuffer.h"
#include "game/story/SkipMode.h"
#include "story/EffectsFixture.h"
#include "support/LogRecorder.h"

namespace story_test {
namespace {

// Gives every test a fresh dialog box over the scripted control and VM, with a three-layer
// animation, thirty filler pictures and a four-band texture in the archive.
class MessageOverlaysTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        ArchiveFiles data;
        // Three layers of 4 x 4, one colour each.
        data.Add(u"BG\\ANIM.KPT", SolidPicture(4, 4, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}}));
        // Thirty distinct small pictures for the cache test below: OtherName gives i = 0 the name
        // BG\OTHERA0 and i = 27 the name BG\OTHERB1.
        for (int i = 0; i < 30; ++i) data.Add(OtherName(i) + u".KPT", SolidPicture(2, 2, {{9, 9, 9, 255}}));
        // Four one-pixel bands, red, green, blue and white; a four-cell image message shows one
        // band in each quarter of the canvas width.
        data.Add(u"BGI\\BANDS.TEX",
                 BandTexture(4, 1, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}));
        OpenGame({}, data);
        avg::CreatePictureBuffer();
        box = std::make_unique<avg::GameDialogBox>(&control, &vm, nullptr);
    }
    // The box goes before the fixture's own teardown; SkipMode is a global that one test sets, so
    // it is reset here before the next test runs.
    void TearDown() override {
        box.reset();
        avg::SkipMode = false;
        EffectsTest::TearDown();
    }
    // Letter from i % 26 and digit from i / 26, so names stay distinct for i below 260, well past
    // the 30 used.
    static std::u16string OtherName(int i) {
        return u"BG\\OTHER" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26);
    }
    // One frame over a grey background: the clock moves, the box updates and draws.
    void Frame(double milliseconds = 50, float grey = 1) {
        Step(milliseconds);
        box->Update();
        ClearTo(grey);
        box->Draw();
    }
    Pixel At(int x, int y) const { return qel::test::ReadCanvasPixel(x, y); }

    std::unique_ptr<avg::GameDialogBox> box;
};

// The VM records each binding in order; the overlay commands must follow the three message
// commands exactly, with these signatures.
TEST_F(MessageOverlaysTest, CommandsAreBoundAfterTheMessageCommands) {
    const std::vector<std::u16string> expected = {
        u"void MES(string)",
        u"void ShowMessage(string,string,string)",
        u"void SetMessageColor(string)",
        u"void FILT_IN(float,uint)",
        u"void FILT_OUT(float)",
        u"void FADE_OUT(float)",
        u"void FADE_IN(float)",
        u"void CreateImageMessage(int,string,float,float,float,float)",
        u"void ShowImageMessage(int)",
        u"void ClearImageMessage()",
        u"void DeleteImageMessage()"};
    EXPECT_EQ(vm.declarations, expected);
}

TEST_F(MessageOverlaysTest, FilterFadesInAndOutAndResumesOnce) {
    Frame();
    // FILT_IN sets control state 2 and pauses the script once, until its fade ends.
    box->FILT_IN(1.0f, 0x8F00);
    EXPECT_EQ(control.states.back(), 2);
    EXPECT_EQ(vm.pauses, 1);
    Frame();  // the fade starts
    Frame(500);
    // Half-way through the one-second fade each channel lies half-way from white to the full
    // colour, e.g. green 255 - (255 - 119) / 2 = 187.
    EXPECT_LE(Near(At(400, 300), {255, 187, 187, 255}), 1);
    EXPECT_EQ(vm.resumes, 0);
    Frame(500);
    EXPECT_LE(Near(At(400, 300), {255, 119, 119, 255}), 1);
    // The resume comes on the frame the fade reaches its end; the finished filter keeps covering
    // the whole canvas, down to the corner at (10, 590), with no second resume.
    EXPECT_EQ(vm.resumes, 1);
    Frame(500);
    EXPECT_LE(Near(At(10, 590), {255, 119, 119, 255}), 1);
    EXPECT_EQ(vm.resumes, 1);

    // Twelve 50 ms frames pass the half-second clearing, leaving the white backdrop and one more
    // resume.
    box->FILT_OUT(0.5f);
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(At(400, 300), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(vm.resumes, 2);
}

TEST_F(MessageOverlaysTest, WhileSkippingEachFilterCommandEndsNextFrame) {
    // Under skip each of the four commands ends on the next frame and resumes exactly once; the
    // colours show each end state: black after FADE_OUT, the bare white backdrop after the
    // clearing commands.
    avg::SkipMode = true;
    const std::function<void()> commands[] = {[&] { box->FILT_IN(3, 0xF00F); }, [&] { box->FILT_OUT(3); },
                                              [&] { box->FADE_OUT(3); }, [&] { box->FADE_IN(3); }};
    const Pixel after[] = {{0, 0, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 4; ++i) {
        commands[i]();
        Frame();
        EXPECT_EQ(vm.resumes, i + 1) << i;
        EXPECT_EQ(At(400, 300), after[i]) << i;
    }
}

TEST_F(MessageOverlaysTest, AFadeStartedByTheResumedScriptRuns) {
    // The resume handler starts a new fade while the first is ending, and that new fade must then
    // run.
    vm.on_resume.push_back([&] { box->FADE_IN(1); });
    box->FADE_OUT(0.1f);
    // Four 50 ms frames pass the 0.1 s FADE_OUT, which resumes once and hands over to the FADE_IN
    // started in the handler.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(vm.resumes, 1);
    EXPECT_TRUE(box->GetFilter().running);
    Frame();  // its first step
    EXPECT_EQ(At(400, 300), (Pixel{0, 0, 0, 255}));
    // Half of the one-second FADE_IN leaves mid grey, 128 within 2, and 600 ms more end it with a
    // second resume.
    Frame(500);
    EXPECT_LE(Near(At(400, 300), {128, 128, 128, 255}), 2);
    Frame(600);
    EXPECT_EQ(vm.resumes, 2);
}

TEST_F(MessageOverlaysTest, FilterSaveNode) {
    // Transparent: no node.
    Frame();
    // A filter that covers nothing writes no Filter node at all.
    qel::TDFNode clear;
    box->SaveDialogState(&clear, false);
    EXPECT_EQ(clear.FindChild(u"Filter"), nullptr);

    // Black, saved and loaded into a fresh box: black at once, and nothing resumes.
    box->FADE_OUT(0.2f);
    for (int i = 0; i < 6; ++i) Frame();
    qel::TDFNode saved;
    box->SaveDialogState(&saved, false);
    ASSERT_NE(saved.FindChild(u"Filter"), nullptr);
    // Four four-byte floats, which the damaged-node test below reads as red, green, blue and
    // alpha.
    EXPECT_EQ(saved.FindChild(u"Filter")->GetValueSize(), 16);
    ScriptedVM other_vm;
    avg::GameDialogBox fresh(&control, &other_vm, nullptr);
    // Loaded with true, the black filter shows at once and through an update, and the fresh VM
    // sees no resume.
    fresh.LoadDialogState(&saved, true);
    ClearTo(1);
    fresh.Draw();
    EXPECT_EQ(At(400, 300), (Pixel{0, 0, 0, 255}));
    Step(50);
    fresh.Update();
    ClearTo(1);
    fresh.Draw();
    EXPECT_EQ(At(400, 300), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(other_vm.resumes, 0);
}

TEST_F(MessageOverlaysTest, DamagedFilterNodes) {
    // Writes the floats' raw bytes as the Filter node; memcpy is skipped when empty, where the
    // vector's data pointer may be null.
    auto node = [](std::vector<float> values) {
        auto root = std::make_unique<qel::TDFNode>();
        std::vector<uint8_t> bytes(values.size() * 4);
        if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
        root->SetData(u"Filter", bytes.data(), int32_t(bytes.size()));
        return root;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        std::vector<float> values;
        float r, g, b, a;
        size_t errors;
    } cases[] = {
        {{1, 0, 0}, 0, 0, 0, 0, 1},                   // short: stays clear
        {{}, 0, 0, 0, 0, 1},                          // empty
        {{2, nan, -1, 0.5f}, 1, 0, 0, 0.5f, 0},      // clamped, NaN as 0
        {{0.25f, 0.5f, 1, nan}, 0.25f, 0.5f, 1, 0, 0},
        {{0, 0, 1, 7, 99}, 0, 0, 1, 1, 0},            // longer: the first 16 bytes count
    };
    // Fewer than 16 bytes leave the filter clear and log one error; values are clamped to 0..1,
    // NaN reads as 0, and bytes past 16 are ignored, e.g. {2, NaN, -1, 0.5} gives red 1, green 0,
    // blue 0, alpha 0.5.
    for (const auto& c : cases) {
        ScriptedVM other_vm;
        avg::GameDialogBox fresh(&control, &other_vm, nullptr);
        Frame();
        fresh.Update();
        qel::test::LogRecorder log;
        fresh.LoadFilterState(node(c.values).get());
        fresh.Update();
        const avg::Filter& filter = fresh.GetFilter();
        EXPECT_EQ(filter.a, c.a) << c.values.size();
        // A transparent filter's colour is not checked.
        if (c.a > 0) {
            EXPECT_EQ(filter.r, c.r);
            EXPECT_EQ(filter.g, c.g);
            EXPECT_EQ(filter.b, c.b);
        }
        EXPECT_EQ(log.Errors().size(), c.errors);
    }
}

TEST_F(MessageOverlaysTest, FrameAnimationPlaysItsLayers) {
    // Opacity rises by 0.05 on each update whatever the time step: one frame gives 255 × 0.05 ≈ 13
    // red over black, and twenty give full red.
    box->StartFrameAnimation(u"ANIM", 0, false);
    Frame(50, 0);
    EXPECT_LE(Near(At(400, 300), {13, 0, 0, 255}), 1);  // opacity 0.05
    for (int i = 0; i < 19; ++i) Frame(0, 0);
    EXPECT_LE(Near(At(400, 300), {255, 0, 0, 255}), 1);
    // Layers change every 50 ms: the next 50 ms shows green over the whole canvas, 20 ms more
    // keeps it, and 30 ms more reaches blue.
    Frame(50, 0);
    EXPECT_LE(Near(At(799, 599), {0, 255, 0, 255}), 1);
    Frame(20, 0);  // within the frame interval
    EXPECT_LE(Near(At(0, 0), {0, 255, 0, 255}), 1);
    Frame(30, 0);
    EXPECT_LE(Near(At(400, 300), {0, 0, 255, 255}), 1);
    Frame(50, 0);  // past the last layer: stopped, drawn no more
    EXPECT_FALSE(box->GetFrameAnimation()->running);
    EXPECT_EQ(At(400, 300), (Pixel{0, 0, 0, 255}));

    // A count past the layers stops after the last one; a loop starts again.
    box->StartFrameAnimation(u"ANIM", 5, false);
    for (int i = 0; i < 4; ++i) Frame(50, 0);
    EXPECT_FALSE(box->GetFrameAnimation()->running);
    box->StartLoopFrameAnimation(u"ANIM", false);
    for (int i = 0; i < 4; ++i) Frame(50, 0);
    EXPECT_TRUE(box->GetFrameAnimation()->running);
    EXPECT_EQ(box->GetFrameAnimation()->frame, 0);
    EXPECT_LE(Near(At(400, 300), {51, 0, 0, 255}), 1);  // opacity 0.2 on the first layer again
}

TEST_F(MessageOverlaysTest, FrameAnimationBackdropHoldAndMissingPicture) {
    // With the backdrop flag the animation is laid over black, so red reads 13 on a white canvas;
    // restarted without it, the first step blends 5 % red over white, 255 × 0.95 ≈ 242 in green
    // and blue.
    box->StartFrameAnimation(u"ANIM", 0, true);
    Frame();
    EXPECT_LE(Near(At(400, 300), {13, 0, 0, 255}), 1);  // over black, not the white beneath
    box->StartLoopFrameAnimation(u"ANIM", false);
    Frame();
    EXPECT_LE(Near(At(400, 300), {255, 242, 242, 255}), 1);

    // The held picture outlives 30 other lookups.
    for (int i = 0; i < 30; ++i) {
        const std::u16string name = OtherName(i).substr(3);
        EXPECT_NE(avg::GetPictureByName(name.c_str(), false), nullptr);
    }
    for (int i = 0; i < 19; ++i) Frame(0);
    EXPECT_LE(Near(At(400, 300), {255, 0, 0, 255}), 1);

    // A missing picture leaves an animation that never gains opacity and draws nothing;
    // EndFrameAnimation then removes it.
    box->StartFrameAnimation(u"NOSUCH", 0, true);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(box->GetFrameAnimation()->opacity, 0);
    EXPECT_EQ(At(400, 300), (Pixel{255, 255, 255, 255}));
    box->EndFrameAnimation();
    EXPECT_EQ(box->GetFrameAnimation(), nullptr);
}

// A game saved over a looping frame animation and a cocktail light comes back with both as they
// stood: the animation at its frame and opacity, the light in its colour and brightness, drawn
// alike, and both going on from there.
TEST_F(MessageOverlaysTest, FrameAnimationAndCocktailLightComeBackFromASave) {
    // A fixed seed makes the light's random colour and timing repeat from run to run.
    qel::SetRandomSeed(5);
    box->StartLoopFrameAnimation(u"ANIM", false);
    box->StartCocktailLight();
    for (int i = 0; i < 5; ++i) Frame(50, 0);
    Frame(30, 0);  // within the frame's interval; the light part of the way into its fall
    const avg::FrameAnimation& playing = *box->GetFrameAnimation();
    ASSERT_EQ(playing.frame, 1);  // the fourth step passed the last layer and started again
    ASSERT_GT(box->GetCocktailLight()->brightness, 0.1f);

    qel::TDFNode saved;
    box->SaveDialogState(&saved, false);
    ScriptedVM other_vm;
    avg::GameDialogBox fresh(&control, &other_vm, nullptr);
    fresh.LoadDialogState(&saved, false);
    // The light's slot in the effects' own node does not start it afresh over the one that came back.
    avg::EffectManage effects(nullptr, nullptr, nullptr, &fresh);
    const avg::CocktailLight* light = fresh.GetCocktailLight();
    // An Effect node of kSlotCount four-byte slots, only its first byte set, is loaded after the
    // box; the light pointer staying the same shows the loaded light was kept.
    uint8_t slots[avg::EffectManage::kSlotCount * 4] = {8};
    saved.SetData(u"Effect", slots, int32_t(sizeof(slots)));
    effects.LoadEffects(&saved);
    ASSERT_NE(fresh.GetFrameAnimation(), nullptr);
    ASSERT_NE(fresh.GetCocktailLight(), nullptr);
    EXPECT_EQ(fresh.GetCocktailLight(), light);
    const avg::FrameAnimation& loaded = *fresh.GetFrameAnimation();
    EXPECT_EQ(loaded.frame, playing.frame);
    EXPECT_EQ(loaded.opacity, playing.opacity);
    // The count comes from the picture's three layers; the loaded animation loops, runs and has no
    // backdrop, as the saved one did.
    EXPECT_EQ(loaded.frame_count, 3);
    EXPECT_TRUE(loaded.loop && loaded.running && !loaded.backdrop);
    const avg::CocktailLight& shone = *box->GetCocktailLight();
    EXPECT_EQ(fresh.GetCocktailLight()->colour.r, shone.colour.r);
    EXPECT_EQ(fresh.GetCocktailLight()->colour.b, shone.colour.b);
    EXPECT_EQ(fresh.GetCocktailLight()->brightness, shone.brightness);
    EXPECT_EQ(fresh.GetCocktailLight()->phase, shone.phase);
    // Drawn alike after an update of each that moves no clock.
    box->Update();
    fresh.Update();
    ClearTo(0);
    box->Draw();
    const Pixel before = At(400, 300), corner = At(0, 0);
    ClearTo(0);
    fresh.Draw();
    EXPECT_EQ(At(400, 300), before);
    EXPECT_EQ(At(0, 0), corner);

    // Both go on from there: the next layers after the interval, the light further into its fall.
    const float brightness = shone.brightness;
    // Two more 50 ms steps move both from frame 1 to 2 and then wrap to 0, with equal opacity and
    // brightness within 1e-4; the light ends more than 0.05 below its saved brightness.
    for (int expected : {2, 0}) {
        Step(50);
        box->Update();
        fresh.Update();
        EXPECT_EQ(fresh.GetFrameAnimation()->frame, expected);
        EXPECT_EQ(box->GetFrameAnimation()->frame, expected);
        EXPECT_EQ(fresh.GetFrameAnimation()->opacity, box->GetFrameAnimation()->opacity);
        EXPECT_NEAR(fresh.GetCocktailLight()->brightness, box->GetCocktailLight()->brightness, 1e-4f);
    }
    EXPECT_LT(fresh.GetCocktailLight()->brightness, brightness - 0.05f);
}

// The frame animation's and the cocktail light's nodes as a save may hold them: an old save without
// them loads as before (neither comes), a damaged one is logged and brings none back.
TEST_F(MessageOverlaysTest, FrameAnimationAndCocktailLightNodesFromOldOrDamagedSaves) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The State node holds an int32 count, an int32 frame, a float opacity and three more bytes,
    // 15 in all; size cuts or pads it, and 0 writes no State node.
    struct Animation {
        bool node = false;
        const char16_t* picture = u"ANIM";  // null: no picture node
        int32_t frames = 3, frame = 1;
        float opacity = 0.5f;
        int size = 15;  // of the state node; 0: none
    };
    // Six floats (red, green 0.25, blue 1, brightness, pause, elapsed) and an int32 phase, 28
    // bytes.
    struct Light {
        bool node = false;
        float r = 1, brightness = 0.5f, pause = 0.3f, elapsed = 0.1f;
        int32_t phase = 2;
        int size = 28;
    };
    // In the clamped light, colour 3 reads 1, brightness 2 reads 1 and pause 9 reads 0.6, the top
    // of the range the pause test sees, with phase 3 kept; phases 0 and 4 are refused.
    const struct Case {
        const char* what;
        Animation animation;
        Light light;
        bool animation_back, light_back, error;
        int frame;
        float opacity, brightness, pause;
    } cases[] = {
        {"old save", {}, {}, false, false, false, 0, 0, 0, 0},
        {"both whole", {true}, {true}, true, true, false, 1, 0.5f, 0.5f, 0.3f},
        // An empty name is stored as no name; a name that cannot be read is damage.
        {"no picture node", {true, nullptr}, {}, true, false, false, 1, 0.5f, 0, 0},
        {"unreadable picture name", {true, u"\u0001"}, {}, false, false, true, 0, 0, 0, 0},
        {"no state node", {true, u"ANIM", 3, 1, 0.5f, 0}, {}, false, false, true, 0, 0, 0, 0},
        {"short state", {true, u"ANIM", 3, 1, 0.5f, 14}, {}, false, false, true, 0, 0, 0, 0},
        {"negative count", {true, u"ANIM", -1, 0, 0.5f}, {}, false, false, true, 0, 0, 0, 0},
        {"frame past its count", {true, u"ANIM", 2, 2, 0.5f}, {}, false, false, true, 0, 0, 0, 0},
        {"negative frame", {true, u"ANIM", 3, -1, 0.5f}, {}, false, false, true, 0, 0, 0, 0},
        {"opacity NaN", {true, u"ANIM", 3, 1, nan}, {}, false, false, true, 0, 0, 0, 0},
        {"opacity clamped", {true, u"ANIM", 3, 2, 7}, {}, true, false, false, 2, 1, 0, 0},
        // A count past the picture's layers, and a frame past them: it plays from its first.
        {"frame past the layers", {true, u"ANIM", 9, 5, 0.5f}, {}, true, false, false, 0, 0.5f, 0, 0},
        // Names go only through the picture lookup, which finds nothing outside the data.
        {"picture outside the data", {true, u"..\\..\\ANIM", 0, 0, 1}, {}, true, false, false, 0, 1, 0, 0},
        {"short light", {}, {true, 1, 0.5f, 0.3f, 0.1f, 2, 27}, false, false, true, 0, 0, 0, 0},
        {"phase 0", {}, {true, 1, 0.5f, 0.3f, 0.1f, 0}, false, false, true, 0, 0, 0, 0},
        {"phase 4", {}, {true, 1, 0.5f, 0.3f, 0.1f, 4}, false, false, true, 0, 0, 0, 0},
        {"colour NaN", {}, {true, nan}, false, false, true, 0, 0, 0, 0},
        {"elapsed NaN", {}, {true, 1, 0.5f, 0.3f, nan}, false, false, true, 0, 0, 0, 0},
        {"clamped light", {}, {true, 3, 2, 9, 1e30f, 3}, false, true, false, 0, 0, 1, 0.6f},
    };
    auto floats = [](std::vector<uint8_t>& bytes, std::initializer_list<float> values) {
        for (float value : values) {
            uint8_t four[4];
            std::memcpy(four, &value, 4);
            bytes.insert(bytes.end(), four, four + 4);
        }
    };
    // Little-endian by shifts, low byte first, whatever the host's order; the floats go in as
    // their native bytes.
    auto int32 = [](std::vector<uint8_t>& bytes, int32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qel::TDFNode root;
        if (c.animation.node) {
            qel::TDFNode* child = root.AddChild(u"FrameAnimation");
            // The unreadable name is written as three raw bytes in place of a string.
            if (c.animation.picture != nullptr && c.animation.picture == std::u16string(u"\u0001")) {
                const uint8_t cut[3] = {9, 0, 0};
                child->SetData(u"Picture", cut, 3);
            } else if (c.animation.picture != nullptr) {
                child->SetString(u"Picture", c.animation.picture);
            }
            std::vector<uint8_t> state;
            int32(state, c.animation.frames);
            int32(state, c.animation.frame);
            floats(state, {c.animation.opacity});
            state.insert(state.end(), {1, 0, 1});
            // Size 14 cuts one byte and counts as damage; 15 is the whole state.
            state.resize(size_t(c.animation.size));
            if (c.animation.size > 0) child->SetData(u"State", state.data(), int32_t(state.size()));
        }
        if (c.light.node) {
            std::vector<uint8_t> bytes;
            floats(bytes, {c.light.r, 0.25f, 1, c.light.brightness, c.light.pause, c.light.elapsed});
            int32(bytes, c.light.phase);
            bytes.resize(size_t(c.light.size));
            root.SetData(u"CocktailLight", bytes.data(), int32_t(bytes.size()));
        }
        ScriptedVM other_vm;
        avg::GameDialogBox fresh(&control, &other_vm, nullptr);
        qel::test::LogRecorder log;
        fresh.LoadDialogState(&root, false);
        // An error must be logged exactly when the case expects one, and every such case brings
        // back neither overlay.
        EXPECT_EQ(!log.Errors().empty(), c.error);
        ASSERT_EQ(fresh.GetFrameAnimation() != nullptr, c.animation_back);
        ASSERT_EQ(fresh.GetCocktailLight() != nullptr, c.light_back);
        if (c.animation_back) {
            const avg::FrameAnimation& animation = *fresh.GetFrameAnimation();
            EXPECT_EQ(animation.frame, c.frame);
            EXPECT_EQ(animation.opacity, c.opacity);
            EXPECT_TRUE(animation.loop && animation.running && !animation.backdrop);
            // Only the name ANIM finds a picture; no picture node and a path outside the data both
            // leave it null while the animation still comes back.
            EXPECT_EQ(animation.picture.Get() != nullptr,
                      c.animation.picture != nullptr && c.animation.picture == std::u16string(u"ANIM"));
        }
        if (c.light_back) {
            const avg::CocktailLight& light = *fresh.GetCocktailLight();
            EXPECT_EQ(light.colour.r, 1);
            EXPECT_EQ(light.colour.g, 0.25f);
            EXPECT_EQ(light.brightness, c.brightness);
            EXPECT_EQ(light.pause, c.pause);
            EXPECT_EQ(light.phase, c.light.phase);
        }
        // Each stands up to a frame's update and drawing.
        Step(50);
        fresh.Update();
        ClearTo(0);
        fresh.Draw();
    }
}

TEST_F(MessageOverlaysTest, CocktailLightPausesAndCorners) {
    // Seeded for a repeatable run of 3000 steps of 10 ms, 30 s in all.
    qel::SetRandomSeed(77);
    box->StartCocktailLight();
    avg::CocktailLight* light = box->GetCocktailLight();
    int cycles = 0;
    double pause_start = 0;
    int previous = light->phase;
    for (int i = 0; i < 3000; ++i) {
        Step(10);
        box->Update();
        const double now = qel::GetDoubleTime();
        // Phase 2 to 3 marks a pause's start and 3 to 1 a cycle's end; each pause lasts 0.2 to 0.6
        // s, with 0.01 more allowed for the 10 ms step that ends it.
        if (light->phase == 3 && previous == 2) pause_start = now;
        if (light->phase == 1 && previous == 3) {
            ++cycles;
            EXPECT_GE(now - pause_start, 0.2 - 1e-6);
            EXPECT_LE(now - pause_start, 0.61 + 1e-6);
        }
        EXPECT_TRUE(light->pause >= 0.2f - 1e-6f && light->pause <= 0.6f + 1e-6f) << light->pause;
        previous = light->phase;
    }
    EXPECT_GT(cycles, 10);

    // At full brightness over black each corner shows the light's colour scaled by that corner's
    // factor, rounded to a byte within 1, read at (0, 0), (799, 0), (799, 599) and (0, 599) in
    // turn.
    light->brightness = 1;
    ClearTo(0);
    box->Draw();
    const float corners[4] = {0.859375f, 0.078125f, 0.078125f, 0.234375f};
    const int places[4][2] = {{0, 0}, {799, 0}, {799, 599}, {0, 599}};
    for (int i = 0; i < 4; ++i) {
        const float k = corners[i];
        const Pixel expected{uint8_t(std::lround(255 * light->colour.r * k)),
                             uint8_t(std::lround(255 * light->colour.g * k)),
                             uint8_t(std::lround(255 * light->colour.b * k)), 255};
        EXPECT_LE(Near(At(places[i][0], places[i][1]), expected), 1) << i;
    }
    box->StopCocktailLight();
    EXPECT_EQ(box->GetCocktailLight(), nullptr);
}

TEST_F(MessageOverlaysTest, ImageMessageRevealsCellsOfItsStrip) {
    // The strip spans the full width and the rows from a quarter to three quarters of the height
    // (y 160 and 440 inside, 100 and 500 outside); each of four 200-pixel cells shows one band,
    // cell 0 red at x 100, cell 2 blue at x 500.
    box->CreateImageMessage(4, u"BANDS", 0, 0.25f, 1, 0.5f);
    box->ShowImageMessage(0);
    box->ShowImageMessage(2);
    // Cell numbers -1 and 4 lie outside 0..3 and light nothing.
    box->ShowImageMessage(-1);
    box->ShowImageMessage(4);
    // A cell fades in over twenty 50 ms frames: ten give half, 128, while cells 1 and 3 stay
    // black.
    for (int i = 0; i < 10; ++i) Frame(50, 0);
    EXPECT_LE(Near(At(100, 300), {128, 0, 0, 255}), 1);
    EXPECT_LE(Near(At(500, 300), {0, 0, 128, 255}), 1);
    for (int i = 0; i < 10; ++i) Frame(50, 0);
    const struct {
        int x, y;
        Pixel colour;
    } points[] = {{100, 300, {255, 0, 0, 255}}, {300, 300, {0, 0, 0, 255}},   {500, 300, {0, 0, 255, 255}},
                  {700, 300, {0, 0, 0, 255}},   {100, 100, {0, 0, 0, 255}},   {500, 500, {0, 0, 0, 255}},
                  {100, 160, {255, 0, 0, 255}}, {500, 440, {0, 0, 255, 255}}};
    for (const auto& point : points) {
        EXPECT_LE(Near(At(point.x, point.y), point.colour), 1) << point.x << ", " << point.y;
    }

    // Clearing fades each shown cell back out over twenty frames; after DeleteImageMessage, Show
    // and Clear find no message but must still be callable.
    box->ClearImageMessage();
    for (int i = 0; i < 20; ++i) Frame(50, 0);
    EXPECT_EQ(At(100, 300), (Pixel{0, 0, 0, 255}));
    box->DeleteImageMessage();
    EXPECT_EQ(box->GetImageMessage(), nullptr);
    box->ShowImageMessage(0);
    box->ClearImageMessage();
}

TEST_F(MessageOverlaysTest, ACellShownAgainStartsFromTransparent) {
    box->CreateImageMessage(4, u"BANDS", 0, 0.25f, 1, 0.5f);
    box->ShowImageMessage(0);
    for (int i = 0; i < 20; ++i) Frame(50, 0);
    ASSERT_LE(Near(At(100, 300), {255, 0, 0, 255}), 1);
    // Half faded out, then shown again: it fades in from nothing, 20 frames to full.
    box->ClearImageMessage();
    for (int i = 0; i < 10; ++i) Frame(50, 0);
    ASSERT_LE(Near(At(100, 300), {128, 0, 0, 255}), 1);
    box->ShowImageMessage(0);
    Frame(50, 0);
    // 13 is 0.05 of 255: the cell restarts from 0, not from the half it had faded to.
    EXPECT_LE(Near(At(100, 300), {13, 0, 0, 255}), 1);
    for (int i = 0; i < 9; ++i) Frame(50, 0);
    EXPECT_LE(Near(At(100, 300), {128, 0, 0, 255}), 1);
    for (int i = 0; i < 10; ++i) Frame(50, 0);
    EXPECT_LE(Near(At(100, 300), {255, 0, 0, 255}), 1);
}

TEST_F(MessageOverlaysTest, ImageMessageCellCountOutsideItsRange) {
    // Each count outside 1..1024 logs one error and removes the valid two-cell message created
    // just before.
    for (int32_t n : {0, -1, 1025, std::numeric_limits<int32_t>::max()}) {
        box->CreateImageMessage(2, u"BANDS", 0, 0, 1, 1);
        ASSERT_NE(box->GetImageMessage(), nullptr);
        qel::test::LogRecorder log;
        box->CreateImageMessage(n, u"BANDS", 0, 0, 1, 1);
        EXPECT_EQ(box->GetImageMessage(), nullptr) << n;
        EXPECT_EQ(log.Errors().size(), 1u);
        Frame();
    }
    // A count of 1024 is accepted even with a missing picture, and showing its last cell draws
    // nothing over the white backdrop.
    box->CreateImageMessage(1024, u"NOSUCH", 0, 0, 1, 1);
    box->ShowImageMessage(1023);
    Frame();
    EXPECT_EQ(At(400, 300), (Pixel{255, 255, 255, 255}));
}

TEST_F(MessageOverlaysTest, AFiltersEndMayEndTheOverlays) {
    box->StartFrameAnimation(u"ANIM", 0, true);
    box->StartCocktailLight();
    box->CreateImageMessage(4, u"BANDS", 0, 0, 1, 1);
    // The handler runs when the filter's fade ends and ends each overlay, including a message
    // created then deleted and a loop started then ended within it.
    vm.on_resume.push_back([&] {
        box->EndFrameAnimation();
        box->StopCocktailLight();
        box->CreateImageMessage(2, u"BANDS", 0, 0, 1, 1);
        box->DeleteImageMessage();
        box->StartLoopFrameAnimation(u"ANIM", false);
        box->EndFrameAnimation();
    });
    // Four 50 ms frames pass the 0.1 s fade, so the handler has run once and every overlay is
    // gone.
    box->FILT_IN(0.1f, 0xF000);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(vm.resumes, 1);
    EXPECT_EQ(box->GetFrameAnimation(), nullptr);
    EXPECT_EQ(box->GetCocktailLight(), nullptr);
    EXPECT_EQ(box->GetImageMessage(), nullptr);
}

}  // namespace
}  // namespace story_test
