#pragma once
// FaceEffect: a free picture layer of the stage, one textured or plain coloured quadrilateral with
// texture corners, screen corners (canvas pixels), an opacity, a scale and a turn, each with a start
// and an end value and a timed animation between them. The character manager owns five and draws
// them over the characters. A face with neither a texture nor a colour draws nothing, and so does
// one whose texture could not be loaded. Corners run top-left, top-right, bottom-right,
// bottom-left. Main thread only.
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/String.h"

namespace qel {
class Texture2D;
class TDFNode;
}  // namespace qel

namespace avg {

class FaceEffect {
public:
    // The corners start on the canvas as it is now.
    FaceEffect();
    ~FaceEffect();
    FaceEffect(const FaceEffect&) = delete;
    FaceEffect& operator=(const FaceEffect&) = delete;

    // Rectangles (x, y, w, h): texture fractions for the UVs, canvas fractions for the corners.
    void SetUV(float u, float v, float w, float h);
    void SetCoord(float x, float y, float w, float h);
    void SetAlpha(float a);
    void SetScale(float sx, float sy);
    void SetRotate(float cx, float cy, float degrees);
    void SetToUV(float u, float v, float w, float h);
    void SetToCoord(float x, float y, float w, float h);
    void SetToAlpha(float a);
    void SetToScale(float sx, float sy);
    void SetToRotate(float degrees);
    // "BGI\BG_BLACK.TEX" and "BGI\BG_WHITE.TEX" (exactly) make a solid face; other paths load a
    // texture from the data archive.
    void SetPicture(const char16_t* path);
    // Solid, (r, g, b) / 128 clamped.
    void SetColor(int32_t r, int32_t g, int32_t b);
    // Animates to the end values over the seconds (0 while skipping); the script runs on.
    void Start(float seconds);
    // Empty and still; the geometry stays.
    void Clear();

    void Update();
    // opacity multiplies the face's own alpha (the unit's fade-out).
    void Draw(float opacity = 1.0f);

    // What Draw would draw now: the corners scaled and turned, the texture corners and the alpha.
    void GetDrawValues(qel::Vertex2f screen[4], qel::Vertex2f texture[4], float& alpha_out) const;
    // True when Draw draws anything (a loaded texture, or solid).
    bool IsShown() const;
    bool HasContent() const { return picture != nullptr || solid; }

    // The node "Face" + n under node, and back. A running animation is saved as ended.
    void Save(qel::TDFNode* node, int n) const;
    void Load(const qel::TDFNode* node, int n);

    std::unique_ptr<qel::Texture2D> picture;
    qel::Color3f color{1, 1, 1};
    bool solid = false;
    qel::Vertex2f uv[4];
    qel::Vertex2f to_uv[4];
    qel::Vertex2f coords[4];
    qel::Vertex2f to_coords[4];
    qel::Vertex2f center;
    float alpha = 0, to_alpha = 0;
    float angle = 0, to_angle = 0;
    float scale_x = 1, scale_y = 1, to_scale_x = 1, to_scale_y = 1;
    double start_time = 0;
    double duration = 0;
    float progress = 0;
    bool running = false;
    // The path the texture was asked for; saved even when the file was missing.
    qel::String picture_path;
};

}  // namespace avg
