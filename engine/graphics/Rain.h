#pragma once
// qel::GraphicsEffect::Rain draws rain as short smooth lines falling through a rectangle of the
// canvas: each drop runs from a transparent light-blue tail to a bright, partly opaque white head.
// Drops start above the rectangle at random places (from GetRandom), move by a fixed step per
// drawn frame with a random spread, and leave when their tail reaches the rectangle's bottom;
// new ones come in, a twentieth of the maximum per frame, until the effect is stopped.
//
// A visual object that its owner draws once per frame: the drops move in Draw, not in an update,
// and there is no time scaling. The owner sets the rectangle (area) and may change it at any
// time; each new drop uses the rectangle of its moment. Drawn in canvas coordinates with the
// current matrices. Main thread, inside the owner's drawing, with the context current.
#include <cstdint>
#include <memory>

#include "engine/app/base/VisualObject.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

namespace qel {
class DrawArray;
}

namespace qel::GraphicsEffect {

struct RainDrop {
    float x, y;    // the tail
    float x2, y2;  // the head
    float dx, dy;  // the step per frame
};

class Rain : public VisualObject {
public:
    // Room for max_drops drops (below 0: none) of drop_length, moving by (speed_x, speed_y) per
    // frame, the vertical step spread by up to 1.5 times speed_spread (truncated to an integer).
    Rain(int32_t max_drops, float drop_length, float speed_x, float speed_y, float speed_spread);
    ~Rain() override;

    // Starts again from no drops: a twentieth of the maximum at once, more in each frame.
    void Reset();
    // No new drops; the live ones fall out of the rectangle. The flag is kept for the owner.
    void Stop(bool flag);
    // Moves the drops, drops those that reached the bottom, draws the rest in one draw and lets
    // new ones in.
    void Draw() override;

    int32_t GetDropCount() const { return drop_count_; }
    int32_t GetTargetCount() const { return target_count_; }
    int32_t GetMaxDrops() const { return max_drops_; }
    bool IsStopped() const { return stop_; }
    // A live drop, 0 .. GetDropCount() - 1.
    const RainDrop& GetDrop(int32_t index) const { return drops_[index]; }

    // The rectangle in canvas coordinates; empty after construction.
    RectScope area;

private:
    // Makes a new drop in slot drop_count_ from six random numbers.
    void NewDrop();

    bool stop_ = false;
    int32_t drop_count_ = 0;
    int32_t target_count_ = 0;
    std::unique_ptr<DrawArray> lines_;
    std::unique_ptr<RainDrop[]> drops_;
    int32_t max_drops_ = 0;
    float drop_length_ = 0;
    int32_t speed_spread_ = 0;
    float speed_x_ = 0;
    float speed_y_ = 0;
    Color4f tail_color_;
    Color4f head_color_;
};

}  // namespace qel::GraphicsEffect
