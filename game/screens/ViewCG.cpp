/*
 * Implements the full-screen picture viewer. The picture is drawn as a quad through four corner
 * points in canvas coordinates. Scaling, fitting, zooming, turning, flipping and dragging all work
 * by rewriting those corners, and Draw only paints the quad. The constructor binds input closures:
 * the left button drags, the wheel zooms or turns by wheel_mode, Escape returns and the right
 * button opens a context menu built once. A screenshot key only sets a flag, which DrawTop serves
 * after the frame is drawn.
 */
#include "game/screens/ViewCG.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/app/InputCodes.h"
#include "engine/graphics/KPT.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/ScreenShot.h"
#include "engine/gui/MenuItem.h"
#include "game/story/GameData.h"
#include "game/story/StagePoint.h"

namespace avg {
namespace {

// Accepted as a screenshot key alongside qel::KeyScreenShot.
constexpr int kKeySecondScreenShot = 2;

float CanvasWidth() { return float(qel::GetCanvasWidth()); }
float CanvasHeight() { return float(qel::GetCanvasHeight()); }

// The menu's caption of a key: its text in the game's text list, or the key itself where the list
// lacks it (an empty caption would make the entry a separator).
const char16_t* Caption(const char16_t* key) {
    const char16_t* text = GetSystemText(key);
    return text != nullptr && text[0] != 0 ? text : key;
}

}  // namespace

// The initializer already holds the picture, so FitToScreen below can read its size; until it
// runs, all corners are zero.
ViewCG::ViewCG(const char16_t* picture_name) : picture(GetPictureByNameHeld(picture_name, false)) {
    FlowObject::OnKeyDown = decltype(FlowObject::OnKeyDown)::Bind<&ViewCG::HandleKeyDown>(this);
    FlowObject::OnMouseLeftDown = decltype(FlowObject::OnMouseLeftDown)::Bind<&ViewCG::HandleMouseLeftDown>(this);
    FlowObject::OnMouseLeftUp = decltype(FlowObject::OnMouseLeftUp)::Bind<&ViewCG::HandleMouseLeftUp>(this);
    FlowObject::OnMouseMove = decltype(FlowObject::OnMouseMove)::Bind<&ViewCG::HandleMouseMove>(this);
    FlowObject::OnMouseWheel = decltype(FlowObject::OnMouseWheel)::Bind<&ViewCG::HandleMouseWheel>(this);
    FlowObject::OnMouseRightDown = decltype(FlowObject::OnMouseRightDown)::Bind<&ViewCG::HandleMouseRightDown>(this);
    BuildMenu();
    FitToScreen();
}

// The menu closes its open page, which then goes with the screen's objects.
ViewCG::~ViewCG() = default;

void ViewCG::BuildMenu() {
    using qel::gui::MenuItem;
    menu = std::make_unique<MenuItem>();
    MenuItem* wheel = menu->AddItem(Caption(u"MouseWheelSet"));
    // The two wheel entries share group 0; Scale is checked to match wheel_mode's initial 0.
    MenuItem* scale_mode = wheel->AddGroupCommandItem(0, Caption(u"Scale"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.wheel_mode = 0; }, this);
    wheel->AddGroupCommandItem(0, Caption(u"Rotate"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.wheel_mode = 1; }, this);
    scale_mode->SetChecked(true);
    menu->AddItem(u"");
    // Reset is FitToScreen, so it also discards every turn, flip and drag.
    menu->AddCommandItem(Caption(u"Reset"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.FitToScreen(); }, this);
    MenuItem* scale = menu->AddItem(Caption(u"Scale"));
    scale->AddCommandItem(Caption(u"Scale50"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.SetScale(0.5); }, this);
    scale->AddCommandItem(Caption(u"Scale100"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.SetScale(1); }, this);
    scale->AddCommandItem(Caption(u"Scale200"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.SetScale(2); }, this);
    scale->AddItem(u"");
    // An empty picture keeps its corners: the canvas over a size of 0 is no scale.
    scale->AddCommandItem(Caption(u"ToScreenWidth"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o);
        qel::KPT* p = v.GetPicture();
        if (p != nullptr && p->GetWidth() > 0) v.SetScale(CanvasWidth() / double(p->GetWidth()));
    }, this);
    scale->AddCommandItem(Caption(u"ToScreenHeight"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o);
        qel::KPT* p = v.GetPicture();
        if (p != nullptr && p->GetHeight() > 0) v.SetScale(CanvasHeight() / double(p->GetHeight()));
    }, this);
    MenuItem* rotate = menu->AddItem(Caption(u"Rotate"));
    // The menu's fixed turns go through TurnKeepingInView, while the wheel uses plain Rotate.
    rotate->AddCommandItem(Caption(u"Rotate90"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.TurnKeepingInView(90); }, this);
    rotate->AddCommandItem(Caption(u"Rotate180"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.TurnKeepingInView(180); }, this);
    rotate->AddCommandItem(Caption(u"Rotate270"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.TurnKeepingInView(270); }, this);
    MenuItem* flip = menu->AddItem(Caption(u"Flip"));
    flip->AddCommandItem(Caption(u"FlipLR"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.FlipLR(); }, this);
    flip->AddCommandItem(Caption(u"FlipUD"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.FlipUD(); }, this);
    flip->AddCommandItem(Caption(u"FlipLRUD"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.FlipLRUD(); }, this);
    flip->AddCommandItem(Caption(u"FlipUDLR"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.FlipUDLR(); }, this);
    menu->AddItem(u"");
    // The screen only asks to return: it and its menu go at the flow control's next state step,
    // after this handler.
    menu->AddCommandItem(Caption(u"Exit"), [](void* o, qel::gui::MenuItem*) { ViewCG& v = *static_cast<ViewCG*>(o); v.flow_state = fosReturn; }, this);
}

void ViewCG::Draw() {
    // The whole canvas is cleared to black, so the parts the picture does not cover stay black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    qel::KPT* shown = GetPicture();
    // The corners are passed in their stored order, so swapping corners changes which picture
    // corner lands on which point.
    if (shown != nullptr) shown->DrawQuad(corners.data());
}

void ViewCG::DrawTop() {
    // Runs after the frame is drawn, so the shot contains the picture; clearing the flag first
    // makes one key press give one shot.
    if (!screenshot_pending_) return;
    screenshot_pending_ = false;
    qel::SaveScreenShot(nullptr, -1, -1);
}

void ViewCG::SetScale(double s) {
    qel::KPT* shown = GetPicture();
    // Example: a 1600×1200 picture at s = 0.5 on a 1280×720 canvas is 800×600, with corners from
    // (240, 60) to (1040, 660).
    const double w = shown != nullptr ? shown->GetWidth() * s : 0;
    const double h = shown != nullptr ? shown->GetHeight() * s : 0;
    // Without a picture, w and h are 0 and all four corners collapse onto the canvas centre.
    const float left = float((CanvasWidth() - w) / 2);
    const float top = float((CanvasHeight() - h) / 2);
    const float right = float(left + w);
    const float bottom = float(top + h);
    corners = {qel::Vertex2f(left, top), qel::Vertex2f(right, top), qel::Vertex2f(right, bottom),
               qel::Vertex2f(left, bottom)};
}

void ViewCG::FitToScreen() {
    qel::KPT* shown = GetPicture();
    const double w = shown != nullptr ? shown->GetWidth() : 0;
    const double h = shown != nullptr ? shown->GetHeight() : 0;
    double s = 1;
    // A picture wider than tall is fitted by width; any other, squares included, is fitted by
    // height. Example: 800×1000 on 720 lines gives s = 0.72 and 576×720, while a picture within
    // the canvas keeps s = 1.
    if (h < w) {
        if (CanvasWidth() < w) s = CanvasWidth() / w;
    } else if (CanvasHeight() < h) {
        s = CanvasHeight() / h;
    }
    SetScale(s);
}

void ViewCG::Zoom(double f) {
    // The scaling is about the canvas centre, not the picture's, so a dragged picture also moves
    // toward or away from the centre.
    for (qel::Vertex2f& corner : corners) ScalePoint(corner, CanvasWidth() * 0.5f, CanvasHeight() * 0.5f, f);
}

void ViewCG::Rotate(double degrees) {
    // The angle is used as given; the wheel passes delta × 0.02.
    for (qel::Vertex2f& corner : corners) RotatePoint(corner, CanvasWidth() * 0.5f, CanvasHeight() * 0.5f, degrees);
}

namespace {

// The corners' bounding box: left, top, right, bottom.
std::array<float, 4> Bounds(const std::array<qel::Vertex2f, 4>& corners) {
    // The box is seeded with the first corner, so no sentinel values are needed.
    std::array<float, 4> box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const qel::Vertex2f& corner : corners) {
        box[0] = std::min(box[0], corner.x);
        box[1] = std::min(box[1], corner.y);
        box[2] = std::max(box[2], corner.x);
        box[3] = std::max(box[3], corner.y);
    }
    return box;
}

// Within the canvas, give or take half a pixel of rounding.
bool InCanvas(const std::array<float, 4>& box) {
    constexpr float slack = 0.5f;
    return box[0] >= -slack && box[1] >= -slack && box[2] <= CanvasWidth() + slack && box[3] <= CanvasHeight() + slack;
}

}  // namespace

void ViewCG::TurnKeepingInView(double degrees) {
    // Visibility is judged before the turn; a picture already partly off the canvas is only
    // turned.
    const bool whole = InCanvas(Bounds(corners));
    Rotate(degrees);
    const std::array<float, 4> box = Bounds(corners);
    if (!whole || InCanvas(box)) return;
    // Centred on the canvas, then shrunk about its centre until the turned picture fits.
    const float dx = CanvasWidth() * 0.5f - (box[0] + box[2]) * 0.5f;
    const float dy = CanvasHeight() * 0.5f - (box[1] + box[3]) * 0.5f;
    for (qel::Vertex2f& corner : corners) {
        corner.x += dx;
        corner.y += dy;
    }
    // Example: a 1280×720 picture filling a 1280×720 canvas, turned 90 degrees, gives a 720×1280
    // box. It is zoomed by min(1.78, 0.5625) = 0.5625 to 405×720.
    const float width = box[2] - box[0], height = box[3] - box[1];
    // A box of zero size skips the zoom and so avoids dividing by zero.
    if (width > 0 && height > 0) Zoom(std::min(CanvasWidth() / width, CanvasHeight() / height));
}

// Each flip keeps the quad's outline and only changes which picture corner sits at which point.
void ViewCG::FlipLR() {
    std::swap(corners[kTopLeft], corners[kTopRight]);
    std::swap(corners[kBottomLeft], corners[kBottomRight]);
}

void ViewCG::FlipUD() {
    std::swap(corners[kTopLeft], corners[kBottomLeft]);
    std::swap(corners[kTopRight], corners[kBottomRight]);
}

void ViewCG::FlipLRUD() { std::swap(corners[kTopRight], corners[kBottomLeft]); }

void ViewCG::FlipUDLR() { std::swap(corners[kTopLeft], corners[kBottomRight]); }

// Escape and the screenshot keys report handled with true; any other key returns false.
bool ViewCG::HandleKeyDown(int key) {
    if (key == qel::KeyEscape) {
        flow_state = fosReturn;
        return true;
    }
    // Between frames the back buffer holds nothing defined: the key only asks for the shot.
    if (key == kKeySecondScreenShot || key == qel::KeyScreenShot) {
        screenshot_pending_ = true;
        return true;
    }
    return false;
}

bool ViewCG::HandleMouseLeftDown(int x, int y, uint32_t) {
    // The press position becomes the reference for the next move.
    dragging = true;
    last_x = x;
    last_y = y;
    return true;
}

bool ViewCG::HandleMouseLeftUp(int, int, uint32_t) {
    dragging = false;
    return true;
}

bool ViewCG::HandleMouseMove(int x, int y, uint32_t) {
    if (!dragging) return false;
    // The move is by the difference since the last event, applied to every corner alike, so scale,
    // turn and flip are kept.
    const float dx = float(x - last_x);
    const float dy = float(y - last_y);
    for (qel::Vertex2f& corner : corners) {
        corner.x += dx;
        corner.y += dy;
    }
    last_x = x;
    last_y = y;
    return true;
}

bool ViewCG::HandleMouseWheel(int, int, int delta) {
    // A zero delta is not handled. Zoom steps are 1.1 and 0.9, so one notch up and one down leave
    // 0.99 of the size.
    if (delta == 0) return false;
    if (wheel_mode == 0)
        Zoom(delta > 0 ? 1.1 : 0.9);
    else
        Rotate(delta * 0.02);
    return true;
}

bool ViewCG::HandleMouseRightDown(int x, int y, uint32_t) {
    // The menu opens at the click point among the screen's objects; its lambdas receive this
    // screen as o.
    menu->Open(&objects, float(x), float(y));
    return true;
}

}  // namespace avg
