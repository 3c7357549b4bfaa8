/*
 * Animates rain as a pool of line-segment drops falling through the area rectangle. The
 * constructor sizes both the drop pool and the line buffer for max_drops. Reset seeds a twentieth
 * of them. Each Draw moves the live drops, removes those whose tail passed the bottom, writes and
 * draws the rest, then adds up to a twentieth of the target count. Stop sets the target to 0, so
 * no drops spawn and the rain ends as the live ones fall out.
 */
#include "engine/graphics/Rain.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/graphics/DrawArray.h"
#include "engine/graphics/RenderState.h"

namespace qel::GraphicsEffect {

namespace {

// R() % n with n taken as an unsigned number, as the drops' spread is defined.
int32_t RandomBelow(int32_t n) { return static_cast<int32_t>(GetRandom() % static_cast<uint32_t>(n)); }

}  // namespace

// A negative count becomes 0; the spread is truncated to int, so 2.9 acts as 2.
Rain::Rain(int32_t max_drops, float drop_length, float speed_x, float speed_y, float speed_spread)
    : max_drops_(std::max(max_drops, 0)),
      drop_length_(drop_length),
      speed_spread_(static_cast<int32_t>(speed_spread)),
      speed_x_(speed_x),
      speed_y_(speed_y),
      tail_color_(0.5f, 0.75f, 1.0f, 0.0f),
      head_color_(1.0f, 1.0f, 1.0f, 0.75f) {
    target_count_ = max_drops_;
    // Two vertices per drop, tail then head.
    lines_ = std::make_unique<DrawArray>(GL_STREAM_DRAW, GL_LINES, 2 * max_drops_, 0x6);
    drops_ = std::make_unique<RainDrop[]>(max_drops_);
}

Rain::~Rain() { drop_count_ = 0; }

void Rain::Reset() {
    drop_count_ = 0;
    target_count_ = max_drops_;
    // Example: 400 drops seed 20 at once.
    for (int32_t i = max_drops_ / 20; i > 0; --i) NewDrop();
}

void Rain::Stop(bool flag) {
    target_count_ = 0;
    stop_ = flag;
}

void Rain::NewDrop() {
    RainDrop& drop = drops_[drop_count_];
    int32_t left = static_cast<int32_t>(area.Left);
    int32_t right = static_cast<int32_t>(area.Left + area.Width);
    // A rectangle whose right edge lies left of its left edge still spawns between the two.
    int32_t x = right > left ? left + RandomBelow(right - left + 1) : right + RandomBelow(left - right + 1);
    drop.x = static_cast<float>(x);

    // Drops start staggered above the area: with spread 4, v is 5 and k is 0 to 5 pixels; a
    // negative v gives k from v up to 0.
    int32_t v = static_cast<int32_t>(static_cast<float>(speed_spread_) * 1.25f);
    int32_t k = v > 0 ? RandomBelow(v + 1) : v + RandomBelow(1 - v);
    drop.y = area.Top - drop_length_ - static_cast<float>(k);

    // dx is 0.975 to 1.024 of speed_x; dy below is 0.9 to 1.1 of speed_y plus 0.5 to 1.5 of the
    // spread.
    drop.dx = (static_cast<float>(RandomBelow(50)) * 0.001f + 0.975f) * speed_x_;
    float t = (static_cast<float>(RandomBelow(21)) * 0.01f + 0.9f) * speed_y_;
    drop.dy = (static_cast<float>(RandomBelow(101)) * 0.01f + 0.5f) * static_cast<float>(speed_spread_) + t;
    drop.x2 = drop.x + drop.dx;
    // The head lies 0.5 to 1.5 drop lengths below the tail and moves with it by the same dx and
    // dy.
    drop.y2 = (static_cast<float>(RandomBelow(101)) * 0.01f + 0.5f) * drop_length_ + drop.y;
    ++drop_count_;
}

void Rain::Draw() {
    float bottom = area.Top + area.Height;
    // Backwards, so that the live drop swapped into a freed slot has moved already.
    for (int32_t i = drop_count_ - 1; i >= 0; --i) {
        RainDrop& drop = drops_[i];
        // Only the tail is tested, so a drop is removed once its tail reaches the bottom edge.
        if (bottom <= drop.y) {
            --drop_count_;
            if (i < drop_count_) drop = drops_[drop_count_];
            continue;
        }
        drop.x += drop.dx;
        drop.y += drop.dy;
        drop.x2 += drop.dx;
        drop.y2 += drop.dy;
    }

    lines_->Begin(GL_WRITE_ONLY);
    for (int32_t i = 0; i < drop_count_; ++i) {
        const RainDrop& drop = drops_[i];
        // The tail colour has alpha 0 and the head 0.75, so with the blend below each line fades
        // in from tail to head.
        lines_->color->Write4(&tail_color_.r, 1);
        lines_->vertex->Write(drop.x, drop.y);
        lines_->color->Write4(&head_color_.r, 1);
        lines_->vertex->Write(drop.x2, drop.y2);
    }
    lines_->End();

    // The buffer is written every frame, but state is set and the draw issued only with live
    // drops.
    if (drop_count_ > 0) {
        EnableLineSmooth();
        SetLineWidth(1.0f);
        SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        UnbindAllTextures();
        lines_->Draw(0, 2 * drop_count_);
    }

    if (target_count_ > drop_count_) {
        // At most a twentieth of the target per frame, and never beyond the target.
        for (int32_t n = target_count_ / 20; n > 0 && drop_count_ < target_count_; --n) NewDrop();
    }
}

}  // namespace qel::GraphicsEffect
