/*
 * Keeps a scrolled view over the box's children. Each bar's position, reported through OnChange,
 * becomes a target offset, and every draw moves the current offset one Approach step toward it,
 * shifting the children by that offset and skipping those outside the view. Layout measures the
 * children's extent to set each bar's range and page size, and hides a bar when there is nothing
 * to scroll on its axis; a range that shrinks pulls the targets back. The wheel, keys, pad buttons
 * and focus changes move the offsets through the bars, so the bars' clamping bounds every scroll.
 * Update re-sends the pointer's last move to the children once a wheel scroll has stopped.
 */
#include "engine/gui/ScrollBox.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "engine/app/InputCodes.h"
#include "engine/app/base/ClassFlags.h"
#include "engine/graphics/RenderState.h"

namespace qel::gui {
namespace {

// Thickness of either bar in pixels. The bars run along the bottom and right edges and leave a
// kBar square at the corner between them.
constexpr float kBar = 15;

// One axis of the smooth scroll: ten percent faster per frame while the distance exceeds the
// speed, ten percent slower near the target, at least a pixel per frame, ending on the target.
void Approach(float target, float& current, float& speed) {
    // Only one branch can act per call, because the first one ends at or above the target.
    // Example: current 0, target 100, speed 1: the distance 100 exceeds the speed, giving speed
    // 1.1 and current 1.1. Near the end, distance 3 with speed 5 gives speed 4.5; the step
    // overshoots and current snaps to 100.
    if (target < current) {
        speed = current - target > speed ? speed * 1.1f : speed * 0.9f;
        // The floor of one pixel keeps a slowing scroll from creeping ever closer without
        // arriving.
        speed = std::max(speed, 1.0f);
        current -= speed;
        if (current < target) current = target;
    }
    if (target > current) {
        speed = target - current > speed ? speed * 1.1f : speed * 0.9f;
        speed = std::max(speed, 1.0f);
        current += speed;
        if (current > target) current = target;
    }
}

// The new target that brings [start, start + size) into a view of view_size at offset, or the
// old one when any of it is visible.
float IntoView(float start, float size, float offset, float view_size, float target) {
    // offset is where the view stands now, not the target. Example: start 300, size 40, offset 0,
    // view 200: the child begins past the view, so the target becomes 140 and its bottom edge
    // lands on the view's bottom edge.
    if (view_size <= start - offset) return start + size - view_size;
    if (start + size - offset <= 0) return start;
    return target;
}

}  // namespace

// Each bar is shortened by kBar so the two meet at the corner without overlapping. The extents
// start at the box's size until Layout measures the children.
ScrollBox::ScrollBox(float left, float top, float width, float height)
    : Panel(left, top, width, height, 2),
      horizontal_bar(0, height - kBar, width - kBar, kBar, sbkHorizontal),
      vertical_bar(width - kBar, 0, kBar, height - kBar, sbkVertical),
      extent_x_(width),
      extent_y_(height) {
    // Steps of 8 pixels and pages of 64 replace the bar defaults of 1 and 10. The keys and pad
    // buttons below also scroll by PageStep.
    for (ScrollBar* bar : {&horizontal_bar, &vertical_bar}) {
        bar->Step = 8;
        bar->PageStep = 64;
    }
    // Bound to this box, so a change in a bar's position becomes the target on its axis.
    horizontal_bar.OnChange = decltype(horizontal_bar.OnChange)::Bind<&ScrollBox::OnHorizontalChange>(this);
    vertical_bar.OnChange = decltype(vertical_bar.OnChange)::Bind<&ScrollBox::OnVerticalChange>(this);
    AddClassFlags(kClassSelectable);
    clip_children = true;
}

ScrollBox::~ScrollBox() = default;

// Only the target moves here; StepScroll in each draw carries the view there.
void ScrollBox::OnHorizontalChange(ScrollBar*, int32_t position) { target_x_ = float(position); }
void ScrollBox::OnVerticalChange(ScrollBar*, int32_t position) { target_y_ = float(position); }

void ScrollBox::SetOffsetX(float x) {
    // The bar clamps the value and, if its position changed, OnChange sets the target. Setting
    // current_x_ directly makes the view stand there at once, without the smooth approach.
    horizontal_bar.Position = static_cast<int32_t>(x);
    current_x_ = x;
}

void ScrollBox::SetOffsetY(float y) {
    vertical_bar.Position = static_cast<int32_t>(y);
    current_y_ = y;
}

void ScrollBox::SetOffset(float x, float y) {
    SetOffsetX(x);
    SetOffsetY(y);
}

void ScrollBox::ScrollBy(float dx, float dy) {
    // Counted from the targets, not the current offsets, so presses made while the view is still
    // moving add up. Example: target_y_ 100 and dy 64 ask for 164, which the bar clamps to its
    // Max.
    horizontal_bar.Position = static_cast<int32_t>(target_x_ + dx);
    vertical_bar.Position = static_cast<int32_t>(target_y_ + dy);
}

void ScrollBox::StepScroll() {
    Approach(target_x_, current_x_, speed_x_);
    Approach(target_y_, current_y_, speed_y_);
}

bool ScrollBox::Unlink(Object* object) {
    // There is nothing to redo when the panel did not hold the object.
    if (!Panel::Unlink(object)) return false;
    ResetLayout();
    return true;
}

void ScrollBox::Layout() {
    ObjectControl::Layout();
    const float width = GetWidth(), height = GetHeight();
    // Every layout measures from the box itself, so content that shrank gives a smaller range.
    extent_x_ = width;
    extent_y_ = height;
    const List<Object*>& children = *GetClassList(kGUIList);
    for (int32_t i = 0; i < children.GetCount(); ++i) {
        const auto* child = dynamic_cast<const GUIObject*>(*children.GetItem(i));
        if (child == nullptr) continue;
        extent_x_ = std::max(extent_x_, child->GetRight());
        extent_y_ = std::max(extent_y_, child->GetBottom());
    }
    // Computed before the extents turn into ranges. Example: height 200 and children reaching 600
    // give 200 / 601 * 400, about 133. With no overflow, extent_y_ - height is 0, so the page size
    // is 0.
    vertical_bar.PageSize = static_cast<int32_t>(height / (extent_y_ + 1) * (extent_y_ - height));
    horizontal_bar.PageSize = static_cast<int32_t>(width / (extent_x_ + 1) * (extent_x_ - width));
    // From here on the extents are scroll ranges (400 in the example). They are never negative,
    // since they started at the box's size.
    extent_x_ -= width;
    extent_y_ -= height;
    horizontal_bar.Max = static_cast<int32_t>(extent_x_);
    vertical_bar.Max = static_cast<int32_t>(extent_y_);
    const bool show_vertical = extent_y_ > 0, show_horizontal = extent_x_ > 0;
    vertical_bar.Visible = show_vertical;
    horizontal_bar.Visible = show_horizontal;
    // A shown vertical bar covers the rightmost kBar pixels, so the horizontal range grows by kBar
    // to reach content under it, and the vertical bar stops short of the horizontal one. The next
    // block does the same on the other axis.
    if (show_vertical) {
        vertical_bar.Height = height - (show_horizontal ? kBar : 0);
        horizontal_bar.Max = horizontal_bar.GetMax() + static_cast<int32_t>(kBar);
    }
    if (show_horizontal) {
        horizontal_bar.Width = width - (show_vertical ? kBar : 0);
        vertical_bar.Max = vertical_bar.GetMax() + static_cast<int32_t>(kBar);
    }
    // A smaller range pulls the bars back without telling them; the view follows the bars.
    target_x_ = std::min(target_x_, float(horizontal_bar.GetPosition()));
    target_y_ = std::min(target_y_, float(vertical_bar.GetPosition()));
}

void ScrollBox::PlaceChildren() {
    // Children are placed at the box's absolute position less the current offset, so their
    // absolute positions match where the draw shows them.
    const float x = GetAbsLeft() - current_x_, y = GetAbsTop() - current_y_;
    const List<Object*>& children = *GetClassList(kGUIList);
    // The loop walks a copy of the list, and IsMember skips any object no longer in the box by the
    // time it is reached.
    std::vector<Object*> list(children.GetData(), children.GetData() + children.GetCount());
    for (Object* object : list) {
        auto* child = dynamic_cast<GUIObject*>(object);
        if (child == nullptr || !IsMember(child)) continue;
        child->SetParentPosition(x, y);
        if (auto* inner = dynamic_cast<ObjectControl*>(child)) {
            inner->ResetLayout();
            inner->RefreshLayout();
        }
    }
    // The bars are placed without the offset, so they stay fixed on the box's edges.
    for (ScrollBar* bar : {&horizontal_bar, &vertical_bar}) bar->SetParentPosition(GetAbsLeft(), GetAbsTop());
}

void ScrollBox::RefreshLayout() {
    // A clean layout also skips placing the children.
    if (!IsLayoutDirty()) return;
    ObjectControl::RefreshLayout();  // Layout, clip rectangles, children, mark cleared
    PlaceChildren();
}

void ScrollBox::OnObjectFocus(Object* object, bool focused) {
    ObjectControl::OnObjectFocus(object, focused);
    auto* child = dynamic_cast<GUIObject*>(object);
    // A lost focus, a non-GUI object, or one this box does not hold leaves the scroll as it is.
    if (child == nullptr || !focused || !IsMember(child)) return;
    target_x_ = IntoView(child->GetLeft(), child->GetWidth(), current_x_, GetWidth(), target_x_);
    target_y_ = IntoView(child->GetTop(), child->GetHeight(), current_y_, GetHeight(), target_y_);
    // Assigning the positions clamps the targets to the ranges Layout set. Reading them back also
    // covers a position that did not change: there OnChange stays silent, and the raw IntoView
    // value would otherwise remain.
    horizontal_bar.Position = static_cast<int32_t>(target_x_);
    vertical_bar.Position = static_cast<int32_t>(target_y_);
    // The bars hold the reachable offsets.
    target_x_ = float(horizontal_bar.GetPosition());
    target_y_ = float(vertical_bar.GetPosition());
    // The approach starts from the slowest speed, so moving to a focused child eases in rather
    // than keeping a speed left from an earlier scroll.
    speed_x_ = 1;
    speed_y_ = 1;
}

void ScrollBox::DrawObject() {
    // The box's left and top are taken in the parent's drawing space. The scissor starts as the
    // box's own clip rectangle and is restored to it at the end.
    PushMatrix(GL_MODELVIEW);
    glTranslatef(GetLeft(), GetTop(), 0);
    const ClipRect& own = GetClipRect();
    SetScissor(own.left, own.top, own.width, own.height);
    Draw();
    // One smooth-scroll step per drawn frame, taken before the children are shifted, so each frame
    // shows the updated offset.
    StepScroll();
    glTranslatef(-current_x_, -current_y_, 0);
    // The view is the box where it stands now. A box laid out before its container placed it
    // (its rows were added and measured first) would otherwise clip where it stood then.
    const ClipRect& view = GetChildrenClipRect();
    if (view.left != static_cast<int32_t>(GetAbsLeft()) || view.top != static_cast<int32_t>(GetAbsTop()) ||
        view.width != static_cast<int32_t>(GetWidth()) || view.height != static_cast<int32_t>(GetHeight()))
        UpdateClipRect();
    SetScissor(view.left, view.top, view.width, view.height);
    const float x = GetAbsLeft() - current_x_, y = GetAbsTop() - current_y_;
    const float width = GetWidth(), height = GetHeight();
    auto draw = [&](Object* object) {
        auto* visual = dynamic_cast<VisualObject*>(object);
        if (visual == nullptr) return;
        // A GUI child is placed for this frame's offset and skipped when it lies wholly outside
        // the view, by the same test IntoView uses. Other visual objects face only
        // IsDrawnOutsideBound.
        if (auto* child = dynamic_cast<GUIObject*>(object)) {
            child->SetParentPosition(x, y);
            if (width <= child->GetLeft() - current_x_ || child->GetRight() - current_x_ <= 0 ||
                height <= child->GetTop() - current_y_ || child->GetBottom() - current_y_ <= 0)
                return;
        }
        if (IsDrawnOutsideBound(*visual)) return;
        visual->DrawObject();
    };
    const List<Object*>& drawn = *GetClassList(kDrawList);
    std::vector<Object*> order(drawn.GetData(), drawn.GetData() + drawn.GetCount());
    // The draw list is walked from its end, and the focused object is drawn once more at the end,
    // above its siblings.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (IsMember(*it)) draw(*it);
    }
    if (Object* focus = GetFocusObject(); focus != nullptr && IsMember(focus)) draw(focus);
    if (show_bars) {
        // Undoing the offset keeps the bars on the box's edges whatever the scroll, still inside
        // the view's scissor.
        glTranslatef(current_x_, current_y_, 0);
        for (ScrollBar* bar : {&horizontal_bar, &vertical_bar}) {
            if (!bar->IsVisible()) continue;
            bar->SetParentPosition(GetAbsLeft(), GetAbsTop());
            bar->DrawObject();
        }
    }
    SetScissor(own.left, own.top, own.width, own.height);
    PopMatrix(GL_MODELVIEW);
}

bool ScrollBox::IsResting(std::vector<ClipRect>* moving) const {
    // A view still easing toward its target is not resting, whatever the children do.
    return current_x_ == target_x_ && current_y_ == target_y_ && Panel::IsResting(moving);
}

template <class Call>
bool ScrollBox::OfferBarsFirst(Call call) {
    for (ScrollBar* bar : {&horizontal_bar, &vertical_bar}) {
        if (bar->IsEnabled() && bar->IsVisible() && call(*bar)) return true;
    }
    return false;
}

bool ScrollBox::Proc_MouseMove(int x, int y, uint32_t state) {
    // Stored before anything else, so Update can replay the move even when a bar or child takes
    // it.
    pointer_x_ = x;
    pointer_y_ = y;
    pointer_heard_ = true;
    // The handlers below may end the box's life; after that, only the return value is used.
    LifeWatch watch(*this);
    // The box's own hover first: a bar or child that takes the move would leave it behind.
    const bool hover = GUIObject::Proc_MouseMove(x, y, state);
    if (!watch.Alive()) return true;
    // A disabled box keeps its own hover but passes the move to neither the bars nor the children.
    if (!IsEnabled()) return hover;
    if (OfferBarsFirst([&](ScrollBar& bar) { return bar.Proc_MouseMove(x, y, state); })) return true;
    return ObjectControl::Proc_MouseMove(x, y, state) || hover;
}

bool ScrollBox::Proc_MouseWheel(int x, int y, int delta) {
    if (!IsEnabled() || !IsMouseOver()) return false;
    // A negative delta scrolls down, and only its sign counts. Example: position 100 and
    // wheel_step 32 with a negative delta ask for 132, which the bar clamps.
    const int32_t step = static_cast<int32_t>(wheel_step);
    if (delta < 0) vertical_bar.Position = vertical_bar.GetPosition() + step;
    else if (delta > 0) vertical_bar.Position = vertical_bar.GetPosition() - step;
    wheel_scroll_ = true;
    (void)x;
    (void)y;
    return true;
}

void ScrollBox::Update() {
    Panel::Update();
    // The view moves in the drawing: the hover is brought up to date once it stands, at the place
    // it is drawn at, so that the rows it passes on the way take no hover of their own.
    if (!wheel_scroll_ || current_x_ != target_x_ || current_y_ != target_y_) return;
    // Cleared before the pointer checks, so a scroll that ends with the pointer elsewhere is never
    // replayed later.
    wheel_scroll_ = false;
    if (!pointer_heard_ || !IsEnabled() || !IsMouseOver()) return;
    // Children are first moved to the resting offset, then hear the stored pointer with no button
    // state. The box's own hover and the bars are left out.
    PlaceChildren();
    ObjectControl::Proc_MouseMove(pointer_x_, pointer_y_, 0);
}

bool ScrollBox::Proc_MouseLeftDown(int x, int y, uint32_t state) {
    // A disabled box reports a press over it as taken and passes it to neither the bars nor the
    // children.
    if (!IsEnabled()) return IsMouseOver();
    if (!IsMouseOver()) return false;
    if (OfferBarsFirst([&](ScrollBar& bar) { return bar.Proc_MouseLeftDown(x, y, state); })) return true;
    return ObjectControl::Proc_MouseLeftDown(x, y, state);
}

bool ScrollBox::Proc_MouseLeftUp(int x, int y, uint32_t state) {
    if (!IsEnabled()) return IsMouseOver();
    if (!IsMouseOver()) return false;
    if (OfferBarsFirst([&](ScrollBar& bar) { return bar.Proc_MouseLeftUp(x, y, state); })) return true;
    return ObjectControl::Proc_MouseLeftUp(x, y, state);
}

bool ScrollBox::Proc_JoystickDown(int button) {
    // A key or pad button ends the wheel's claim on the hover (see Update).
    wheel_scroll_ = false;
    LifeWatch watch(*this);
    // Children come first. If their handler ended the box, the button is reported as taken without
    // touching any member.
    if (ObjectControl::Proc_JoystickDown(button) || !watch.Alive()) return true;
    const float page_y = float(vertical_bar.PageStep), page_x = float(horizontal_bar.PageStep);
    switch (button) {
        // Buttons 1 to 4 scroll up, down, left and right by a page (64 pixels as the constructor
        // sets it); other buttons are left unhandled.
        case 1: ScrollBy(0, -page_y); return true;
        case 2: ScrollBy(0, page_y); return true;
        case 3: ScrollBy(-page_x, 0); return true;
        case 4: ScrollBy(page_x, 0); return true;
        default: return false;
    }
}

bool ScrollBox::Proc_KeyDown(int key) {
    wheel_scroll_ = false;
    LifeWatch watch(*this);
    if (ObjectControl::Proc_KeyDown(key) || !watch.Alive()) return true;
    const float page_y = float(vertical_bar.PageStep), page_x = float(horizontal_bar.PageStep);
    switch (key) {
        case KeyUp: ScrollBy(0, -page_y); return true;
        case KeyDown: ScrollBy(0, page_y); return true;
        case KeyLeft: ScrollBy(-page_x, 0); return true;
        case KeyRight: ScrollBy(page_x, 0); return true;
        default: return false;
    }
}

bool ScrollBox::Proc_JoystickPress(int button) {
    wheel_scroll_ = false;
    LifeWatch watch(*this);
    if (ObjectControl::Proc_JoystickPress(button) || !watch.Alive()) return true;
    // When no child takes the press, it scrolls as a down would, but the press is still reported
    // as not taken.
    Proc_JoystickDown(button);
    return false;
}

bool ScrollBox::Proc_KeyPress(int key) {
    wheel_scroll_ = false;
    LifeWatch watch(*this);
    if (ObjectControl::Proc_KeyPress(key) || !watch.Alive()) return true;
    // The children hear the press, and through Proc_KeyDown the down as well, before the arrows
    // scroll.
    return Proc_KeyDown(key);
}

}  // namespace qel::gui
