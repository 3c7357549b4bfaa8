/*
 * Each line keeps its position, tail, velocity, alpha and last update time. Update moves the lines
 * by elapsed story time, resets spent ones through ResetLine and streams two vertices per line
 * into one GL_LINES array. Draw renders that array inside the effect view, with the eye placed at
 * z = -cy.
 */
#include "game/story/SpeedLine.h"

#include <algorithm>

#include "engine/core/Geometry.h"
#include "engine/core/Random.h"
#include "engine/graphics/RenderState.h"
#include "game/story/EffectView.h"
#include "game/story/StoryClock.h"

namespace avg {

namespace {

// A whole number from -half to half.
int32_t RandomAround(int32_t half) {
    // The doubling is done in 64 bits; for half 320 the range holds 641 values, so the result runs
    // from -320 to 320.
    const uint32_t range = uint32_t(2 * int64_t(half) + 1);
    return int32_t(qel::GetRandom() % range) - half;
}

}  // namespace

SpeedLine::SpeedLine(int32_t line_count) : count(std::max(line_count, 0)) {
    const int32_t width = qel::GetCanvasWidth();
    cx = float(width / 2);
    cy = float(qel::GetCanvasHeight() / 2);
    // Lengths and speeds follow the canvas width against 640 pixels: a 1280-wide canvas doubles
    // them.
    scale = float(width) / 640.0f;
    lines = std::make_unique<SpeedLineRecord[]>(size_t(count));
    for (int32_t i = 0; i < count; ++i) ResetLine(lines[i]);
    if (count > 0) {
        array = std::make_unique<qel::DrawArray>(GL_STREAM_DRAW, GL_LINES, count * 2,
                                                 qel::DrawArrayVertex3f | qel::DrawArrayColor4f);
    }
}

SpeedLine::~SpeedLine() = default;

void SpeedLine::ResetLine(SpeedLineRecord& line) {
    line.target[0] = line.target[1] = line.target[2] = 0;
    const int32_t y = RandomAround(int32_t(cy));
    const int32_t x = RandomAround(int32_t(cx));
    line.position[0] = float(x);
    line.position[1] = float(y);
    line.position[2] = -cy;
    // From 32 to 128 units at scale 1 (32 plus 4 times 0 to 24).
    const float length = 32 * scale + 4 * scale * float(qel::GetRandom() % 25);
    float d[3];
    // The unit direction from the start point to the target at the origin; tail and velocity both
    // follow it, so the tail trails behind the head.
    qel::VectorNormalize3(d, line.target[0] - line.position[0], line.target[1] - line.position[1],
                          line.target[2] - line.position[2]);
    for (int k = 0; k < 3; ++k) {
        line.tail[k] = d[k] * length;
        line.velocity[k] = d[k] * 300 * scale;
    }
    line.color[0] = line.color[1] = line.color[2] = 1;
    // The alpha is 0.8, 0.85, 0.9 or 0.95.
    line.color[3] = std::clamp(0.8f + 0.05f * float(qel::GetRandom() % 4), 0.0f, 1.0f);
    // Up to three seconds ahead: the first update moves the line back along its path, so the
    // lines enter at staggered times.
    line.clock = GetStoryTime() + 0.1 * double(qel::GetRandom() % 31);
}

void SpeedLine::Update() {
    if (!array) return;
    const double now = GetStoryTime();
    array->Begin(GL_WRITE_ONLY);
    for (int32_t i = 0; i < count; ++i) {
        SpeedLineRecord& line = lines[i];
        // Elapsed story time since this line last moved; the alpha drops by 0.8 per second of it.
        const float e = float(now - line.clock);
        for (int k = 0; k < 3; ++k) line.position[k] += line.velocity[k] * e;
        line.color[3] -= e * 0.8f;
        line.clock = now;
        // A faded line, or one past its target, is reset and written at its new start in this same
        // frame.
        if (line.color[3] < 0 || HasPassed3(line.velocity, line.target, line.position)) ResetLine(line);
        const float* p = line.position;
        const float* c = line.color;
        array->vertex->Write(p[0], p[1], p[2]);
        array->color->Write(c[0], c[1], c[2], c[3]);
        array->vertex->Write(p[0] - line.tail[0], p[1] - line.tail[1], p[2] - line.tail[2]);
        // The tail end is 0.3 more transparent, so each line fades toward its tail.
        array->color->Write(c[0], c[1], c[2], c[3] - 0.3f);
    }
    // Draw draws nothing while this is false; with no lines there is no array and nothing is
    // written.
    written = array->End();
}

void SpeedLine::Draw() {
    if (!written) return;
    qel::UnbindAllTextures();
    UseEffectBlend();
    BeginEffectView(0, 0, -cy, 0, 0, 0);
    // With the depth test off, the lines draw over whatever is already there.
    qel::DisableDepthTest();
    qel::EnableLineSmooth();
    qel::SetLineWidth(2);
    array->Draw();
    qel::DisableLineSmooth();
    EndEffectView();
}

}  // namespace avg
