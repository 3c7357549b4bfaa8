/*
 * Animates streaks that fly from a common start point toward random targets in a rectangle, in
 * fractions of the canvas. Update spawns at most one streak per call up to max, moves each streak
 * by its velocity times the elapsed story time, and retires those that pass their target. With
 * loop a retired slot is refilled later; without loop max shrinks until the effect stops.
 * WriteStreaks then rebuilds a vertex array, and Draw issues one six-vertex triangle fan for each
 * written streak.
 */
#include "game/story/Arrow2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Geometry.h"
#include "engine/core/Random.h"
#include "engine/graphics/RenderState.h"
#include "game/story/EffectView.h"
#include "game/story/StagePoint.h"
#include "game/story/StoryClock.h"

namespace avg {

namespace {

constexpr int kStreakVertices = 6;

// A random point of [a, b] in steps of 0.05 from the smaller end.
float RandomInRange(float a, float b) {
    // Example: a = 0.2 and b = 0.4 give 5 steps, so the results are 0.2, 0.25, up to 0.4.
    const double steps = std::fabs(double(b) - a) * 20 + 1;
    // Guards the conversion: a range from outside data could be huge or not a number.
    const uint32_t n = steps >= 1 && steps < 4294967295.0 ? uint32_t(steps) : 1;
    return std::min(a, b) + 0.05f * float(qel::GetRandom() % n);
}

}  // namespace

Arrow2D::Arrow2D(int32_t streak_total) : max(std::max(streak_total, 0)) {
    // A non-positive total gives an empty array and no draw array, and Update then returns at
    // once.
    streaks = std::make_unique<Arrow2DStreak[]>(size_t(max));
    if (max > 0) {
        // The array holds six vertices per streak and is rewritten every frame.
        array = std::make_unique<qel::DrawArray>(GL_STREAM_DRAW, GL_TRIANGLE_FAN, max * kStreakVertices,
                                                 qel::DrawArrayVertex2f | qel::DrawArrayColor4f);
    }
}

Arrow2D::~Arrow2D() = default;

void Arrow2D::SetTargetRange(float x1, float y1, float x2, float y2) {
    range[0] = x1, range[1] = y1, range[2] = x2, range[3] = y2;
}

void Arrow2D::Spawn(int32_t slot) {
    Arrow2DStreak& streak = streaks[slot];
    // The slot is reset to a default-constructed streak before its new start and target are set.
    streak = Arrow2DStreak();
    streak.position[0] = start[0];
    streak.position[1] = start[1];
    // y is drawn first.
    streak.target[1] = RandomInRange(range[1], range[3]);
    streak.target[0] = RandomInRange(range[0], range[2]);
    float d[2];
    // Length and velocity are both the unit direction to the target, so each streak points along
    // its flight.
    qel::VectorNormalize2(d, streak.target[0] - streak.position[0], streak.target[1] - streak.position[1]);
    for (int k = 0; k < 2; ++k) {
        streak.length[k] = d[k] * length;
        streak.velocity[k] = d[k] * speed;
    }
}

void Arrow2D::Update() {
    if (!running || !array) return;
    const double now = GetStoryTime();
    // The first streak spawns at once; each later one waits until more than interval has passed
    // since the previous spawn.
    if ((!spawned || now - last_spawn > interval) && count < max) {
        Spawn(count);
        ++count;
        last_spawn = now;
        spawned = true;
    }
    // Iterating downward means the swap below always moves a streak already updated this frame
    // into slot i.
    for (int32_t i = count - 1; i >= 0; --i) {
        Arrow2DStreak& streak = streaks[i];
        // A new streak's clock starts at its first update, so that first step moves it by zero.
        if (!streak.started) {
            streak.started = true;
            streak.clock = now;
        }
        const float e = float(now - streak.clock);
        for (int k = 0; k < 2; ++k) streak.position[k] += streak.velocity[k] * e;
        streak.clock = now;
        if (!HasPassed2(streak.velocity, streak.target, streak.position)) continue;
        // Without loop, each arrival retires a slot for good, and the effect stops when none are
        // left.
        if (!loop) {
            --max;
            if (max < 1) running = false;
        }
        --count;
        // Swap-remove: the last live streak fills the freed slot.
        if (count != i) streak = streaks[count];
    }
    WriteStreaks();
}

void Arrow2D::WriteStreaks() {
    const float w = float(qel::GetCanvasWidth()), h = float(qel::GetCanvasHeight());
    array->Begin(GL_WRITE_ONLY);
    for (int32_t i = count - 1; i >= 0; --i) {
        const Arrow2DStreak& streak = streaks[i];
        const float px = streak.position[0], py = streak.position[1];
        const qel::Vertex2f p1(px - streak.length[0] / 2, py - streak.length[1] / 2);
        qel::Vertex2f points[kStreakVertices] = {qel::Vertex2f(px, py), p1, p1, p1, p1, p1};
        // The fan's centre is the position, vertex 1 the tail, 3 the head, and 2 and 4 the sides,
        // shrunk to 5%. This gives a thin diamond along the flight.
        for (int k = 2; k <= 4; ++k) RotatePoint(points[k], px, py, 90.0 * (k - 1));
        ScalePoint(points[2], px, py, 0.05);
        ScalePoint(points[4], px, py, 0.05);
        const float* c = streak.color;
        for (int k = 0; k < kStreakVertices; ++k) {
            // Positions are canvas fractions, scaled to pixels here. Only the centre vertex is
            // opaque, so colour fades toward the edges.
            array->vertex->Write(points[k].x * w, points[k].y * h);
            array->color->Write(c[0], c[1], c[2], k == 0 ? c[3] : 0.0f);
        }
    }
    // If End fails, nothing is drawn this frame.
    written_streaks = array->End() ? count : 0;
}

void Arrow2D::Draw() {
    if (!running || written_streaks <= 0) return;
    qel::UnbindAllTextures();
    UseEffectBlend();
    // Each streak is drawn as a separate call, because one triangle fan cannot hold separate
    // shapes.
    for (int32_t i = 0; i < written_streaks; ++i) array->Draw(i * kStreakVertices, kStreakVertices);
}

}  // namespace avg
