#pragma once
// FadeAndScaleObject<T>: a stage picture with the state of one timed animation (a start time, a
// duration, a done flag and a completion callback). The character and background managers keep
// their pictures in this form and work out the animated values once per frame with the timing
// rule, from start and end values they keep themselves.
//
// The timing rule, at time t (the managers pass the story's clock, StoryClock.h):
//   1. not started (start_time <= 0) and duration > 0: start_time := t, the start values;
//   2. reached (start_time + duration <= t) or duration <= 0: the end values, and on the first
//      such step done := true and on_done is called with the picture;
//   3. otherwise start + (end - start) * u, with u = (t - start_time) / duration.
// A picture whose animation has ended keeps taking the end values.
//
// on_done may delete the picture (the managers' clear callbacks do), so it runs as the step's last
// act, after every value is written; the step's caller must not touch the picture when the step
// reports that it finished the animation.
#include <utility>

#include "engine/core/MethodBinding.h"

namespace avg {

// Where one step of the timing rule stands.
struct FadeStep {
    double u = 0;               // 0 at the start values, 1 at the end values
    bool ended = false;         // the end values are taken
    bool finished_now = false;  // this step reached the end: on_done is due

    float Lerp(float start, float end) const { return float(start + (double(end) - start) * u); }
    double Lerp(double start, double end) const { return start + (end - start) * u; }
};

template <class T>
class FadeAndScaleObject : public T {
public:
    using DoneBinding = qel::MethodBinding<void(FadeAndScaleObject* picture)>;

    FadeAndScaleObject(double duration_value, DoneBinding done_value)
        : duration(duration_value), on_done(done_value) {}
    ~FadeAndScaleObject() override = default;

    // Animates again from the start values at the next step.
    void Restart(double duration_value, DoneBinding done_value = DoneBinding()) {
        start_time = 0;
        duration = duration_value;
        done = false;
        on_done = done_value;
    }

    // The timing rule's state change for time t, without the callback.
    FadeStep Advance(double t) {
        FadeStep step;
        if (start_time <= 0 && duration > 0) {
            start_time = t;
            return step;
        }
        if (duration <= 0 || start_time + duration <= t) {
            step.u = 1;
            step.ended = true;
            if (!done) {
                done = true;
                step.finished_now = true;
            }
            return step;
        }
        step.u = (t - start_time) / duration;
        return step;
    }

    // Calls on_done when the step finished the animation. The picture may be gone afterwards.
    void Complete(const FadeStep& step) {
        if (!step.finished_now) return;
        DoneBinding callback = on_done;
        if (callback) callback(this);
    }

    // One whole step: Advance, apply(step) writes the values, then Complete as the last act.
    // Returns the step; when its finished_now is set the picture may be gone.
    template <class Apply>
    FadeStep Animate(double t, Apply&& apply) {
        FadeStep step = Advance(t);
        std::forward<Apply>(apply)(static_cast<const FadeStep&>(step));
        Complete(step);
        return step;
    }

    double start_time = 0;  // 0: not started yet
    double duration;        // seconds; 0 or less shows the end values at once
    bool done = false;
    DoneBinding on_done;
};

}  // namespace avg
