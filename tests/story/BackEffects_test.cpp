// The gradient mesh and the background effects, stepped on the test clock with fixed seeds: the
// particles' spawn ranges and motion, and what each draws, read back from the canvas.
#include <cmath>
#include <memory>
#include <set>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/graphics/RenderState.h"
#include "game/story/BGFUDA.h"
#include "game/story/BackEffects.h"
#include "game/story/BackManage.h"
#include "game/story/PictureBuffer.h"
#include "story/EffectsFixture.h"
#include "support/LogRecorder.h"

namespace story_test {
namespace {

// Each test gets one solid red picture and two 2 x 2 textures in the archive, a fixed random seed,
// and a new manager, so spawn positions come from the same seeded sequence.
class BackEffectsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        ArchiveFiles data;
        data.Add(u"BG\\RED.KPT", SolidPicture(8, 8, {{255, 0, 0, 255}}));
        data.Add(u"BGI\\SONAR.TEX", BandTexture(2, 2, {{255, 255, 255, 255}}));
        data.Add(u"BGI\\EF_KIRA.TEX", BandTexture(2, 2, {{255, 255, 255, 255}}));
        OpenGame({}, data);
        avg::CreatePictureBuffer();
        // Seeded before the manager exists, so every effect it starts draws from this sequence.
        qel::SetRandomSeed(2024);
        manager = std::make_unique<avg::BackManage>(&control, &vm);
    }
    void TearDown() override {
        manager.reset();
        // Tests below change the canvas size and projection; this puts the default canvas back
        // before the base teardown.
        qel::test::UseCanvas(qel::test::kCanvasWidth, qel::test::kCanvasHeight);
        EffectsTest::TearDown();
    }
    // The clock is stepped first, so Update sees the new time, and then the frame is drawn.
    void DrawFrame(double milliseconds = 50) {
        Step(milliseconds);
        manager->Update();
        manager->Draw();
    }
    std::unique_ptr<avg::BackManage> manager;
};

TEST_F(BackEffectsTest, MeshCoversTheLayersWithItsGradientAndKeepsItsSize) {
    manager->SetBackground(0, u"RED");  // leaves a texture bound for the mesh to ignore
    manager->StartFuda(1);
    DrawFrame();
    // The mesh is black at the centre, 191 blue at the edge midpoints and 128 halfway out; Near
    // allows a difference of 1.
    const struct {
        int x, y;
        Pixel colour;
    } points[] = {{400, 300, {0, 0, 0, 255}},   {200, 150, {0, 0, 128, 255}}, {600, 450, {0, 0, 128, 255}},
                  {400, 0, {0, 0, 191, 255}},   {0, 300, {0, 0, 191, 255}},   {799, 300, {0, 0, 191, 255}},
                  {400, 599, {0, 0, 191, 255}}};
    for (const auto& point : points) {
        EXPECT_LE(Near(qel::test::ReadCanvasPixel(point.x, point.y), point.colour), 1) << point.x << ", " << point.y;
    }

    // The shake moves the layers, never the mesh drawn over them.
    manager->SetShake(4);
    // Eight frames give the shake several offsets, and the edge midpoints must keep the mesh
    // colour in each one.
    for (int i = 0; i < 8; ++i) {
        DrawFrame();
        EXPECT_LE(Near(qel::test::ReadCanvasPixel(400, 0), {0, 0, 191, 255}), 1);
        EXPECT_LE(Near(qel::test::ReadCanvasPixel(400, 599), {0, 0, 191, 255}), 1);
    }
    manager->StopShake();

    // Made at 400 x 300, it keeps that size: the rest of the canvas shows the layer.
    qel::SetCanvasSize(400, 300);
    manager->StartFuda(2);
    qel::SetCanvasSize(800, 600);
    // Vertex 8 keeps x = 400 after the canvas grows back to 800.
    EXPECT_FLOAT_EQ(manager->fuda->vertices[8][0], 400);
    DrawFrame();
    // (600, 450) lies outside the 400 x 300 mesh, so the red layer shows, while (200, 150), the
    // mesh's centre, is black.
    EXPECT_EQ(qel::test::ReadCanvasPixel(600, 450), (Pixel{255, 0, 0, 255}));
    EXPECT_LE(Near(qel::test::ReadCanvasPixel(200, 150), {0, 0, 0, 255}), 1);

    qel::test::LogRecorder log;
    // Variant 3 is refused: the mesh is removed and one error is logged.
    manager->StartFuda(3);
    EXPECT_EQ(manager->fuda, nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(BackEffectsTest, SparksSpawnBelowRiseAndRespawn) {
    // 300 sparks start below the screen: x from -800 to 1600, y from 600 to 1200, horizontal speed
    // within ±50, and vertical speed fixed at -100.
    manager->StartSparkFire(300);
    avg::SparkFire& fire = *manager->spark_fire;
    ASSERT_EQ(fire.sparks.size(), 300u);
    for (const avg::SparkFire::Spark& spark : fire.sparks) {
        EXPECT_GE(spark.x, -800);
        EXPECT_LE(spark.x, 1600);
        EXPECT_GE(spark.y, 600);
        EXPECT_LE(spark.y, 1200);
        EXPECT_GE(spark.vx, -50);
        EXPECT_LE(spark.vx, 50);
        EXPECT_EQ(spark.vy, -100);
        // The scale bounds are 0.4 to 0.6, and the alpha is below 0.95, with a little tolerance
        // for float error.
        EXPECT_TRUE(spark.scale > 0.39f && spark.scale < 0.61f);
        EXPECT_TRUE(spark.base_alpha >= 0 && spark.base_alpha < 0.95f);
        EXPECT_EQ(spark.colour.r, 1);
        EXPECT_EQ(spark.colour.g, 1);
        EXPECT_EQ(spark.colour.b, 0);
    }
    EXPECT_GE(fire.wind_x, -5);
    EXPECT_LE(fire.wind_x, 5);

    // 100 pixels a second up, whatever the wind.
    const float start_y = fire.sparks[0].y;
    Step(1000);
    fire.Advance(qel::GetDoubleTime());
    // The drawn position is y plus dy; after 1 s the offset carries the -100 pixels of rise.
    EXPECT_NEAR(fire.sparks[0].y + fire.sparks[0].dy, start_y - 100, 0.01);

    // The wind changes every 2 s (on the first step past them), always within -5 to 5; a spark
    // that passes the top comes back below the screen.
    std::vector<double> changes;
    std::set<float> winds;
    double wind_time = fire.wind_time;
    int respawned = 0;
    for (int frame = 0; frame < 300; ++frame) {
        std::vector<double> births;
        for (const auto& spark : fire.sparks) births.push_back(spark.birth);
        Step(100);
        fire.Advance(qel::GetDoubleTime());
        // A changed wind_time marks a wind change. With 100 ms steps a change lands up to one step
        // after the 2 s mark, hence the window of 1.999 to 2.101.
        if (fire.wind_time != wind_time) {
            changes.push_back(fire.wind_time - wind_time);
            wind_time = fire.wind_time;
        }
        winds.insert(fire.wind_x);
        EXPECT_TRUE(fire.wind_x >= -5 && fire.wind_x <= 5);
        for (size_t i = 0; i < fire.sparks.size(); ++i) {
            const auto& spark = fire.sparks[i];
            // A new birth time marks a respawn: the spark is placed below the screen again, with
            // its offset reset to 0.
            if (spark.birth != births[i]) {
                ++respawned;
                EXPECT_TRUE(spark.y >= 600 && spark.y <= 1200 && spark.dy == 0);
            }
            // No spark's drawn position passes above the top edge.
            EXPECT_GE(spark.y + spark.dy, 0);
        }
    }
    ASSERT_FALSE(changes.empty());
    for (double gap : changes) EXPECT_TRUE(gap > 1.999 && gap < 2.101) << gap;
    EXPECT_GT(winds.size(), 3u);
    // 30 s at 100 pixels a second carry each spark 3000 pixels, more than twice the deepest start
    // of 1200, so 300 sparks give well over 300 respawns.
    EXPECT_GT(respawned, 300);
}

TEST_F(BackEffectsTest, LitSparksAreYellowAndNewEffectsDrawNothingBeforeTheirUpdate) {
    manager->StartSparkFire(300);
    // 100 frames of 0.1 s give the sparks 10 s to rise into view.
    for (int i = 0; i < 100; ++i) DrawFrame(100);
    std::vector<uint8_t> rgba = qel::test::ReadCanvasRGBA(0, 0, 800, 600);
    int lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // Black pixels are skipped; each lit pixel must have red and green within 1 of each other
        // and no blue, which is yellow at some brightness.
        if (rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0) continue;
        ++lit;
        ASSERT_LE(std::abs(int(rgba[i]) - int(rgba[i + 1])), 1) << i / 4;
        ASSERT_EQ(rgba[i + 2], 0);
    }
    EXPECT_GT(lit, 50);

    // Started after the manager's update, an effect draws nothing until its own first update.
    manager->StopSparkFire();
    // Update runs before the new effects exist, so the Draw below meets them before their first
    // advance.
    manager->Update();
    manager->StartLensFlare();
    manager->StartSparkFire(300);
    manager->Draw();
    rgba = qel::test::ReadCanvasRGBA(0, 0, 800, 600);
    // Every pixel is black: neither new effect has drawn anything yet.
    for (size_t i = 0; i < rgba.size(); i += 4) ASSERT_EQ(rgba[i] + rgba[i + 1] + rgba[i + 2], 0) << i / 4;
}

TEST_F(BackEffectsTest, SonarGrowsAboutItsCentre) {
    manager->StartSonar(0);
    DrawFrame();  // starts the clock of the ring
    // After 1 s the ring is the full width and 0.18 of the height, so 0.18 x 600 = 108 rows are
    // lit in the centre column.
    DrawFrame(1000);
    EXPECT_FLOAT_EQ(manager->sonar->width, 1);
    EXPECT_FLOAT_EQ(manager->sonar->height, 0.18f);
    int rows = 0;
    std::vector<uint8_t> column = qel::test::ReadCanvasRGBA(400, 0, 1, 600);
    for (int y = 0; y < 600; ++y) rows += column[size_t(y) * 4] > 128;
    EXPECT_NEAR(rows, 108, 1);
    int columns = 0;
    // Row 289 crosses the ring, so all 800 columns are lit. The 108 rows span about 235 to 343, so
    // rows 230 and 348 stay dark.
    std::vector<uint8_t> row = qel::test::ReadCanvasRGBA(0, 289, 800, 1);
    for (int x = 0; x < 800; ++x) columns += row[size_t(x) * 4] > 128;
    EXPECT_EQ(columns, 800);
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 289)[0], 255);
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 230)[0], 0);
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 348)[0], 0);

    // Other variants only remove the ring; variant 13 grows from (420, 192) of the script space.
    manager->StartSonar(5);
    EXPECT_EQ(manager->sonar, nullptr);
    manager->StartSonar(13);
    // 420 / 640 = 0.65625 and 192 / 448 give the centre as fractions of the 640 x 448 script
    // space.
    EXPECT_FLOAT_EQ(manager->sonar->centre_x, 0.65625f);
    EXPECT_FLOAT_EQ(manager->sonar->centre_y, 192.0f / 448);
}

TEST_F(BackEffectsTest, SonarWithoutItsPictureDrawsNothing) {
    manager->StartSonar(0);
    // An empty texture replaces the loaded one; drawing must skip it without a GL error and leave
    // the centre black.
    manager->sonar->picture = std::make_unique<qel::Texture2D>();  // 0 x 0
    DrawFrame();
    DrawFrame(1000);
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 289), (Pixel{0, 0, 0, 255}));
    EXPECT_TRUE(qel::test::TakeGLErrors().empty());
}

TEST_F(BackEffectsTest, LensFlareLayersAndDrift) {
    // A 1024 x 768 canvas shown in the 800 x 600 window: both axes scale by 0.78125.
    qel::SetCanvasSize(1024, 768);
    // The projection is set to the larger canvas, so drawing coordinates run to 1024 x 768 while
    // the window stays 800 x 600.
    qel::LoadIdentityMatrix(GL_PROJECTION);
    glOrtho(0, 1024, 768, 0, -1, 1);
    qel::LoadIdentityMatrix(GL_MODELVIEW);
    // Canvas coordinates are converted to window pixels, with y flipped because GL rows count from
    // the bottom: (922, 10) reads window pixel (720, 592).
    auto read = [](int x, int y) {
        Pixel pixel{};
        glReadBuffer(GL_BACK);
        glReadPixels(int(x * 0.78125), 599 - int(y * 0.78125), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    };
    manager->StartLensFlare();
    DrawFrame();
    // The radius is a fraction of the canvas width: 82 pixels at 1024.
    EXPECT_NEAR(manager->lens_flare->elements[1].radius * 1024, 82, 0.5);
    // 1 - 0.625^n of white for n layers of 0.375.
    const struct {
        int y, value;
    } layers[] = {{10, 193}, {30, 155}, {60, 96}, {90, 0}};
    for (const auto& layer : layers) EXPECT_NEAR(read(922, layer.y)[0], layer.value, 1) << layer.y;

    DrawFrame(1000);
    const avg::LensFlare::Element& element = manager->lens_flare->elements[1];
    // Both coordinates are fractions of the canvas width, so y is also multiplied by 1024. After 1
    // s the element has drifted to (666, 205), where one layer shows, and its old spot at (922,
    // 10) is dark.
    EXPECT_NEAR((element.x + element.dx) * 1024, 666, 0.5);
    EXPECT_NEAR((element.y + element.dy) * 1024, 205, 0.5);
    EXPECT_NEAR(read(666, 205)[0], 96, 1);
    EXPECT_EQ(read(922, 10)[0], 0);
}

TEST_F(BackEffectsTest, RadiationComesFromFourSidesAndRespawnsAtHalfAScreen) {
    manager->StartRadiation(400, u"EF_KIRA");
    avg::Radiation& radiation = *manager->radiation;
    // EF_KIRA is in the archive, so a real texture is loaded.
    ASSERT_NE(radiation.picture->GetGLName(), 0u);
    // Each particle starts off one side of the screen, 16 to 640 pixels beyond it, and within the
    // screen's span along that side.
    int sides[4] = {};
    for (const auto& particle : radiation.particles) {
        const float x = particle.x, y = particle.y;
        if (x < 0) {
            ++sides[0];
            EXPECT_TRUE(x >= -640 && x <= -16 && y >= 0 && y <= 600);
        } else if (y < 0) {
            ++sides[1];
            EXPECT_TRUE(y >= -640 && y <= -16 && x >= 0 && x <= 800);
        } else if (x > 800) {
            ++sides[2];
            EXPECT_TRUE(x >= 816 && x <= 1440 && y >= 0 && y <= 600);
        } else {
            ++sides[3];
            EXPECT_TRUE(y >= 616 && y <= 1240 && x >= 0 && x <= 800);
        }
        // The velocity aims at the centre (400, 300) and covers a fifth of the distance per
        // second: a particle at x = -100 gets vx = 100.
        EXPECT_FLOAT_EQ(particle.vx, (400 - x) * 0.2f);
        EXPECT_FLOAT_EQ(particle.vy, (300 - y) * 0.2f);
        // Birth times lie 1 to 5 s ahead of now, which staggers the starts.
        const double ahead = particle.birth - qel::GetDoubleTime();
        EXPECT_TRUE(ahead >= 0.999 && ahead <= 5.001);
        EXPECT_TRUE(particle.base_alpha >= 1.5f && particle.base_alpha <= 2.001f);
    }
    for (int count : sides) EXPECT_GT(count, 50);

    // Once it has come half a screen width or height (or faded), a particle starts again.
    int respawns = 0;
    for (int frame = 0; frame < 200; ++frame) {
        const std::vector<avg::Radiation::Particle> before = radiation.particles;
        Step(50);
        radiation.Advance(qel::GetDoubleTime());
        const float t = float(qel::GetDoubleTime());
        for (size_t i = 0; i < before.size(); ++i) {
            const auto& now = radiation.particles[i];
            // Drawn offsets stay under half a screen, because a particle is restarted before it
            // gets that far.
            EXPECT_LT(std::abs(int(now.dx)), 400);
            EXPECT_LT(std::abs(int(now.dy)), 300);
            // An unchanged birth means no respawn. Otherwise the old particle must have passed its
            // limit by now: 400 pixels across, 300 down, or faded below zero at 0.4 a second,
            // which takes 5 s from an alpha of 2.
            if (now.birth == before[i].birth) continue;
            ++respawns;
            const float a = float(t - before[i].birth);
            const bool past = std::abs(int(a * before[i].vx)) >= 400 || std::abs(int(a * before[i].vy)) >= 300 ||
                              before[i].base_alpha + a * -0.4f < 0;
            EXPECT_TRUE(past);
        }
    }
    EXPECT_GT(respawns, 400);
    DrawFrame();
    // The texture name is unknown: the new radiation draws nothing and raises no GL error, leaving
    // the centre black.
    manager->StartRadiation(10, u"NOSUCH");
    DrawFrame();
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300), (Pixel{0, 0, 0, 255}));
    EXPECT_TRUE(qel::test::TakeGLErrors().empty());
}

TEST_F(BackEffectsTest, AFadesEndMayRestartTheEffects) {
    manager->StartSparkFire(300);
    manager->StartRadiation(400, u"EF_KIRA");
    manager->StartLensFlare();
    DrawFrame();
    // The callback runs when the fade resumes the script, issuing the next commands the way a
    // script would.
    vm.on_resume.push_back([&] {
        manager->StartSparkFire(150);
        manager->StopRadiation();
        manager->StartLensFlare();
        manager->StartSonar(0);
        manager->StartFuda(2);
    });
    // The fade lasts 0.1 s, so four 50 ms frames are enough to finish it and resume once.
    manager->FadeBackground(0, u"RED", 0.1f);
    for (int i = 0; i < 4; ++i) DrawFrame();
    EXPECT_EQ(vm.resumes, 1);
    ASSERT_NE(manager->spark_fire, nullptr);
    EXPECT_EQ(manager->spark_fire->count, 150);
    EXPECT_EQ(manager->radiation, nullptr);
    EXPECT_NE(manager->fuda, nullptr);
    EXPECT_TRUE(qel::test::TakeGLErrors().empty());
}

}  // namespace
}  // namespace story_test
