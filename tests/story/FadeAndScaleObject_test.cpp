/*
 * Tests a wrapper that animates a stage object over a set duration. Each Animate call takes a time
 * and a lambda that writes the value for that step from a FadeStep. The tests check when a step
 * reports ended and finished_now, that the done callback runs once and only after the end value is
 * written, and that Restart rearms the animation with a new callback or none. Timing starts at the
 * first Animate call, not at construction, and a callback may delete the picture it is given.
 */
#include "game/story/FadeAndScaleObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Object.h"

namespace story_test {
namespace {

// A stage picture with one animated value.
class Sprite : public qel::Object {
public:
    float value = -1;
};

using Animated = avg::FadeAndScaleObject<Sprite>;

// Records each callback with the value the picture held then.
struct Calls {
    std::vector<float> values;
    int other = 0;

    // Record stores the value the picture holds at the moment of the callback, so a test can tell
    // whether the end value was written before the callback ran.
    static void Record(void* self, Animated* picture) { static_cast<Calls*>(self)->values.push_back(picture->value); }
    static void Other(void* self, Animated*) { ++static_cast<Calls*>(self)->other; }
};

// One step from 0 to 10.
avg::FadeStep Step(Animated& picture, double t) {
    // The lambda maps the step's fraction onto 0..10 with Lerp: a fraction of 0.5 writes 5.
    return picture.Animate(t, [&](const avg::FadeStep& step) { picture.value = step.Lerp(0.0f, 10.0f); });
}

TEST(FadeAndScaleObjectTest, NoDurationEndsOnTheFirstStepOnce) {
    Calls calls;
    // A duration of 0 ends on the very first step, whatever its time.
    Animated picture(0, Animated::DoneBinding(&Calls::Record, &calls));
    avg::FadeStep first = Step(picture, 3.0);
    EXPECT_TRUE(first.ended);
    EXPECT_TRUE(first.finished_now);
    EXPECT_EQ(calls.values, std::vector<float>{10});  // the callback saw the end value written
    EXPECT_TRUE(picture.done);
    // Later steps keep the value at 10 and never call the callback again.
    EXPECT_FALSE(Step(picture, 4.0).finished_now);
    EXPECT_EQ(picture.value, 10);
    EXPECT_EQ(calls.values.size(), 1u);

    Animated unbound(-1, Animated::DoneBinding());  // no callback: still ends
    EXPECT_TRUE(Step(unbound, 0.0).finished_now);
    EXPECT_TRUE(unbound.done);
}

TEST(FadeAndScaleObjectTest, AHalfSecondRunsFromItsFirstStep) {
    Calls calls;
    Animated picture(0.5, Animated::DoneBinding(&Calls::Record, &calls));
    struct Expect {
        double t;
        float value;
        bool ended;
    };
    // The first step, at 10.0, fixes the start, and the fraction is (t - 10) / 0.5: 10.25 gives
    // 0.5, so 5; 10.49 gives 0.98, so 9.8; 10.5 reaches 1 and ends.
    const Expect steps[] = {{10.0, 0, false}, {10.25, 5, false}, {10.49, 9.8f, false},
                            {10.5, 10, true}, {11.0, 10, true}};
    for (const Expect& e : steps) {
        avg::FadeStep step = Step(picture, e.t);
        EXPECT_NEAR(picture.value, e.value, 1e-4) << e.t;
        EXPECT_EQ(step.ended, e.ended) << e.t;
    }
    EXPECT_DOUBLE_EQ(picture.start_time, 10.0);
    EXPECT_EQ(calls.values, std::vector<float>{10});
}

TEST(FadeAndScaleObjectTest, RestartRunsAgainWithTheNewCallback) {
    Calls calls;
    Animated picture(0, Animated::DoneBinding(&Calls::Record, &calls));
    Step(picture, 1.0);
    // Restart swaps in Other, so Record is not called again.
    picture.Restart(0, Animated::DoneBinding(&Calls::Other, &calls));
    EXPECT_FALSE(picture.done);
    EXPECT_TRUE(Step(picture, 2.0).finished_now);
    EXPECT_EQ(calls.values.size(), 1u);
    EXPECT_EQ(calls.other, 1);

    // A restart with duration 1.0 starts timing at the next step, 5.0, so it ends at 6.0 and calls
    // nothing.
    picture.Restart(1.0);  // no callback; timed from the next step
    EXPECT_FALSE(Step(picture, 5.0).ended);
    EXPECT_EQ(picture.value, 0);
    EXPECT_TRUE(Step(picture, 6.0).finished_now);
    EXPECT_EQ(calls.other, 1);
}

TEST(FadeAndScaleObjectTest, ACallbackMayDeleteItsPicture) {
    struct Owner {
        Animated* picture = nullptr;
        float last_value = 0;
        static void Clear(void* self, Animated* done) {
            auto* owner = static_cast<Owner*>(self);
            owner->last_value = done->value;
            delete done;
            owner->picture = nullptr;
        }
    } owner;
    // The step at 1.0 starts the run and the step at 2.0 is past 0.25, so the callback deletes the
    // picture; the returned FadeStep is a value and stays readable.
    owner.picture = new Animated(0.25, Animated::DoneBinding(&Owner::Clear, &owner));
    Step(*owner.picture, 1.0);
    ASSERT_NE(owner.picture, nullptr);
    avg::FadeStep last = Step(*owner.picture, 2.0);  // deletes the picture as its last act
    EXPECT_TRUE(last.finished_now);
    EXPECT_EQ(owner.picture, nullptr);
    EXPECT_EQ(owner.last_value, 10);
}

}  // namespace
}  // namespace story_test
