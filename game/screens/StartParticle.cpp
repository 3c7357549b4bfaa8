/*
 * Animates a fixed number of textured particles. Each one is spawned below the canvas with a
 * random position, texture quarter, alpha, scale and sway, and Update places it purely as a
 * function of the time since its start time. Update rewrites the whole stream vertex array and
 * records each quad's pixel rectangle. Draw copies those rectangles to drawn_ and draws only the
 * runs of quads that touch the scissor bound. AddChangedAreas reports both the last drawn and the
 * current rectangles.
 */
#include "game/screens/StartParticle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/graphics/DrawArray.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"

namespace avg {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A random integer from low to high inclusive; an empty range gives its lower end.
int64_t RandomIn(int64_t low, int64_t high) {
    if (high <= low) return low;
    // The modulo bounds the offset by the range size; a range of 0..800 takes the value mod 801.
    return low + int64_t(qel::GetRandom() % uint64_t(high - low + 1));
}

}  // namespace

StartParticle::StartParticle(qel::Texture2D* texture, int32_t count)
    : texture_(texture), particles_(size_t(std::max(count, 0))) {
    // Particles are spawned before the array exists; the first Update fills it.
    for (Particle& particle : particles_) Spawn(particle);
    // Four vertices per particle, one quad each.
    array_ = std::make_unique<qel::DrawArray>(GL_STREAM_DRAW, GL_QUADS, int32_t(particles_.size()) * 4,
                                              qel::DrawArrayVertex2f | qel::DrawArrayTexCoord2f | qel::DrawArrayColor4f);
}

StartParticle::~StartParticle() = default;

void StartParticle::Spawn(Particle& p) {
    const int64_t width = std::max(qel::GetCanvasWidth(), 0);
    const int64_t height = std::max(qel::GetCanvasHeight(), 0);
    p = Particle{};
    p.x = float(RandomIn(0, width));
    // Starts 32 pixels to one canvas height below the bottom edge (y from 632 to 1200 on a
    // 600-high canvas), so particles enter at staggered times.
    p.y = float(RandomIn(height + 32, 2 * height));
    // One of three texture quarters; the bottom-right quarter is never picked.
    switch (qel::GetRandom() % 3) {
        case 0: p.s0 = 0.0f, p.t0 = 0.0f, p.s1 = 0.5f, p.t1 = 0.5f; break;
        case 1: p.s0 = 0.5f, p.t0 = 0.0f, p.s1 = 1.0f, p.t1 = 0.5f; break;
        default: p.s0 = 0.0f, p.t0 = 0.5f, p.s1 = 0.5f, p.t1 = 1.0f; break;
    }
    if (texture_ != nullptr) {
        p.quarter_width = float(texture_->GetWidth()) * 0.5f;
        p.quarter_height = float(texture_->GetHeight()) * 0.5f;
    }
    // Alpha is 0.5 to 0.9 and scale 0.2 to 0.9, in steps of 0.1; sway is -20 to 20 pixels, with a
    // period of pi, 1.5 pi or 2 pi seconds.
    p.alpha = float(qel::GetRandom() % 5) * 0.1f + 0.5f;
    p.scale = float(qel::GetRandom() % 8) * 0.1f + 0.2f;
    p.sway_amplitude = float(int32_t(qel::GetRandom() % 41) - 20);
    p.sway_period = float(qel::GetRandom() % 3) * kPi / 2 + kPi;
    // The start time lies 1 to 3 seconds in the past, so with the default velocity_y of -50 a new
    // particle has already risen 50 to 150 pixels.
    p.start_time = qel::GetDoubleTime() + double(qel::GetRandom() % 2000) * 0.001 - 3.0;
}

void StartParticle::Update() {
    const double now = qel::GetDoubleTime();
    for (Particle& p : particles_) {
        const float t = float(now - p.start_time);
        // The sway repeats every sway_period seconds; the wobble of sin t x 0.5 is later added to
        // alpha.
        p.sway = std::sin(2 * kPi / p.sway_period * t) * p.sway_amplitude;
        p.offset_y = p.velocity_y * t;
        p.wobble = std::sin(t) * 0.5f;
        // A particle respawns once its centre is 32 pixels above the top; from y = 632 that takes
        // about (632 + 32) / 50, roughly 13 seconds of t.
        if (p.y + p.offset_y < -32.0f) Spawn(p);
    }
    array_->Begin(GL_WRITE_ONLY);
    quads_.clear();
    for (const Particle& p : particles_) {
        const float w = p.quarter_width * p.scale;
        const float h = p.quarter_height * p.scale;
        const float left = p.x + p.sway - w / 2;
        const float top = p.y + p.offset_y - h / 2;
        // Alpha after the wobble stays between 0.2 and 1.0; a base of 0.9 plus 0.5 clamps to 1.0.
        const float alpha = std::clamp(p.alpha + p.wobble, 0.2f, 1.0f);
        // Rounded out to whole pixels and kept for Draw and AddChangedAreas.
        quads_.push_back(qel::PixelsCovering(left, top, left + w, top + h, 1));
        // Corners go clockwise from top-left, with matching texture coordinates.
        const float corners[4][4] = {{left, top, p.s0, p.t0},
                                     {left + w, top, p.s1, p.t0},
                                     {left + w, top + h, p.s1, p.t1},
                                     {left, top + h, p.s0, p.t1}};
        for (const auto& c : corners) {
            array_->vertex->Write(c[0], c[1]);
            array_->tex_coord->Write(c[2], c[3]);
            array_->color->Write(1.0f, 1.0f, 1.0f, alpha);
        }
    }
    array_->End();
}

void StartParticle::Draw() {
    if (texture_ == nullptr || particles_.empty()) return;
    qel::UnbindAllTextures();
    qel::DisableBlend();
    texture_->Use();
    // Copied at draw time, so AddChangedAreas still knows where the quads were drawn after a later
    // Update.
    drawn_ = quads_;
    // When the array's count does not match four vertices per quad, everything is drawn without
    // the scissor test.
    if (quads_.size() * 4 != size_t(array_->GetCount())) {
        array_->Draw();
        return;
    }
    // Drawn in a part of the canvas (a scissor bound), only the quads that touch it, in runs of
    // neighbours: the others change nothing there.
    const int32_t count = int32_t(quads_.size());
    int32_t first = 0;
    // i == count flushes the last run. With quads 0 and 1 inside, 2 outside and 3 inside, this
    // draws vertices 0 to 7, then 12 to 15.
    for (int32_t i = 0; i <= count; ++i) {
        if (i < count) {
            const qel::ClipRect& q = quads_[size_t(i)];
            if (!qel::IsOutsideScissorBound(q.left, q.top, q.left + q.width, q.top + q.height)) continue;
        }
        if (i > first) array_->Draw(first * 4, (i - first) * 4);
        first = i + 1;
    }
}

void StartParticle::AddChangedAreas(std::vector<qel::ClipRect>& areas) const {
    if (texture_ == nullptr) return;
    areas.insert(areas.end(), drawn_.begin(), drawn_.end());
    areas.insert(areas.end(), quads_.begin(), quads_.end());
}

}  // namespace avg
