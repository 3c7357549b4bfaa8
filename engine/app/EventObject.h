#pragma once
// A drawn object that receives input through its nineteen input operations and can hold the input
// focus of its container. Every input operation returns true when it took the event, so that the
// container offers it to nobody else; the defaults take nothing. Main thread only.
#include <cstdint>

#include "engine/app/base/VisualObject.h"
#include "engine/core/MethodBinding.h"

namespace qel {

class EventObject : public VisualObject {
public:
    EventObject();
    ~EventObject() override;

    // Mouse operations take canvas coordinates and the mouse-state bits of the event.
    virtual bool Proc_MouseMove(int x, int y, uint32_t state);
    virtual bool Proc_MouseWheel(int x, int y, int delta);
    virtual bool Proc_MouseLeftDown(int x, int y, uint32_t state);
    virtual bool Proc_MouseLeftUp(int x, int y, uint32_t state);
    virtual bool Proc_MouseLeftDoubleClick(int x, int y, uint32_t state);
    virtual bool Proc_MouseMidDown(int x, int y, uint32_t state);
    virtual bool Proc_MouseMidUp(int x, int y, uint32_t state);
    virtual bool Proc_MouseMidDoubleClick(int x, int y, uint32_t state);
    virtual bool Proc_MouseRightDown(int x, int y, uint32_t state);
    virtual bool Proc_MouseRightUp(int x, int y, uint32_t state);
    virtual bool Proc_MouseRightDoubleClick(int x, int y, uint32_t state);
    virtual bool Proc_JoystickDown(int button);
    virtual bool Proc_JoystickPress(int button);
    virtual bool Proc_JoystickUp(int button);
    virtual bool Proc_KeyDown(int key);
    virtual bool Proc_KeyPress(int key);
    virtual bool Proc_KeyUp(int key);
    virtual bool Proc_Char(char16_t character);
    // Calls OnEvent when set and still returns false, so that a container offers the event on.
    virtual bool Proc_Event(int a, int b);
    // A change is stored, told to OnFocus and then to the owner, which makes the object its focus
    // object and focuses itself in turn.
    virtual void SetFocus(bool focused);

    bool IsFocused() const { return focused_; }

    Property<bool> Focus;
    MethodBinding<void(EventObject* sender, bool focused)> OnFocus;
    MethodBinding<void(int a, int b)> OnEvent;

protected:
    // Watches the object across a call that may delete it (a closure may delete its own sender):
    // Alive() turns false when the object goes. Watches nest; each lives on the stack of one call.
    class LifeWatch {
    public:
        explicit LifeWatch(EventObject& object) : object_(&object), next_(object.watches_) { object.watches_ = this; }
        ~LifeWatch();
        LifeWatch(const LifeWatch&) = delete;
        LifeWatch& operator=(const LifeWatch&) = delete;
        bool Alive() const { return object_ != nullptr; }

    private:
        friend class EventObject;
        EventObject* object_;
        LifeWatch* next_;
    };

private:
    friend class ObjectControl;  // clears the focus flag of its children without telling them

    bool focused_ = false;
    LifeWatch* watches_ = nullptr;
};

}  // namespace qel
