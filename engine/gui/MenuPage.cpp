/*
 * Lays out and runs the page that an opened menu item shows. The constructor measures each of the
 * owner's sub-items, stacks them as children and clamps the page to the canvas. Release gives back
 * those borrowed items and clears the owner's page_ link, and both Close and the destructor go
 * through it. Input handling keeps the menu modal: a press outside closes it, and Covers counts
 * cascaded pages opened inside this one as part of it.
 */
#include "engine/gui/MenuPage.h"

#include <algorithm>

#include "engine/app/InputCodes.h"
#include "engine/graphics/RenderState.h"
#include "engine/gui/MenuItem.h"
#include "engine/gui/SkinDrawing.h"

namespace qel::gui {
namespace {

// Kept within [0, canvas - size]; a page larger than the canvas is cut to it.
void Place(float& at, float& size, float canvas) {
    // On an 800 canvas, a page at 750 with size 120 moves to 680; a page of size 900 gets position
    // 0 and size 800.
    if (at + size > canvas) at = canvas - size;
    if (at < 0) at = 0;
    if (size > canvas) size = canvas;
}

// The pointer over the object's rectangle on the canvas, as the hover test counts it.
bool Hits(const GUIObject& object, int x, int y) {
    // The differences truncate toward zero, so a pointer less than a pixel left of or above the
    // object still hits.
    const int dx = static_cast<int>(float(x) - object.GetAbsLeft());
    const int dy = static_cast<int>(float(y) - object.GetAbsTop());
    return dx >= 0 && float(dx) < object.GetWidth() && dy >= 0 && float(dy) < object.GetHeight();
}

}  // namespace

MenuPage::MenuPage(MenuItem* owner, float x, float y) : owner_item_(owner) {
    String object_name(u"MenuPage:");
    if (owner != nullptr) object_name.Append(owner->GetCaption());
    name = object_name;
    TopMost = true;
    OnDraw.SetResting(decltype(OnDraw)::Bind<&MenuPage::DrawPage>(this));
    float top = 4;
    bool any_sub = false;
    const int32_t count = owner != nullptr ? owner->GetSubItems().GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        MenuItem* item = *owner->GetSubItems().GetItem(i);
        float measured_width = 0, measured_height = 0;
        // The item is measured first so that the width and height read next are filled in.
        if (item->OnMeasure) item->OnMeasure(item, measured_width, measured_height);
        any_sub = any_sub || item->HasSubItems();
        widest_ = std::max(widest_, item->GetWidth());
        total_height_ += item->GetHeight();
        items_.Add(item);
        AddObject(item);
        item->Left = 0;
        item->Top = top;
        // Each next top is truncated to whole pixels: items 16.5 high get tops 4, 20 and 36.
        top = float(static_cast<int32_t>(top + item->GetHeight()));
        item->Focus = false;
    }
    // The page adds 16 pixels of width when any item shows a sub-menu arrow, and 4 pixels above
    // and below the items.
    float width = widest_ + (any_sub ? 16 : 0);
    Place(x, width, float(GetCanvasWidth()));
    float height = total_height_ + 8;
    Place(y, height, float(GetCanvasHeight()));
    Width = width;
    Height = height;
    // Every item is widened to the page so that hover bars and arrows reach its right edge.
    for (int32_t i = items_.GetCount() - 1; i >= 0; --i) (*items_.GetItem(i))->Width = width;
    Left = x;
    Top = y;
}

MenuPage::~MenuPage() {
    // The items belong to their parent item: the container part must not delete them.
    Release();
}

void MenuPage::Release() {
    // The owner may already hold a newer page, so its reference is cleared only while it names
    // this one.
    if (owner_item_ != nullptr && owner_item_->page_ == this) owner_item_->page_ = nullptr;
    owner_item_ = nullptr;
    for (int32_t i = items_.GetCount() - 1; i >= 0; --i) UnlinkObject(*items_.GetItem(i));
    items_.Clear();
}

void MenuPage::Close() {
    Release();
    // Deletion is left to the container, so the page still exists for the rest of the call that
    // closed it.
    DeleteLater();
}

bool MenuPage::Proc_MouseMove(int x, int y, uint32_t state) {
    LifeWatch watch(*this);
    // When a child's handling deleted the page, the move still counts as taken.
    if (ObjectControl::Proc_MouseMove(x, y, state) || !watch.Alive()) return true;
    return IsMouseOver();
}

bool MenuPage::Covers(int x, int y) const {
    if (Hits(*this, x, y)) return true;
    const List<Object*>& children = *GetClassList(kContainerList);
    for (int32_t i = 0; i < children.GetCount(); ++i) {
        const auto* cascade = dynamic_cast<const MenuPage*>(*children.GetItem(i));
        if (cascade != nullptr && cascade->IsVisible() && cascade->Covers(x, y)) return true;
    }
    return false;
}

bool MenuPage::Proc_MouseLeftDown(int x, int y, uint32_t state) {
    if (Covers(x, y)) {
        ObjectControl::Proc_MouseLeftDown(x, y, state);
    } else if (owner_item_ != nullptr) {
        // A press outside closes the page through its owner, so OnClose runs; the press is taken
        // either way.
        owner_item_->Close();
    }
    return true;
}

bool MenuPage::Proc_JoystickDown(int button) {
    switch (button) {
        case 1: return Proc_KeyDown(KeyUp);
        case 2: return Proc_KeyDown(KeyDown);
        case 3: return Proc_KeyDown(KeyLeft);
        case 4: return Proc_KeyDown(KeyRight);
        case 6: return Proc_KeyDown(KeyEnter);
        case 7: return Proc_KeyDown(KeyEscape);
        default: return ObjectControl::Proc_JoystickDown(button);
    }
}

bool MenuPage::Proc_KeyDown(int key) {
    if (key == KeyUp) {
        SelectPrev();
        return true;
    }
    if (key == KeyDown) {
        SelectNext();
        return true;
    }
    return ObjectControl::Proc_KeyDown(key);
}

void MenuPage::SetFocus(bool focused) {
    if (focused == IsFocused()) return;
    EventObject::SetFocus(focused);
}

void MenuPage::Draw() {
    if (OnDraw) OnDraw(this);
}

void MenuPage::DrawPage(GUIObject* sender) {
    if (sender != this) return;
    DrawRectangleShadow(0, 0, GetWidth(), GetHeight(), color);
    DrawStripeRect(0, 0, GetWidth(), GetHeight(), color);
}

}  // namespace qel::gui
