// Layout, clipping, drawing order, drawing and centring of the object container.
#include "engine/app/ObjectControl.h"

#include <algorithm>

#include "engine/graphics/RenderState.h"

namespace qel {

namespace {

// Whole pixels, cut toward zero.
float Cut(float value) { return static_cast<float>(static_cast<int32_t>(value)); }

void Scissor(const ClipRect& rect) { SetScissor(rect.left, rect.top, rect.width, rect.height); }

}  // namespace

void ObjectControl::ResetLayout() {
    layout_dirty_ = true;
    ListVisit visit(*this, kGUIList);
    while (Object* object = visit.Next()) {
        if (auto* inner = dynamic_cast<ObjectControl*>(object)) inner->ResetLayout();
    }
}

void ObjectControl::RefreshLayout() {
    if (!layout_dirty_) return;
    Layout();
    UpdateClipRect();
    ListVisit visit(*this, kGUIList);
    while (Object* object = visit.Next()) {
        auto* gui = dynamic_cast<GUIObject*>(object);
        if (gui == nullptr) continue;
        gui->SetParentPosition(abs_left_, abs_top_);
        if (auto* inner = dynamic_cast<ObjectControl*>(gui)) inner->RefreshLayout();
    }
    layout_dirty_ = false;
}

// The aligned objects are visited from the last to the first, so the one aligned last docks
// first, at the outer edge. Docked sizes keep their fractions; the fixed places are cut.
void ObjectControl::Layout() {
    const float width = GetWidth();
    const float height = GetHeight();
    float free_left = 0.0f, free_top = 0.0f, free_width = width, free_height = height;
    GUIObject* client = nullptr;
    auto place = [](GUIObject* object, float left, float top) {
        object->left_ = left;
        object->top_ = top;
    };
    ListVisit visit(*this, kAlignedList);
    while (Object* member = visit.Next()) {
        auto* object = dynamic_cast<GUIObject*>(member);
        if (object == nullptr) continue;
        const float w = object->GetWidth();
        const float h = object->GetHeight();
        const float right = Cut(width - w), bottom = Cut(height - h);
        const float middle_x = Cut((width - w) * 0.5f), middle_y = Cut((height - h) * 0.5f);
        switch (object->align_) {
            case vaTop:
                place(object, free_left, free_top);
                object->width_ = free_width;
                free_top += h;
                free_height -= h;
                break;
            case vaBottom:
                place(object, free_left, free_top + free_height - h);
                object->width_ = free_width;
                free_height -= h;
                break;
            case vaLeft:
                place(object, free_left, free_top);
                object->height_ = free_height;
                free_left += w;
                free_width -= w;
                break;
            case vaRight:
                place(object, free_left + free_width - w, free_top);
                object->height_ = free_height;
                free_width -= w;
                break;
            case vaClient:
                if (client == nullptr) {
                    client = object;
                } else {
                    place(object, 0.0f, 0.0f);
                    object->width_ = width;
                    object->height_ = height;
                }
                break;
            case vaTopLeft: place(object, 0.0f, 0.0f); break;
            case vaTopRight: place(object, right, 0.0f); break;
            case vaBottomLeft: place(object, 0.0f, bottom); break;
            case vaBottomRight: place(object, right, bottom); break;
            case vaTopCenter: place(object, middle_x, 0.0f); break;
            case vaLeftMiddle: place(object, 0.0f, middle_y); break;
            case vaRightMiddle: place(object, right, middle_y); break;
            case vaBottomCenter: place(object, middle_x, bottom); break;
            case vaCenter: place(object, middle_x, middle_y); break;
            default: break;
        }
    }
    if (client != nullptr) {
        place(client, free_left, free_top);
        client->width_ = free_width;
        client->height_ = free_height;
    }
}

void ObjectControl::UpdateClipRect() {
    if (GetOwner() == nullptr) clip_rect_ = ClipRect{0, 0, GetCanvasWidth(), GetCanvasHeight()};
    if (clip_children) {
        children_clip_ = ClipRect{static_cast<int32_t>(abs_left_), static_cast<int32_t>(abs_top_),
                                  static_cast<int32_t>(GetWidth()), static_cast<int32_t>(GetHeight())};
    } else {
        children_clip_ = clip_rect_;
    }
    ListVisit visit(*this, kGUIList);
    while (Object* object = visit.Next()) {
        if (auto* gui = dynamic_cast<GUIObject*>(object)) gui->SetClipRect(children_clip_);
    }
}

bool ObjectControl::IsDrawnOutsideBound(const VisualObject& child) {
    const auto* gui = dynamic_cast<const GUIObject*>(&child);
    ClipRect reach;
    if (gui == nullptr || !gui->GetDrawReach(&reach)) return false;
    const double left = double(gui->GetLeft()) + reach.left, top = double(gui->GetTop()) + reach.top;
    return IsOutsideScissorBound(left, top, left + reach.width, top + reach.height);
}

bool ObjectControl::IsResting(std::vector<ClipRect>* moving) const {
    // The next update deletes, lays out or places children.
    if (layout_dirty_ || delete_queue_.GetCount() != 0) return false;
    const List<Object*>& drawn = *GetClassList(kDrawList);
    for (int32_t i = 0; i < drawn.GetCount(); ++i) {
        const auto* child = dynamic_cast<const GUIObject*>(*drawn.GetItem(i));
        if (child == nullptr || !child->IsResting(moving)) return false;
    }
    return true;
}

// The container's own drawing is clipped to the rectangle its owner gave it, its children to the
// children clip rectangle. Its own Visible is its owner's business.
void ObjectControl::DrawPlaced(bool own, bool children) {
    PushMatrix(GL_MODELVIEW);
    if (left_ != 0.0f || top_ != 0.0f) glTranslatef(left_, top_, 0.0f);
    if (own) {
        Scissor(clip_rect_);
        Draw();
    }
    if (children) {
        ListVisit visit(*this, kDrawList);
        while (Object* object = visit.Next()) {
            auto* visual = dynamic_cast<VisualObject*>(object);
            if (visual == nullptr || IsDrawnOutsideBound(*visual)) continue;
            Scissor(children_clip_);
            visual->DrawObject();
        }
    }
    if (own) {
        Scissor(clip_rect_);
        DrawTop();
    }
    PopMatrix(GL_MODELVIEW);
}

void ObjectControl::MoveToTop(Object* object) {
    List<Object*>& draw = *GetClassList(kDrawList);
    int32_t at = draw.Find(object);
    if (at <= 0) return;
    draw.Delete(at);
    int32_t target = 0;
    if (!IsTopMostObject(object)) {
        // Just behind the top-most group (the last place when all are top-most).
        while (target < draw.GetCount() && IsTopMostObject(*draw.GetItem(target))) ++target;
    }
    draw.Insert(target, object);
}

void ObjectControl::MoveToBottom(Object* object) {
    List<Object*>& draw = *GetClassList(kDrawList);
    int32_t at = draw.Find(object);
    if (at < 0 || at == draw.GetCount() - 1) return;
    draw.Move(at, draw.GetCount() - 1);
}

void ObjectControl::MoveUp(Object* object) {
    List<Object*>& draw = *GetClassList(kDrawList);
    int32_t at = draw.Find(object);
    if (at > 0) draw.Exchange(at, at - 1);
}

void ObjectControl::MoveDown(Object* object) {
    List<Object*>& draw = *GetClassList(kDrawList);
    int32_t at = draw.Find(object);
    if (at >= 0 && at < draw.GetCount() - 1) draw.Exchange(at, at + 1);
}

// The front object is not moved by these two, as callers rely on.
void ObjectControl::MoveBefore(Object* object, Object* other) {
    List<Object*>& draw = *GetClassList(kDrawList);
    int32_t at = draw.Find(object);
    if (at <= 0) return;
    draw.Delete(at);
    draw.Insert(std::max(draw.Find(other), 0), object);
}

void ObjectControl::MoveAfter(Object* object, Object* other) {
    List<Object*>& draw = *GetClassList(kDrawList);
    int32_t at = draw.Find(object);
    if (at <= 0) return;
    draw.Delete(at);
    int32_t place = draw.Find(other);
    draw.Insert(place >= 0 ? place + 1 : 0, object);
}

// -1 centres the object in the container (on whole pixels); any other value is the place of its
// centre. The field is written directly, so that an aligned object moves too.
void ObjectControl::PlaceCentred(GUIObject* object, float at, bool horizontal) const {
    float space = horizontal ? GetWidth() : GetHeight();
    float size = horizontal ? object->GetWidth() : object->GetHeight();
    float value = at == -1.0f ? Cut((space - size) * 0.5f) : at - size * 0.5f;
    (horizontal ? object->left_ : object->top_) = value;
}

void ObjectControl::CenterObjectX(GUIObject* object, float x) {
    if (object == nullptr) return;
    PlaceCentred(object, x, true);
    object->Align = vaNone;
    ResetLayout();  // the object's place on the canvas follows at the next layout
}

void ObjectControl::CenterObjectY(GUIObject* object, float y) {
    if (object == nullptr) return;
    PlaceCentred(object, y, false);
    object->Align = vaNone;
    ResetLayout();
}

void ObjectControl::CenterObject(GUIObject* object, float x, float y) {
    if (object == nullptr) return;
    PlaceCentred(object, x, true);
    PlaceCentred(object, y, false);
    // Marked centred without joining the aligned list: the object keeps this place and ignores
    // later Left and Top settings.
    if (x == -1.0f && y == -1.0f) object->align_ = vaCenter;
    ResetLayout();
}

}  // namespace qel
