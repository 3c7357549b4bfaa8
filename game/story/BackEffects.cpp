/*
 * Implements the four background effects. SparkFire and Radiation keep a fixed vector of
 * particles, each with a start point, a velocity and a birth time. Advance sets the displacement
 * to velocity times age and respawns a particle once it leaves its range; WriteQuads streams one
 * quad per particle into a DrawArray that BeginQuads makes on first use. Sonar and LensFlare use
 * their first clock reading as a start and scale size or offset by the time since. Each Draw sets
 * its own texture and blend state, since it follows other drawing.
 */
#include "game/story/BackEffects.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/graphics/RenderState.h"
#include "game/story/PictureLoaders.h"
#include "game/story/StagePoint.h"
#include "game/story/StoryClock.h"

namespace avg {

namespace {

// A random whole number from low to high, both included.
int32_t RandomBetween(int32_t low, int32_t high) {
    // The width high - low + 1 is taken unsigned, so low == high always gives low.
    // RandomBetween(-640, 1280) has 1921 possible values.
    const uint32_t r = qel::GetRandom();
    return low + int32_t(r % uint32_t(high - low + 1));
}

// n must not be 0. RandomBelow(11) - 5 gives -5 to 5.
int32_t RandomBelow(uint32_t n) { return int32_t(qel::GetRandom() % n); }

bool IsDrawable(const qel::Texture2D* texture) {
    // A texture counts as loaded only with a GL name and a positive width and height.
    return texture != nullptr && texture->GetGLName() != 0 && texture->GetWidth() > 0 && texture->GetHeight() > 0;
}

// Opens the particle array for this frame's vertices, making it on first use.
qel::DrawArray* BeginQuads(std::unique_ptr<qel::DrawArray>& array, int32_t quads, qel::DrawArrayFlags flags) {
    // A count of 0 makes no array and returns null, so the caller writes nothing and its written_
    // flag stays false.
    if (quads <= 0) return nullptr;
    // The capacity of 4 * quads vertices is fixed at first use, which matches the counts, since
    // those are fixed in the constructors.
    if (array == nullptr) array = std::make_unique<qel::DrawArray>(GL_STREAM_DRAW, GL_QUADS, 4 * quads, flags);
    array->Begin(GL_WRITE_ONLY);
    return array.get();
}

}  // namespace

// ---- SparkFire

SparkFire::SparkFire(int32_t count_value) : count(std::max(count_value, 0)) {
    // Every spark made here shares this birth time.
    const double now = GetStoryTime();
    sparks.resize(size_t(count));
    for (Spark& spark : sparks) Spawn(spark, now);
    wind_time = now;
    wind_x = float(RandomBelow(11) - 5);
    wind_y = 0;
}

void SparkFire::Spawn(Spark& spark, double now) {
    const int32_t w = qel::GetCanvasWidth();
    const int32_t h = qel::GetCanvasHeight();
    // x runs from -w to 2w and y from h to 2h, so sparks start below the canvas and rise into view
    // at vy = -100. With w = 640, x is -640 to 1280.
    const int32_t x = RandomBetween(-w, 2 * w);
    const int32_t y = RandomBetween(h, 2 * h);
    const int32_t alpha_step = RandomBelow(10);
    const int32_t scale_step = RandomBelow(3);
    const int32_t vx = RandomBelow(101) - 50;
    const int32_t wobble_step = RandomBelow(9);
    spark.x = float(x);
    spark.y = float(y);
    spark.colour = qel::Color3f(128, 64, 0);
    spark.colour.Clamp();
    spark.width = 4;
    spark.height = 8;
    // Gives base_alpha 0 to 0.9, scale 0.4 to 0.6, vx -50 to 50 and wobble 0 to 0.8, all in
    // tenths.
    spark.base_alpha = float(alpha_step) * 0.1f;
    spark.scale = float(scale_step) * 0.1f + 0.4f;
    spark.vx = float(vx);
    spark.vy = -100;
    spark.dx = spark.dy = 0;
    spark.wobble = float(wobble_step) * 0.1f;
    spark.birth = now;
}

void SparkFire::Advance(double now) {
    // The wind changes at most every two seconds, and e counts from its last change.
    if (now - wind_time > 2) {
        wind_x = float(RandomBelow(11) - 5);
        wind_time = now;
    }
    const float e = float(now - wind_time);
    for (Spark& spark : sparks) {
        const float age = float(now - spark.birth);
        // The wind term is added on every call, so vx keeps the drift of all earlier frames.
        spark.vx += wind_x * 0.5f * e;
        spark.dx = spark.vx * age;
        spark.dy = spark.vy * age;
        // Replaces the spawned wobble from the first Advance on: ±0.5 with a period of two
        // seconds.
        spark.wobble = 0.5f * std::sin(age * std::numbers::pi_v<float>);
        // Respawns once the spark passes the top edge. With vy = -100 and a start at y = 700, that
        // happens at age 7 s.
        if (spark.y + spark.dy < 0) Spawn(spark, now);
    }
}

void SparkFire::Update() {
    Advance(GetStoryTime());
    WriteQuads();
}

void SparkFire::WriteQuads() {
    // Whole-pixel positions in an int vertex buffer (0x40), RGBA colours (0x2).
    qel::DrawArray* array = BeginQuads(array_, count, 0x42);
    if (array == nullptr) return;
    for (const Spark& spark : sparks) {
        // Size comes from scale and not from the spark's width and height fields. Scale 0.4 gives
        // int(1.6) = 1 by int(3.2) = 3 pixels.
        const int32_t w = int32_t(4 * spark.scale);
        const int32_t h = int32_t(8 * spark.scale);
        const int32_t left = int32_t(spark.x + spark.dx - float(w) * 0.5f);
        const int32_t top = int32_t(spark.y + spark.dy - float(h) * 0.5f);
        array->vertex->WriteRect(left, top, w, h);
        // The base alpha plus the wobble is clamped to 0 to 0.8.
        const float a = std::clamp(spark.base_alpha + spark.wobble, 0.0f, 0.8f);
        // One colour per corner, matching the four vertices WriteRect wrote.
        for (int corner = 0; corner < 4; ++corner) array->color->Write(spark.colour.r, spark.colour.g, spark.colour.b, a);
    }
    written_ = array->End();
}

void SparkFire::Draw() {
    // Nothing is drawn until an Update has written and ended the array.
    if (!written_) return;
    qel::UnbindAllTextures();
    qel::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    array_->Draw();
}

// ---- Sonar

Sonar::Sonar(float centre_x_value, float centre_y_value)
    : picture(LoadTexture2D(u"BGI\\SONAR.TEX", 0)), centre_x(centre_x_value), centre_y(centre_y_value) {}

void Sonar::Advance() {
    const double now = GetStoryTime();
    // The first call only records the start; the size stays 0, so Draw skips that frame.
    if (!started) {
        started = true;
        start_time = now;
        return;
    }
    const float e = float(now - start_time);
    // After 0.5 s the ellipse is half the canvas wide and 0.09 of it tall.
    width = e * grow_x;
    height = e * grow_y;
}

void Sonar::Draw() {
    if (!IsDrawable(picture.get()) || width <= 0 || height <= 0) return;
    const float w = float(qel::GetCanvasWidth());
    const float h = float(qel::GetCanvasHeight());
    qel::UnbindAllTextures();
    qel::DisableBlend();
    picture->color.a = 1;
    // The position is the centre minus half the size, in pixels. The last two arguments are the
    // drawn size divided by the picture's size.
    picture->UseDraw(w * (centre_x - width * 0.5f), h * (centre_y - height * 0.5f),
                     w * width / float(picture->GetWidth()), h * height / float(picture->GetHeight()));
}

// ---- LensFlare

LensFlare::LensFlare() {
    // Radii and speeds are in canvas widths.
    constexpr float kRadius[3] = {0.025f, 0.08f, 0.04f};
    constexpr float kSpeed[3][2] = {{-0.15f, 0.1f}, {-0.25f, 0.2f}, {-0.35f, 0.3f}};
    for (int i = 0; i < 3; ++i) {
        elements[i].radius = kRadius[i];
        elements[i].vx = kSpeed[i][0];
        elements[i].vy = kSpeed[i][1];
    }
}

void LensFlare::Advance() {
    const double now = GetStoryTime();
    for (Element& element : elements) {
        if (!element.started) {
            element.started = true;
            element.start_time = now;
            // An element's first call only records its start time, so its offset stays 0.
            continue;
        }
        const float e = float(now - element.start_time);
        element.dx = element.vx * e;
        element.dy = element.vy * e;
    }
    // Set after any Advance, so the hexagons draw from then on, even at zero offset.
    updated_ = true;
}

void LensFlare::Draw() const {
    if (!updated_) return;
    const float w = float(qel::GetCanvasWidth());
    qel::UnbindAllTextures();
    qel::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Element& element : elements) {
        const float cx = element.x + element.dx;
        const float cy = element.y + element.dy;
        // The corner starts one radius left of the centre. Six 60-degree turns about the centre
        // trace a hexagon.
        qel::Vertex2f corner(cx - element.radius, cy);
        glColor4f(element.r, element.g, element.b, element.alpha);
        glBegin(GL_POLYGON);
        for (int i = 0; i < 6; ++i) {
            // Both axes are scaled by the width, because positions are in canvas widths; this
            // keeps the hexagon regular on a wide canvas.
            glVertex2f(corner.x * w, corner.y * w);
            RotatePoint(corner, cx, cy, 60);
        }
        glEnd();
    }
}

// ---- Radiation

Radiation::Radiation(int32_t count_value, const char16_t* picture_name) : count(std::max(count_value, 0)) {
    qel::String path = u"BGI\\";
    // A null name gives the path "BGI\.TEX".
    path += picture_name != nullptr ? picture_name : u"";
    path += u".TEX";
    picture = LoadTexture2D(path.GetText(), 0);
    const double now = GetStoryTime();
    particles.resize(size_t(count));
    for (Particle& particle : particles) Spawn(particle, now);
}

void Radiation::Spawn(Particle& particle, double now) {
    const int32_t w = qel::GetCanvasWidth();
    const int32_t h = qel::GetCanvasHeight();
    // Sides 0 to 3 are left, top, right and bottom. The off-canvas band runs from 16 to 640 pixels
    // beyond the edge; RandomBelow(625) - 640 gives -640 to -16.
    const uint32_t side = qel::GetRandom() % 4;
    int32_t x = 0;
    int32_t y = 0;
    switch (side) {
        case 0:
            x = RandomBelow(625) - 640;
            y = RandomBetween(0, h);
            break;
        case 1:
            x = RandomBetween(0, w);
            y = RandomBelow(625) - 640;
            break;
        case 2:
            x = RandomBetween(w + 16, w + 640);
            y = RandomBetween(0, h);
            break;
        default:
            x = RandomBetween(0, w);
            y = RandomBetween(h + 16, h + 640);
            break;
    }
    const int32_t alpha_step = RandomBelow(11);
    const int32_t birth_step = RandomBelow(81);
    particle.x = float(x);
    particle.y = float(y);
    particle.width = particle.height = 8;
    // base_alpha is 1.5 to 2.0. At a fade of 0.4 per unit of age, a 1.5 particle is respawned at
    // age 3.75.
    particle.base_alpha = 1.5f + float(alpha_step) * 0.05f;
    // The velocity is 0.2 of the offset to the centre per second, so the centre is reached at age
    // 5.
    particle.vx = float(w / 2 - x) * 0.2f;
    particle.vy = float(h / 2 - y) * 0.2f;
    particle.dx = particle.dy = particle.alpha_change = 0;
    // Birth lies 1 to 5 seconds after the spawn time, in steps of 0.05, so the age is negative at
    // first.
    particle.birth = now + 1 + birth_step * 0.05;
}

void Radiation::Advance(double now) {
    const int32_t half_w = qel::GetCanvasWidth() / 2;
    const int32_t half_h = qel::GetCanvasHeight() / 2;
    const float t = float(now);
    for (Particle& particle : particles) {
        const float a = float(t - particle.birth);
        particle.dx = a * particle.vx;
        particle.dy = a * particle.vy;
        particle.alpha_change = a * -0.4f;
        // Respawns when the particle has faded below 0 or moved half the canvas from its start.
        // The test uses the size of the displacement, so a large negative one before birth also
        // respawns: at x = -300 on a 640-wide canvas, vx = 124, and age -5 gives dx = -620.
        if (particle.base_alpha + particle.alpha_change < 0 || std::abs(int32_t(particle.dx)) >= half_w ||
            std::abs(int32_t(particle.dy)) >= half_h) {
            Spawn(particle, now);
        }
    }
}

void Radiation::Update() {
    Advance(GetStoryTime());
    WriteQuads();
}

void Radiation::WriteQuads() {
    // Float positions (0x4) and texture coordinates (0x200).
    qel::DrawArray* array = BeginQuads(array_, count, 0x204);
    if (array == nullptr) return;
    for (const Particle& particle : particles) {
        // Texture corners are written in the same order as the vertex corners below.
        array->tex_coord->Write(0.0f, 0.0f);
        array->tex_coord->Write(1.0f, 0.0f);
        array->tex_coord->Write(1.0f, 1.0f);
        array->tex_coord->Write(0.0f, 1.0f);
        const float cx = particle.x + particle.dx;
        const float cy = particle.y + particle.dy;
        const float hw = particle.width * 0.5f;
        const float hh = particle.height * 0.5f;
        array->vertex->Write(cx - hw, cy - hh);
        array->vertex->Write(cx + hw, cy - hh);
        array->vertex->Write(cx + hw, cy + hh);
        array->vertex->Write(cx - hw, cy + hh);
    }
    written_ = array->End();
}

void Radiation::Draw() {
    if (!written_ || !IsDrawable(picture.get())) return;
    qel::UnbindAllTextures();
    // With blending off, each particle draws as an opaque quad of the picture; alpha_change only
    // decides respawns.
    qel::DisableBlend();
    picture->Use();
    array_->Draw();
}

}  // namespace avg
