// The character effects stepped frame by frame on a fixed seed, and drawn and read back: speed
// lines, the spinning picture, the flying cards and the streaks.
#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <set>

#include "engine/core/Geometry.h"
#include "engine/core/Random.h"
#include "engine/graphics/RenderState.h"
#include "game/story/Arrow2D.h"
#include "game/story/CharManage.h"
#include "game/story/EffectView.h"
#include "game/story/Rotate3D.h"
#include "game/story/SpeedLine.h"
#include "game/story/TextureFly.h"
#include "story/EffectFixture.h"
#include "support/LogRecorder.h"

namespace story_test {
namespace {

using avg::CharManage;

// The length of a vector given as three consecutive floats.
float Length3(const float* v) { return qel::VectorLength3(v[0], v[1], v[2]); }

// Builds an archive with two 4x4 solid textures under BGI: red O_KPAT01 and green o_fuda01. The
// read-back tests can then tell which picture was drawn from a single pixel's colour. The fixed
// seed makes the random starts repeat from run to run.
class CharEffectsTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        ArchiveFiles data;
        data.Add(u"BGI\\O_KPAT01.TEX", SolidTexture(4, 4, {255, 0, 0, 255}));
        data.Add(u"BGI\\o_fuda01.TEX", SolidTexture(4, 4, {0, 255, 0, 255}));
        OpenGame({}, data);
        qel::SetRandomSeed(7);
        manager = std::make_unique<CharManage>(&control, &vm);
    }
    // The manager and its effects are destroyed before the base fixture tears down the state they
    // were created in.
    void TearDown() override {
        manager.reset();
        EffectTest::TearDown();
    }
    // Steps every effect by the given milliseconds, then draws the one resulting frame.
    void DrawFrame(double milliseconds = 50) {
        Frame(*manager, milliseconds);
        manager->Draw();
    }
    std::unique_ptr<CharManage> manager;
};

TEST_F(CharEffectsTest, SpeedLinesRushToTheCentreAndStartAgain) {
    avg::SpeedLine lines(100);
    ASSERT_EQ(lines.GetCount(), 100);
    // The scale the line set reports for itself.
    EXPECT_FLOAT_EQ(lines.GetScale(), 1.25f);
    for (int i = 0; i < 100; ++i) {
        const avg::SpeedLineRecord& line = lines.GetLine(i);
        EXPECT_NEAR(Length3(line.velocity), 375, 0.01);
        EXPECT_GE(Length3(line.tail), 40 - 0.01);
        EXPECT_LE(Length3(line.tail), 160 + 0.01);
        EXPECT_FLOAT_EQ(line.position[2], -300);
        EXPECT_LE(std::fabs(line.position[0]), 400);
        EXPECT_LE(std::fabs(line.position[1]), 300);
    }
    lines.Update();  // the staggered leads are taken up
    bool fresh[100] = {};  // started again last frame: its lead moves it back first
    for (int frame = 0; frame < 80; ++frame) {
        avg::SpeedLineRecord before[100];
        for (int i = 0; i < 100; ++i) before[i] = lines.GetLine(i);
        clock.AdvanceMilliseconds(50);
        lines.Update();
        for (int i = 0; i < 100; ++i) {
            const avg::SpeedLineRecord& line = lines.GetLine(i);
            // Never past the centre: either moved on by 0.05 s or started again at the back.
            ASSERT_LE(line.position[2], 0.001f);
            const bool was_fresh = fresh[i];
            // A line counts as just restarted when it is back at depth -300 and still at least 0.8
            // opaque.
            fresh[i] = line.position[2] == -300.0f && line.color[3] >= 0.8f;
            if (fresh[i] || was_fresh) continue;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(line.position[k], before[i].position[k] + line.velocity[k] * 0.05f, 0.01);
            // Example: a line at alpha 0.60 reads 0.56 one 50 ms step later.
            EXPECT_NEAR(line.color[3], before[i].color[3] - 0.04f, 1e-4);
        }
    }
}

// The picture is a 256 by 256 square centred at x 0, height 32, depth 64. The first Update only
// records the start time, so the turn is measured from that update.
TEST_F(CharEffectsTest, SpinningPictureRecordsFirstThenTurns2250DegreesASecond) {
    avg::Rotate3D picture(u"O_KPAT01", 0, 32, 64, 256, 256, 22.5f);
    const float x0 = picture.GetVertex(0)[0], z0 = picture.GetVertex(0)[2];
    // Corner 0 is half the width left of the centre and half the side (128) beyond it in depth: 64
    // + 128 = 192.
    EXPECT_FLOAT_EQ(x0, -128);
    EXPECT_FLOAT_EQ(z0, 192);
    picture.Update();  // at whatever the clock reads, even 0
    EXPECT_TRUE(picture.IsStarted());
    EXPECT_FLOAT_EQ(picture.GetVertex(0)[0], x0);
    clock.AdvanceMilliseconds(100);
    picture.Update();
    // 100 ms at 2250 degrees a second is 225 degrees, turned about the vertical axis through x 0,
    // z 64.
    const double a = 225 * std::numbers::pi / 180;
    const double dx = x0 - 0, dz = z0 - 64;
    EXPECT_NEAR(picture.GetVertex(0)[0], dx * std::cos(a) + dz * std::sin(a), 0.01);
    EXPECT_NEAR(picture.GetVertex(0)[2], 64 + dz * std::cos(a) - dx * std::sin(a), 0.01);
    EXPECT_FLOAT_EQ(picture.GetVertex(0)[1], 32);
    for (int i = 0; i < 4; ++i) {
        const float* v = picture.GetVertex(i);
        // The turn keeps every corner at 128√2 ≈ 181.02 from the axis, which is half the square's
        // diagonal.
        EXPECT_NEAR(std::hypot(v[0] - 0, v[2] - 64), std::hypot(128, 128), 0.01);
    }
}

// The first preset allows six cards and loops for as long as the effect runs. Its definitions are
// built on a unit of 800 / 16 = 50.
TEST_F(CharEffectsTest, FirstCardPresetLoopsWithAtMostSixInFlight) {
    manager->StartTextureFly1(u"o_fuda01");
    avg::TextureFly* cards = manager->texture_fly;
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->GetMax(), 6);
    EXPECT_FLOAT_EQ(cards->GetDefinition(0).height, 50);  // u = 800 / 16
    EXPECT_FLOAT_EQ(cards->GetDefinition(0).width, 25);
    EXPECT_FLOAT_EQ(cards->GetDefinition(1).end[2], -720);
    // -π/6 radians.
    EXPECT_NEAR(cards->GetDefinition(2).angle, -0.5235988, 1e-6);
    // Held still, the cards pile up one every 0.2 s to six.
    cards->SetMoving(false);
    // The expected counts put new cards at frames 0, 4 and 8. The 0.2 s wait needs a fourth 60 ms
    // frame (240 ms) after each new card.
    const int expected[] = {1, 1, 1, 1, 2, 2, 2, 2, 3};
    for (int frame = 0; frame < 9; ++frame) {
        Frame(*manager, 60);
        EXPECT_EQ(cards->GetCount(), expected[frame]) << frame;
    }
    // 1.2 s more is enough to reach the cap of six.
    for (int frame = 0; frame < 20; ++frame) Frame(*manager, 60);
    EXPECT_EQ(cards->GetCount(), 6);
    // Moving, they pass their ends and come again for as long as the effect runs.
    cards->SetMoving(true);
    for (int frame = 0; frame < 200; ++frame) {
        Frame(*manager, 30);
        // Even over 6 s of flying and recycling, the count never goes past the cap.
        ASSERT_LE(cards->GetCount(), 6);
    }
    EXPECT_TRUE(cards->IsRunning());
    EXPECT_GT(cards->GetCount(), 0);
    EXPECT_EQ(cards->GetMax(), 6);
}

// The second preset flies each of its three definitions once, then stops and drops its cap to
// zero.
TEST_F(CharEffectsTest, SecondCardPresetShowsThreeAndStops) {
    manager->StartTextureFly2(u"o_fuda01");
    avg::TextureFly* cards = manager->texture_fly;
    // One card every 0.2 s, each flying about 0.6 s: the third leaves while the first still flies.
    int most = 0;
    std::set<int> definitions;
    // The loop ends when the effect stops, or after 100 frames (5 s) as a bound.
    for (int frame = 0; frame < 100 && cards->IsRunning(); ++frame) {
        Frame(*manager, 50);
        most = std::max(most, cards->GetCount());
        // The set collects which definition each live card uses, to show that all three of them
        // flew.
        for (int i = 0; i < cards->GetCount(); ++i) definitions.insert(cards->GetCard(i).definition);
    }
    EXPECT_FALSE(cards->IsRunning());
    EXPECT_EQ(cards->GetMax(), 0);
    EXPECT_EQ(cards->GetCount(), 0);
    EXPECT_EQ(most, 3);
    EXPECT_EQ(definitions, (std::set<int>{0, 1, 2}));
}

// Presets 3 and 4 are still: they add one card per frame up to three. Card i uses definition i and
// stays at that definition's start depth.
TEST_F(CharEffectsTest, StillCardPresetsAddOneCardAFrame) {
    for (int preset : {3, 4}) {
        if (preset == 3) manager->StartTextureFly3(u"o_fuda01");
        else manager->StartTextureFly4(u"o_fuda01");
        avg::TextureFly* cards = manager->texture_fly;
        for (int frame = 1; frame <= 5; ++frame) {
            Frame(*manager, 16);
            // Frames 1 to 5 give 1, 2, 3, 3, 3.
            EXPECT_EQ(cards->GetCount(), std::min(frame, 3));
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(cards->GetCard(i).position[2], cards->GetDefinition(i).start[2]);
            EXPECT_EQ(cards->GetCard(i).definition, i);
        }
        EXPECT_TRUE(cards->IsRunning());
    }
}

// A TextureFly with three definitions accepts indices 0 to 2 only. Indices 3 and -1 are refused
// with an error.
TEST_F(CharEffectsTest, CardSettersRefuseAnIndexOutsideTheDefinitions) {
    avg::TextureFly cards(u"o_fuda01", 3, false);
    for (int32_t index : {3, -1}) {
        qel::test::LogRecorder log;
        cards.SetStart(index, 1, 2, 3);
        cards.SetEnd(index, 1, 2, 3);
        cards.SetAngle(index, 1, 2);
        cards.SetSize(index, 1, 2);
        // One identical error for each of the four setters, for each bad index.
        EXPECT_EQ(log.Errors(), std::vector<std::u16string>(4, u"TextureFly索引超出Max！")) << index;
    }
    // The refused calls left every definition untouched, including the size.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(cards.GetDefinition(i).width, 0);
}

// Ten streaks are shot, one at a time, at targets on the line y = 1.2. Each x target lies on a
// 0.05 grid from -0.5 to 1.5, and after the tenth the effect stops with a cap of zero.
TEST_F(CharEffectsTest, StreaksShootTenTowardsTheLineBelowAndStop) {
    manager->StartArrow2D();
    avg::Arrow2D* streaks = manager->arrow;
    ASSERT_NE(streaks, nullptr);
    int spawned = 0;
    for (int frame = 0; frame < 400 && streaks->IsRunning(); ++frame) {
        const int count = streaks->GetCount(), max = streaks->GetMax();
        Frame(*manager, 30);
        // Each passed streak lowers max by one; what is left of the change is the new streak.
        const int added = streaks->GetCount() - count + (max - streaks->GetMax());
        ASSERT_LE(added, 1);
        spawned += added;
        // A new streak is appended, so it is the last one.
        if (added == 1 && streaks->GetCount() > 0) {
            const avg::Arrow2DStreak& streak = streaks->GetStreak(streaks->GetCount() - 1);
            EXPECT_FLOAT_EQ(streak.target[1], 1.2f);
            // Example: a target x of 0.35 is (0.35 + 0.5) / 0.05 = 17 whole grid steps from -0.5.
            const float steps = (streak.target[0] + 0.5f) / 0.05f;
            EXPECT_NEAR(steps, std::round(steps), 1e-3);
            EXPECT_GE(streak.target[0], -0.5f - 1e-6f);
            EXPECT_LE(streak.target[0], 1.5f + 1e-6f);
        }
    }
    EXPECT_FALSE(streaks->IsRunning());
    EXPECT_EQ(streaks->GetMax(), 0);
    EXPECT_EQ(spawned, 10);
}

// The window point of a 3D point seen through the effects' view with that camera.
std::array<double, 3> Project(const float eye[3], const float centre[3], const float point[3]) {
    // The matrices are read between BeginEffectView and EndEffectView, so the projection uses the
    // same view the effects draw with. The earlier view is put back afterwards.
    avg::BeginEffectView(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2]);
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    avg::EndEffectView();
    std::array<double, 3> out{};
    // gluProject gives window coordinates with y counted up from the bottom of the viewport.
    gluProject(point[0], point[1], point[2], model, projection, viewport, &out[0], &out[1], &out[2]);
    return out;
}

// Turns the window y into the canvas row that ReadCanvasPixel takes, flipping it against
// kCanvasHeight.
Pixel ReadWindowPoint(const std::array<double, 3>& point) {
    return qel::test::ReadCanvasPixel(int(point[0]), qel::test::kCanvasHeight - 1 - int(point[1]));
}

// Three perspective effects are drawn for three frames. Then the modelview and projection stack
// depths are compared with those before, and a plain 2D quad is checked to land exactly on its
// pixel coordinates.
TEST_F(CharEffectsTest, PerspectiveEffectsLeaveThe2DViewAsTheyFoundIt) {
    manager->StartSpeedLine(100);
    manager->StartRotate3D1();
    manager->StartTextureFly3(u"o_fuda01");
    GLint modelview = 0, projection = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
    for (int frame = 0; frame < 3; ++frame) DrawFrame();
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, projection);
    // Texturing and blending are turned off so the quad's blue reads back unmixed.
    qel::UnbindAllTextures();
    qel::DisableBlend();
    glColor4f(0, 0, 1, 1);
    glBegin(GL_QUADS);
    glVertex2f(10, 10), glVertex2f(20, 10), glVertex2f(20, 20), glVertex2f(10, 20);
    glEnd();
    EXPECT_EQ(qel::test::ReadCanvasPixel(15, 15), (Pixel{0, 0, 255, 255}));
    // Just outside the quad there is no blue, so the 2D projection maps the vertices one to one.
    EXPECT_EQ(qel::test::ReadCanvasPixel(25, 15)[2], 0);
    EXPECT_TRUE(qel::test::TakeGLErrors().empty());
}

// Each card centre and the picture's centre are projected through the camera their effect uses.
// The pixel there must carry that effect's texture colour.
TEST_F(CharEffectsTest, CardsAndSpinningPictureDrawTheirTextureWhereProjected) {
    manager->StartTextureFly3(u"o_fuda01");
    for (int frame = 0; frame < 3; ++frame) Frame(*manager, 16);
    manager->Draw();
    // The cards are seen from 600 in front of the origin, looking at it.
    const float card_eye[3] = {0, 0, -600}, origin[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // The card texture is solid green, so any lit pixel of a card reads (0, 255, 0).
        const auto point = Project(card_eye, origin, manager->texture_fly->GetCard(i).position);
        EXPECT_EQ(ReadWindowPoint(point), (Pixel{0, 255, 0, 255})) << i;
    }
    manager->StopTextureFly();
    // The spinning picture keeps the depth test of the perspective view: the depth buffer is cleared.
    qel::EnableDepthMask();
    ClearCanvas();
    manager->StartRotate3D1();
    DrawFrame();
    // The spinning picture's camera is 600 up and 800 in front, looking at the picture's centre.
    const float spin_eye[3] = {0, 600, -800};
    const float* centre = manager->rotate3d->GetCentre();
    EXPECT_EQ(ReadWindowPoint(Project(spin_eye, centre, centre)), (Pixel{255, 0, 0, 255}));

    // Without their pictures nothing is drawn.
    ClearCanvas();
    manager->StartRotate3D2();  // "o_fuda02" is not in the archive
    // The card texture is missing as well, so both effects run without anything to draw.
    manager->StartTextureFly3(u"nosuch");
    for (int frame = 0; frame < 3; ++frame) DrawFrame(16);
    // No pixel differs from the cleared canvas.
    EXPECT_EQ(CountLitPixels(), 0);
}

TEST_F(CharEffectsTest, SpinningPictureClearsTheDepthLeftByEarlierFrames) {
    // The frame clear fills colour only, so whatever depth an earlier frame left stays: here the
    // nearest depth everywhere, which would hide the picture if it were tested against it.
    qel::EnableDepthMask();
    // Clearing depth to 0 fills the buffer with the nearest depth. Restoring 1 afterwards keeps
    // later depth clears at the usual far value.
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT);
    manager->StartRotate3D1();
    DrawFrame();
    const float spin_eye[3] = {0, 600, -800};
    const float* centre = manager->rotate3d->GetCentre();
    EXPECT_EQ(ReadWindowPoint(Project(spin_eye, centre, centre)), (Pixel{255, 0, 0, 255}));
    // A second frame over the first frame's depth draws the same picture.
    glClear(GL_COLOR_BUFFER_BIT);
    // This draw comes without a step, over the depth the first draw left.
    manager->Draw();
    EXPECT_EQ(ReadWindowPoint(Project(spin_eye, centre, centre)), (Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(qel::test::TakeGLErrors().empty());
}

// A single card is given an end just 1 unit in front, a 400 by 400 size, a 100 ms interval and no
// randomness. Drawing must light nothing before the first update, and again once the card has
// passed its end while the effect still runs.
TEST_F(CharEffectsTest, NoCardAliveDrawsNothing) {
    avg::TextureFly cards(u"o_fuda01", 3, true);
    // Definition 0 ends at depth -1, so a card reaches its end almost as soon as it moves.
    cards.SetEnd(0, 0, 0, -1);
    cards.SetSize(0, 400, 400);
    cards.SetInterval(100);
    cards.SetRandom(false);
    cards.Start();
    cards.Draw();  // before any update
    Frame(cards, 50);  // the card appears
    Frame(cards, 50);  // and passes its end at once
    ASSERT_TRUE(cards.IsRunning());
    // The effect keeps running with no live card, which is the case the second Draw checks.
    ASSERT_EQ(cards.GetCount(), 0);
    cards.Draw();
    EXPECT_EQ(CountLitPixels(), 0);
    EXPECT_TRUE(qel::test::TakeGLErrors().empty());
}

// The start and target range both sit at x 0.5, so the streak flies straight up from y 0 towards
// 0.9 at 1 unit a second, 0.2 long. After 500 ms its centre is at y 0.5, which is canvas pixel
// (400, 300).
TEST_F(CharEffectsTest, AStreakIsBrightAtItsCentreOnly) {
    avg::Arrow2D streaks(1);
    streaks.SetStart(0.5f, 0.0f);
    // A range of a single point makes the target exactly (0.5, 0.9).
    streaks.SetTargetRange(0.5f, 0.9f, 0.5f, 0.9f);
    streaks.SetSpeed(1.0f);
    streaks.SetLength(0.2f);
    streaks.SetInterval(10);
    streaks.Draw();  // before any update: nothing
    EXPECT_EQ(CountLitPixels(), 0);
    streaks.Start();
    Frame(streaks, 0);
    Frame(streaks, 500);  // y = 0.5
    ASSERT_EQ(streaks.GetCount(), 1);
    EXPECT_NEAR(streaks.GetStreak(0).position[1], 0.5f, 1e-4);
    streaks.Draw();
    // The centre must be bright and its red must equal its blue.
    const Pixel centre = qel::test::ReadCanvasPixel(400, 300);
    EXPECT_GE(centre[0], 200);
    EXPECT_EQ(centre[0], centre[2]);
    // Its ends lie 0.1 above and below; past them the backdrop.
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300 - 66)[0], 0);
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300 + 66)[0], 0);
    EXPECT_GT(qel::test::ReadCanvasPixel(400, 300 - 40)[0], 0);
}

}  // namespace
}  // namespace story_test
