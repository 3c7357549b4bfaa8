#pragma once
// The background manager's effects, drawn over its layers: SparkFire (embers rising from below the
// screen), Sonar (an ellipse picture growing from a point), LensFlare (three translucent white
// hexagons drifting to the lower left) and Radiation (sparkles streaming from beyond the edges to
// the centre). None ends by itself; the manager updates each once per frame and deletes it.
//
// Times come from the story's clock (StoryClock.h), random numbers from GetRandom (remainders
// taken unsigned, drawn in the order the fields are listed), the canvas size is read when used.
// Advance is the simulation alone (no OpenGL); Update is Advance and, for the particle effects,
// the vertices written into the draw array, which is made on first use. An effect draws nothing
// before its first Update (the array is still unwritten), and a picture that did not load draws
// nothing. Main thread only; Update and Draw need the context current.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/graphics/DrawArray.h"
#include "engine/graphics/Texture2D.h"

namespace avg {

class SparkFire {
public:
    struct Spark {
        float x = 0, y = 0;  // start point, canvas pixels
        float width = 4, height = 8;
        float base_alpha = 0;
        float scale = 0;
        float unused[2] = {0, 0};
        float vx = 0, vy = 0;  // pixels per second
        float dx = 0, dy = 0;  // displacement from the start point
        float wobble = 0;
        double birth = 0;
        qel::Color3f colour;
    };

    explicit SparkFire(int32_t count);

    void Update();
    void Advance(double now);
    void Draw();

    std::vector<Spark> sparks;
    double wind_time = 0;
    float wind_x = 0, wind_y = 0;
    int32_t count = 0;

private:
    void Spawn(Spark& spark, double now);
    void WriteQuads();

    std::unique_ptr<qel::DrawArray> array_;
    bool written_ = false;
};

class Sonar {
public:
    // The centre in canvas fractions.
    Sonar(float centre_x, float centre_y);

    void Update() { Advance(); }
    void Advance();
    void Draw();

    std::unique_ptr<qel::Texture2D> picture;
    float centre_x, centre_y;
    float width = 0, height = 0;  // canvas fractions
    float alpha = 1;
    float grow_x = 1, grow_y = 0.18f;  // per second
    double start_time = 0;
    bool started = false;  // the clock's first reading is 0, so the start needs a flag of its own
};

class LensFlare {
public:
    struct Element {
        float x = 0.9f, y = 0;  // in canvas widths
        float dx = 0, dy = 0;
        float radius = 0;
        float alpha = 0.375f;
        float r = 1, g = 1, b = 1;
        float vx = 0, vy = 0;  // per second
        double start_time = 0;
        bool started = false;
    };

    LensFlare();

    void Update() { Advance(); }
    void Advance();
    void Draw() const;

    Element elements[3];

private:
    bool updated_ = false;
};

class Radiation {
public:
    struct Particle {
        float x = 0, y = 0;  // start point, canvas pixels
        float width = 8, height = 8;
        float base_alpha = 0;
        float unused[3] = {1, 0, 0};
        float vx = 0, vy = 0;  // pixels per second, toward the centre
        float dx = 0, dy = 0;
        float alpha_change = 0;
        double birth = 0;  // ahead of the spawn time: the particle moves in from further out
    };

    // The picture is "BGI\" + name + ".TEX" of the data archive.
    Radiation(int32_t count, const char16_t* picture_name);

    void Update();
    void Advance(double now);
    void Draw();

    std::unique_ptr<qel::Texture2D> picture;
    std::vector<Particle> particles;
    int32_t count = 0;

private:
    void Spawn(Particle& particle, double now);
    void WriteQuads();

    std::unique_ptr<qel::DrawArray> array_;
    bool written_ = false;
};

}  // namespace avg
