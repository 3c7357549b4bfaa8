/*
 * Full-screen story overlays, each moved on by Update and painted by Draw with immediate-mode GL
 * in canvas pixels. There is a tint that fades between two alphas, a layered picture played frame
 * by frame, a coloured light that swells and dies then waits a random pause, and a texture strip
 * whose cells fade in and out one by one. The timed ones read story time and take their start from
 * their first Update.
 */
#include "game/story/MessageOverlays.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/graphics/KPT.h"
#include "engine/graphics/RenderState.h"
#include "game/story/PictureLoaders.h"
#include "game/story/StoryClock.h"

namespace avg {

namespace {

void UntexturedBlend() {
    // With the textures unbound, the fill colour comes from glColor alone.
    qel::UnbindAllTextures();
    qel::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

float CanvasWidth() { return float(qel::GetCanvasWidth()); }
float CanvasHeight() { return float(qel::GetCanvasHeight()); }

}  // namespace

// ---- Filter

void Filter::StartFade(float from, float to, double duration_value) {
    from_alpha = from;
    to_alpha = to;
    duration = duration_value;
    started = false;
    start_time = 0;
    running = true;
}

void Filter::Update() {
    // With equal alphas no time is used, and on_done fires at the first Update after StartFade.
    if (from_alpha == to_alpha) {
        a = to_alpha;
    } else {
        const double now = GetStoryTime();
        bool at_end = true;
        if (!started) {
            started = true;
            start_time = now;
            // A fade without a duration ends at this first step.
            if (duration > 0) {
                a = from_alpha;
                return;
            }
        }
        const double elapsed = now - start_time;
        // For example a fade from 0 to 1 over 2 s, 0.5 s in, gives a = 0.25. A negative or passed
        // duration ends the fade.
        if (elapsed < duration && duration != 0) {
            a = float(from_alpha + (to_alpha - from_alpha) * elapsed / duration);
            at_end = false;
        }
        if (!at_end) return;
        a = to_alpha;
    }
    // running makes on_done fire once per StartFade, though Update keeps setting a afterwards.
    if (running) {
        running = false;
        if (on_done) on_done();
    }
}

void Filter::Draw() const {
    if (a <= 0) return;
    UntexturedBlend();
    glColor4f(r, g, b, a);
    glRectf(0, 0, CanvasWidth(), CanvasHeight());
}

// ---- FrameAnimation

FrameAnimation::FrameAnimation(const char16_t* picture_name, int32_t frames, bool loop_value, bool backdrop_value)
    : picture(GetPictureByNameHeld(picture_name, true)),
      name(picture_name != nullptr ? picture_name : u""),
      loop(loop_value),
      backdrop(backdrop_value) {
    const qel::KPT* kpt = picture.Get();
    // With frames 0 or less the picture's layer count is used, or 0 when the picture is missing.
    frame_count = frames > 0 ? frames : kpt != nullptr ? kpt->GetLayerCount() : 0;
}

void FrameAnimation::Update() {
    const qel::KPT* kpt = picture.Get();
    if (!running || kpt == nullptr) return;
    // Opacity grows by a fixed 0.05 per update, reaching full after 20 updates whatever the clock
    // says.
    opacity = std::min(opacity + 0.05f, 1.0f);
    const double now = GetStoryTime();
    if (has_frame_time) {
        // A microsecond's grace: a step of exactly one interval shows the next frame.
        if (now - last_frame_time < double(interval) - 1e-6) return;
        ++frame;
        // Both limits are checked, so a frame count larger than the picture's layers wraps early.
        // A run without loop goes back to frame 0 and stops, after which Draw paints nothing.
        if (frame >= frame_count || frame >= kpt->GetLayerCount()) {
            frame = 0;
            if (!loop) running = false;
        }
    }
    last_frame_time = now;
    has_frame_time = true;
}

void FrameAnimation::Draw() {
    qel::KPT* kpt = picture.Get();
    if (!running || kpt == nullptr || kpt->GetWidth() <= 0 || kpt->GetHeight() <= 0) return;
    const float w = CanvasWidth();
    const float h = CanvasHeight();
    if (backdrop) {
        qel::UnbindAllTextures();
        // The backdrop is opaque black drawn with blending off, so nothing from below shows
        // through the animation.
        qel::DisableBlend();
        glColor4f(0, 0, 0, 1);
        glRectf(0, 0, w, h);
    }
    kpt->SetAlpha(opacity);
    kpt->DrawLayer(frame, 0, 0, double(w) / kpt->GetWidth(), double(h) / kpt->GetHeight());
}

// ---- CocktailLight

CocktailLight::CocktailLight() {
    colour.SetRandom();
    NewPause();
}

// Pauses come in 0.01 s steps from 0.2 s; a draw of 17 gives 0.37 s.
void CocktailLight::NewPause() { pause = float(qel::GetRandom() % 41) * 0.01f + 0.2f; }

void CocktailLight::Update() {
    const double now = GetStoryTime();
    if (!started) {
        started = true;
        start_time = now;
        return;
    }
    const double elapsed = now - start_time;
    // Phase 1 rises, phase 2 falls, and any other value waits out the pause before choosing a new
    // colour.
    switch (phase) {
        case 1:
            if (elapsed <= rise) {
                brightness = float(elapsed / rise);
            } else {
                // Each phase change restarts start_time, so elapsed counts from that change.
                start_time = now;
                brightness = 1;
                phase = 2;
            }
            break;
        case 2:
            if (elapsed <= fall) {
                brightness = float(1 - elapsed / fall);
            } else {
                start_time = now;
                brightness = 0;
                phase = 3;
            }
            break;
        default:
            if (elapsed > pause) {
                start_time = now;
                colour.SetRandom();
                NewPause();
                phase = 1;
            }
            break;
    }
}

void CocktailLight::Draw() const {
    if (brightness <= 0) return;
    const float w = CanvasWidth();
    const float h = CanvasHeight();
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    UntexturedBlend();
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        // Each corner has its own alpha, scaled by brightness, and GL blends them across the quad.
        glColor4f(colour.r, colour.g, colour.b, corner_alpha[i] * brightness);
        glVertex2f(corners[i][0], corners[i][1]);
    }
    glEnd();
}

// ---- ImageMessage

ImageMessage::ImageMessage(int32_t n, const char16_t* name, float x, float y, float w, float h)
    : count(std::clamp(n, 0, kMaxCells)), name(name != nullptr ? name : u""), strip{x, y, w, h} {
    qel::String path = u"BGI\\";
    path += name != nullptr ? name : u"";
    path += u".TEX";
    texture = LoadTexture2D(path.GetText(), 0);
    cells.resize(size_t(count));
    // For example w = 0.6 with 3 cells gives c = 0.2, so cell 1 spans x + 0.2 to x + 0.4.
    const float c = count > 0 ? w / float(count) : 0;
    const float cw = CanvasWidth();
    const float ch = CanvasHeight();
    for (int32_t i = 0; i < count; ++i) {
        const float left = x + float(i) * c;
        const float right = x + float(i + 1) * c;
        const float fractions[4][2] = {{left, y}, {right, y}, {right, y + h}, {left, y + h}};
        Cell& cell = cells[size_t(i)];
        for (int k = 0; k < 4; ++k) {
            // The same fractions serve as texture coordinates and, times the canvas size, as
            // positions, so each cell shows the part of the texture under it.
            cell.uv[k] = qel::Vertex2f(fractions[k][0], fractions[k][1]);
            cell.corners[k] = qel::Vertex2f(fractions[k][0] * cw, fractions[k][1] * ch);
        }
    }
}

void ImageMessage::Show(int32_t i) {
    // An index outside the cells is ignored.
    if (i < 0 || i >= count) return;
    // Fades in from nothing, also a cell still fading out.
    cells[size_t(i)].alpha = 0;
    cells[size_t(i)].shown = true;
}

void ImageMessage::Clear() {
    for (Cell& cell : cells) cell.shown = false;
}

void ImageMessage::Update() {
    // Each cell moves 0.05 per update toward shown or hidden, 20 updates for a full fade.
    for (Cell& cell : cells) cell.alpha = std::clamp(cell.alpha + (cell.shown ? 0.05f : -0.05f), 0.0f, 1.0f);
}

void ImageMessage::Draw() {
    if (texture == nullptr || texture->GetGLName() == 0 || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return;
    texture->Use();
    qel::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Cell& cell : cells) {
        // Cells faded out entirely are skipped.
        if (cell.alpha <= 0) continue;
        glColor4f(1, 1, 1, cell.alpha);
        glBegin(GL_QUADS);
        for (int k = 0; k < 4; ++k) {
            glTexCoord2f(cell.uv[k].x, cell.uv[k].y);
            glVertex2f(cell.corners[k].x, cell.corners[k].y);
        }
        glEnd();
    }
}

}  // namespace avg
