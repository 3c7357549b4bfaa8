// The character layer without drawing: slots and their commands, crossfades, clears, moves with
// per-slot marks, mouths, the transition commands over a scripted transition, lifetimes, bad
// indices, faces and the save node.
#include <functional>
#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/RenderState.h"
#include "engine/script/VexaEngine.h"
#include "game/story/CharManage.h"
#include "game/story/CharacterTable.h"
#include "story/StageFixture.h"
#include "support/LogRecorder.h"

namespace story_test {
namespace {

using avg::CharManage;
using avg::FaceEffect;

// A transition that ends when its duration has passed, counting its instances.
class ScriptedTransition : public avg::MaskTransition {
public:
    // Counts the live instances, so TearDown can check that the manager deleted every transition
    // it made.
    ScriptedTransition() { ++alive; }
    ~ScriptedTransition() override { --alive; }
    void SetColor(uint8_t, uint8_t, uint8_t) override {}
    // Stores the cover flag, the duration and the done callback. A start of 0 tells Update to take
    // the clock reading of its first frame as the start.
    void Start(bool, bool cover_value, double seconds, DoneBinding done) override {
        cover = cover_value;
        duration = seconds;
        on_done = done;
        running = true;
        start = 0;
    }
    bool IsCovering() const override { return cover; }
    void Update() override {
        if (!running) return;
        const double t = qel::GetDoubleTime();
        // The first Update only records the time, so the duration counts from the first frame
        // after Start rather than from the Start call.
        if (start <= 0) {
            start = t;
            return;
        }
        if (t - start >= duration) {
            running = false;
            // The callback is called from a local copy, so it stays valid even if the callback
            // resets on_done or deletes this transition.
            DoneBinding done = on_done;
            if (done) done(this);
        }
    }
    void Draw() override {}

    // Incremented by the constructor and decremented by the destructor, so it stays 0 while no
    // instance is alive.
    static inline int alive = 0;
    bool cover = true, running = false;
    double duration = 0, start = 0;
    DoneBinding on_done;
};

// A negative mask makes no transition. That is why CreateFade(-1) and FadeCover(-1, ...) leave
// nothing behind later in these tests.
avg::MaskTransition* MakeScripted(int32_t mask) { return mask >= 0 ? new ScriptedTransition() : nullptr; }

// Sets an 800 by 600 canvas and installs the scripted transition maker before the manager is
// built, so every transition the manager makes is a ScriptedTransition. TearDown removes the maker
// only after the manager is gone.
class CharManageTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        qel::SetCanvasSize(800, 600);
        avg::SetMaskTransitionMaker(&MakeScripted);
        manager = std::make_unique<CharManage>(&control, &vm);
    }
    void TearDown() override {
        manager.reset();
        avg::SetMaskTransitionMaker(nullptr);
        // Every transition made during the test must have been deleted along with the manager.
        EXPECT_EQ(ScriptedTransition::alive, 0);
        StageTest::TearDown();
    }
    // The horizontal centre of a slot's current picture, as a fraction of the screen width. With
    // these positions, 160 gives 0.25 and 480 gives 0.75.
    float CentreX(int s) const { return manager->current[s]->left + manager->current[s]->width / 2; }
    std::unique_ptr<CharManage> manager;
};

// The manager declares exactly 40 commands on the recording VM. A real engine then runs each
// command once, to show that every declaration binds and can be called from a script.
TEST_F(CharManageTest, BindsTheFortyCommandsOnARealEngine) {
    EXPECT_EQ(vm.declarations.size(), 40u);
    EXPECT_EQ(vm.declarations.front(), u"void SetPosition(int,int,int)");
    EXPECT_EQ(vm.declarations[19], u"void ClearCharacterAll()");
    EXPECT_EQ(vm.declarations.back(), u"void FadeClean(int,float)");

    std::unique_ptr<qel::VexaVM> engine(qel::CreateVexaEngine());
    StageStateControl state;
    CharManage real(&state, engine.get());
    ASSERT_TRUE(engine->AddScript(
        u"func main() { SetPosition(0, 320, 0); RotateCharacter(0, 5); SetCharacterScale(0, 1.0, 1.0);"
        u" SetCharacterAlpha(0, 0.0, 1.0); SetCharacterColor(0, 128, 128, 128); SetCharacterFlutter(0, 1);"
        u" SetCharacter(0, \"AB01\"); MoveCharacter(0, 320, 0, 0.0); ShowCharacter(0, 0.0, 1.0, 0.0);"
        u" ChangeCharacter(0, 320, 0, 1.0, 0.0); ScaleCharacter(0, 1.0, 1.0, 0.0);"
        u" MoveScaleCharacter(0, 320.0, 0.0, 1.0, 1.0, 0.0); OpenCharacterVibration(0);"
        u" CloseCharacterVibration(0); DeleteCharacter(0); ClearCharacter(0); ClearCharacterAll();"
        u" SetFaceUV(0, 0.0, 0.0, 1.0, 1.0); SetFaceCoord(0, 0.0, 0.0, 1.0, 1.0); SetFaceAlpha(0, 1.0);"
        u" SetFaceScale(0, 1.0, 1.0); SetFaceRotate(0, 0.5, 0.5, 0.0); SetFaceToUV(0, 0.0, 0.0, 1.0, 1.0);"
        u" SetFaceToCoord(0, 0.0, 0.0, 1.0, 1.0); SetFaceToAlpha(0, 1.0); SetFaceToScale(0, 1.0, 1.0);"
        u" SetFaceToRotate(0, 0.0); SetFace(0, \"BG_BLACK\"); SetFaceColor(0, 1, 2, 3); StartFace(0, 0.0);"
        u" ClearFace(0); CreateFade(0); SetFadeColor(1, 2, 3); StartFade(1, 1, 0.0); ClearFade();"
        u" FadeCharacter(1, \"AB01\"); FadeCharacterW(1, 2, \"AB01\", \"AB02\");"
        u" FadeCharacterT(1, 2, 3, \"AB01\", \"AB02\", \"AB03\"); FadeCover(0, 0, 0, 0, 1, 0.0); FadeClean(1, 0.0); }",
        -1));
    ASSERT_TRUE(engine->Run(u"main"));
    // Three crossfades, then the cover, which hands over to the unit's wait.
    for (int i = 0; i < 100 && state.waits.empty(); ++i) Frame(real);
    // State 3 is set once for each crossfade call, and state 10 once for the cover.
    EXPECT_EQ(state.states, (std::vector<int>{3, 3, 3, 10}));
    EXPECT_EQ(state.waits.size(), 1u);
    ASSERT_NE(real.current[3], nullptr);
    // The last crossfade put AB03 into slot 3.
    EXPECT_EQ(real.current[3]->name.Compare(u"AB03"), 0);
}

// A picture set without a position fills the screen, 0 to 1 wide and fully opaque. The positions
// set for slots 1 and 2 move its centre and top, as traced below.
TEST_F(CharManageTest, SetCharacterAndPositions) {
    manager->SetCharacter(0, u"AB01");
    manager->SetPosition(1, 160, 0);
    manager->SetCharacter(1, u"AB02");
    manager->SetPosition(2, 320, 224);
    manager->SetCharacter(2, u"AB03");
    EXPECT_EQ(manager->current[0]->frame, -1);  // not drawn before its first update
    Frame(*manager);
    const CharManage::Picture* first = manager->current[0];
    EXPECT_FLOAT_EQ(first->left, 0);
    EXPECT_FLOAT_EQ(first->width, 1);
    EXPECT_FLOAT_EQ(first->alpha, 1);
    EXPECT_FLOAT_EQ(CentreX(1), 0.25f);
    EXPECT_FLOAT_EQ(manager->current[1]->top, 0);
    // The picture in slot 2 sits with its top at 0.5 of the screen, from a y position of 224.
    EXPECT_FLOAT_EQ(manager->current[2]->top, 0.5f);
    // Scaling is about the rectangle's centre.
    manager->SetCharacterScale(1, 0.5f, 2.0f);
    Frame(*manager);
    EXPECT_FLOAT_EQ(CentreX(1), 0.25f);
    EXPECT_FLOAT_EQ(manager->current[1]->width, 0.5f);
    // Example: a picture 1 high with its top at 0 has its centre at 0.5. Doubled to height 2 about
    // that centre, its top moves to 0.5 - 1 = -0.5. The width halves to 0.5 and the centre x stays
    // 0.25.
    EXPECT_FLOAT_EQ(manager->current[1]->top, -0.5f);
    // None of these commands hold the script.
    EXPECT_EQ(vm.pauses, 0);
}

// A crossfade sets state 3 and pauses the script once. The incoming picture reaches full alpha by
// the middle, the old one only fades after that, and the script is resumed exactly once at the
// end.
TEST_F(CharManageTest, CrossfadeKeepsTheOldOpaqueForHalfAndResumesOnce) {
    manager->SetCharacter(0, u"AB01");
    Frame(*manager);
    CharManage::Picture* old_picture = manager->current[0];
    manager->FadeCharacter(0, u"AB02");
    EXPECT_EQ(control.states, std::vector<int>{3});
    EXPECT_EQ(vm.pauses, 1);
    Frame(*manager);
    Frame(*manager, 150);  // a fifth of the way
    EXPECT_GE(old_picture->alpha, 1.0f);
    // 0.4 at a fifth of the way means the incoming picture rises at twice the crossfade's rate,
    // reaching 1 at the middle.
    EXPECT_NEAR(manager->incoming[0]->alpha, 0.4f, 1e-3);
    Frame(*manager, 300);  // past the middle
    EXPECT_GE(manager->incoming[0]->alpha, 1.0f);
    EXPECT_LT(old_picture->alpha, 1.0f);
    Frame(*manager, 400);
    // When the crossfade ends, the incoming slot empties and its picture becomes the current one.
    EXPECT_EQ(manager->incoming[0], nullptr);
    EXPECT_EQ(manager->current[0]->name.Compare(u"AB02"), 0);
    EXPECT_EQ(vm.resumes, 1);
    Frames(*manager, 3);
    // Later frames must not resume the script a second time.
    EXPECT_EQ(vm.resumes, 1);
}

// One call covering two or three slots sets one state and pauses once. It is resumed once after
// both pictures have settled.
TEST_F(CharManageTest, TwoAndThreeSlotCrossfades) {
    manager->FadeCharacterW(0, 2, u"AB01", u"AB02");
    EXPECT_EQ(control.states, std::vector<int>{3});
    // Slot 0's incoming picture carries no done callback, so finishing it does not resume the
    // script on its own.
    EXPECT_FALSE(manager->incoming[0]->on_done.IsSet());
    Frames(*manager, 20);
    EXPECT_EQ(vm.resumes, 1);
    EXPECT_NE(manager->current[0], nullptr);
    EXPECT_NE(manager->current[2], nullptr);

    // The same slot twice ends with the second picture; the first leaves (the sanitizer build
    // shows a leak).
    manager->FadeCharacterW(1, 1, u"AB01", u"AB02");
    Frames(*manager, 20);
    EXPECT_EQ(vm.resumes, 2);
    EXPECT_EQ(manager->current[1]->name.Compare(u"AB02"), 0);

    // All three slots can be the same slot. The call still completes once and leaves the last
    // picture there.
    manager->FadeCharacterT(0, 1, 3, u"AB03", u"AB03", u"AB03");
    Frames(*manager, 20);
    EXPECT_EQ(vm.resumes, 3);
    EXPECT_EQ(manager->current[3]->name.Compare(u"AB03"), 0);
    EXPECT_EQ(control.states.size(), 3u);
}

// In SkipMode, crossfades and clears take effect at the call, with no pause and no frame needed.
TEST_F(CharManageTest, SkippingReplacesAtOnce) {
    avg::SkipMode = true;
    manager->FadeCharacter(0, u"AB01");
    manager->ClearCharacter(0);
    manager->FadeCharacterW(1, 2, u"AB01", u"AB02");
    EXPECT_EQ(manager->current[0], nullptr);
    EXPECT_NE(manager->current[2], nullptr);
    EXPECT_EQ(vm.pauses, 0);
}

// A move on slot 1 and a crossfade on slot 0 run at the same time. The crossfade resumes the
// script without cutting the move short.
TEST_F(CharManageTest, MovesRunWithTheScriptAndSurviveAnotherSlotsCrossfade) {
    manager->SetCharacter(0, u"AB01");
    manager->SetCharacter(1, u"AB02");
    Frame(*manager);
    manager->MoveCharacter(1, 480, 0, 1.0f);
    manager->FadeCharacter(0, u"AB03");
    EXPECT_EQ(vm.pauses, 1);
    CharManage::Picture* moving = manager->current[1];
    Frame(*manager);
    Frames(*manager, 17);  // the crossfade ends while slot 1 still moves
    EXPECT_EQ(vm.resumes, 1);
    // The crossfade on slot 0 left slot 1's moving picture in place.
    EXPECT_EQ(manager->current[1], moving);
    EXPECT_EQ(manager->GetMark(1), moving);
    Frames(*manager, 10);
    // The move has finished at the x position 480 it was given.
    EXPECT_FLOAT_EQ(CentreX(1), 0.75f);
    EXPECT_EQ(manager->GetMark(1), nullptr);
    // The mark is cleared when the move ends, and the slot's start alpha is back at 0.
    EXPECT_FLOAT_EQ(manager->start_alpha[1], 0);

    // A move on an empty slot changes the values and marks nothing.
    manager->MoveCharacter(3, 0, 0, 1.0f);
    EXPECT_EQ(manager->GetMark(3), nullptr);
    EXPECT_FLOAT_EQ(manager->end_positions[3].x, 0);
    EXPECT_EQ(vm.pauses, 1);
}

// ClearCharacterAll holds the script only when there is something to clear. Once done, every slot
// gets back its defaults of start alpha 0, end alpha 1 and colour 1, including the slots that had
// no picture.
TEST_F(CharManageTest, ClearAllPausesOnceAndResetsTheSlots) {
    manager->ClearCharacterAll();
    // Nothing is on screen yet, so there is no pause.
    EXPECT_EQ(vm.pauses, 0);
    manager->SetCharacter(1, u"AB01");
    manager->SetCharacter(3, u"AB02");
    manager->SetCharacterColor(0, 0, 0, 0);
    manager->SetCharacterColor(3, 0, 0, 0);
    manager->SetCharacterAlpha(2, 0.5f, 0.5f);
    Frame(*manager);
    manager->ClearCharacterAll();
    EXPECT_EQ(vm.pauses, 1);
    // Clearing uses the same state 3 as a crossfade.
    EXPECT_EQ(control.states, std::vector<int>{3});
    Frame(*manager);
    Frames(*manager, 11);
    EXPECT_EQ(manager->current[1], nullptr);
    EXPECT_EQ(manager->current[3], nullptr);
    EXPECT_EQ(vm.resumes, 1);
    for (int s = 0; s < 4; ++s) {
        EXPECT_FLOAT_EQ(manager->start_alpha[s], 0);
        EXPECT_FLOAT_EQ(manager->end_alpha[s], 1);
        EXPECT_FLOAT_EQ(manager->colors[s].r, 1);
    }
}

// Characters AB and CD are registered. Only the picture of the speaking character animates its
// mouth, cycling through frames 0, 1, 2, 1, 2, 1. The other slot stays at frame 0, and stopping
// sets frame 0 again.
TEST_F(CharManageTest, MouthOfTheSpeakerCycles) {
    avg::data::SetCharacter(u"AB", u"Name", 0);
    avg::data::SetCharacter(u"CD", u"Other", 0);
    manager->SetCharacter(0, u"CD01");
    manager->SetCharacter(2, u"AB01");
    Frame(*manager);
    manager->StartMouthAnimation(avg::data::GetCharacterIndex(u"AB01"), 100.0);
    // The end time is the current time plus the voice length in seconds.
    EXPECT_GE(manager->voice_end_time, qel::GetDoubleTime() + 99);
    const double end = manager->voice_end_time;
    manager->StartMouthAnimation(avg::data::GetCharacterIndex(u"AB01"), 1.0);
    EXPECT_DOUBLE_EQ(manager->voice_end_time, end);  // never lowered
    manager->StartMouthAnimation(avg::data::GetCharacterIndex(u"AB01"), 100.0);
    std::vector<int> runs;
    for (int i = 0; i < 80; ++i) {
        Frame(*manager, 10);
        const int frame = manager->current[2]->frame;
        // Repeated frames are collapsed into runs, so the pattern is read however many 10 ms steps
        // each frame lasts.
        if (runs.empty() || runs.back() != frame) runs.push_back(frame);
        EXPECT_EQ(manager->current[0]->frame, 0);
    }
    ASSERT_GE(runs.size(), 6u);
    EXPECT_EQ(std::vector<int>(runs.begin(), runs.begin() + 6), (std::vector<int>{0, 1, 2, 1, 2, 1}));
    manager->StopMouthAnimation();
    Frame(*manager);
    EXPECT_EQ(manager->current[2]->frame, 0);
}

// Fade commands do nothing while no transition exists, and a second cover while one exists is
// ignored. A blocking cover pauses the script and sets state 10. A transition started without
// blocking must not disturb a message wait when it ends.
TEST_F(CharManageTest, TransitionsHoldTheScriptOnlyWhenBlocking) {
    manager->StartFade(1, 1, 1.0f);  // none yet: nothing
    manager->SetFadeColor(1, 2, 3);
    EXPECT_EQ(manager->image_fade, nullptr);

    manager->FadeCover(0, 0, 0, 0, 1, 0.5f);
    // The cover sets state 10 and pauses the script once.
    EXPECT_EQ(control.states, std::vector<int>{10});
    EXPECT_EQ(vm.pauses, 1);
    manager->FadeCover(0, 0, 0, 0, 1, 0.5f);  // one exists: nothing
    EXPECT_EQ(vm.pauses, 1);
    Frames(*manager, 12);
    // The cover's end queues a single 0.1 s wait on the state control instead of resuming the
    // script.
    EXPECT_EQ(control.waits, std::vector<float>{0.1f});
    ASSERT_NE(manager->image_fade, nullptr);  // a cover stays

    // Started without holding the script, its end must not end a message wait.
    control.SetState(avg::gsMessage);
    manager->StartFade(1, 0, 0.5f);
    Frames(*manager, 12);
    EXPECT_EQ(control.waits.size(), 1u);
    // Two waits would mean the non-blocking fade ended the message state as well.
    EXPECT_EQ(control.GetState(), avg::gsMessage);
    EXPECT_EQ(manager->image_fade, nullptr);  // an uncover leaves

    manager->FadeClean(1, 0.5f);  // none: nothing
    EXPECT_EQ(vm.pauses, 1);
    // A mask of -1 makes no transition, so this cover and this create have nothing to act on.
    manager->CreateFade(-1);  // cannot be made
    manager->FadeCover(-1, 0, 0, 0, 1, 0.5f);
    EXPECT_EQ(manager->image_fade, nullptr);
    EXPECT_EQ(vm.pauses, 1);
    // The clean on this new transition runs to its end, removes the transition and queues a second
    // wait.
    manager->CreateFade(2);
    manager->FadeClean(0, 0.5f);
    Frames(*manager, 12);
    EXPECT_EQ(manager->image_fade, nullptr);
    EXPECT_EQ(control.waits.size(), 2u);
}

// The script's next commands, run inside a callback, delete or replace the slot being stepped.
TEST_F(CharManageTest, ScriptResumedInsideCallbacksMayReplaceTheSteppedSlot) {
    // Each case is the command the script runs next once it is resumed.
    struct Case {
        const char* what;
        std::function<void(CharManage&)> next;
    };
    const Case cases[] = {
        {"set again", [](CharManage& m) { m.SetCharacter(0, u"AB09"); }},
        {"deleted", [](CharManage& m) { m.DeleteCharacter(0); }},
        {"reset", [](CharManage& m) { m.ClearCharacters(); }},
        {"a new crossfade", [](CharManage& m) { m.FadeCharacter(0, u"AB08"); }},
        {"cleared again", [](CharManage& m) { m.ClearCharacter(0); }},
    };
    // Each case runs twice, once resumed by the end of a crossfade and once by the end of a clear.
    // The command then acts on slot 0 while that slot is being stepped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool clearing : {false, true}) {
            CharManage& m = *manager;
            m.ClearCharacters();
            m.SetCharacter(0, u"AB01");
            // The resume callback removes itself when it runs, so an empty list afterwards shows
            // the resume happened.
            vm.on_resume.push_back([&] { c.next(m); });
            if (clearing) {
                m.ClearCharacter(0);
            } else {
                m.FadeCharacter(0, u"AB02");
            }
            Frames(m, 40);
            EXPECT_TRUE(vm.on_resume.empty());
        }
    }
}

// There are slots 0 to 3. The face checks use -1 and 5 as indices outside the range of faces.
// Every slot command and every face command logs once for each bad index and changes nothing.
TEST_F(CharManageTest, BadIndicesDoNothingAndNeverPause) {
    qel::test::LogRecorder log;
    manager->SetCharacter(0, u"AB01");
    for (int32_t s : {-1, 4}) {
        CharManage& m = *manager;
        m.SetPosition(s, 0, 0);
        m.RotateCharacter(s, 1);
        m.SetCharacterScale(s, 1, 1);
        m.SetCharacterAlpha(s, 1, 1);
        m.SetCharacterColor(s, 1, 1, 1);
        m.SetCharacterFlutter(s, 1);
        m.SetCharacter(s, u"AB01");
        m.FadeCharacter(s, u"AB01");
        // A bad second slot rejects the whole call, so slot 0 gets no incoming picture either.
        m.FadeCharacterW(0, s, u"AB01", u"AB01");
        m.FadeCharacterT(0, 1, s, u"AB01", u"AB01", u"AB01");
        m.MoveCharacter(s, 0, 0, 1);
        m.ShowCharacter(s, 0, 1, 1);
        m.ChangeCharacter(s, 0, 0, 1, 1);
        m.ScaleCharacter(s, 1, 1, 1);
        m.MoveScaleCharacter(s, 0, 0, 1, 1, 1);
        m.OpenCharacterVibration(s);
        m.CloseCharacterVibration(s);
        m.ClearCharacter(s);
        m.DeleteCharacter(s);
    }
    for (int32_t f : {-1, 5}) {
        CharManage& m = *manager;
        m.SetFaceUV(f, 0, 0, 1, 1);
        m.SetFaceCoord(f, 0, 0, 1, 1);
        m.SetFaceAlpha(f, 1);
        m.SetFaceScale(f, 1, 1);
        m.SetFaceRotate(f, 0, 0, 1);
        m.SetFaceToUV(f, 0, 0, 1, 1);
        m.SetFaceToCoord(f, 0, 0, 1, 1);
        m.SetFaceToAlpha(f, 1);
        m.SetFaceToScale(f, 1, 1);
        m.SetFaceToRotate(f, 1);
        m.SetFace(f, u"BG_BLACK");
        m.SetFaceColor(f, 1, 1, 1);
        m.StartFace(f, 1);
        m.ClearFace(f);
    }
    Frames(*manager, 3);
    EXPECT_EQ(vm.pauses, 0);
    EXPECT_EQ(manager->incoming[0], nullptr);
    // One log entry for each of the 19 slot commands and 14 face commands, for each of the two bad
    // indices.
    EXPECT_EQ(log.Count(), 2u * (19 + 14));
}

// Under "人物" the save writes a name and vibration flag only for a slot that has a picture.
// Position, alpha, scale and colour keys are written for all four slots. Only the face that has
// content gets a Face node.
TEST_F(CharManageTest, SaveWithOneSlotAndLoadBack) {
    manager->SetCharacter(1, u"AB01");
    manager->OpenCharacterVibration(1);
    manager->SetPosition(1, 160, 0);
    manager->SetCharacterFlutter(1, 1);
    // A blue of 256 loads back as 1.0.
    manager->SetCharacterColor(1, 64, 128, 256);
    manager->faces[0]->SetPicture(u"BGI\\BG_BLACK.TEX");
    qel::TDFNode saved;
    manager->SaveCharacters(&saved);
    const qel::TDFNode* root = saved.FindChild(u"人物");
    ASSERT_NE(root, nullptr);
    qel::String name;
    bool flag = false;
    float value = 0;
    EXPECT_TRUE(root->GetString(u"人物1", name));
    EXPECT_TRUE(root->GetBool(u"振动1", flag));
    // Slots 0, 2 and 3 have no picture, so no name is saved for them.
    for (const char16_t* key : {u"人物0", u"人物2", u"人物3"}) EXPECT_FALSE(root->GetString(key, name)) << "no name";
    EXPECT_FALSE(root->GetBool(u"振动0", flag));
    for (const char16_t* key : {u"位置0X", u"位置3Y", u"透明度2A", u"缩放3X", u"颜色0B"})
        EXPECT_TRUE(root->GetFloat(key, value));
    EXPECT_NE(saved.FindChild(u"Face0"), nullptr);
    EXPECT_EQ(saved.FindChild(u"Face1"), nullptr);

    CharManage loaded(&control, &vm);
    loaded.LoadCharacters(&saved);
    ASSERT_NE(loaded.current[1], nullptr);
    EXPECT_EQ(loaded.current[0], nullptr);
    EXPECT_TRUE(loaded.current[1]->vibrate);
    // The x position 160 loads back as 0.25 of the screen.
    EXPECT_FLOAT_EQ(loaded.end_positions[1].x, 0.25f);
    EXPECT_TRUE(loaded.flutter_on[1]);
    EXPECT_FLOAT_EQ(loaded.colors[1].b, 1.0f);
    // The BG_BLACK picture comes back as a solid colour with red 0.
    EXPECT_TRUE(loaded.faces[0]->solid);
    EXPECT_FLOAT_EQ(loaded.faces[0]->color.r, 0);

    // Without "人物" nothing at all loads, not even the faces.
    qel::TDFNode faces_only;
    manager->faces[2]->SetColor(128, 0, 0);
    manager->faces[2]->Save(&faces_only, 2);
    CharManage untouched(&control, &vm);
    untouched.LoadCharacters(&faces_only);
    // The face node alone is not read, so face 2 is not solid.
    EXPECT_FALSE(untouched.faces[2]->solid);
    // Partial keys leave the values.
    qel::TDFNode partial;
    // Only one of the keys under "人物" is present.
    partial.AddChild(u"人物")->SetFloat(u"位置0X", 0.1f);
    untouched.LoadCharacters(&partial);
    // 0.5 is the default position, untouched by the incomplete node.
    EXPECT_FLOAT_EQ(untouched.end_positions[0].x, 0.5f);
}

// A cover, running or done, is saved as the screen it leads to, covered in its colour: loaded,
// it covers from the first frame drawn and holds no script. An uncover, which leads to no
// transition, is not saved; a damaged node brings none back, and says so.
TEST_F(CharManageTest, ACoverIsSavedAsTheCoveredScreen) {
    // Mask 3, with colour 10, 20, 30.
    manager->FadeCover(3, 10, 20, 30, 1, 1.0f);
    Frame(*manager);
    qel::TDFNode saved;
    manager->SaveCharacters(&saved);
    const qel::TDFNode* cover = saved.FindChild(u"MaskCover");
    ASSERT_NE(cover, nullptr);
    int32_t mask = 0, green = 0;
    EXPECT_TRUE(cover->GetInt32(u"Mask", mask));
    EXPECT_EQ(mask, 3);
    EXPECT_TRUE(cover->GetInt32(u"G", green));
    EXPECT_EQ(green, 20);

    CharManage loaded(&control, &vm);
    loaded.LoadCharacters(&saved);
    // The loaded cover already covers, before any frame.
    ASSERT_NE(loaded.image_fade, nullptr);
    EXPECT_TRUE(loaded.image_fade->IsCovering());
    EXPECT_EQ(loaded.image_fade_color[2], 30);
    Frame(loaded);
    // The loaded transition was never started, so it has no done callback to resume the script or
    // queue a wait.
    EXPECT_FALSE(static_cast<ScriptedTransition*>(loaded.image_fade)->running);
    EXPECT_TRUE(control.waits.empty());

    manager->FadeClean(1, 1.0f);
    qel::TDFNode uncovering;
    manager->SaveCharacters(&uncovering);
    // Once FadeClean has started an uncover, the save writes no MaskCover.
    EXPECT_EQ(uncovering.FindChild(u"MaskCover"), nullptr);

    qel::test::LogRecorder log;
    qel::TDFNode damaged;
    damaged.AddChild(u"人物");
    damaged.AddChild(u"MaskCover")->SetInt32(u"Mask", 3);
    CharManage none(&control, &vm);
    none.LoadCharacters(&damaged);
    // A MaskCover with only its mask brings back no transition, and logs why.
    EXPECT_EQ(none.image_fade, nullptr);
    EXPECT_TRUE(log.Has(u"存档中的遮罩数据不完整，不显示遮罩"));
}

// The 800 by 600 canvas sets the pixel size that the faces' fractional coordinates scale to.
class FaceTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        qel::SetCanvasSize(800, 600);
    }
    struct Drawn {
        qel::Vertex2f screen[4], texture[4];
        float alpha = 0;
    };
    // The corners, texture coordinates and alpha a face would draw with, read without drawing.
    static Drawn DrawnOf(const FaceEffect& face) {
        Drawn d;
        face.GetDrawValues(d.screen, d.texture, d.alpha);
        return d;
    }
};

// Each face quad is given in fractions of the 800 by 600 canvas and scaled by the same factor on
// both axes. The corners are checked in the order top-left, top-right, bottom-right, bottom-left,
// in pixels with y counted down.
TEST_F(FaceTest, CornersScaleAndPivot) {
    struct Case {
        const char* what;
        float x, y, w, h, scale;
        float expected[8];
    };
    // The scale pivot is half the quad's width and height measured from the canvas origin, not the
    // quad's centre. For the full canvas that point is (400, 300), which happens to be its centre.
    const Case cases[] = {
        {"a quarter inset", 0.25f, 0.25f, 0.5f, 0.5f, 1, {200, 150, 600, 150, 600, 450, 200, 450}},
        {"the full canvas doubled about its centre", 0, 0, 1, 1, 2, {-400, -300, 1200, -300, 1200, 900, -400, 900}},
        // Half the extent from the origin is (200, 150): here the top-left corner stays.
        {"the inset quad doubled about half its extent", 0.25f, 0.25f, 0.5f, 0.5f, 2,
         {200, 150, 1000, 150, 1000, 750, 200, 750}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaceEffect face;
        face.SetCoord(c.x, c.y, c.w, c.h);
        face.SetScale(c.scale, c.scale);
        Drawn d = DrawnOf(face);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(d.screen[i].x, c.expected[2 * i], 1e-3);
            EXPECT_NEAR(d.screen[i].y, c.expected[2 * i + 1], 1e-3);
        }
    }
}

// The face fades in from alpha 0 to 1 over 2 s while the script keeps running. Starting again with
// no new end values changes nothing, and SkipMode completes a 5 s fade within two 1 ms frames.
TEST_F(FaceTest, FadesInWhileTheScriptRuns) {
    FaceEffect face;
    face.SetPicture(u"BGI\\BG_WHITE.TEX");
    EXPECT_TRUE(face.IsShown());
    EXPECT_FLOAT_EQ(DrawnOf(face).alpha, 0);  // no alpha set: invisible
    face.SetToAlpha(1);
    face.Start(2.0f);
    Frame(face);
    Frame(face, 1000);
    // The first frame records the start, so 1000 ms of a 2 s fade gives 0.5.
    EXPECT_NEAR(DrawnOf(face).alpha, 0.5f, 1e-3);
    Frame(face, 1100);
    // After 2.1 s the fade is over and the alpha rests on its end value.
    EXPECT_FALSE(face.running);
    EXPECT_FLOAT_EQ(face.alpha, 1);
    face.Start(2.0f);  // no new end values: nothing changes
    Frames(face, 50, 100);
    EXPECT_FLOAT_EQ(DrawnOf(face).alpha, 1);

    // In SkipMode a 5 s fade ends within two 1 ms frames.
    avg::SkipMode = true;
    face.SetToAlpha(0.25f);
    face.Start(5.0f);
    Frame(face, 1);
    Frame(face, 1);
    EXPECT_FLOAT_EQ(face.alpha, 0.25f);
}

// A load brings back no animation: a face saved while it animates comes back as the animation
// ends, a still one with its start values apart from its end values.
TEST_F(FaceTest, SavesColoursOrPictureAndARunningAnimationAsItEnds) {
    FaceEffect face;
    qel::TDFNode none;
    // A face with no picture or colour writes no node.
    face.Save(&none, 0);
    EXPECT_EQ(none.GetChildCount(), 0);

    face.SetPicture(u"BGI\\BG_BLACK.TEX");
    face.SetAlpha(0.25f);
    face.SetToAlpha(1.0f);
    face.Start(2.0f);
    Frame(face);
    Frame(face, 1000);  // mid-animation
    qel::TDFNode saved;
    face.Save(&saved, 3);
    const qel::TDFNode* node = saved.FindChild(u"Face3");
    ASSERT_NE(node, nullptr);
    qel::String path;
    // BG_BLACK is saved as a colour with red 0 rather than as a picture path.
    EXPECT_FALSE(node->GetString(u"Picture", path));
    float r = 1;
    EXPECT_TRUE(node->GetFloat(u"ColorR", r));
    EXPECT_FLOAT_EQ(r, 0);

    FaceEffect loaded;
    loaded.Load(&saved, 3);
    EXPECT_TRUE(loaded.solid);
    EXPECT_FALSE(loaded.running);
    // Loaded, the face stands at its end alpha of 1, not at the 0.625 it had mid-fade.
    EXPECT_FLOAT_EQ(DrawnOf(loaded).alpha, 1.0f);
    EXPECT_FLOAT_EQ(loaded.to_alpha, 1.0f);

    FaceEffect still;
    still.SetPicture(u"BGI\\BG_BLACK.TEX");
    still.SetAlpha(0.25f);
    still.SetToAlpha(1.0f);
    qel::TDFNode still_saved;
    still.Save(&still_saved, 3);
    FaceEffect still_loaded;
    still_loaded.Load(&still_saved, 3);
    // A face that was not animating keeps its start alpha of 0.25 and its end alpha of 1
    // separately.
    EXPECT_FLOAT_EQ(DrawnOf(still_loaded).alpha, 0.25f);
    EXPECT_FLOAT_EQ(still_loaded.to_alpha, 1.0f);
    FaceEffect other;
    // The node was saved as Face3, so loading index 2 finds nothing.
    other.Load(&saved, 2);
    EXPECT_FALSE(other.HasContent());
}

}  // namespace
}  // namespace story_test
