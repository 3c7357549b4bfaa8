#pragma once
// qel::gui::ScrollBox: a panel whose children form a client area larger than the box, shown
// through the box and scrolled smoothly by two scroll bars of its own (members, not children),
// the wheel, the arrow keys and pad buttons. A child that gains the focus wholly outside the view
// is brought into it. Once a scroll the wheel started has come to rest, the children hear a move
// where the pointer stands, so that the hover is on the child under it and not on the one the
// scroll carried away. Main thread only.
#include "engine/gui/Panel.h"
#include "engine/gui/ScrollBar.h"

namespace qel::gui {

class ScrollBox : public Panel {
public:
    ScrollBox(float left, float top, float width, float height);
    ~ScrollBox() override;

    // Also remembers where the pointer stands.
    bool Proc_MouseMove(int x, int y, uint32_t state) override;
    bool Proc_MouseWheel(int x, int y, int delta) override;
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override;
    bool Proc_MouseLeftUp(int x, int y, uint32_t state) override;
    bool Proc_JoystickDown(int button) override;
    bool Proc_JoystickPress(int button) override;
    bool Proc_KeyDown(int key) override;
    bool Proc_KeyPress(int key) override;
    // The container's update; then, when a scroll the wheel started stands at its target and the
    // pointer is still over the box, the children hear a move where it stands. A key or pad
    // button the box hears meanwhile leaves the hover to the pointer's own moves.
    void Update() override;
    // A child that leaves changes the client area: the layout is redone.
    bool Unlink(Object* object) override;
    // The container's layout, then the scroll ranges from the children's extent.
    void Layout() override;
    void OnObjectFocus(Object* object, bool focused) override;
    void RefreshLayout() override;
    // The background, then the children that overlap the view, shifted by the offset and clipped
    // to the box, then the bars.
    void DrawObject() override;
    // Resting while the view stands at its target and the children rest.
    bool IsResting(std::vector<ClipRect>* moving) const override;

    // Jump there at once.
    virtual void SetOffsetX(float x);
    virtual void SetOffsetY(float y);
    virtual void SetOffset(float x, float y);
    // Moves the targets; the view follows smoothly.
    void ScrollBy(float dx, float dy);
    // One step of the smooth scroll, as every draw runs it.
    void StepScroll();

    float GetOffsetX() const { return current_x_; }
    float GetOffsetY() const { return current_y_; }
    float GetTargetX() const { return target_x_; }
    float GetTargetY() const { return target_y_; }

    ScrollBar horizontal_bar;
    ScrollBar vertical_bar;
    float wheel_step = 32;
    bool show_bars = true;

private:
    void OnHorizontalChange(ScrollBar* bar, int32_t position);
    void OnVerticalChange(ScrollBar* bar, int32_t position);
    // The bars, enabled and visible ones only, horizontal first; then the children.
    template <class Call>
    bool OfferBarsFirst(Call call);
    void PlaceChildren();

    float target_x_ = 0, target_y_ = 0;
    float current_x_ = 0, current_y_ = 0;
    float speed_x_ = 1, speed_y_ = 1;
    float extent_x_, extent_y_;
    // Where the last move the box heard put the pointer (window pixels), once one came.
    int pointer_x_ = 0, pointer_y_ = 0;
    bool pointer_heard_ = false;
    // A wheel scrolled the box and the children have not heard where the pointer stands since.
    bool wheel_scroll_ = false;
};

}  // namespace qel::gui
