// The background layers and their manager without drawing: corners, commands, the wait-state
// protocol, skipping, lifetimes, bad indices and the save node.
#include <cmath>
#include <functional>
#include <memory>

#include "engine/core/TDFNode.h"
#include "engine/script/VexaEngine.h"
#include "game/story/BackManage.h"
#include "story/StageFixture.h"
#include "support/LogRecorder.h"

namespace story_test {
namespace {

using avg::BackManage;
using avg::BackPic;

// Expected corners run top-left, top-right, bottom-right, bottom-left.
struct CornerCase {
    const char* what;
    float angle, dx, dy;
    float expected[8];  // x, y of the four corners
};

TEST(BackPicCorners, TurnAndOffsets) {
    // The offsets move the corners by different amounts: dx = 4 moves the top-left by 4, the
    // top-right by 3 and the bottom-left by 1. A 90° turn about (400, 300) takes the top-left (0,
    // 0) to (700, -100).
    const CornerCase cases[] = {
        {"offsets sway the top edge", 0, 4, 0, {4, 0, 803, 0, 800, 600, 1, 600}},
        {"vertical offsets alike", 0, 0, 8, {0, 8, 800, 6, 800, 600, 0, 602}},
        {"a quarter turn about the centre", 90, 0, 0, {700, -100, 700, 700, 100, 700, 100, -100}},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.what);
        BackPic picture;
        picture.angle = c.angle;
        qel::Vertex2f corners[4];
        picture.GetCorners(800, 600, c.dx, c.dy, corners);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners[i].x, c.expected[2 * i], 1e-3);
            EXPECT_NEAR(corners[i].y, c.expected[2 * i + 1], 1e-3);
        }
    }
}

TEST(BackPicCorners, FlutterZoomsThenCircles) {
    BackPic picture;
    picture.SetFlutter(1);
    auto corners_at = [&](double t) {
        std::array<qel::Vertex2f, 4> c;
        picture.GetCorners(800, 600, 0, 0, c.data());
        picture.ApplyFlutter(t, 800, 600, c.data());
        return c;
    };
    // The first draw only starts the flutter's clock.
    EXPECT_FLOAT_EQ(corners_at(10.0)[0].x, 0);
    EXPECT_DOUBLE_EQ(picture.flutter_time, 10.0);
    // Half a second on: 5 % larger about the centre, not yet circling.
    auto grown = corners_at(10.5);
    // 800 x 1.05 = 840 wide puts the left edge at -20, and 630 high puts the top at -15.
    EXPECT_NEAR(grown[0].x, -20, 1e-3);
    EXPECT_NEAR(grown[0].y, -15, 1e-3);
    EXPECT_NEAR(grown[2].x, 820, 1e-3);
    // A quarter of the circle (pi / 4 s later): top-left moved by (10, 10), top-right by (0, 0).
    auto circling = corners_at(10.5 + M_PI / 4);
    EXPECT_NEAR(circling[0].x, -10, 1e-3);
    EXPECT_NEAR(circling[1].x, 820, 1e-3);
    EXPECT_NEAR(circling[2].y, 615 - 10, 1e-3);
    // One turn takes pi seconds.
    auto around = corners_at(10.5 + M_PI);
    EXPECT_NEAR(around[1].x, 830, 1e-3);
    // Switched off and on again, the zoom is not repeated.
    picture.SetFlutter(0);
    picture.SetFlutter(1);
    // The flutter clock keeps its first start time after the mode is switched off and on.
    EXPECT_DOUBLE_EQ(picture.flutter_time, 10.0);
}

// The manager is given the fixture's control and vm recorders, which log declarations, pauses,
// resumes and states for the tests to read.
class BackManageTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        manager = std::make_unique<BackManage>(&control, &vm);
    }
    void TearDown() override {
        manager.reset();
        StageTest::TearDown();
    }
    std::unique_ptr<BackManage> manager;
};

// The recorder keeps declarations in the order the manager binds them, so the test fixes both the
// set and the order of the sixteen.
TEST_F(BackManageTest, BindsTheSixteenCommandsInOrder) {
    const std::u16string expected[] = {
        u"void SetStartRect(int,int,int,int,int)", u"void SetEndRect(int,int,int,int,int)",
        u"void SetStartUV(int,int,int,int,int)", u"void SetEndUV(int,int,int,int,int)",
        u"void SetBackgroundAngle(int,float,float)", u"void SetBackgroundFlutter(int,int)",
        u"void SetBackgroundColor(int,int,int,int)", u"void SetFadeAlpha(int,float,float)",
        u"void SetBackground(int,string)", u"void FadeBackground(int,string,float)",
        u"void FadeBackgroundW(int,int,string,string,float)", u"void FadeAndScaleBackground(int,string,float)",
        u"void FadeAndScaleBackgroundW(int,int,float)", u"void SwapBackground(int,int)",
        u"void ClearBackground(int,float)", u"void ClearBackgroundAll()"};
    ASSERT_EQ(vm.declarations.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(vm.declarations[i], expected[i]);
}

TEST_F(BackManageTest, RealEngineRunsEveryCommand) {
    // A real engine is used instead of the recorder, so each declaration must parse and each call
    // in the script must bind its arguments.
    std::unique_ptr<qel::VexaVM> engine(qel::CreateVexaEngine());
    StageStateControl state;
    BackManage real(&state, engine.get());
    ASSERT_TRUE(engine->AddScript(
        u"func main() { SetStartRect(0, 0, 0, 640, 448); SetEndRect(0, 0, 0, 320, 224);"
        u" SetStartUV(1, 160, 112, 320, 224); SetEndUV(1, 0, 0, 640, 448); SetBackgroundAngle(0, 1.0, 2.0);"
        u" SetBackgroundFlutter(0, 2); SetBackgroundColor(2, 128, 64, 0); SetFadeAlpha(0, 0.5, 1.0);"
        u" SetBackground(0, \"BG_WHITE\"); SwapBackground(0, 3); ClearBackground(1, 0.0);"
        u" FadeBackground(0, \"BG_BLACK\", 0.0); FadeBackgroundW(0, 1, \"BG_WHITE\", \"BG_BLACK\", 0.0);"
        u" FadeAndScaleBackground(2, \"\", 0.0); FadeAndScaleBackgroundW(2, 3, 0.0); ClearBackgroundAll(); }",
        -1));
    ASSERT_TRUE(engine->Run(u"main"));
    // Stopped at the first timed command, which ends at the next update; the others follow.
    for (int i = 0; i < 5 && engine->run_state == qel::VexaRunState_Paused; ++i) Frame(real);
    EXPECT_NE(engine->run_state, qel::VexaRunState_Paused);
    // Four pauses were recorded, each with state 2. ClearBackgroundAll at the end empties every
    // layer, while layer 0 keeps flutter mode 2.
    EXPECT_EQ(state.states, (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(real.flutter_modes[0], 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(real.layers[i], nullptr);
}

// The end rectangle applies at once: x 64 of the 640-wide script space is 0.1 and width 320 is
// 0.5. The picture is fully opaque, with no pause and no state change.
TEST_F(BackManageTest, SetBackgroundShowsEndValuesNextFrame) {
    manager->SetEndRect(0, 64, 0, 320, 224);
    manager->SetBackground(0, u"BG_WHITE");
    Frame(*manager);
    const BackManage::Picture* picture = manager->layers[0];
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->left, 0.1f);
    EXPECT_FLOAT_EQ(picture->width, 0.5f);
    EXPECT_FLOAT_EQ(picture->alpha, 1.0f);
    EXPECT_EQ(vm.pauses, 0);
    EXPECT_TRUE(control.states.empty());
}

// FadeBackground and FadeAndScaleBackground behave alike.
using FadeCommand = void (BackManage::*)(int32_t, const char16_t*, float);
// Both fade commands share this signature, so the tests call them through a member pointer.
class BackFadeTest : public BackManageTest, public ::testing::WithParamInterface<FadeCommand> {};

TEST_P(BackFadeTest, CrossfadeRisesOverAllLayersThenTakesItsPlace) {
    manager->SetBackground(0, u"BG_BLACK");
    manager->SetBackground(3, u"BG_BLACK");
    BackManage::Picture* old_picture = manager->layers[0];
    (manager.get()->*GetParam())(0, u"BG_WHITE", 1.0f);
    // A fade records state 2 and pauses the script once.
    EXPECT_EQ(control.states, std::vector<int>{2});
    EXPECT_EQ(vm.pauses, 1);
    Frame(*manager);  // starts the clock
    Frame(*manager, 500);
    ASSERT_NE(manager->incoming, nullptr);
    // Halfway through the 1 s fade the incoming picture is at alpha 0.5, while layer 0 still holds
    // the old one.
    EXPECT_NEAR(manager->incoming->alpha, 0.5f, 1e-3);
    EXPECT_EQ(manager->layers[0], old_picture);
    EXPECT_EQ(vm.resumes, 0);
    // At 1 s the incoming picture takes layer 0's place and the script resumes; the extra frames
    // do not resume it again.
    Frame(*manager, 500);
    EXPECT_EQ(manager->incoming, nullptr);
    EXPECT_EQ(manager->layers[0]->name.Compare(u"BG_WHITE"), 0);
    EXPECT_EQ(vm.resumes, 1);
    Frames(*manager, 3);
    EXPECT_EQ(vm.resumes, 1);
    EXPECT_TRUE(vm.named_resumes.empty());
}

// An empty name restarts layer 1's own alpha fade from 0 to 1 instead of bringing in a picture, so
// 250 ms of the 1 s gives 0.25.
TEST_P(BackFadeTest, EmptyNameRestartsTheLayer) {
    manager->SetBackground(1, u"BG_WHITE");
    manager->SetFadeAlpha(1, 0.0f, 1.0f);
    Frame(*manager);
    (manager.get()->*GetParam())(1, u"", 1.0f);
    EXPECT_EQ(manager->incoming_layer, -1);
    Frame(*manager);
    EXPECT_FLOAT_EQ(manager->layers[1]->alpha, 0.0f);
    Frame(*manager, 250);
    EXPECT_NEAR(manager->layers[1]->alpha, 0.25f, 1e-3);
    // Past the end, alpha holds at 1 and the script has resumed once.
    Frame(*manager, 800);
    EXPECT_FLOAT_EQ(manager->layers[1]->alpha, 1.0f);
    EXPECT_EQ(vm.resumes, 1);
    // An empty layer has nothing to restart: the script is not held.
    (manager.get()->*GetParam())(2, u"", 1.0f);
    EXPECT_EQ(vm.pauses, 1);
}

INSTANTIATE_TEST_SUITE_P(Both, BackFadeTest,
                         ::testing::Values(&BackManage::FadeBackground, &BackManage::FadeAndScaleBackground));

// The W form fades layers 0 and 1 together. Only layer 1 carries the resume, so layer 0 has no
// done callback and the script resumes once.
TEST_F(BackManageTest, TwoLayerFadesResumeOnceOnTheSecondLayer) {
    manager->SetBackground(0, u"BG_BLACK");
    manager->FadeBackgroundW(0, 1, u"BG_WHITE", u"BG_WHITE", 1.0f);
    EXPECT_EQ(vm.pauses, 1);
    EXPECT_FALSE(manager->layers[0]->on_done.IsSet());
    EXPECT_EQ(manager->incoming_layer, 1);
    // The first frame starts the clock, and the next two add 1.2 s, past the 1 s fade.
    Frames(*manager, 3, 600);
    EXPECT_EQ(vm.resumes, 1);
    ASSERT_NE(manager->layers[1], nullptr);
    EXPECT_EQ(manager->incoming, nullptr);

    // This form brings in no picture, so no incoming layer is set; it still resumes after its 0.5
    // s.
    manager->FadeAndScaleBackgroundW(0, 1, 0.5f);
    EXPECT_EQ(manager->incoming_layer, -1);
    Frames(*manager, 3, 300);
    EXPECT_EQ(vm.resumes, 2);
    // The carrying layer empty: nothing holds the script.
    manager->FadeAndScaleBackgroundW(0, 2, 0.5f);
    manager->FadeBackgroundW(0, 3, u"", u"", 0.5f);
    // Layers 2 and 3 are empty, so neither call pauses and the count stays at the two from above.
    EXPECT_EQ(vm.pauses, 2);
}

// UV rectangles are stored inverted: a window at (160, 112) of 320 x 224 in the 640 x 448 picture
// gives an origin of -0.5 and a scale of 2.
TEST_F(BackManageTest, UVRectangles) {
    manager->SetStartUV(0, 160, 112, 320, 224);
    EXPECT_EQ(manager->start_rects[0], qel::RectScope(-0.5f, -0.5f, 2, 2));
    qel::test::LogRecorder log;
    // A zero width or height is logged and leaves the rectangle as it was; the end rectangle stays
    // the full 0, 0, 1, 1.
    manager->SetEndUV(0, 10, 10, 0, 224);
    manager->SetStartUV(0, 10, 10, 320, 0);
    EXPECT_EQ(manager->start_rects[0], qel::RectScope(-0.5f, -0.5f, 2, 2));
    EXPECT_EQ(manager->end_rects[0], qel::RectScope(0, 0, 1, 1));
    EXPECT_EQ(log.Count(), 2u);
}

// Swap moves the picture, its end alpha and its end rectangle to the other index. Angles and
// flutter modes stay with the index, so layer 0 keeps angle 20 and flutter 1.
TEST_F(BackManageTest, SwapKeepsAnglesAndFlutterWithTheIndex) {
    manager->SetBackground(0, u"BG_WHITE");
    manager->SetBackgroundAngle(0, 10, 20);
    manager->SetBackgroundFlutter(0, 1);
    manager->SetFadeAlpha(0, 0.25f, 0.5f);
    manager->SetEndRect(0, 64, 0, 640, 448);
    BackManage::Picture* picture = manager->layers[0];
    manager->SwapBackground(0, 2);
    EXPECT_EQ(manager->layers[2], picture);
    EXPECT_EQ(manager->layers[0], nullptr);
    EXPECT_FLOAT_EQ(manager->end_alpha[2], 0.5f);
    EXPECT_FLOAT_EQ(manager->end_rects[2].Left, 0.1f);
    EXPECT_FLOAT_EQ(manager->end_angle[0], 20);
    EXPECT_EQ(manager->flutter_modes[0], 1);
    EXPECT_EQ(manager->flutter_modes[2], 0);
}

// Clearing an empty layer neither pauses nor records a state.
TEST_F(BackManageTest, ClearFadesOutAndEmptiesTheLayer) {
    manager->ClearBackground(1, 1.0f);  // empty: nothing
    EXPECT_EQ(vm.pauses, 0);
    manager->SetBackground(1, u"BG_WHITE");
    manager->SetFadeAlpha(1, 0.0f, 0.8f);
    manager->SetBackgroundAngle(1, 0, 30);
    manager->ClearBackground(1, 1.0f);
    EXPECT_EQ(control.states, std::vector<int>{2});
    // The clear starts from the current end alpha 0.8 and end angle 30 and fades to 0 over 1 s, so
    // 0.8 x 0.5 = 0.4 at 500 ms.
    EXPECT_FLOAT_EQ(manager->start_alpha[1], 0.8f);
    EXPECT_FLOAT_EQ(manager->start_angle[1], 30);
    Frame(*manager);
    Frame(*manager, 500);
    EXPECT_NEAR(manager->layers[1]->alpha, 0.4f, 1e-3);
    Frame(*manager, 600);
    // When the clear is done, the layer is emptied and its end alpha and angle are reset to 1 and
    // 0.
    EXPECT_EQ(manager->layers[1], nullptr);
    EXPECT_FLOAT_EQ(manager->end_alpha[1], 1.0f);
    EXPECT_FLOAT_EQ(manager->end_angle[1], 0);
    EXPECT_EQ(vm.resumes, 1);
}

// ClearBackgroundAll empties the layers, drops a running fade and resets the rectangles, but keeps
// the flutter and shake settings.
TEST_F(BackManageTest, ClearAllKeepsFlutterShakeAndRainSwitches) {
    manager->SetBackground(0, u"BG_WHITE");
    manager->SetBackground(2, u"BG_BLACK");
    manager->FadeBackground(3, u"BG_WHITE", 1.0f);
    manager->SetBackgroundFlutter(2, 2);
    manager->SetShake(3);
    manager->SetEndRect(0, 64, 0, 64, 64);
    manager->ClearBackgroundAll();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(manager->layers[i], nullptr);
    EXPECT_EQ(manager->incoming, nullptr);
    EXPECT_EQ(manager->incoming_layer, -1);
    EXPECT_EQ(manager->end_rects[0], qel::RectScope(0, 0, 1, 1));
    EXPECT_EQ(manager->flutter_modes[2], 2);
    EXPECT_EQ(manager->shake_mode, 3);
}

// With SkipMode on, a 5 s fade still pauses but ends at the next update, even 1 ms later; a clear
// empties the layer at once without pausing.
TEST_F(BackManageTest, SkippingEndsFadesAtTheNextUpdateAndClearsAtOnce) {
    avg::SkipMode = true;
    manager->SetBackground(0, u"BG_BLACK");
    manager->FadeBackground(0, u"BG_WHITE", 5.0f);
    EXPECT_EQ(vm.pauses, 1);
    Frame(*manager, 1);
    EXPECT_EQ(vm.resumes, 1);
    EXPECT_EQ(manager->layers[0]->name.Compare(u"BG_WHITE"), 0);
    manager->ClearBackground(0, 5.0f);
    EXPECT_EQ(manager->layers[0], nullptr);
    EXPECT_EQ(vm.pauses, 1);
}

// At time 0, mode 1 gives an offset of (2, 2), mode 2 gives (-8, 4), and mode 7 gives none.
TEST_F(BackManageTest, FlutterOffsets) {
    manager->SetBackgroundFlutter(0, 1);
    manager->SetBackgroundFlutter(1, 2);
    manager->SetBackgroundFlutter(2, 7);
    Frame(*manager, 0);
    EXPECT_NEAR(manager->flutter_offsets[0].x, 2, 1e-4);
    EXPECT_NEAR(manager->flutter_offsets[0].y, 2, 1e-4);
    EXPECT_NEAR(manager->flutter_offsets[1].x, -8, 1e-4);
    EXPECT_NEAR(manager->flutter_offsets[1].y, 4, 1e-4);
    EXPECT_FLOAT_EQ(manager->flutter_offsets[2].x, 0);
    manager->SetBackgroundFlutter(0, 0);
    // Turning flutter off resets that layer's start time to 0.
    EXPECT_DOUBLE_EQ(manager->flutter_start[0], 0);
}

// The script's next commands, run by the resume inside a callback, replace or clear the picture
// whose step is running: nothing may touch it afterwards (the sanitizer build shows it).
TEST_F(BackManageTest, ScriptResumedInsideCallbacksMayReplaceTheSteppedPicture) {
    struct Case {
        const char* what;
        std::function<void(BackManage&)> next;
    };
    const Case cases[] = {
        {"clear all", [](BackManage& m) { m.ClearBackgroundAll(); }},
        {"same layer set again", [](BackManage& m) { m.SetBackground(0, u"BG_BLACK"); }},
        {"a new fade", [](BackManage& m) { m.FadeBackground(0, u"BG_BLACK", 0.5f); }},
        {"a restart", [](BackManage& m) { m.FadeBackground(0, u"", 0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each next action is tried after both a fade and a clear of layer 0 that end after 0.5 s.
        for (bool clearing : {false, true}) {
            BackManage& m = *manager;
            m.ClearBackgroundAll();
            m.SetBackground(0, u"BG_WHITE");
            // The callback runs inside the step that finishes the fade or clear, so the picture
            // being stepped may be freed or replaced during that step.
            vm.on_resume.push_back([&] { c.next(m); });
            if (clearing) {
                m.ClearBackground(0, 0.5f);
            } else {
                m.FadeBackground(0, u"BG_WHITE", 0.5f);
            }
            Frames(m, 30);
            // The callback has been taken and run, so each round starts with an empty queue.
            EXPECT_TRUE(vm.on_resume.empty());
        }
    }
}

// Indices -1 and 4 lie outside the four layers: each of the sixteen calls logs and does nothing,
// so 2 x 16 = 32 entries, with no pause.
TEST_F(BackManageTest, BadIndicesDoNothingAndNeverPause) {
    qel::test::LogRecorder log;
    for (int32_t i : {-1, 4}) {
        BackManage& m = *manager;
        m.SetStartRect(i, 0, 0, 1, 1);
        m.SetEndRect(i, 0, 0, 1, 1);
        m.SetStartUV(i, 0, 0, 1, 1);
        m.SetEndUV(i, 0, 0, 1, 1);
        m.SetBackgroundAngle(i, 1, 2);
        m.SetBackgroundFlutter(i, 1);
        m.SetBackgroundColor(i, 1, 2, 3);
        m.SetFadeAlpha(i, 1, 2);
        m.SetBackground(i, u"BG_WHITE");
        m.FadeBackground(i, u"BG_WHITE", 1);
        m.FadeBackgroundW(i, 0, u"BG_WHITE", u"BG_WHITE", 1);
        m.FadeBackgroundW(0, i, u"BG_WHITE", u"BG_WHITE", 1);
        m.FadeAndScaleBackground(i, u"", 1);
        m.FadeAndScaleBackgroundW(0, i, 1);
        m.SwapBackground(i, 0);
        m.ClearBackground(i, 1);
    }
    Frames(*manager, 3);
    EXPECT_EQ(vm.pauses, 0);
    EXPECT_TRUE(control.states.empty());
    EXPECT_EQ(manager->incoming, nullptr);
    EXPECT_EQ(manager->layers[0], nullptr);
    EXPECT_EQ(log.Count(), 32u);
}

// Only layers with a picture are saved, as children named by their index: layer 0 with BG_WHITE,
// and layer 2 with the picture the colour command made.
TEST_F(BackManageTest, SaveHoldsOnlyShownLayersAndLoadsBack) {
    manager->SetBackground(0, u"BG_WHITE");
    manager->SetBackgroundColor(2, 64, 128, 256);
    manager->SetFadeAlpha(2, 0.25f, 0.75f);
    manager->SetBackgroundFlutter(2, 2);
    manager->SetEndRect(0, 320, 0, 640, 448);
    qel::TDFNode saved;
    manager->SaveBackgrounds(&saved);
    const qel::TDFNode* root = saved.FindChild(u"背景");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChild(0)->GetName().Compare(u"Background0"), 0);
    EXPECT_EQ(root->GetChild(1)->GetName().Compare(u"Background2"), 0);
    float r = 0;
    // Layer 0's node holds no R key.
    EXPECT_FALSE(root->GetChild(0)->GetFloat(u"R", r));

    BackManage loaded(&control, &vm);
    loaded.LoadBackgrounds(&saved);
    EXPECT_EQ(loaded.layers[1], nullptr);
    EXPECT_EQ(loaded.layers[3], nullptr);
    ASSERT_NE(loaded.layers[2], nullptr);
    EXPECT_EQ(loaded.layers[2]->name.Compare(u"BG_COLOR"), 0);
    EXPECT_FLOAT_EQ(loaded.layers[2]->color.r, 0.5f);
    EXPECT_FLOAT_EQ(loaded.layers[2]->color.b, 1.0f);
    EXPECT_FLOAT_EQ(loaded.end_alpha[2], 0.75f);
    EXPECT_EQ(loaded.flutter_modes[2], 2);
    // The end rectangle's left of 320 out of 640 comes back as 0.5.
    EXPECT_FLOAT_EQ(loaded.end_rects[0].Left, 0.5f);
    EXPECT_EQ(loaded.layers[0]->name.Compare(u"BG_WHITE"), 0);
    EXPECT_EQ(vm.pauses, 0);
}

// Keys missing from a node keep their current values: only EndAlpha is given, so the end rectangle
// keeps 0.1 (64 of 640), start alpha stays 0, and layer 1 still gets a picture.
TEST_F(BackManageTest, LoadWithMissingKeysKeepsValues) {
    qel::TDFNode saved;
    saved.AddChild(u"背景")->AddChild(u"Background1")->SetFloat(u"EndAlpha", 0.5f);
    manager->SetEndRect(1, 64, 0, 64, 64);
    manager->LoadBackgrounds(&saved);
    ASSERT_NE(manager->layers[1], nullptr);
    EXPECT_FLOAT_EQ(manager->end_alpha[1], 0.5f);
    EXPECT_FLOAT_EQ(manager->end_rects[1].Left, 0.1f);
    EXPECT_FLOAT_EQ(manager->start_alpha[1], 0.0f);
    qel::TDFNode empty;
    // A node without the root child, or no node at all, loads nothing and leaves layer 1 in place.
    manager->LoadBackgrounds(&empty);
    manager->LoadBackgrounds(nullptr);
    EXPECT_NE(manager->layers[1], nullptr);
}

}  // namespace
}  // namespace story_test
