#pragma once
// The flow objects of the screen kit, each adding one common part of a screen:
// - KSFlowObject: Esc and the right mouse button end the screen (flow state 4, return); still
//   while its own drawing and its objects rest, drawn again only where its objects move while
//   nothing else does (ScreenRest);
// - KSTitleFlow: a title picture from the local archive at (8, 8);
// - KSFormFlow: a framed back form under the title, named "BackForm".
// The title label and the back form belong to the flow's objects. Main thread only.
#include <cstdint>

#include "engine/app/FlowObject.h"
#include "game/screens/ScreenRest.h"

namespace qel {
class Texture2D;
}

namespace avg {

class KSForm;

class KSFlowObject : public qel::FlowObject {
public:
    KSFlowObject();
    ~KSFlowObject() override;

    // The same as Esc, through the screen's own Proc_KeyDown.
    bool Proc_MouseRightDown(int x, int y, uint32_t state) override;
    // Esc (key 1) closes the innermost list or menu open on the screen, when one is, and
    // otherwise returns to the caller; other keys go to the flow object.
    bool Proc_KeyDown(int key) override;

    bool IsStill() override;
    bool GetChangedAreas(std::vector<qel::ClipRect>* areas) override;
    // The screen's own drawing (Draw and DrawTop) gives the same pixels from frame to frame. The
    // default, false, has the screen drawn every frame: a screen that knows its drawing stands (a
    // background picture) says so, and one whose drawing changes by itself (a darkening that
    // deepens) says when it has stopped.
    virtual bool IsOwnDrawingAtRest() const { return false; }

private:
    ScreenRest rest_;
};

class KSTitleFlow : public KSFlowObject {
public:
    // title: a picture of the local archive, or null for none.
    explicit KSTitleFlow(const char16_t* title);
    ~KSTitleFlow() override;

    // Owned by the title label; null without a title.
    qel::Texture2D* title_texture = nullptr;
};

class KSFormFlow : public KSTitleFlow {
public:
    // A width of -1 is the canvas width - 32, a height of -1 the canvas height - 32 - the title
    // height; other sizes are taken as given. The form sits at (16, title height + 16).
    KSFormFlow(const char16_t* title, int32_t width, int32_t height);
    ~KSFormFlow() override;

    KSForm* back_form = nullptr;
};

}  // namespace avg
