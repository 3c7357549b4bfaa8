/*
 * Keeps an integer position clamped between a minimum and a maximum and draws a skinned slot and
 * thumb in the orientation chosen at construction. The properties route to the setters, so every
 * change passes SetPosition's clamping and OnChange. A press over the bar arms dragging, each move
 * maps the pointer onto the track, and the release disarms it.
 */
#include "engine/gui/TrackBar.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/app/base/ClassFlags.h"
#include "engine/graphics/Texture2D.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/SkinDrawing.h"

namespace qel::gui {
namespace {

// Pixels kept at each end of the track: the slot's end slices are this long, and the pointer and
// the thumb are measured from this far in.
constexpr float kInset = 4;

// A texture whose GL name is 0 counts as no picture, so a skin entry that is not loaded draws
// nothing.
bool HasPicture(const Texture2D* texture) { return texture != nullptr && texture->GetGLName() != 0; }

}  // namespace

TrackBar::TrackBar(float left, float top, float width, float height)
    : GUIObject(left, top, width, height), vertical_(!(width > height)) {
    Position.Bind<&TrackBar::GetPosition, &TrackBar::SetPosition>(this);
    Min.Bind<&TrackBar::GetMin, &TrackBar::SetMin>(this);
    Max.Bind<&TrackBar::GetMax, &TrackBar::SetMax>(this);
    AddClassFlags(kClassSelectable);
    if (vertical_) OnDraw.SetResting(decltype(OnDraw)::Bind<&TrackBar::DrawVertical>(this));
    else OnDraw.SetResting(decltype(OnDraw)::Bind<&TrackBar::DrawHorizontal>(this));
}

TrackBar::~TrackBar() = default;

void TrackBar::SetMin(int32_t value) {
    if (value == min_) return;
    min_ = value;
    if (position_ < value) SetPosition(value);
}

void TrackBar::SetMax(int32_t value) {
    if (value == max_) return;
    max_ = value;
    if (position_ > value) SetPosition(value);
}

void TrackBar::SetPosition(int32_t value) {
    if (value == position_) return;
    position_ = value < min_ ? min_ : value > max_ ? max_ : value;
    if (OnChange) OnChange(this, position_);
}

void TrackBar::Draw() {
    if (OnDraw) OnDraw(this);
}

bool TrackBar::Proc_MouseLeftDown(int, int, uint32_t) {
    if (!IsMouseOver()) return false;
    dragging_ = true;
    return true;
}

bool TrackBar::Proc_MouseLeftUp(int, int, uint32_t) {
    if (!dragging_) return false;
    dragging_ = false;
    return true;
}

bool TrackBar::Proc_MouseMove(int x, int y, uint32_t state) {
    LifeWatch watch(*this);
    GUIObject::Proc_MouseMove(x, y, state);
    // The base handler may have destroyed the bar, and then no member may be read.
    if (!watch.Alive()) return true;
    if (!dragging_) return false;
    const double track = double(vertical_ ? GetHeight() : GetWidth()) - 2 * kInset;
    // A track of 8 pixels or less has no room to slide in.
    if (track <= 0) return true;
    const double along = vertical_ ? double(y) - (double(GetAbsTop()) + kInset)
                                   : double(x) - (double(GetAbsLeft()) + kInset);
    // Ordered so that clamp gets low <= high even when Min is above Max.
    const double low = std::min(min_, max_), high = std::max(min_, max_);
    // Adding 0.5 before truncation rounds: with a width of 108 (track 100), Min 0, Max 10 and the
    // pointer 49 pixels past the inset, 50 / 100 * 10 + 0.5 = 5.5 gives 5.
    const double value = std::clamp((along + 1) / track * (double(max_) - double(min_)) + double(min_) + 0.5, low, high);
    SetPosition(static_cast<int32_t>(value));
    return true;
}

void TrackBar::DrawHorizontal(GUIObject* sender) {
    if (sender != this) return;
    const float w = GetWidth(), h = GetHeight();
    if (Texture2D* slot = GUISkinTable.track_bar_slot; HasPicture(slot)) {
        slot->Use();
        const float along[] = {0, kInset, w - kInset, w};
        const float tex[] = {0, 0.5f, 0.5f, 1};
        DrawSlicedStrip(along, tex, 4, kInset, h - kInset, 0, 1, false, true);
    }
    Texture2D* thumb = GUISkinTable.track_bar;
    // Equal ends would divide by zero below, so no thumb is drawn.
    if (max_ == min_ || !HasPicture(thumb)) return;
    // Width 108, Min 0, Max 10, position 5: 100 / 10 * 5 - 4 = 46.
    const float x = (w - 2 * kInset) / float(max_ - min_) * float(position_ - min_) - kInset;
    thumb->UseDraw(x, -kInset, 1, 1);
}

void TrackBar::DrawVertical(GUIObject* sender) {
    if (sender != this) return;
    const float w = GetWidth(), h = GetHeight();
    if (Texture2D* slot = GUISkinTable.track_bar_slot; HasPicture(slot)) {
        slot->Use();
        const float along[] = {0, kInset, h - kInset, h};
        const float tex[] = {0, 0.5f, 0.5f, 1};
        DrawSlicedStrip(along, tex, 4, kInset, w - kInset, 0, 1, true, false);
    }
    Texture2D* thumb = GUISkinTable.track_bar;
    if (max_ == min_ || !HasPicture(thumb)) return;
    // The thumb turned by a quarter turn.
    const float t = (h - 2 * kInset) / float(max_ - min_) * float(position_ - min_) - kInset;
    const float tw = float(thumb->GetWidth()), th = float(thumb->GetHeight());
    thumb->Use();
    // The quad keeps the picture's own width across and its height along; only the texture
    // coordinates turn.
    glBegin(GL_QUADS);
    glTexCoord2f(1, 0);
    glVertex2f(-kInset, t);
    glTexCoord2f(1, 1);
    glVertex2f(tw - kInset, t);
    glTexCoord2f(0, 1);
    glVertex2f(tw - kInset, t + th);
    glTexCoord2f(0, 0);
    glVertex2f(-kInset, t + th);
    glEnd();
}

}  // namespace qel::gui
