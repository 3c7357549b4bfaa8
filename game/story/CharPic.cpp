/*
 * Loads, animates and draws one character picture on the stage. SetPicture takes a held picture
 * from the character picture cache and resets the mouth counters. Update runs once per update and
 * turns the clock and mouth_end into the mouth frame. Draw shows that frame. Draw does nothing
 * until Update has set frame to 0 or more, so Update must run at least once after construction.
 */
#include "game/story/CharPic.h"

#include "engine/core/Clock.h"
#include "engine/core/Geometry.h"
#include "engine/core/Random.h"
#include "engine/graphics/Projection.h"
#include "engine/graphics/RenderState.h"
#include "game/story/StagePoint.h"

namespace avg {

void CharPic::SetPicture(const char16_t* picture_name) {
    if (picture_name == nullptr || picture_name[0] == 0) return;
    name = qel::String(picture_name);
    picture = data::LoadCharacterPictureHeld(picture_name);
    mouth_count = 0;
    mouth_end = 0;
    char_index = data::GetCharacterIndex(picture_name);
}

void CharPic::Update() {
    // The mouth stays shut once the clock reaches mouth_end; SetPicture sets mouth_end to 0, so a
    // new picture shows frame 0 until mouth_end is moved forward.
    if (qel::GetDoubleTime() >= mouth_end) {
        frame = 0;
        return;
    }
    if (mouth_period < 1) mouth_period = 1;  // the phase divides by it
    ++mouth_count;
    // A cycle is six phases long; with a period of 6 the count resets at 36, and the next period
    // is 6 plus a value from 0 to 3.
    if (mouth_count >= 6 * mouth_period) {
        mouth_count = 0;
        mouth_period = int32_t(qel::GetRandom() & 3) + 6;
    }
    // Phases 0 to 5 show the frames 0, 1, 2, 1, 2, 1.
    static constexpr int32_t kPhaseFrames[6] = {0, 1, 2, 1, 2, 1};
    // For example, count 13 with period 6 gives phase 2, which is frame 2; the reset above keeps
    // the phase between 0 and 5.
    int32_t phase = mouth_count / mouth_period;
    frame = kPhaseFrames[phase < 0 ? 0 : phase > 5 ? 5 : phase];
}

void CharPic::Draw(const qel::Color3f& tint, int32_t angle, float dx, float dy) {
    qel::KPTSame* shown = GetPicture();
    if (char_index < 0 || frame < 0 || shown == nullptr) return;
    if (vibrate) {
        // Drawn one after the other: the order of the two draws is part of the jitter.
        uint32_t r1 = qel::GetRandom();
        uint32_t r2 = qel::GetRandom();
        qel::PushMatrix(GL_MODELVIEW);
        qel::TranslateMatrix(float(int32_t(r2 % 7) - 3), float(int32_t(r1 % 3) - 1), 0);
    }
    double canvas_width = qel::GetCanvasWidth();
    double canvas_height = qel::GetCanvasHeight();
    float x0 = float(canvas_width * left + dx);
    float y0 = float(canvas_height * top + dy);
    // For example, a canvas 800 wide with left 0.25, width 0.5 and dx 0 gives x0 200 and x1 600.
    float x1 = float(canvas_width * width + x0);
    float y1 = float(canvas_height * height + y0);
    qel::Vertex2f corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    float cx = float((double(x0) + x1) / 2);
    float cy = float((double(y0) + y1) / 2);
    for (qel::Vertex2f& corner : corners) RotatePoint(corner, cx, cy, angle);
    shown->SetColor(tint.r, tint.g, tint.b, alpha);
    shown->DrawLayerQuad(shown->GetLayerCount() > frame ? frame : 0, corners);
    if (vibrate) qel::PopMatrix(GL_MODELVIEW);
}

}  // namespace avg
