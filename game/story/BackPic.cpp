/*
 * Draws one background layer either as a plain coloured rectangle or as a cached picture through
 * four corners. SetPictureName and SetColor decide which: a picture found by the lookup sets
 * has_picture, and Draw takes the picture path only then. On that path GetCorners turns the
 * layer's rectangle and adds the manager's offsets. DrawPicture then applies flutter to a copy of
 * the corners, keeping the flutter clock in flutter_time from the first draw on.
 */
#include "game/story/BackPic.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "engine/graphics/KPT.h"
#include "engine/graphics/RenderState.h"
#include "game/story/StagePoint.h"
#include "game/story/StoryClock.h"

namespace avg {

namespace {

bool SameText(const qel::String& text, const char16_t* literal) { return text.Compare(literal) == 0; }

// How much of the offsets each corner takes: the top edge sways, the bottom-right corner stays.
constexpr float kOffsetWeights[4] = {1.0f, 0.75f, 0.0f, 0.25f};

}  // namespace

void BackPic::SetPictureName(const char16_t* picture_name) {
    name = picture_name != nullptr ? picture_name : u"";
    if (SameText(name, u"BG_BLACK")) {
        color = qel::Color3f(0, 0, 0);
        return;
    }
    if (SameText(name, u"BG_WHITE")) {
        color = qel::Color3f(1, 1, 1);
        return;
    }
    picture = GetPictureByNameHeld(name.GetText(), true);
    // has_picture stays true if the hold later goes empty; Draw then returns without drawing
    // rather than showing the colour.
    has_picture = picture.Get() != nullptr;
}

void BackPic::SetColor(float r, float g, float b) {
    name = u"BG_COLOR";
    color = qel::Color3f(r, g, b);
    color.Clamp();
    picture = PictureHold();
    has_picture = false;
}

void BackPic::GetCorners(int canvas_width, int canvas_height, float dx, float dy, qel::Vertex2f out[4]) const {
    // Example: on a 1280 x 896 canvas, left 0.25 and width 0.5 give x0 320 and x1 960.
    const float x0 = float(canvas_width) * left;
    const float y0 = float(canvas_height) * top;
    const float x1 = float(canvas_width) * width + x0;
    const float y1 = float(canvas_height) * height + y0;
    out[0] = qel::Vertex2f(x0, y0);
    out[1] = qel::Vertex2f(x1, y0);
    out[2] = qel::Vertex2f(x1, y1);
    out[3] = qel::Vertex2f(x0, y1);
    // The turn is about the integer half of the canvas, as the rest of the stage centres.
    const float cx = float(canvas_width / 2);
    const float cy = float(canvas_height / 2);
    for (int i = 0; i < 4; ++i) {
        // Offsets are added after the turn, so they are not turned. A dx of 10 moves the four
        // corners by 10, 7.5, 0 and 2.5.
        RotatePoint(out[i], cx, cy, angle);
        out[i].x += dx * kOffsetWeights[i];
        out[i].y += dy * kOffsetWeights[i];
    }
}

void BackPic::ApplyFlutter(double t, int canvas_width, int canvas_height, qel::Vertex2f corners[4]) {
    if (flutter != 1) return;
    // flutter_time 0 means not started. A t of 0 or less keeps it unstarted, and that frame's
    // corners are left as they are.
    if (flutter_time <= 0) {
        flutter_time = t;
        return;
    }
    // grow reaches 1 half a second after the start: at 0.25 s the scale is 1.025, and from 0.5 s
    // on it is 1.05.
    const double grow = std::min((t - flutter_time) * 2.0, 1.0);
    const float cx = float(canvas_width / 2);
    const float cy = float(canvas_height / 2);
    for (int i = 0; i < 4; ++i) ScalePoint(corners[i], cx, cy, 1.0 + 0.05 * grow);
    // Circling starts once the zoom is full. Opposite corners move against each other by up to 10,
    // one turn every π seconds.
    const double w = t - flutter_time - 0.5;
    if (w > 0) {
        const float c = float(10.0 * std::sin(2.0 * w));
        const float d = float(10.0 * std::cos(2.0 * w));
        corners[0].x += c;
        corners[0].y += c;
        corners[1].x += d;
        corners[1].y += d;
        corners[2].x -= c;
        corners[2].y -= c;
        corners[3].x -= d;
        corners[3].y -= d;
    }
}

void BackPic::Draw(float dx, float dy) {
    const int w = qel::GetCanvasWidth();
    const int h = qel::GetCanvasHeight();
    if (!has_picture) {
        qel::UnbindAllTextures();
        qel::SetBlendMode(1);
        // The colour path ignores angle, offsets and flutter.
        glColor4f(color.r, color.g, color.b, alpha);
        glRectf(float(w) * left, float(h) * top, float(w) * (left + width), float(h) * (top + height));
        return;
    }
    qel::KPT* kpt = picture.Get();
    // A zero or negative size draws nothing.
    if (kpt == nullptr || width <= 0 || height <= 0) return;
    qel::Vertex2f corners[4];
    GetCorners(w, h, dx, dy, corners);
    kpt->SetAlpha(alpha);
    DrawPicture(corners);
}

void BackPic::DrawPicture(const qel::Vertex2f corners[4]) {
    qel::KPT* kpt = picture.Get();
    if (kpt == nullptr) return;
    // A copy, so the caller's corners stay unfluttered.
    qel::Vertex2f moved[4] = {corners[0], corners[1], corners[2], corners[3]};
    ApplyFlutter(GetStoryTime(), qel::GetCanvasWidth(), qel::GetCanvasHeight(), moved);
    kpt->DrawQuad(moved);
}

}  // namespace avg
