#pragma once
// qel::gui::Form: a movable container window with a caption, one of three backgrounds (rounded
// frame, title bar, plain gradient) and a drop shadow that follows its focus. It hands every input
// event to its children first and then reports it to a closure of its own, with mouse positions
// relative to its top-left corner. A modal form takes every input event, wherever the mouse is.
// Main thread only.
#include <cstdint>

#include "engine/app/DrawBinding.h"
#include "engine/app/ObjectControl.h"
#include "engine/core/Color.h"
#include "engine/core/String.h"
#include "engine/graphics/BlendMode.h"

namespace qel::gui {

class MenuItem;

class Form : public ObjectControl {
public:
    using MouseClosure = MethodBinding<void(int x, int y, uint32_t state)>;
    using CodeClosure = MethodBinding<void(int code)>;

    Form(float left, float top, float width, float height, const char16_t* caption);
    // Calls OnDestroy, deletes the popup menu, then the children.
    ~Form() override;

    bool Proc_MouseMove(int x, int y, uint32_t state) override;
    bool Proc_MouseWheel(int x, int y, int delta) override;
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override;
    bool Proc_MouseLeftUp(int x, int y, uint32_t state) override;
    bool Proc_MouseLeftDoubleClick(int x, int y, uint32_t state) override;
    bool Proc_MouseMidDown(int x, int y, uint32_t state) override;
    bool Proc_MouseMidUp(int x, int y, uint32_t state) override;
    bool Proc_MouseMidDoubleClick(int x, int y, uint32_t state) override;
    bool Proc_MouseRightDown(int x, int y, uint32_t state) override;
    bool Proc_MouseRightUp(int x, int y, uint32_t state) override;
    bool Proc_MouseRightDoubleClick(int x, int y, uint32_t state) override;
    bool Proc_JoystickDown(int button) override;
    bool Proc_JoystickPress(int button) override;
    bool Proc_JoystickUp(int button) override;
    bool Proc_KeyDown(int key) override;
    bool Proc_KeyPress(int key) override;
    bool Proc_KeyUp(int key) override;
    bool Proc_Char(char16_t character) override;
    bool Proc_Event(int a, int b) override;
    // The background through OnDraw; the children follow.
    void Draw() override;
    // Rests while its background's drawing rests (DrawBinding) and its children rest.
    bool IsResting(std::vector<ClipRect>* moving) const override {
        return OnDraw.IsResting() && ObjectControl::IsResting(moving);
    }

    // The default OnDraw: the shadow (at a quarter alpha while unfocused) and the style's body.
    void DrawBackground(GUIObject* sender);
    void DrawRounded();
    void DrawTitleBar();
    void DrawGradient();

    const String& GetCaption() const { return caption_; }
    bool IsDragging() const { return dragging_; }

    MouseClosure OnMouseMove;
    MethodBinding<void(int x, int y, int delta)> OnMouseWheel;
    MouseClosure OnMouseLeftDown;
    MouseClosure OnMouseLeftUp;
    MouseClosure OnMouseLeftDoubleClick;
    MouseClosure OnMouseMidDown;
    MouseClosure OnMouseMidUp;
    MouseClosure OnMouseMidDoubleClick;
    MouseClosure OnMouseRightDown;
    MouseClosure OnMouseRightUp;
    MouseClosure OnMouseRightDoubleClick;
    CodeClosure OnJoystickDown;
    CodeClosure OnJoystickPress;
    CodeClosure OnJoystickUp;
    CodeClosure OnKeyDown;
    CodeClosure OnKeyPress;
    CodeClosure OnKeyUp;
    CodeClosure OnChar;
    // OnEvent is the event object's (a, b) closure.

    bool Modal = false;
    // 0 rounded frame, 1 title bar, 2 plain gradient; any other value draws no background.
    int32_t Style = 0;
    bool Shadow = true;
    bool Movable = true;
    Color4f color{1, 1, 1, 0.75f};
    BlendMode blend;
    // Opened by a right press on the form; the form owns it.
    MenuItem* PopupMenu = nullptr;
    DrawBinding<void(GUIObject* sender)> OnDraw;
    MethodBinding<void(GUIObject* sender)> OnMove;
    MethodBinding<void(GUIObject* sender)> OnDestroy;

private:
    void OnJoin(ObjectControl* owner, Object* object);
    int RelativeX(int x) const;
    int RelativeY(int y) const;
    // The children first; then, over the form or while modal, the closure. For the handlers that
    // follow that rule.
    bool MouseEvent(bool children, int x, int y, uint32_t state, const MouseClosure& closure);
    // The children first; then the closure; the result is Modal.
    bool CodeEvent(bool children, int code, const CodeClosure& closure);

    String caption_;
    bool dragging_ = false;
    float drag_x_ = 0;
    float drag_y_ = 0;
};

}  // namespace qel::gui
