#pragma once
// CharPic: one character picture on the stage. Its picture comes from the character picture
// cache and its layers are mouth frames; it is placed in a rectangle given in canvas fractions,
// with an opacity, and drawn with a tint and a rotation given at draw time, an optional jitter
// (vibration) and a mouth that moves while its character speaks.
//
// The picture keeps its cache entry held, so it stays loaded while it is on the stage. A picture
// whose code is not in the character table, or that has not been updated yet, is not drawn.
// Main thread only.
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/String.h"
#include "game/story/CharacterTable.h"

namespace avg {

class CharPic : public qel::Object {
public:
    CharPic() = default;
    ~CharPic() override = default;

    // Nothing for an empty name. Otherwise takes the name, its picture from the character picture
    // cache (none when it cannot be loaded) and its character's index, and stops the mouth.
    void SetPicture(const char16_t* picture_name);
    void OpenVibration() { vibrate = true; }
    void CloseVibration() { vibrate = false; }

    // Advances the mouth by one update (GetDoubleTime against mouth_end): frame 0 while silent,
    // else the cycle 0, 1, 2, 1, 2, 1, each phase mouth_period updates long, the period drawn anew
    // (6 to 9) after every cycle.
    virtual void Update();
    // Draws layer `frame` (layer 0 when the picture has fewer layers) through the rectangle's
    // corners turned by angle degrees about its centre, shifted by (dx, dy) canvas pixels, in the
    // tint and alpha (each clamped to 0-1).
    virtual void Draw(const qel::Color3f& tint, int32_t angle, float dx, float dy);

    // The picture, or null when there is none or its cache is gone.
    qel::KPTSame* GetPicture() const { return picture.Get(); }

    bool vibrate = false;
    qel::String name;
    data::CharacterPictureHold picture;
    int32_t frame = -1;  // mouth frame 0 to 2; -1 until the first update
    float left = 0, top = 0, width = 1, height = 1;
    float alpha = 1;
    int32_t char_index = -1;
    int32_t mouth_period = 6;
    int32_t mouth_count = 0;
    double mouth_end = 0;
};

}  // namespace avg
