#pragma once
// BackPic: the picture of one background layer, a picture from the picture cache or a plain
// colour, placed in a rectangle given in canvas fractions, with an opacity, a turn about the canvas
// centre, per-frame corner offsets from the background manager and a flutter of its own. The
// manager keeps its layers as FadeAndScaleObject<BackPic> and writes the rectangle, alpha and angle
// every frame.
//
// The picture's cache entry is held while the layer shows it. A name the cache cannot find leaves
// no picture, and the layer draws as a rectangle of its colour; a hold that went empty (the cache
// was freed) draws nothing. Main thread only.
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/String.h"
#include "game/story/PictureBuffer.h"

namespace avg {

class BackPic : public qel::Object {
public:
    BackPic() = default;
    ~BackPic() override = default;

    // "BG_BLACK" and "BG_WHITE" (exactly) set the colour and leave the picture; any other name
    // looks the picture up, marking an event picture as seen.
    void SetPictureName(const char16_t* picture_name);
    // A colour layer: the name "BG_COLOR", the colour clamped to 0-1, no picture.
    void SetColor(float r, float g, float b);
    void SetFlutter(int32_t mode) { flutter = mode; }

    virtual void Update() {}
    // Draws the layer, adding the offsets to the picture's corners (a colour layer ignores them).
    virtual void Draw(float dx, float dy);
    // Draws the picture through the four corners (top-left, top-right, bottom-right,
    // bottom-left), applying flutter mode 1.
    void DrawPicture(const qel::Vertex2f corners[4]);

    // The corners of the picture on a W x H canvas: the rectangle turned about the canvas's integer
    // half, then the offsets added with the weights 1, 0.75, 0 and 0.25.
    void GetCorners(int canvas_width, int canvas_height, float dx, float dy, qel::Vertex2f out[4]) const;
    // Flutter mode 1 at time t: the first call only starts the flutter's clock; later ones zoom
    // by up to 5 % about the canvas centre over half a second, then circle the corners. Corners
    // are changed in place; other modes leave them.
    void ApplyFlutter(double t, int canvas_width, int canvas_height, qel::Vertex2f corners[4]);

    // The picture, or null when there is none or its hold went empty.
    qel::KPT* GetPicture() const { return picture.Get(); }
    // True when the name gave a picture (which may since have left with the cache).
    bool HasPicture() const { return has_picture; }

    PictureHold picture;
    qel::Color3f color;  // 0, 0, 0
    qel::String name;
    float alpha = 1;
    float left = 0, top = 0, width = 1, height = 1;
    float angle = 0;
    int32_t flutter = 0;
    double flutter_time = 0;  // 0: flutter mode 1 not drawn yet

private:
    bool has_picture = false;
};

}  // namespace avg
