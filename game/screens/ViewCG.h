#pragma once
// ViewCG: one event picture full screen, warped into four corners that the player drags with the
// left button, zooms or turns with the wheel (about the canvas centre) and scales, turns and
// flips from the context menu of the right button. A picture that cannot be loaded leaves the
// screen black. Main thread only, with the OpenGL context current.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/app/FlowObject.h"
#include "engine/core/Geometry.h"
#include "game/story/PictureBuffer.h"

namespace qel::gui {
class MenuItem;
}

namespace avg {

class ViewCG : public qel::FlowObject {
public:
    // The corners' order: top-left, top-right, bottom-right, bottom-left.
    enum Corner { kTopLeft, kTopRight, kBottomRight, kBottomLeft };

    // The picture from the picture cache, held for the screen's life, not marked seen.
    explicit ViewCG(const char16_t* picture_name);
    ~ViewCG() override;

    // Black, then the picture through the corners.
    void Draw() override;
    // A screenshot that a key asked for is written here, over the whole drawn frame.
    void DrawTop() override;

    // The picture at s times its size centred on the canvas; this undoes every turn, flip and drag.
    void SetScale(double s);
    // The longer side fitted into the canvas when it is larger; else the size it has.
    void FitToScreen();
    // Every corner scaled by f about the canvas centre.
    void Zoom(double f);
    // Every corner turned about the canvas centre.
    void Rotate(double degrees);
    // The menu's quarter and half turns: Rotate, and a picture that was wholly on the canvas
    // before the turn and no longer is afterwards is centred and shrunk until it is again.
    void TurnKeepingInView(double degrees);
    // The flips swap corners: left with right, top with bottom, and the two diagonals.
    void FlipLR();
    void FlipUD();
    void FlipLRUD();
    void FlipUDLR();

    // The input closures.
    bool HandleKeyDown(int key);
    bool HandleMouseLeftDown(int x, int y, uint32_t state);
    bool HandleMouseLeftUp(int x, int y, uint32_t state);
    bool HandleMouseMove(int x, int y, uint32_t state);
    bool HandleMouseWheel(int x, int y, int delta);
    bool HandleMouseRightDown(int x, int y, uint32_t state);

    qel::KPT* GetPicture() const { return picture.Get(); }
    qel::gui::MenuItem* GetMenu() const { return menu.get(); }
    bool IsScreenShotPending() const { return screenshot_pending_; }

    PictureHold picture;
    std::array<qel::Vertex2f, 4> corners{};
    std::unique_ptr<qel::gui::MenuItem> menu;
    bool dragging = false;
    int last_x = 0;
    int last_y = 0;
    // 0 the wheel zooms, 1 it turns.
    int wheel_mode = 0;

private:
    void BuildMenu();

    bool screenshot_pending_ = false;
};

}  // namespace avg
