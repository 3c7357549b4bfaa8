#pragma once
// qel::FadeObject<T>: any visual object T that moves its Alpha from one value to another over a
// time of the engine clock (or of the clock a derived object reads, ReadClock) on every draw, then
// (unless told otherwise) has its owner delete it and reports the end once. With the default
// range 2 to 0 the object shows fully for the first half of the time and fades out over the
// second; alphas above 1 are passed on as they are.
// A fading GUI object does not rest (GUIObject::IsResting) until its fade has run out.
// Main thread only.
#include <limits>
#include <utility>
#include <vector>

#include "engine/app/GUIObject.h"
#include "engine/core/Clock.h"
#include "engine/core/MethodBinding.h"

namespace qel {

template <class T>
class FadeObject : public T {
public:
    template <class... Args>
    explicit FadeObject(double duration, Args&&... args) : T(std::forward<Args>(args)...), duration_(duration) {}

    // Sets the alpha the object keeps: no fade runs, nothing is deleted.
    virtual void SetAlpha(float alpha) {
        from_ = alpha;
        to_ = alpha;
        delta_ = 0;
    }
    // A new range; a running fade follows it from its next draw without starting again.
    virtual void SetFadeRange(double from, double to) {
        from_ = from;
        to_ = to;
        delta_ = to - from;
    }
    // Starts the fade now; -1 keeps the duration.
    virtual void StartFade(double duration) {
        if (duration != -1) duration_ = duration;
        Start(ReadClock());
    }

    void Draw() override {
        if (from_ == to_) {
            DrawAt(from_);
            return;
        }
        const double now = ReadClock();
        // Waiting has a flag of its own: the engine clock reads 0 at its first call, so a start
        // time of 0 is a real start.
        if (waiting_) {
            Start(now);
            DrawAt(from_);
            return;
        }
        if (now >= end_time_ || duration_ == 0) {
            if (delete_when_done) this->DeleteLater();
            DrawAt(to_);
            if (report_pending_) {
                report_pending_ = false;
                if (OnFadeEnd) OnFadeEnd(this);
            }
            return;
        }
        DrawAt((now - start_time_) * delta_ / duration_ + from_);
    }

    // Resting only when time has nothing left to change: the alpha it keeps already drawn, and no
    // fade waiting for its start, under way or with its end still to draw and report; then as T
    // rests. (For a T that is no GUI object this overrides nothing and nobody asks it.)
    bool IsResting(std::vector<ClipRect>* moving) const {
        if (!(drawn_alpha_ == to_)) return false;
        if (from_ != to_ && (waiting_ || report_pending_ || (duration_ != 0 && ReadClock() < end_time_)))
            return false;
        if constexpr (requires(const T& object, std::vector<ClipRect>* areas) { object.IsResting(areas); })
            return T::IsResting(moving);
        return true;
    }

    // The alpha that a draw at now gives: the start value until the first draw starts the fade,
    // the end value from the fade's end on.
    double GetAlphaAt(double now) const {
        if (from_ == to_ || waiting_) return from_;
        if (now >= end_time_ || duration_ == 0) return to_;
        return (now - start_time_) * delta_ / duration_ + from_;
    }

    bool IsWaiting() const { return waiting_; }
    double GetDuration() const { return duration_; }

    // When set, the owner deletes the object at its next update after the end.
    bool delete_when_done = true;
    MethodBinding<void(FadeObject* sender)> OnFadeEnd;

protected:
    // The clock the fade runs on: the engine's seconds clock.
    virtual double ReadClock() const { return GetDoubleTime(); }

private:
    void DrawAt(double alpha) {
        this->Alpha = static_cast<float>(alpha);
        drawn_alpha_ = alpha;
        T::Draw();
    }
    void Start(double now) {
        waiting_ = false;
        start_time_ = now;
        end_time_ = now + duration_;
    }

    bool waiting_ = true;
    bool report_pending_ = true;
    double start_time_ = 0;
    double end_time_ = 0;
    double duration_;
    double from_ = 2.0;
    double to_ = 0.0;
    double delta_ = -2.0;
    double drawn_alpha_ = std::numeric_limits<double>::quiet_NaN();  // none drawn yet
};

}  // namespace qel
