#pragma once
// The message box's full-screen overlays, drawn before its page: Filter (a colour layer whose
// opacity fades over time: tints, fades to and from black), FrameAnimation (a layered picture
// played frame by frame over the canvas), CocktailLight (a flashing light in a random colour) and
// ImageMessage (a picture revealed in vertical cells). The box owns them, updates them once per
// frame and deletes them. Times come from the story's clock (StoryClock.h), which may read 0, so
// "not started" is a flag of its own. Main thread only; drawing needs the context current.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/MethodBinding.h"
#include "engine/core/String.h"
#include "engine/graphics/Texture2D.h"
#include "game/story/PictureBuffer.h"

namespace avg {

class Filter : public qel::Color4f {
public:
    using DoneBinding = qel::MethodBinding<void()>;

    Filter() : qel::Color4f(0, 0, 0, 1) {}

    // Fades the alpha from one value to another; the completion runs at the end of the fade, at
    // the next update for a duration of 0 or for equal values.
    void StartFade(float from, float to, double duration_value);
    // The completion closure is the step's last act, after running is cleared, so a fade it
    // starts is kept.
    void Update();
    void Draw() const;

    double duration = 0;
    double start_time = 0;
    bool started = false;
    float from_alpha = 0, to_alpha = 0;
    bool running = false;
    DoneBinding on_done;
};

class FrameAnimation {
public:
    // A frame count of 0 (or below) plays every layer of the picture. The picture is held in the
    // cache, marked as seen; a name the cache cannot load leaves the animation empty, and an
    // empty hold neither advances nor draws.
    FrameAnimation(const char16_t* picture_name, int32_t frames, bool loop_value, bool backdrop_value);

    void Update();
    void Draw();

    PictureHold picture;
    // The picture's name as the command gave it, for a saved game.
    qel::String name;
    qel::RectScope rect{0, 0, 1, 1};
    float opacity = 0;
    float interval = 0.05f;
    double last_frame_time = 0;
    bool has_frame_time = false;
    bool loop = false;
    bool backdrop = false;
    bool running = true;
    int32_t frame = 0;
    int32_t frame_count = 0;
};

class CocktailLight {
public:
    // Draws its colour, then its pause.
    CocktailLight();

    void Update();
    void Draw() const;

    float brightness = 0;
    float corner_alpha[4] = {0.859375f, 0.078125f, 0.078125f, 0.234375f};  // TL, TR, BR, BL
    qel::Color3f colour;
    double start_time = 0;
    bool started = false;
    float pause = 0;
    double rise = 0.08, fall = 0.9;
    int32_t phase = 1;  // 1 rising, 2 falling, 3 pausing

private:
    void NewPause();
};

class ImageMessage {
public:
    static constexpr int32_t kMaxCells = 1024;
    struct Cell {
        qel::Vertex2f uv[4];       // TL, TR, BR, BL
        qel::Vertex2f corners[4];  // canvas pixels
        float alpha = 0;
        bool shown = false;
    };

    // n cells (callers keep n within 1 .. kMaxCells, IsCellCount) over the strip (x, y, w, h) in
    // canvas fractions of the texture "BGI\" + name + ".TEX", mapped as if it covered the canvas.
    ImageMessage(int32_t n, const char16_t* name, float x, float y, float w, float h);

    static bool IsCellCount(int32_t n) { return n >= 1 && n <= kMaxCells; }

    // The cell fades in from alpha 0, whatever its alpha was. Outside 0 .. n-1 nothing happens.
    void Show(int32_t i);
    void Clear();
    void Update();
    void Draw();

    std::unique_ptr<qel::Texture2D> texture;
    int32_t count = 0;
    std::vector<Cell> cells;
    // What it was made from, for a saved game.
    qel::String name;
    float strip[4] = {0, 0, 0, 0};  // x, y, w, h
};

}  // namespace avg
