#pragma once
// qel::gui::MenuPage: the top-most container that an open menu item puts on the screen, listing
// the item's sub-items below each other and kept within the canvas. It never owns the items it
// lists: closing it, or deleting it any other way, takes them out of it first. A press outside
// the page closes it and goes no further. Main thread only.
#include "engine/app/DrawBinding.h"
#include "engine/app/ObjectControl.h"
#include "engine/core/Color.h"
#include "engine/core/List.h"

namespace qel::gui {

class MenuItem;

class MenuPage : public ObjectControl {
public:
    // Lists the owner's sub-items and places itself at (x, y) on the canvas.
    MenuPage(MenuItem* owner, float x, float y);
    // Takes its listed items out without deleting them and clears its owner's reference.
    ~MenuPage() override;

    bool Proc_MouseMove(int x, int y, uint32_t state) override;
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override;
    // Buttons 1-4, 6 and 7 act as the arrow keys, Enter and Escape.
    bool Proc_JoystickDown(int button) override;
    // Up and Down move the selection; no key clicks an item.
    bool Proc_KeyDown(int key) override;
    // The page's own focus only; the focused item keeps its own.
    void SetFocus(bool focused) override;
    void Draw() override;
    // Rests while its background's drawing rests (DrawBinding) and its children rest.
    bool IsResting(std::vector<ClipRect>* moving) const override {
        return OnDraw.IsResting() && ObjectControl::IsResting(moving);
    }

    // Forgets the owner, takes the items out and asks the container to delete the page later.
    virtual void Close();
    // The default OnDraw: a shadow and the striped body.
    void DrawPage(GUIObject* sender);

    MenuItem* GetOwnerItem() const { return owner_item_; }
    const List<MenuItem*>& GetItems() const { return items_; }

    Color4f color{1, 1, 1, 0.9f};
    DrawBinding<void(GUIObject* sender)> OnDraw;

    // The pointer over the page or over a cascaded page open inside it.
    bool Covers(int x, int y) const;

private:
    void Release();

    List<MenuItem*> items_;
    MenuItem* owner_item_;
    float widest_ = 0;
    float total_height_ = 0;
};

}  // namespace qel::gui
