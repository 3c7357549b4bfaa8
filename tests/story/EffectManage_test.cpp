// The effect dispatcher on real managers: its table of names, its slots, its commands on a real
// engine, its save node, and effects restarted by a script that a fade's end lets go on.
#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/core/TDFNode.h"
#include "engine/graphics/Rain.h"
#include "engine/script/VexaEngine.h"
#include "game/story/BGFUDA.h"
#include "game/story/BackManage.h"
#include "game/story/CharManage.h"
#include "game/story/EffectManage.h"
#include "game/story/GameDialogBox.h"
#include "game/story/PictureBuffer.h"
#include "story/EffectFixture.h"
#include "support/LogRecorder.h"

namespace story_test {
namespace {

using avg::EffectManage;

// A state control whose wait runs the script's next commands at once, inside the manager's
// update, as a resumed script may.
class ResumingControl : public StageStateControl {
public:
    // The wait is recorded by the base class first, so waits still counts it, and then on_wait
    // runs if set; this lets a test start and stop effects from inside the manager's Update, where
    // a fade's end calls Wait.
    void Wait(float seconds) override {
        StageStateControl::Wait(seconds);
        if (on_wait) on_wait();
    }
    std::function<void()> on_wait;
};

// Each manager is given the resuming control rather than the fixture's control, so waits reach
// on_wait; the effect dispatcher only receives raw pointers to the three managers.
class EffectManageTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        ArchiveFiles data;
        data.Add(u"BGI\\o_fuda01.TEX", SolidTexture(4, 4, {0, 255, 0, 255}));
        // The list names the one fade image, with a CRLF line end.
        data.Add(u"FadeImage\\files.list", Ascii("ramp.tex\r\n"));
        // Colour type 1 with 16 bytes for a 4x4 image gives one byte per pixel, all 128.
        data.Add(u"FadeImage\\ramp.tex", SingleImage(4, 4, 1, std::vector<uint8_t>(16, 128)));
        // The two overlay pictures and a background picture that can flutter.
        data.Add(u"BGI\\BGI05A.KPT", SolidPicture(4, 4, {kOverlay5}));
        data.Add(u"BG\\FT_KAI1.KPT", SolidPicture(4, 4, {kOverlay6}));
        data.Add(u"BG\\BGFLAT.KPT", SolidPicture(4, 4, {{0, 0, 255, 255}}));
        OpenGame({}, data);
        avg::CreatePictureBuffer();
        // The picture buffer is created before any manager is built.
        back = std::make_unique<avg::BackManage>(&resuming, &vm);
        chars = std::make_unique<avg::CharManage>(&resuming, &vm);
        box = std::make_unique<avg::GameDialogBox>(&resuming, &vm, chars.get());
        effects = std::make_unique<EffectManage>(&vm, back.get(), chars.get(), box.get());
    }
    // Managers are released in reverse order of creation: effects holds raw pointers to box, chars
    // and back, and box holds chars, so each is destroyed before what it points to.
    void TearDown() override {
        effects.reset();
        box.reset();
        chars.reset();
        back.reset();
        EffectTest::TearDown();
    }
    // Whether the effect of the id is running in its manager.
    bool IsRunning(int32_t id) const {
        // Each effect id maps to the manager field its start sets. Ids 10 to 13 share shake_mode,
        // so only one of them can show as running at a time. Rain also checks IsStopped, because a
        // stopped rain may still be present. Id 16 needs a background in layer 0, which the test
        // sets first.
        switch (id) {
            case 1: case 2: return back->spark_fire != nullptr;
            case 3: case 4: return back->sonar != nullptr;
            case 5: case 6: return chars->overlay_picture.Get() != nullptr;
            case 8: return box->GetCocktailLight() != nullptr;
            case 7: return back->lens_flare != nullptr;
            case 9: return back->radiation != nullptr;
            case 10: return back->shake_mode == 4;
            case 11: return back->shake_mode == 1;
            case 12: return back->shake_mode == 2;
            case 13: return back->shake_mode == 3;
            case 14: case 15: return back->rain != nullptr && !back->rain->IsStopped();
            case 17: case 18: return chars->rotate3d != nullptr;
            case 19: return chars->speed_line != nullptr;
            case 20: case 21: return back->fuda != nullptr;
            case 22: case 23: case 24: case 25: return chars->texture_fly != nullptr;
            case 16: return back->layers[0] != nullptr && back->layers[0]->flutter == 1;
            case 26: return chars->arrow != nullptr;
            default: return false;
        }
    }

    // The two overlay colours differ in their red channel (255 against 0), which lets the overlay
    // test tell the passes apart and pick a channel that is 255 in each.
    static constexpr Pixel kOverlay5 = {255, 0, 255, 255};
    static constexpr Pixel kOverlay6 = {0, 255, 255, 255};

    ResumingControl resuming;
    std::unique_ptr<avg::BackManage> back;
    std::unique_ptr<avg::CharManage> chars;
    std::unique_ptr<avg::GameDialogBox> box;
    std::unique_ptr<EffectManage> effects;
};

// Some names share an id, such as QUA_XY2 and QUAV3_BG, which both give 11.
TEST_F(EffectManageTest, EveryNameStartsItsEffectAndStopsIt) {
    const std::pair<const char16_t*, int32_t> names[] = {
        {u"HINOKO_00", 1},   {u"HINOKO_01", 2},    {u"HAMON_BG0", 3},    {u"HAMON_A13D", 4},  {u"BGI05A", 5},
        {u"FT_KAI1", 6},     {u"LENS_00", 7},      {u"COCKTAILLIGHT", 8}, {u"RADIATION_03", 9}, {u"QUA_XY1", 10},
        {u"QUA_XY2", 11},    {u"QUAV3_BG", 11},    {u"QUA2_BG", 12},     {u"QUA2_BGA", 12},   {u"QUA3_BG", 13},
        {u"RAIN_L1", 14},    {u"RAIN_L1B", 14},    {u"RAIN_C0", 15},     {u"YURAYURA", 16},   {u"Rotate3D1", 17},
        {u"Rotate3D2", 18},  {u"FUDA_SPL", 19},    {u"FUDA_BG", 20},     {u"KAPPA_BG", 21},   {u"TextureFly1", 22},
        {u"TextureFly2", 23}, {u"TextureFly3", 24}, {u"TextureFly4", 25}, {u"Arrow2D1", 26},
    };
    back->SetBackground(0, u"BGFLAT");  // for the flutter of YURAYURA
    // Slot 2 is reused for every name, and each effect is stopped before the next start, so every
    // check begins with nothing running.
    for (const auto& [name, id] : names) {
        EXPECT_EQ(EffectManage::FindEffectId(name), id);
        EXPECT_FALSE(IsRunning(id)) << id;
        effects->EffectStart(2, name);
        EXPECT_EQ(effects->GetSlotId(2), id) << id;
        EXPECT_TRUE(IsRunning(id)) << id;
        effects->EffectStop(2);
        EXPECT_EQ(effects->GetSlotId(2), 0);
        EXPECT_FALSE(IsRunning(id)) << id;
    }
    // Names compare exactly.
    EXPECT_EQ(EffectManage::FindEffectId(u"hinoko_00"), 0);
    // An unknown name leaves slot 0 empty and starts nothing.
    effects->EFF_STA0(u"hinoko_00");
    EXPECT_EQ(effects->GetSlotId(0), 0);
    EXPECT_EQ(back->spark_fire, nullptr);
}

TEST_F(EffectManageTest, TheOverlayPictureCoversTheCharactersUntilItStops) {
    // Each pass starts one overlay through slot 0 and checks the 800x600 canvas.
    for (const auto& [name, colour] : {std::pair{u"BGI05A", kOverlay5}, std::pair{u"FT_KAI1", kOverlay6}}) {
        SCOPED_TRACE(int(colour[0]));
        effects->EFF_STA0(name);
        chars->Update();
        chars->Draw();
        // The corners (0,0) and (799,599) show that the 4x4 picture is stretched over the whole
        // canvas.
        EXPECT_EQ(qel::test::ReadCanvasPixel(0, 0), colour);
        EXPECT_EQ(qel::test::ReadCanvasPixel(799, 599), colour);
        // The unit's fade-out reaches it.
        ClearCanvas();
        // At alpha 0.5 the 255 channel over a cleared canvas comes to about 128. For kOverlay5
        // that is channel 0, for kOverlay6 channel 1, with 2 allowed for rounding.
        chars->Alpha = 0.5f;
        chars->Draw();
        EXPECT_NEAR(qel::test::ReadCanvasPixel(400, 300)[colour[0] != 0 ? 0 : 1], 128, 2);
        chars->Alpha = 1;
        effects->EFF_STP0();
        ClearCanvas();
        chars->Draw();
        // After the stop nothing is drawn, so the pixel stays transparent black.
        EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300), (Pixel{0, 0, 0, 0}));
    }
}

// A slot remembers only its last id. Restarting slot 0 with LENS_00 leaves the spark fire of
// HINOKO_00 running, and the stop ends only the lens flare.
TEST_F(EffectManageTest, SlotsStopOnlyWhatTheyNameLast) {
    effects->EFF_STA0(u"RAIN_L1");
    ASSERT_NE(back->rain, nullptr);
    effects->EFF_STP0();
    // A stopped rain may either be removed or remain in its stopped state.
    EXPECT_TRUE(back->rain == nullptr || back->rain->IsStopped());
    EXPECT_EQ(effects->GetSlotId(0), 0);

    effects->EFF_STA0(u"HINOKO_00");
    effects->EFF_STA0(u"LENS_00");
    EXPECT_EQ(effects->GetSlotId(0), 7);
    EXPECT_NE(back->spark_fire, nullptr);
    effects->EFF_STP0();
    EXPECT_EQ(back->lens_flare, nullptr);
    EXPECT_NE(back->spark_fire, nullptr);

    effects->EFF_STA1(u"FUDA_BG");
    // An unknown name does not touch the slot, which keeps FUDA_BG's id 20.
    effects->EFF_STA1(u"NO_SUCH_EFFECT");
    EXPECT_EQ(effects->GetSlotId(1), 20);
    EXPECT_NE(back->fuda, nullptr);

    effects->EFF_STA1(u"QUA2_BGA");
    EXPECT_EQ(effects->GetSlotId(1), 12);
    EXPECT_EQ(back->shake_mode, 2);
}

TEST_F(EffectManageTest, SlotsOutsideTheThreeAreRefused) {
    // -1 and 3 lie just outside slots 0 to 2. Start and stop each log one error, giving 2 per
    // slot, and nothing starts.
    for (int32_t slot : {-1, 3}) {
        qel::test::LogRecorder log;
        effects->EffectStart(slot, u"FUDA_SPL");
        effects->EffectStop(slot);
        EXPECT_EQ(log.Errors().size(), 2u) << slot;
    }
    EXPECT_EQ(chars->speed_line, nullptr);
    for (int32_t slot = 0; slot < EffectManage::kSlotCount; ++slot) EXPECT_EQ(effects->GetSlotId(slot), 0);
}

TEST_F(EffectManageTest, StopAllEmptiesEverySlot) {
    effects->EffectStart(0, u"FUDA_SPL");
    effects->EffectStart(1, u"HINOKO_00");
    effects->EffectStart(2, u"Arrow2D1");
    effects->StopAllEffects();
    for (int32_t slot = 0; slot < EffectManage::kSlotCount; ++slot) EXPECT_EQ(effects->GetSlotId(slot), 0);
    EXPECT_EQ(chars->speed_line, nullptr);
    EXPECT_EQ(back->spark_fire, nullptr);
    EXPECT_EQ(chars->arrow, nullptr);
}

// The eleven commands are EFF_STA0, EFF_STA1, EffectStart, the five frame-animation commands,
// EFF_STP0, EffectStop and EFF_STP1. The local box is bound to this engine, so the cocktail light
// lands on it and not on the fixture's box.
TEST_F(EffectManageTest, BindsTheElevenCommandsOnARealEngine) {
    std::unique_ptr<qel::VexaVM> engine(qel::CreateVexaEngine());
    avg::GameDialogBox box(&resuming, engine.get(), chars.get());
    EffectManage real(engine.get(), back.get(), chars.get(), &box);
    ASSERT_TRUE(engine->AddScript(
        u"func main() { EFF_STA0(\"FUDA_SPL\"); EFF_STA1(\"COCKTAILLIGHT\"); EffectStart(2, \"KAPPA_BG\");"
        u" AlphaFrameAnimation(\"NOSUCH\", 0); StartFrameAnimation(\"NOSUCH\", 2); ALFrameAnimation(\"NOSUCH\");"
        u" LoopFrameAnimation(\"NOSUCH\"); EndFrameAnimation(); EFF_STP0(); EffectStop(2); }",
        -1));
    ASSERT_TRUE(engine->Run(u"main"));
    // Slot 0 was started and then stopped, slot 1 keeps COCKTAILLIGHT (8), and slot 2 was started
    // with KAPPA_BG and then stopped; the NOSUCH animations leave no frame animation.
    EXPECT_EQ(real.GetSlotId(0), 0);
    EXPECT_EQ(real.GetSlotId(1), 8);
    EXPECT_EQ(real.GetSlotId(2), 0);
    EXPECT_NE(box.GetCocktailLight(), nullptr);
    EXPECT_EQ(box.GetFrameAnimation(), nullptr);
    EXPECT_EQ(chars->speed_line, nullptr);
    EXPECT_EQ(back->fuda, nullptr);
    // EFF_STP1 runs in a second script, which shows that the cocktail light outlived the first
    // run.
    ASSERT_TRUE(engine->AddScript(u"func stop() { EFF_STP1(); }", -1));
    ASSERT_TRUE(engine->Run(u"stop"));
    EXPECT_EQ(box.GetCocktailLight(), nullptr);
}

TEST_F(EffectManageTest, SavedSlotsRestartTheirEffects) {
    effects->EFF_STA1(u"KAPPA_BG");
    qel::TDFNode root;
    // The node holds three 32-bit ids in slot order, least significant byte first. KAPPA_BG (21)
    // in slot 1 fills bytes 4 to 7 with 21, 0, 0, 0.
    ASSERT_TRUE(effects->SaveEffects(&root));
    const qel::TDFNode* node = root.FindChild(u"Effect");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetValueSize(), 12);
    const uint8_t expected[12] = {0, 0, 0, 0, 21, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(expected, expected + 12, node->GetValueBytes()));

    avg::BackManage fresh_back(&resuming, &vm);
    // No VM or dialog box is passed, since restarting id 21 here uses the given back manager.
    EffectManage loaded(nullptr, &fresh_back, chars.get(), nullptr);
    loaded.LoadEffects(&root);
    EXPECT_EQ(loaded.GetSlotId(1), 21);
    ASSERT_NE(fresh_back.fuda, nullptr);
    EXPECT_EQ(fresh_back.fuda->vertices, avg::BGFUDA(2).vertices);
    fresh_back.Update();
    fresh_back.Draw();
    // Vertex 5 holds x and y in 0 and 1 and colour in 2 to 4, on a 0 to 1 scale. The pixel is read
    // at that point, clamped into the canvas, and each channel must be within 4 of the colour
    // times 255.
    const avg::BGFUDA::Vertex& corner = fresh_back.fuda->vertices[5];
    const Pixel pixel = qel::test::ReadCanvasPixel(int(std::min(corner[0], 799.0f)), int(std::min(corner[1], 599.0f)));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel[k], corner[2 + k] * 255, 4) << k;
}

TEST_F(EffectManageTest, DamagedSaveNodes) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::array<int32_t, 3> slots;
    };
    // A 7-byte node counts as absent, so the slots keep LENS_00 (7). The ids 99 and 0xFFFFFFFB
    // (-5) empty their slots, as does 0. In the 16-byte node only the first 12 bytes are read, so
    // slot 0 gets FUDA_SPL (19).
    const Case cases[] = {
        {{19, 0, 0, 0, 1, 0, 0}, {7, 7, 7}},                                  // short: as absent
        {{0, 0, 0, 0, 99, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF}, {0, 0, 0}},         // ids outside 1-26
        {{19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}, {19, 0, 0}},        // extra bytes ignored
    };
    for (const Case& c : cases) {
        // Every case starts with all three slots on LENS_00 (7), so an unchanged slot is visible
        // as 7.
        effects->StopAllEffects();
        effects->EffectStart(0, u"LENS_00");
        effects->EffectStart(1, u"LENS_00");
        effects->EffectStart(2, u"LENS_00");
        qel::TDFNode root;
        root.SetData(u"Effect", c.bytes.data(), int32_t(c.bytes.size()));
        qel::test::LogRecorder log;
        effects->LoadEffects(&root);
        for (int32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(effects->GetSlotId(slot), c.slots[slot]) << slot;
        // Only the short node logs an error; out-of-range ids clear their slots silently.
        EXPECT_EQ(log.Errors().size(), c.bytes.size() < 12 ? 1u : 0u);
    }
    // The last case restarted FUDA_SPL, so its speed line exists.
    EXPECT_NE(chars->speed_line, nullptr);
    // Without the node nothing changes.
    qel::TDFNode empty;
    // A root without an Effect child leaves slot 0 at 19.
    effects->LoadEffects(&empty);
    EXPECT_EQ(effects->GetSlotId(0), 19);
}

// When the fade ends it calls Wait, and on_wait replaces effects in both managers from inside
// chars->Update, which is still running. Slot 2 ends on TextureFly2 (23).
TEST_F(EffectManageTest, FadeEndScriptReplacesEffectsOfBothManagers) {
    effects->EFF_STA0(u"FUDA_SPL");
    effects->EFF_STA1(u"HINOKO_00");
    effects->EffectStart(2, u"TextureFly1");
    resuming.on_wait = [&] {
        effects->EFF_STA0(u"FUDA_SPL");
        effects->EFF_STA1(u"HINOKO_01");
        effects->EffectStart(2, u"Arrow2D1");
        effects->EffectStop(2);
        effects->EffectStart(2, u"TextureFly2");
        chars->ClearFade();
    };
    // Five 50 ms frames step the clock 250 ms, enough for the fade to end.
    chars->FadeCover(0, 255, 255, 255, 1, 0.1f);
    ASSERT_NE(chars->image_fade, nullptr);
    for (int frame = 0; frame < 5; ++frame) {
        Frame(*chars);
        back->Update();
        chars->Draw();
    }
    // A single wait shows the fade's end was reached only once.
    EXPECT_EQ(resuming.waits.size(), 1u);
    EXPECT_EQ(chars->image_fade, nullptr);
    EXPECT_NE(chars->speed_line, nullptr);
    EXPECT_NE(chars->texture_fly, nullptr);
    EXPECT_EQ(effects->GetSlotId(2), 23);
    // Swapping effects mid-update while drawing must raise no GL errors.
    EXPECT_TRUE(qel::test::TakeGLErrors().empty());
}

}  // namespace
}  // namespace story_test
