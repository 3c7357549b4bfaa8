/*
 * Builds and runs one menu entry: a separator when the caption is empty, otherwise a clickable
 * line that can check, open and close pages. Items form a tree through parent_item_ and
 * sub_items_. Open hands the sub-items to a new MenuPage, which the item reaches through page_ and
 * which clears that reference itself when it closes. Hovering opens cascades, and a left press
 * checks the item, closes the whole chain of pages and then clicks. The item's size comes from
 * OnMeasure whenever the stored size reads as 0.
 */
#include "engine/gui/MenuItem.h"

#include <GL/glew.h>

#include "engine/app/ObjectControl.h"
#include "engine/app/base/ClassFlags.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TileFont.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/MenuPage.h"
#include "engine/gui/SkinDrawing.h"
#include "engine/gui/WidgetText.h"

namespace qel::gui {

MenuItem::MenuItem(int group) : RadioObject(group) {
    Setup();
}

MenuItem::MenuItem(const char16_t* caption, int group) : RadioObject(group) {
    Setup();
    Caption = caption != nullptr ? caption : u"";
}

void MenuItem::Setup() {
    Caption.Bind(&caption_);
    Caption.changed = MethodBinding<void()>::Bind<&MenuItem::UpdateName>(this);
    Page.Bind(&page_);
    Index.Bind<&MenuItem::GetIndex>(this);
    // Runs once here so that an item built without a caption still gets its name.
    UpdateName();
    AddClassFlags(kClassSelectable);
    OnDraw.SetResting(decltype(OnDraw)::Bind<&MenuItem::DrawItem>(this));
    OnMeasure = decltype(OnMeasure)::Bind<&MenuItem::Measure>(this);
    GUIObject::OnMouseEnter = decltype(GUIObject::OnMouseEnter)::Bind<&MenuItem::OnMouseEnter>(this);
    GUIObject::OnMouseLeave = decltype(GUIObject::OnMouseLeave)::Bind<&MenuItem::OnMouseLeave>(this);
    // A zero size makes the first GetWidth or GetHeight measure the item.
    Width = 0;
    Height = 0;
    Focus = false;
}

MenuItem::~MenuItem() {
    Close();
    // Takes itself out of the parent's list so that the parent never reaches a deleted item.
    if (parent_item_ != nullptr) parent_item_->sub_items_.UnlinkObject(this);
    parent_item_ = nullptr;
}

void MenuItem::UpdateName() {
    String object_name(u"MenuItem:");
    object_name.Append(caption_);
    name = object_name;
}

int32_t MenuItem::GetIndex() const {
    return parent_item_ != nullptr ? parent_item_->sub_items_.Find(const_cast<MenuItem*>(this)) : -1;
}

float MenuItem::GetWidth() const {
    // The out values are dropped; only a closure that stores Width and Height, as Measure does,
    // stops the measuring on later reads.
    if (GUIObject::GetWidth() == 0 && OnMeasure) {
        float width = 0, height = 0;
        OnMeasure(const_cast<MenuItem*>(this), width, height);
    }
    return GUIObject::GetWidth();
}

float MenuItem::GetHeight() const {
    if (GUIObject::GetHeight() == 0 && OnMeasure) {
        float width = 0, height = 0;
        OnMeasure(const_cast<MenuItem*>(this), width, height);
    }
    return GUIObject::GetHeight();
}

void MenuItem::Measure(MenuItem* sender, float& width, float& height) {
    if (sender != this) return;
    if (!caption_.IsEmpty()) {
        GetTextSize(width, height);
        // A 40 x 12 caption measures 72 x 16; DrawItem starts the text 16 pixels in and 2 pixels
        // down.
        width += 32;
        height += 4;
    } else {
        width = 0;
        height = 5;
    }
    Width = width;
    Height = height;
}

void MenuItem::GetTextSize(float& width, float& height) {
    width = TextWidth(font, caption_);
    height = float(FontHeight(font));
}

void MenuItem::DrawText(float x, float y, float width, const Color4f& colour) {
    if (font == nullptr || caption_.IsEmpty()) return;
    font->color = colour;
    font->DrawStringLimited(x, y, caption_.GetText(), width);
}

MenuItem* MenuItem::AddGroupItem(int group, const char16_t* caption) {
    auto* item = new MenuItem(caption, group);
    item->parent_item_ = this;
    sub_items_.Add(item);
    return item;
}

MenuItem* MenuItem::AddItem(const char16_t* caption) { return AddGroupItem(-1, caption); }

MenuItem* MenuItem::AddGroupCommandItem(int group, const char16_t* caption, ClickHandler handler, void* object) {
    MenuItem* item = AddGroupItem(group, caption);
    item->OnClick = decltype(OnClick)(handler, object);
    return item;
}

MenuItem* MenuItem::AddCommandItem(const char16_t* caption, ClickHandler handler, void* object) {
    return AddGroupCommandItem(-1, caption, handler, object);
}

void MenuItem::SetChecked(bool checked) {
    // Returning on no change also ends the recursion: unchecking a sibling that is already
    // unchecked does nothing more.
    if (checked == IsChecked()) return;
    if (checked && GetGroup() != -1 && parent_item_ != nullptr) {
        // Every sibling, whatever its group: the menu's choices exclude each other.
        for (int32_t i = 0; i < parent_item_->sub_items_.GetCount(); ++i) {
            MenuItem* sibling = *parent_item_->sub_items_.GetItem(i);
            if (sibling != this && sibling != nullptr) sibling->SetChecked(false);
        }
    }
    RadioObject::SetChecked(checked);
}

GUIObject* MenuItem::Open(ObjectControl* parent, float x, float y) {
    // An item has at most one page: any open page goes first, even when the call then fails for
    // lack of a parent.
    Close();
    if (parent == nullptr) return nullptr;
    auto* page = new MenuPage(this, x, y);
    page_ = page;
    parent->AddObject(page);
    // The page placed itself in canvas coordinates; these lines make them relative to the parent,
    // so canvas 300 under a parent at 100 gives Left 200.
    page->Left = page->GetLeft() - parent->GetAbsLeft();
    page->Top = page->GetTop() - parent->GetAbsTop();
    // Placed on the canvas at once, so that the mouse finds it before the parent's next update.
    page->SetParentPosition(parent->GetAbsLeft(), parent->GetAbsTop());
    page->RefreshLayout();
    page->Focus = true;
    parent->ResetLayout();
    if (OnOpen) OnOpen(this, page);
    return page;
}

void MenuItem::Close() {
    if (page_ != nullptr) {
        // OnClose may close the page itself, so the page is closed here only while page_ still
        // names it; MenuPage's Release clears page_.
        MenuPage* page = page_;
        if (OnClose) OnClose(this, page);
        if (page_ == page) page->Close();
        if (page_ != nullptr) LogInfo(u"MenuItem::Close() bug!!!!!!\n正常情况不可能到达这里！请查证！");
    }
    Focus = false;
}

void MenuItem::CloseChain() {
    // Each level hides its page at once and recurses before closing, so the root's page closes
    // first and every page vanishes in this same call even though deletion is deferred.
    if (page_ != nullptr) page_->Visible = false;
    if (parent_item_ != nullptr) parent_item_->CloseChain();
    Close();
}

void MenuItem::OnMouseEnter(GUIObject*) {
    // Setting Focus may run code that deletes the item, so the watch is checked before anything
    // else is read.
    LifeWatch watch(*this);
    Focus = true;
    // A page opens only for an item with sub-items, no page already open and a container to put
    // the page in.
    if (!watch.Alive() || !HasSubItems() || page_ != nullptr || GetOwner() == nullptr) return;
    ObjectControl* owner = GetOwner();
    const float x = GetAbsLeft() + GetWidth();
    GUIObject* page = Open(owner, x, GetAbsTop());
    // A page that would pass the canvas's right edge flips to the item's left: an item at 600, 150
    // wide, gives x 750, and a 120-wide page would end at 870 on an 800 canvas, so it goes to 480.
    if (page != nullptr && x + page->GetWidth() > float(GetCanvasWidth()))
        page->Left = GetAbsLeft() - page->GetWidth() - owner->GetAbsLeft();
}

void MenuItem::OnMouseLeave(GUIObject*) {
    if (HasSubItems()) Close();
}

void MenuItem::Draw() {
    if (OnDraw) OnDraw(this);
}

bool MenuItem::Proc_MouseWheel(int, int, int) { return true; }

bool MenuItem::Proc_MouseLeftDown(int, int, uint32_t) {
    if (!IsMouseOver()) return false;
    LifeWatch watch(*this);
    // Setting Checked may run handlers that delete the item, hence the watch.
    if (GetGroup() != -1) Checked = true;
    if (!watch.Alive()) return true;
    // The menu closes before OnClick, so the handler runs with no page open; a separator closes
    // the menu but never clicks.
    CloseChain();
    if (watch.Alive() && !caption_.IsEmpty() && OnClick) OnClick(this);
    return true;
}

bool MenuItem::Proc_MouseLeftUp(int, int, uint32_t) { return true; }
bool MenuItem::Proc_MouseLeftDoubleClick(int, int, uint32_t) { return true; }
bool MenuItem::Proc_MouseMidDown(int, int, uint32_t) { return true; }
bool MenuItem::Proc_MouseMidUp(int, int, uint32_t) { return true; }
bool MenuItem::Proc_MouseMidDoubleClick(int, int, uint32_t) { return true; }
bool MenuItem::Proc_MouseRightDown(int, int, uint32_t) { return true; }
bool MenuItem::Proc_MouseRightUp(int, int, uint32_t) { return true; }
bool MenuItem::Proc_MouseRightDoubleClick(int, int, uint32_t) { return true; }
bool MenuItem::Proc_JoystickUp(int) { return true; }
bool MenuItem::Proc_KeyUp(int) { return true; }
bool MenuItem::Proc_Char(char16_t) { return true; }
bool MenuItem::Proc_Event(int, int) { return true; }

void MenuItem::DrawItem(MenuItem* sender) {
    if (sender != this) return;
    const float w = GetWidth(), h = GetHeight();
    if (caption_.IsEmpty()) {
        UnbindAllTextures();
        SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        DisableLineSmooth();
        DisableLineStipple();
        SetLineWidth(1);
        glColor4f(0.5f, 0.5f, 0.5f, 0.382f);
        glBegin(GL_LINES);
        glVertex2f(0, 3);
        glVertex2f(w, 3);
        glEnd();
        return;
    }
    Color4f text = theme[7];
    if (IsMouseOver()) {
        UnbindAllTextures();
        SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const Color4f& bar = theme[5];
        glColor4f(bar.r, bar.g, bar.b, bar.a);
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(w, 0);
        glVertex2f(w, h);
        glVertex2f(0, h);
        glEnd();
        text = theme[9];
    }
    if (!IsEnabled()) text.a *= 0.25f;
    DrawText(16, 2, w - 16, text);
    if (HasSubItems()) DrawSkinPicture(GUISkinTable.right_arrow, w - 24, (h - 16) * 0.5f, 1, text);
    Texture2D* mark = GUISkinTable.check_true;
    if (IsChecked() && mark != nullptr) {
        const float tw = float(mark->GetWidth()), th = float(mark->GetHeight());
        // The mark is drawn at half scale; a 16 x 16 mark on an item 16 high covers x 4 to 12 and
        // y 4 to 12.
        DrawSkinPicture(mark, 12 - tw * 0.5f, (h - th * 0.5f) * 0.5f, 0.5f, text);
    }
}

}  // namespace qel::gui
