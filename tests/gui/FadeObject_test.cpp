// Fading objects over a stepped engine clock, in a container that deletes them at its update.
#include "engine/gui/FadeObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/app/GUIObject.h"
#include "engine/app/ObjectControl.h"
#include "engine/app/base/VisualObject.h"
#include "support/SteppedClock.h"

namespace qel {
namespace {

// Records the Alpha of every drawing, and its destruction.
class AlphaRecorder : public VisualObject {
public:
    AlphaRecorder(std::vector<float>* alphas, bool* destroyed) : alphas_(alphas), destroyed_(destroyed) {}
    ~AlphaRecorder() override { *destroyed_ = true; }
    void Draw() override { alphas_->push_back(Alpha); }

private:
    std::vector<float>* alphas_;
    bool* destroyed_;
};

using Fade = FadeObject<AlphaRecorder>;

struct FadeFixture {
    explicit FadeFixture(double duration) : fade(new Fade(duration, &alphas, &destroyed)) {
        control.Add(fade);
        fade->OnFadeEnd = MethodBinding<void(Fade*)>([](void* n, Fade*) { ++*static_cast<int*>(n); }, &ends);
    }
    // Advances the clock to seconds after the fixture's first drawing and draws; the alpha told
    // beforehand is the one drawn.
    float DrawAt(double seconds) {
        clock.AdvanceMilliseconds((seconds - now) * 1000);
        now = seconds;
        const double told = fade->GetAlphaAt(GetDoubleTime());
        fade->Draw();
        EXPECT_FLOAT_EQ(float(told), alphas.back()) << "at " << seconds;
        return alphas.back();
    }

    test::SteppedClock clock;
    ObjectControl control;
    std::vector<float> alphas;
    bool destroyed = false;
    int ends = 0;
    double now = 0;
    Fade* fade;
};

// First in this program: its first drawing may be the engine clock's first reading, which is 0.
TEST(FadeObject, DefaultRangeShowsThenFadesAndIsDeletedAtTheNextUpdate) {
    FadeFixture f(8);
    EXPECT_FLOAT_EQ(f.DrawAt(0), 2.0f);
    EXPECT_FLOAT_EQ(f.DrawAt(4), 1.0f) << "started at the first drawing, not again at the second";
    EXPECT_FLOAT_EQ(f.DrawAt(6), 0.5f);
    EXPECT_EQ(f.ends, 0);
    EXPECT_FLOAT_EQ(f.DrawAt(8), 0.0f);
    EXPECT_FLOAT_EQ(f.DrawAt(9), 0.0f);
    EXPECT_EQ(f.ends, 1);
    EXPECT_FALSE(f.destroyed);
    f.control.Update();
    EXPECT_TRUE(f.destroyed);
}

TEST(FadeObject, EndReportedOnceAlsoAfterAnotherStart) {
    FadeFixture f(2);
    f.fade->delete_when_done = false;
    f.DrawAt(0);
    f.DrawAt(3);
    f.fade->StartFade(-1);
    EXPECT_FLOAT_EQ(f.DrawAt(3), 2.0f) << "restarted from now with the same duration";
    EXPECT_FLOAT_EQ(f.DrawAt(4), 1.0f);
    // The clock's seconds are not exact at the end instant: the end is checked a second later.
    EXPECT_NEAR(f.DrawAt(5), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(f.DrawAt(6), 0.0f);
    EXPECT_EQ(f.ends, 1);
    f.control.Update();
    EXPECT_FALSE(f.destroyed);
}

TEST(FadeObject, FixedAlphaStaysAndIsNeverDeleted) {
    FadeFixture f(8);
    f.fade->SetAlpha(0.7f);
    EXPECT_FLOAT_EQ(f.DrawAt(0), 0.7f);
    EXPECT_FLOAT_EQ(f.DrawAt(100), 0.7f);
    f.control.Update();
    EXPECT_FALSE(f.destroyed);
    EXPECT_EQ(f.ends, 0);
}

TEST(FadeObject, ZeroDurationEndsAtTheSecondDrawing) {
    FadeFixture f(0);
    EXPECT_FLOAT_EQ(f.DrawAt(0), 2.0f);
    EXPECT_EQ(f.ends, 0);
    EXPECT_FLOAT_EQ(f.DrawAt(0), 0.0f);
    EXPECT_EQ(f.ends, 1);
    f.control.Update();
    EXPECT_TRUE(f.destroyed);
}

TEST(FadeObject, NewRangeMidFadeChangesTheCurveWithoutRestart) {
    FadeFixture f(8);
    f.DrawAt(0);
    EXPECT_FLOAT_EQ(f.DrawAt(2), 1.5f);
    f.fade->SetFadeRange(0, 1);
    EXPECT_FLOAT_EQ(f.DrawAt(4), 0.5f);
    EXPECT_FLOAT_EQ(f.DrawAt(8), 1.0f);
}

TEST(FadeObject, StartFadeBeforeTheFirstDrawingStartsTheClock) {
    FadeFixture f(4);
    f.fade->StartFade(8);
    EXPECT_FALSE(f.fade->IsWaiting());
    EXPECT_FLOAT_EQ(f.DrawAt(4), 1.0f);
}

// A GUI object that rests as told and adds its area to the moving ones when it moves within it.
class RestProbe : public GUIObject {
public:
    RestProbe() : GUIObject(0, 0, 10, 10) {}
    bool IsResting(std::vector<ClipRect>* moving) const override {
        if (pulsing) moving->push_back({0, 0, 10, 10});
        return resting;
    }
    bool resting = true;
    bool pulsing = false;
};

// A fading GUI object rests only once time has nothing left to change in it: not before its first
// drawing, not while a fade waits or runs (also one started again after an end), not while a new
// alpha is still to be drawn; then as the object under it rests.
TEST(FadeObject, RestsOnlyOnceTheFadeHasRunOutAndItsAlphaIsDrawn) {
    test::SteppedClock clock;
    ObjectControl control;
    auto* fade = new FadeObject<RestProbe>(2);
    fade->delete_when_done = false;
    control.Add(fade);
    std::vector<ClipRect> moving;
    const auto draw_after = [&](double seconds) {
        clock.AdvanceMilliseconds(seconds * 1000);
        fade->Draw();
        moving.clear();
        return fade->IsResting(&moving);
    };
    EXPECT_FALSE(fade->IsResting(&moving)) << "never drawn";
    EXPECT_FALSE(draw_after(0)) << "the first drawing starts the fade";
    EXPECT_FALSE(draw_after(1));
    EXPECT_TRUE(draw_after(1.5)) << "the end drawn";
    fade->StartFade(-1);
    EXPECT_FALSE(fade->IsResting(&moving)) << "started again";
    EXPECT_FALSE(draw_after(0));
    EXPECT_FALSE(draw_after(1));
    EXPECT_TRUE(draw_after(1.5));
    fade->SetAlpha(0.5f);
    EXPECT_FALSE(fade->IsResting(&moving)) << "the new alpha not drawn yet";
    EXPECT_TRUE(draw_after(0));
    fade->pulsing = true;
    EXPECT_TRUE(draw_after(0));
    EXPECT_EQ(moving.size(), 1u) << "the moving area of the object under it";
    fade->resting = false;
    EXPECT_FALSE(draw_after(0));
}

}  // namespace
}  // namespace qel
