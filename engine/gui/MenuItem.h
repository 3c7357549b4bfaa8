#pragma once
// qel::gui::MenuItem: one entry of a popup menu. An item owns its sub-items; opening it puts a
// qel::gui::MenuPage listing them into a container, and an item with sub-items opens its own page
// beside itself when the mouse enters it, so menus cascade. An item with an empty caption is a
// separator. Checking an item of a group unchecks all its siblings. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/app/DrawBinding.h"
#include "engine/app/RadioObject.h"
#include "engine/core/Color.h"
#include "engine/core/ObjectList.h"
#include "engine/core/Property.h"
#include "engine/core/String.h"
#include "engine/gui/ThemeColor.h"

namespace qel {
class ObjectControl;
}

namespace qel::gui {

class MenuPage;

class MenuItem : public RadioObject {
public:
    using ClickHandler = void (*)(void* object, MenuItem* item);

    explicit MenuItem(int group = -1);
    MenuItem(const char16_t* caption, int group);
    // Closes the page, leaves the parent item, then deletes the sub-items.
    ~MenuItem() override;

    void Draw() override;
    // What it draws follows its state and the input alone: it rests.
    bool IsResting(std::vector<ClipRect>*) const override { return OnDraw.IsResting(); }
    bool Proc_MouseWheel(int x, int y, int delta) override;
    // A press over the item checks it (in a group), closes the whole menu and clicks (unless it is
    // a separator).
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override;
    // The other buttons, and key and pad releases, characters and events, stop at an item.
    bool Proc_MouseLeftUp(int x, int y, uint32_t state) override;
    bool Proc_MouseLeftDoubleClick(int x, int y, uint32_t state) override;
    bool Proc_MouseMidDown(int x, int y, uint32_t state) override;
    bool Proc_MouseMidUp(int x, int y, uint32_t state) override;
    bool Proc_MouseMidDoubleClick(int x, int y, uint32_t state) override;
    bool Proc_MouseRightDown(int x, int y, uint32_t state) override;
    bool Proc_MouseRightUp(int x, int y, uint32_t state) override;
    bool Proc_MouseRightDoubleClick(int x, int y, uint32_t state) override;
    bool Proc_JoystickUp(int button) override;
    bool Proc_KeyUp(int key) override;
    bool Proc_Char(char16_t character) override;
    bool Proc_Event(int a, int b) override;
    // Measured through OnMeasure while the stored size is 0.
    float GetWidth() const override;
    float GetHeight() const override;
    void SetChecked(bool checked) override;

    // Closes a page already open, puts a new page at (x, y) on the canvas into parent, focuses it
    // and gives it.
    virtual GUIObject* Open(ObjectControl* parent, float x, float y);
    // Closes the open page, if any, and drops the item's focus.
    virtual void Close();
    // The caption's width in the item's font and the font's height.
    virtual void GetTextSize(float& width, float& height);
    // The caption at (x, y), stopping before a character that would pass width pixels.
    virtual void DrawText(float x, float y, float width, const Color4f& colour);

    // Closes the pages from this item up to the root.
    void CloseChain();
    MenuItem* AddGroupItem(int group, const char16_t* caption);
    MenuItem* AddItem(const char16_t* caption);
    MenuItem* AddGroupCommandItem(int group, const char16_t* caption, ClickHandler handler, void* object);
    MenuItem* AddCommandItem(const char16_t* caption, ClickHandler handler, void* object);

    // The default OnMeasure and OnDraw.
    void Measure(MenuItem* sender, float& width, float& height);
    void DrawItem(MenuItem* sender);
    // The mouse closures: entering focuses the item and opens its sub-items beside it; leaving
    // closes them.
    void OnMouseEnter(GUIObject* sender);
    void OnMouseLeave(GUIObject* sender);

    MenuItem* GetParentItem() const { return parent_item_; }
    MenuPage* GetPage() const { return page_; }
    int32_t GetIndex() const;
    const String& GetCaption() const { return caption_; }
    const ObjectList<MenuItem>& GetSubItems() const { return sub_items_; }
    bool HasSubItems() const { return sub_items_.GetCount() > 0; }

    PropertyString Caption;
    OnlyReadProperty<MenuPage*> Page;
    Property<const int32_t> Index;
    ThemeColor theme;
    DrawBinding<void(MenuItem* sender)> OnDraw;
    MethodBinding<void(MenuItem* sender)> OnClick;
    MethodBinding<void(MenuItem* sender, float& width, float& height)> OnMeasure;
    MethodBinding<void(MenuItem* sender, GUIObject* page)> OnOpen;
    MethodBinding<void(MenuItem* sender, GUIObject* page)> OnClose;

private:
    friend class MenuPage;  // clears the page reference when it closes or goes

    void Setup();
    void UpdateName();

    String caption_;
    MenuItem* parent_item_ = nullptr;
    MenuPage* page_ = nullptr;
    ObjectList<MenuItem> sub_items_;
};

}  // namespace qel::gui
