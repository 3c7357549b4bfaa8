#pragma once
// One screen of the program flow: its own object container for its widgets, nineteen input
// closures, a successor and a flow state. A flow object never switches screens itself: it names
// its successor and sets its flow state, and the flow control switches at its next state step.
// Each input event goes to the container first (children first, the focus object first) and then
// to the closure. Main thread only.
#include <vector>

#include "engine/app/EventObject.h"
#include "engine/app/ObjectControl.h"

namespace qel {

class FlowObject : public EventObject {
public:
    enum FlowObjectState : int {
        fosNone = 0,          // nothing to do (a new flow object)
        fosRun = 1,           // running (a caller that got control back)
        fosCall = 2,          // call the successor; the caller is disabled, hidden and stacked
        fosCallOverlay = 3,   // call the successor over the caller, which stays updated and drawn
        fosReturn = 4,        // end and return to the caller
        fosReplace = 5,       // end and hand over to the successor
        fosClearReplace = 6,  // end, delete every stacked caller, hand over to the successor
        fosExit = 7,          // end everything; the main loop stops
    };

    FlowObject();
    // OnDestroy first, then a successor still held is deleted, then the screen's objects.
    ~FlowObject() override;

    // The screen's own; the defaults do nothing and keep the flow object updated and visible.
    void Update() override {}
    void Draw() override {}
    // Draw, the objects (while visible), then DrawTop.
    void DrawObject() override;

    // The move goes to the objects and then, when set, to OnMouseMove, whose result counts.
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
    // Without OnJoystickDown a button nobody took becomes its key for Proc_KeyDown.
    bool Proc_JoystickDown(int button) override;
    bool Proc_JoystickPress(int button) override;
    bool Proc_JoystickUp(int button) override;
    bool Proc_KeyDown(int key) override;
    bool Proc_KeyPress(int key) override;
    bool Proc_KeyUp(int key) override;
    bool Proc_Char(char16_t character) override;
    bool Proc_Event(int a, int b) override;

    // Hands the successor over: gives it and forgets it (null when there is none).
    virtual FlowObject* GetNextObject();
    // Called on a caller when the flow object it called returns, while that one still lives.
    virtual void ObjectReturn(FlowObject* object);
    // Drawn over the screen's objects.
    virtual void DrawTop() {}
    // Update, then the objects' update while they are enabled.
    virtual void UpdateObject();

    // Asked once before each frame is drawn, after the frame's update: true only when the screen
    // is sure that, with no input and no change of screens, everything it draws outside
    // DrawMoving gives the same pixels as in the last frame and will give them in the frames
    // that follow. The frame of the first still answer is still drawn (that update may have made
    // the last change); the frames after it may keep its picture. The default, false, has the
    // screen drawn every frame; a screen answers true only for states it knows at rest.
    virtual bool IsStill() { return false; }
    // Whether the screen has parts that move by themselves, drawn over everything else it draws:
    // they are left out of its drawing while IsDrawingStillLayer holds, and drawn by DrawMoving
    // over that drawing every frame. Asked after IsStill.
    virtual bool HasMovingParts() const { return false; }
    // Draws the moving parts over the still layer, in the screen's own projection.
    virtual void DrawMoving() {}
    // The part of the window (pixels, from the top left) that DrawMoving may draw into while the
    // moving parts stay as they are now; false when the screen cannot tell, and the whole window
    // is then shown again each frame.
    virtual bool GetMovingArea(ClipRect* /*area*/) const { return false; }
    // A screen that is never still but can tell where its drawing changes: true when this frame's
    // drawing differs from the last frame's only inside the areas it adds (window pixels, from the
    // top left); false, the default, when it cannot tell, and the whole frame is drawn. Asked
    // once a frame, after IsStill, of a screen that is not still and has no moving parts; and of a
    // screen with moving parts whose last frame is kept (then of its still layers alone, drawn
    // apart from the moving parts, also in a frame that answered still). A caller drawn under
    // the active screen is asked when it was not still at this or the last IsStill; its areas are
    // drawn again with every screen over them.
    virtual bool GetChangedAreas(std::vector<ClipRect>* /*areas*/) { return false; }
    // Draws this frame inside the areas alone, over the last frame's picture: the whole drawing
    // (DrawObject) once for each area with the scissor bound to it. The areas do not overlap. A
    // screen whose drawing steps something on each time (a count of drawings) overrides this, so
    // that the step is taken once a frame.
    virtual void DrawAreas(const std::vector<ClipRect>& areas);
    // True only when what the screen draws first covers every pixel of the window opaquely, so
    // that nothing drawn before it shows: the screens under it are then neither drawn nor asked
    // for their still answers and changed areas (they are still updated). Asked before each
    // drawing; false, the default, when the screen cannot be sure.
    virtual bool CoversWindow() const { return false; }

    int GetFlowState() const { return flow_state; }

    using MouseClosure = MethodBinding<bool(int x, int y, uint32_t state)>;
    using CodeClosure = MethodBinding<bool(int code)>;
    MouseClosure OnMouseMove;
    MethodBinding<bool(int x, int y, int delta)> OnMouseWheel;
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
    MethodBinding<bool(char16_t character)> OnChar;
    MethodBinding<bool(int a, int b)> OnEvent;

    // The successor, owned until it is handed over.
    FlowObject* next_object = nullptr;
    // One of FlowObjectState; set by the screen or the flow control's setters.
    int flow_state = fosNone;
    // The screen's objects. The container has no owner: it clips to the canvas at (0, 0).
    ObjectControl objects;
    MethodBinding<void(FlowObject* sender)> OnDestroy;
    MethodBinding<void(FlowObject* object)> OnReturn;
    // The flow state, read-only.
    Property<const int> FlowObjectState;
};

}  // namespace qel
