#pragma once
// Rotate3D: a picture lying in a horizontal plane that spins about the vertical axis through its
// centre, seen in perspective from above and in front. The picture is "BGI\<name>.TEX" of the
// data archive; a missing picture draws nothing. Owned by the character manager. Main thread,
// with the context current.
#include <memory>

#include "engine/core/Object.h"
#include "engine/graphics/Texture2D.h"

namespace avg {

class Rotate3D : public qel::Object {
public:
    // speed: 100 x speed degrees per second.
    Rotate3D(const char16_t* picture_name, float x, float y, float z, float width, float height, float speed);
    ~Rotate3D() override;

    // The first update only records the time.
    void Update();
    void Draw();

    bool IsStarted() const { return started; }
    const float* GetVertex(int i) const { return vertices[i]; }
    const float* GetCentre() const { return centre; }
    const qel::Texture2D* GetTexture() const { return texture.get(); }

private:
    std::unique_ptr<qel::Texture2D> texture;
    float tex_coords[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    float vertices[4][3] = {};
    double clock = 0;
    // Its own flag: a clock reading of 0 is a real time at the start of the run.
    bool started = false;
    float speed = 0;
    float centre[3] = {};
};

}  // namespace avg
