// The character manager's switches of the character effects, with their fixed parameters.
#include <numbers>

#include "engine/graphics/RenderState.h"
#include "game/story/Arrow2D.h"
#include "game/story/CharManage.h"
#include "game/story/Rotate3D.h"
#include "game/story/SpeedLine.h"
#include "game/story/TextureFly.h"

namespace avg {

namespace {

// Thirty degrees in radians. The card presets give some of their cards a tilt of plus or minus
// this angle, and the rest a tilt of 0.
constexpr float kCardAngle = float(std::numbers::pi / 6);

// One card of a preset: its start and end points as x, y, z, and its angle. They are handed to
// TextureFly as they stand.
struct CardPlace {
    float start[3];
    float end[3];
    float angle;
};

// The presets' card sizes follow u, a sixteenth of the canvas width in whole pixels.
float CardUnit() { return float(qel::GetCanvasWidth() / 16); }

// Builds and starts a card effect from the first count entries of places, so places must hold at
// least count of them. Every card gets the size u/2 by u, for example 20 by 40 on a 640-wide
// canvas. The effect is already started when the caller hands it to ReplaceEffect, which then
// retires the effect it replaces.
TextureFly* MakeCards(const char16_t* picture_name, const CardPlace* places, int32_t count, bool loop,
                      double interval, bool random, bool moving) {
    const float u = CardUnit();
    auto* cards = new TextureFly(picture_name, count, loop);
    for (int32_t i = 0; i < count; ++i) {
        const CardPlace& place = places[i];
        cards->SetStart(i, place.start[0], place.start[1], place.start[2]);
        cards->SetEnd(i, place.end[0], place.end[1], place.end[2]);
        cards->SetAngle(i, place.angle, 0);
        cards->SetSize(i, u / 2, u);
    }
    cards->SetInterval(interval);
    cards->SetRandom(random);
    cards->SetMoving(moving);
    cards->Start();
    return cards;
}

}  // namespace

void CharManage::StartSpeedLine(int32_t count) { ReplaceEffect(speed_line, new SpeedLine(count)); }

void CharManage::StopSpeedLine() { retire_.Retire(speed_line); }

void CharManage::StartRotate3D1() {
    // The picture name and the numbers are fixed preset values passed as they stand. The two
    // presets differ only in their picture and in three of the numbers.
    ReplaceEffect(rotate3d, new Rotate3D(u"O_KPAT01", 0, 32, 64, 256, 256, 22.5f));
}

void CharManage::StartRotate3D2() {
    ReplaceEffect(rotate3d, new Rotate3D(u"o_fuda02", 0, 0, 256, 128, 256, 22.5f));
}

void CharManage::StopRotate3D() { retire_.Retire(rotate3d); }

void CharManage::StartTextureFly1(const char16_t* picture_name) {
    // far is the end depth. On a 448-high canvas it is -1.2 × 448 = -537.6, so every card flies
    // from depth 0 straight back to -537.6 and keeps its x and y.
    const float u = CardUnit(), far = -1.2f * float(qel::GetCanvasHeight()), a = kCardAngle;
    // Six cards ring the centre at (0, ±u) and (±u/2, ±u/2); with u = 40 the top card sits at (0,
    // 40). This preset alone loops, with an interval of 0.2 and random on.
    const CardPlace places[6] = {
        {{0, u, 0}, {0, u, far}, 0},
        {{-u / 2, u / 2, 0}, {-u / 2, u / 2, far}, a},
        {{-u / 2, -u / 2, 0}, {-u / 2, -u / 2, far}, -a},
        {{0, -u, 0}, {0, -u, far}, 0},
        {{u / 2, -u / 2, 0}, {u / 2, -u / 2, far}, a},
        {{u / 2, u / 2, 0}, {u / 2, u / 2, far}, -a},
    };
    ReplaceEffect(texture_fly, MakeCards(picture_name, places, 6, true, 0.2, true, true));
}

void CharManage::StartTextureFly2(const char16_t* picture_name) {
    // Each card travels from depth near, which is -672 on a 448-high canvas, to (-4u, 2u, 2u).
    // With u = 40 the first card starts at (160, -120, -672) and ends at (-160, 80, 80). It does
    // not loop and random is off.
    const float u = CardUnit(), near = -1.5f * float(qel::GetCanvasHeight());
    const CardPlace places[3] = {
        {{4 * u, -3 * u, near}, {-4 * u, 2 * u, 2 * u}, 0},
        {{6 * u, -3 * u, near}, {-4 * u, 2 * u, 2 * u}, 0},
        {{4 * u, -3 * u, near}, {-4 * u, 2 * u, 2 * u}, 0},
    };
    ReplaceEffect(texture_fly, MakeCards(picture_name, places, 3, false, 0.2, false, true));
}

void CharManage::StartTextureFly3(const char16_t* picture_name) {
    // Three cards start at depths -0.8h, -0.5h and -0.3h (-358.4, -224 and -134.4 at h = 448), and
    // all of them end at the origin. The interval is 0 and looping, random and moving are all off.
    const float u = CardUnit(), h = float(qel::GetCanvasHeight()), a = kCardAngle;
    const CardPlace places[3] = {
        {{u / 2, u / 2, -0.8f * h}, {0, 0, 0}, -a},
        {{-u / 2, u / 2, -0.5f * h}, {0, 0, 0}, a},
        {{u / 2, -u / 2, -0.3f * h}, {0, 0, 0}, a},
    };
    ReplaceEffect(texture_fly, MakeCards(picture_name, places, 3, false, 0, false, false));
}

void CharManage::StartTextureFly4(const char16_t* picture_name) {
    // Same depths, end point and switches as the third preset, with other x, y offsets and tilts.
    const float u = CardUnit(), h = float(qel::GetCanvasHeight()), a = kCardAngle;
    const CardPlace places[3] = {
        {{0, -u / 2, -0.8f * h}, {0, 0, 0}, 0},
        {{-u / 2, -u / 2, -0.5f * h}, {0, 0, 0}, -a},
        {{u / 2, u / 2, -0.3f * h}, {0, 0, 0}, -a},
    };
    ReplaceEffect(texture_fly, MakeCards(picture_name, places, 3, false, 0, false, false));
}

void CharManage::StopTextureFly() { retire_.Retire(texture_fly); }

void CharManage::StartArrow2D() {
    // Ten streaks, with every parameter set and Start called before ReplaceEffect retires any
    // arrows already running; the streaks do not loop.
    auto* streaks = new Arrow2D(10);
    streaks->SetStart(0.5f, -0.1f);
    streaks->SetTargetRange(-0.5f, 1.2f, 1.5f, 1.2f);
    streaks->SetSpeed(2.0f);
    streaks->SetLength(0.2f);
    streaks->SetInterval(0.1);
    streaks->SetLoop(false);
    streaks->Start();
    ReplaceEffect(arrow, streaks);
}

void CharManage::StopArrow2D() { retire_.Retire(arrow); }

}  // namespace avg
