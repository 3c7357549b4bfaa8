#pragma once
// The title screen's small particle system: textured quads that rise from below the canvas,
// swaying sideways and flickering, each spawned anew once it has left the top. The quads live in
// one stream-draw vertex array rewritten every update. Main thread, with the context current.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app/GUIObject.h"

namespace qel {
class DrawArray;
class Texture2D;
}  // namespace qel

namespace avg {

class StartParticle {
public:
    struct Particle {
        float x = 0, y = 0;                    // base position
        float quarter_width = 0, quarter_height = 0;  // half the texture's size
        float alpha = 0;                       // base alpha
        float scale = 0;
        float sway_amplitude = 0;
        float sway_period = 0;                 // 2 pi / period radians of phase per second
        float velocity_x = 0, velocity_y = -50;  // pixels per second
        float sway = 0, offset_y = 0, wobble = 0;
        double start_time = 0;                 // seconds of the double clock
        float s0 = 0, t0 = 0, s1 = 0, t1 = 0;  // texture rectangle
    };

    // texture is not owned and may be null (nothing is then drawn).
    StartParticle(qel::Texture2D* texture, int32_t count);
    ~StartParticle();
    StartParticle(const StartParticle&) = delete;
    StartParticle& operator=(const StartParticle&) = delete;

    // Moves every particle, spawns again those above the canvas, and writes all quads at once.
    void Update();
    // The quads over the texture, blending as the texture says; under a scissor bound only
    // those that touch it.
    void Draw();
    // Where the next drawing differs from the last one: the pixels each quad covered when last
    // drawn and those it covers now (nothing when nothing is drawn).
    void AddChangedAreas(std::vector<qel::ClipRect>& areas) const;

    const std::vector<Particle>& GetParticles() const { return particles_; }
    const qel::DrawArray* GetArray() const { return array_.get(); }

private:
    void Spawn(Particle& particle);

    qel::Texture2D* texture_;
    std::vector<Particle> particles_;
    std::unique_ptr<qel::DrawArray> array_;
    std::vector<qel::ClipRect> quads_;  // each quad's pixels as the last update wrote it
    std::vector<qel::ClipRect> drawn_;  // and as the last drawing drew it
};

}  // namespace avg
