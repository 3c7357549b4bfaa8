#pragma once
// BackManage: the stage's background, four picture layers (0 drawn first) that the story scripts
// set, crossfade, move, zoom, turn, make flutter and clear, with the screen shake and the
// background effects drawn over them. It belongs to a game unit, which keeps it in its container
// (it holds no children of its own), saves and loads it with the story and fades it out.
//
// Rectangles are kept in canvas fractions (the scripts' 640 x 448 space divided out) and become
// pixels only when drawn. Timed commands set the unit's wait state 2, pause the script engine and
// resume it (with no function name) from the completion callback of exactly one picture. A
// command given a layer outside 0-3 does nothing but log, and never pauses.
//
// Pictures leaving a layer or the incoming place while Update runs (a callback resumes the script,
// whose next commands may replace the picture being stepped) are deleted when Update returns.
// Main thread only.
#include <cstdint>

#include "engine/app/ObjectControl.h"
#include "engine/core/Geometry.h"
#include "game/story/BackPic.h"
#include "game/story/FadeAndScaleObject.h"
#include "game/story/StageRetire.h"

namespace qel {
class VexaVM;
class TDFNode;
namespace GraphicsEffect {
class Rain;
}
}  // namespace qel

namespace avg {

class GameStateControl;
class BGFUDA;
class LensFlare;
class Radiation;
class Sonar;
class SparkFire;

class BackManage : public qel::ObjectControl {
public:
    using Picture = FadeAndScaleObject<BackPic>;
    static constexpr int kLayerCount = 4;

    BackManage(GameStateControl* game_state, qel::VexaVM* engine);
    ~BackManage() override;

    void Update() override;
    void Draw() override;
    // At rest: nothing it draws moves or fades by itself, so that until a script command, an input
    // or a change of screens it draws the same pixels every frame (asked after the update).
    bool IsStill() const;


    // Script commands; x, y, w, h in the 640 x 448 space.
    void SetStartRect(int32_t i, int32_t x, int32_t y, int32_t w, int32_t h);
    void SetEndRect(int32_t i, int32_t x, int32_t y, int32_t w, int32_t h);
    // The rectangle that makes the part (x, y, w, h) of the picture fill the canvas. A width or
    // height of 0 leaves the rectangle, with a log line.
    void SetStartUV(int32_t i, int32_t x, int32_t y, int32_t w, int32_t h);
    void SetEndUV(int32_t i, int32_t x, int32_t y, int32_t w, int32_t h);
    void SetBackgroundAngle(int32_t i, float start, float end);
    void SetBackgroundFlutter(int32_t i, int32_t mode);
    void SetBackgroundColor(int32_t i, int32_t r, int32_t g, int32_t b);
    void SetFadeAlpha(int32_t i, float start, float end);
    void SetBackground(int32_t i, const char16_t* picture_name);
    void FadeBackground(int32_t i, const char16_t* picture_name, float seconds);
    void FadeBackgroundW(int32_t i, int32_t j, const char16_t* name1, const char16_t* name2, float seconds);
    void FadeAndScaleBackground(int32_t i, const char16_t* picture_name, float seconds);
    void FadeAndScaleBackgroundW(int32_t i, int32_t j, float seconds);
    void SwapBackground(int32_t i, int32_t j);
    void ClearBackground(int32_t i, float seconds);
    void ClearBackgroundAll();

    // Completion callbacks of the timed commands; each resumes the engine.
    void OnFadeDone(Picture* picture);
    void OnClearDone(Picture* picture);

    // One step of the timing rule for a picture with its layer's values; the completion callback
    // is its last act, after which the picture may be gone.
    void AnimateLayer(Picture* picture, const qel::RectScope& start_rect, const qel::RectScope& end_rect,
                      float alpha_from, float alpha_to, float angle_from, float angle_to);

    // Start and end alpha of all four layers (the unit's fade-out).
    void SetAllAlpha(float alpha);

    // The save-game node "背景" under parent, and back. A save holds the layers as the running
    // fade or clear leaves them (GetEndPicture), with the values they end on: the script of a
    // loaded game goes on after the fading command, from the stage that command leads to.
    void SaveBackgrounds(qel::TDFNode* parent) const;
    void LoadBackgrounds(const qel::TDFNode* parent);

    // Switches of the effect dispatcher.
    void SetShake(int32_t mode) { shake_mode = mode; }
    void StopShake() { shake_mode = 0; }
    void SetPictureFlutter(int32_t mode);
    void StartRain(int32_t max_drops, float drop_length, float speed_x, float speed_y, float speed_spread);
    void StopRain();
    // Each Start replaces the effect of its kind. Sonar variant 0 grows from the script point
    // (320, 216), variant 13 from (420, 192); any other variant only removes the old ring. A
    // gradient mesh of a type other than 1 or 2 is not made (logged).
    void StartSparkFire(int32_t count);
    void StopSparkFire();
    void StartSonar(int32_t variant);
    void StopSonar();
    void StartLensFlare();
    void StopLensFlare();
    void StartRadiation(int32_t count, const char16_t* picture_name);
    void StopRadiation();
    void StartFuda(int32_t type);
    void StopFuda();

    GameStateControl* game_state;  // not owned
    qel::VexaVM* engine;           // not owned
    SparkFire* spark_fire = nullptr;
    Sonar* sonar = nullptr;
    LensFlare* lens_flare = nullptr;
    Radiation* radiation = nullptr;
    qel::GraphicsEffect::Rain* rain = nullptr;
    int32_t shake_mode = 0;
    BGFUDA* fuda = nullptr;
    int32_t incoming_layer = -1;
    Picture* incoming = nullptr;
    Picture* layers[kLayerCount] = {};
    qel::RectScope start_rects[kLayerCount];
    qel::RectScope end_rects[kLayerCount];
    float start_alpha[kLayerCount] = {0, 0, 0, 0};
    float end_alpha[kLayerCount] = {1, 1, 1, 1};
    float start_angle[kLayerCount] = {};
    float end_angle[kLayerCount] = {};
    qel::Vertex2f flutter_offsets[kLayerCount];
    int32_t flutter_modes[kLayerCount] = {};
    double flutter_start[kLayerCount] = {};

private:
    bool CheckLayer(int32_t i, const char16_t* command) const;
    // Wait state 2 and the engine paused.
    void BeginTimed();
    void ResumeEngine();
    void ResetLayer(int32_t i);
    Picture* NewPicture(double duration, Picture::DoneBinding on_done);
    Picture::DoneBinding FadeDone();
    Picture::DoneBinding ClearDone();
    void ReplaceLayer(int32_t i, Picture* picture);
    // The picture layer i holds once the running fade or clear has ended: the one fading in onto
    // it, none while it is cleared, else its own (null for an empty layer).
    const Picture* GetEndPicture(int32_t i) const;
    // Restart of layer i (false when it is empty) or a new incoming picture of that name.
    bool StartFade(int32_t i, const char16_t* picture_name, double duration);
    void SetUV(qel::RectScope& rect, int32_t x, int32_t y, int32_t w, int32_t h, const char16_t* command);

    StageRetire retire_;
};

// Binds the sixteen background commands on the engine, the manager as their object.
void BindBackgroundFunctions(qel::VexaVM* engine, BackManage* manager);

}  // namespace avg
