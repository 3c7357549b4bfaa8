/*
 * Keeps a scroll bar's range, page size and position, maps them to a ball on a track, and turns
 * presses and drags into new positions. The constructor binds the properties to the setters. The
 * range setters and SetPosition keep min <= position <= max, and every setter calls UpdateBall,
 * which derives the ball's length, the distance it may travel (max_select_) and its offset.
 * Presses and drags write Position, so every change goes through SetPosition's clamping and
 * OnChange; drawing reads only the derived ball values.
 */
#include "engine/gui/ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/Texture2D.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/SkinDrawing.h"

namespace qel::gui {
namespace {

// Also the thickness SetKind gives the bar.
constexpr float kEnd = 15;  // each end zone
// Length of each rounded cap of the ball, drawn outside ball_length_ at both ends.
constexpr float kCap = 7.5f;

}  // namespace

ScrollBar::ScrollBar(float left, float top, float width, float height, int32_t kind)
    : GUIObject(left, top, width, height), kind_(kind != 0 ? sbkVertical : sbkHorizontal) {
    Kind.Bind<&ScrollBar::GetKind, &ScrollBar::SetKind>(this);
    Max.Bind<&ScrollBar::GetMax, &ScrollBar::SetMax>(this);
    Min.Bind<&ScrollBar::GetMin, &ScrollBar::SetMin>(this);
    PageSize.Bind<&ScrollBar::GetPageSize, &ScrollBar::SetPageSize>(this);
    Position.Bind<&ScrollBar::GetPosition, &ScrollBar::SetPosition>(this);
    if (kind_ == sbkHorizontal) OnDraw.SetResting(decltype(OnDraw)::Bind<&ScrollBar::DrawHorizontal>(this));
    else OnDraw.SetResting(decltype(OnDraw)::Bind<&ScrollBar::DrawVertical>(this));
    UpdateBall();
}

ScrollBar::~ScrollBar() = default;

void ScrollBar::SetKind(int32_t kind) {
    kind_ = kind;
    // Sets the bar's thickness to the end-zone size. A kind that is neither horizontal nor
    // vertical resets OnDraw, and Draw then draws nothing.
    if (kind == sbkHorizontal) {
        OnDraw.SetResting(decltype(OnDraw)::Bind<&ScrollBar::DrawHorizontal>(this));
        Height = kEnd;
    } else if (kind == sbkVertical) {
        OnDraw.SetResting(decltype(OnDraw)::Bind<&ScrollBar::DrawVertical>(this));
        Width = kEnd;
    } else {
        OnDraw.Reset();
    }
    UpdateBall();
}

void ScrollBar::SetMax(int32_t value) {
    // Max is raised to at least min, and the position is pulled in without firing OnChange.
    value = std::max(value, min_value_);
    max_value_ = value;
    if (position_ > value) position_ = value;
    UpdateBall();
}

void ScrollBar::SetMin(int32_t value) {
    value = std::min(value, max_value_);
    min_value_ = value;
    if (position_ < value) position_ = value;
    UpdateBall();
}

void ScrollBar::SetPageSize(int32_t value) {
    page_size_ = std::max(value, 0);
    UpdateBall();
}

void ScrollBar::SetPosition(int32_t value) {
    value = std::clamp(value, min_value_, max_value_);
    // Returns before UpdateBall and OnChange when clamping leaves the position unchanged, so
    // OnChange fires only on a real change.
    if (value == position_) return;
    position_ = value;
    UpdateBall();
    if (OnChange) OnChange(this, position_);
}

float ScrollBar::Length() const { return kind_ == sbkHorizontal ? GetWidth() : GetHeight(); }

int ScrollBar::Along(int x, int y) const {
    return kind_ == sbkHorizontal ? static_cast<int>(float(x) - GetAbsLeft())
                                  : static_cast<int>(float(y) - GetAbsTop());
}

void ScrollBar::UpdateBall() {
    const double range = double(max_value_) - double(min_value_);
    // The track is the bar less 45 pixels: two end zones of 15, plus 15 for the two ball caps of
    // 7.5.
    const double track = double(Length()) - 2 * kEnd - kEnd;
    // With an empty range, the ball fills the track, and max_select_ and ball_offset_ keep their
    // previous values.
    if (range <= 0) {
        ball_length_ = static_cast<int32_t>(track);
        return;
    }
    // Example: a length of 245, a range of 0..99 and a page of 10 give a track of 200 and a ball
    // of 200 x 10 / 99 = 20, so max_select_ is 180; position 50 then gives 50 / 99 x 180 = 90.9,
    // stored as 90. A page larger than range + 1 makes the ball the whole track.
    ball_length_ = range + 1 < double(page_size_) ? static_cast<int32_t>(track)
                                                  : static_cast<int32_t>(track * double(page_size_) / range);
    max_select_ = float(track - double(ball_length_));
    // A ball as long as the track or longer (a page of range + 1, a bar under 45 pixels) has
    // nowhere to go: it stays at the start.
    ball_offset_ = max_select_ > 0
                       ? static_cast<int32_t>((double(position_) - double(min_value_)) / range * double(max_select_))
                       : 0;
}

void ScrollBar::Draw() {
    if (OnDraw) OnDraw(this);
}

bool ScrollBar::Proc_MouseLeftDown(int x, int y, uint32_t) {
    if (!IsMouseOver()) return false;
    // Taking the focus may run handlers that destroy the bar; the watch keeps members from being
    // touched afterwards.
    LifeWatch watch(*this);
    Focus = true;
    if (!watch.Alive()) return true;
    const int p = Along(x, y);
    // Zones in order: the two end zones move by Step, a press before the ball or past its far cap
    // moves by PageStep, and a press on the ball, from ball_offset_ + 15 to about ball_offset_ +
    // ball_length_ + 31, starts a drag.
    if (float(p) < kEnd) Position = position_ - Step;
    else if (float(p) > Length() - kEnd) Position = position_ + Step;
    else if (p < ball_offset_ + 15) Position = position_ - PageStep;
    else if (p > ball_offset_ + ball_length_ + 31) Position = position_ + PageStep;
    else {
        // grip_ keeps where on the ball it was caught, so the ball does not jump to the pointer
        // while dragging.
        grip_ = float(p - ball_offset_);
        dragging_ = true;
    }
    return true;
}

bool ScrollBar::Proc_MouseMove(int x, int y, uint32_t state) {
    if (!dragging_) return GUIObject::Proc_MouseMove(x, y, state);
    // The ball's new offset keeps the grip and stays within 0..max_select_.
    const float offset = std::min(std::max(float(Along(x, y)) - grip_, 0.0f), max_select_);
    if (max_select_ <= 0) {
        ball_offset_ = 0;
        return true;
    }
    ball_offset_ = static_cast<int32_t>(offset);
    // The range is widened by one so the last value gets a share of the track like the others.
    // Example: range 0..9, max_select_ 100: offset 50 gives 10 x 50 / 100 = 5, and offset 100
    // gives 10, which is clamped to 9.
    const double position =
        (double(max_value_) - double(min_value_) + 1) * double(ball_offset_) / double(max_select_) + double(min_value_);
    if (!std::isfinite(position)) {
        LogError(u"ScrollBar::Proc_MouseMove出现异常！\n\nmax_value=%d\nmin_value=%d\nball_offset=%d\nmax_select=%f",
                 max_value_, min_value_, ball_offset_, double(max_select_));
        return true;
    }
    // Clamped before it becomes an int: the far end of the track gives max_value.
    const int32_t target = static_cast<int32_t>(std::clamp(position, double(min_value_), double(max_value_)));
    // Written through the property, so OnChange fires only when the whole-number position changes.
    // UpdateBall then recomputes the offset from the position, which snaps the ball.
    Position = target;
    return true;
}

bool ScrollBar::Proc_MouseLeftUp(int, int, uint32_t) {
    // Only a release that ends a drag is consumed.
    if (!dragging_) return false;
    dragging_ = false;
    return true;
}

void ScrollBar::DrawHorizontal(GUIObject* sender) {
    if (sender == this) DrawBar(false);
}

void ScrollBar::DrawVertical(GUIObject* sender) {
    if (sender == this) DrawBar(true);
}

void ScrollBar::DrawBar(bool vertical) {
    // Both parts use one alpha: theme entry 0 when enabled, entry 4 when disabled, clamped into
    // range on each texture's colour.
    const float alpha = IsEnabled() ? theme[0].a : theme[4].a;
    const float length = vertical ? GetHeight() : GetWidth();
    if (Texture2D* slot = GUISkinTable.scroll_slot; slot != nullptr && slot->GetGLName() != 0) {
        slot->color = Color4f(1, 1, 1, alpha);
        slot->color.Clamp();
        slot->Use();
        // Over the track's two 32-pixel ends, the texture coordinate runs from 0 to 1 and back to
        // 0; the middle holds at 1 and stretches.
        const float along[] = {0, 32, length - 32, length};
        const float tex[] = {0, 1, 1, 0};
        DrawSlicedStrip(along, tex, 4, 0, kEnd, 0, 0.9375f, vertical, true);
    }
    if (Texture2D* ball = GUISkinTable.scroll_ball; ball != nullptr && ball->GetGLName() != 0) {
        ball->color = Color4f(1, 1, 1, alpha);
        ball->color.Clamp();
        ball->Use();
        // The ball starts after the first end zone. Its two caps of kCap surround ball_length_
        // stretched from one texture coordinate, so the ball is drawn ball_length_ + 15 long.
        const float start = float(ball_offset_) + kEnd;
        const float along[] = {start, start + kCap, start + kCap + float(ball_length_),
                               start + 2 * kCap + float(ball_length_)};
        const float tex[] = {0, 0.46875f, 0.46875f, 0.9375f};
        DrawSlicedStrip(along, tex, 4, 0, 16, 0, 1, vertical, true);
    }
}

}  // namespace qel::gui
