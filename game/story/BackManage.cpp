/*
 * Runs the background: a fixed set of picture layers plus one incoming picture, each animated
 * between start and end rectangles, alphas and angles, and the overlay effects, all driven by
 * script functions bound in the constructor. A timed command sets the background game state and
 * pauses the VM. The picture's done callback (OnFadeDone or OnClearDone) then installs or empties
 * a layer and resumes the story. Replaced pictures and effects go to retire_, and a layer or
 * effect is read afresh on each pass. Draw clears, draws the layers shaken and fluttered, then the
 * effects unshaken.
 */
#include "game/story/BackManage.h"

#include <GL/glew.h>

#include <cmath>
#include <utility>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/Random.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/Rain.h"
#include "engine/graphics/RenderState.h"
#include "engine/script/VexaVM.h"
#include "game/story/BGFUDA.h"
#include "game/story/BackEffects.h"
#include "game/story/GameStateControl.h"
#include "game/story/SkipMode.h"
#include "game/story/StoryClock.h"

namespace avg {

namespace {

// Script coordinates are on a 640×448 canvas. Rects are stored as fractions, so x = 320 becomes
// 0.5.
constexpr float kScriptWidth = 640.0f;
constexpr float kScriptHeight = 448.0f;

bool IsEmptyText(const char16_t* text) { return text == nullptr || text[0] == 0; }

// 128 maps to 1.0 and 64 to 0.5; values above 128 give more than 1.
float IntColor(int32_t value) { return float(value) / 128.0f; }

}  // namespace

BackManage::BackManage(GameStateControl* game_state_value, qel::VexaVM* engine_value)
    : game_state(game_state_value), engine(engine_value) {
    for (int i = 0; i < kLayerCount; ++i) ResetLayer(i);
    // Scripts can call the background functions only when an engine is given.
    if (engine != nullptr) BindBackgroundFunctions(engine, this);
}

BackManage::~BackManage() {
    delete spark_fire;
    delete sonar;
    delete lens_flare;
    delete radiation;
    delete rain;
    delete fuda;
    delete incoming;
    for (Picture* picture : layers) delete picture;
}

bool BackManage::CheckLayer(int32_t i, const char16_t* command) const {
    // An out-of-range layer is logged with the command's name and the command does nothing.
    if (i >= 0 && i < kLayerCount) return true;
    qel::LogError(u"背景层号超出范围: %s(%d)", command, i);
    return false;
}

void BackManage::BeginTimed() {
    if (game_state != nullptr) game_state->SetState(gsBackground);
    // The story stays paused until a done callback reaches ResumeEngine.
    if (engine != nullptr) engine->Pause();
}

void BackManage::ResumeEngine() {
    if (game_state != nullptr) game_state->ResumeStory(engine);
}

void BackManage::ResetLayer(int32_t i) {
    // Defaults: full-canvas rects, no rotation and a fade from alpha 0 to 1.
    start_rects[i].Set(0, 0, 1, 1);
    end_rects[i].Set(0, 0, 1, 1);
    start_angle[i] = 0;
    end_angle[i] = 0;
    start_alpha[i] = 0;
    end_alpha[i] = 1;
}

BackManage::Picture* BackManage::NewPicture(double duration, Picture::DoneBinding on_done) {
    return new Picture(duration, on_done);
}

BackManage::Picture::DoneBinding BackManage::FadeDone() {
    return Picture::DoneBinding::Bind<&BackManage::OnFadeDone>(this);
}

BackManage::Picture::DoneBinding BackManage::ClearDone() {
    return Picture::DoneBinding::Bind<&BackManage::OnClearDone>(this);
}

void BackManage::ReplaceLayer(int32_t i, Picture* picture) {
    // The old picture is retired rather than deleted here, since this can run from inside a
    // picture's own callback during Update.
    retire_.Retire(layers[i]);
    layers[i] = picture;
}

void BackManage::SetStartRect(int32_t i, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!CheckLayer(i, u"SetStartRect")) return;
    // x = 320, w = 320 gives left 0.5 and width 0.5.
    start_rects[i].Set(x / kScriptWidth, y / kScriptHeight, w / kScriptWidth, h / kScriptHeight);
}

void BackManage::SetEndRect(int32_t i, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!CheckLayer(i, u"SetEndRect")) return;
    end_rects[i].Set(x / kScriptWidth, y / kScriptHeight, w / kScriptWidth, h / kScriptHeight);
}

void BackManage::SetUV(qel::RectScope& rect, int32_t x, int32_t y, int32_t w, int32_t h,
                       const char16_t* command) {
    // The rectangle is the canvas divided by the part's size; an empty part has none.
    if (w == 0 || h == 0) {
        qel::LogError(u"背景区域的宽度或高度为0: %s(%d, %d)", command, w, h);
        return;
    }
    // Maps the part (x, y, w, h) of the picture onto the whole canvas. x = 160, w = 320 gives left
    // -0.5 and width 2, so the part fills the width.
    rect.Set(-float(x) / float(w), -float(y) / float(h), kScriptWidth / float(w), kScriptHeight / float(h));
}

void BackManage::SetStartUV(int32_t i, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!CheckLayer(i, u"SetStartUV")) return;
    SetUV(start_rects[i], x, y, w, h, u"SetStartUV");
}

void BackManage::SetEndUV(int32_t i, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!CheckLayer(i, u"SetEndUV")) return;
    SetUV(end_rects[i], x, y, w, h, u"SetEndUV");
}

void BackManage::SetBackgroundAngle(int32_t i, float start, float end) {
    if (!CheckLayer(i, u"SetBackgroundAngle")) return;
    start_angle[i] = start;
    end_angle[i] = end;
}

void BackManage::SetBackgroundFlutter(int32_t i, int32_t mode) {
    if (!CheckLayer(i, u"SetBackgroundFlutter")) return;
    flutter_modes[i] = mode;
    // The start time makes the flutter phase begin at 0; mode 0 stores 0.
    flutter_start[i] = mode > 0 ? GetStoryTime() : 0.0;
}

void BackManage::SetBackgroundColor(int32_t i, int32_t r, int32_t g, int32_t b) {
    if (!CheckLayer(i, u"SetBackgroundColor")) return;
    // A plain colour layer with no fade and no callback; the layer's alphas are left as they were.
    Picture* picture = NewPicture(0, Picture::DoneBinding());
    picture->SetColor(IntColor(r), IntColor(g), IntColor(b));
    ReplaceLayer(i, picture);
    start_rects[i].Set(0, 0, 1, 1);
    end_rects[i].Set(0, 0, 1, 1);
}

void BackManage::SetFadeAlpha(int32_t i, float start, float end) {
    if (!CheckLayer(i, u"SetFadeAlpha")) return;
    start_alpha[i] = start;
    end_alpha[i] = end;
}

void BackManage::SetBackground(int32_t i, const char16_t* picture_name) {
    if (!CheckLayer(i, u"SetBackground")) return;
    Picture* picture = NewPicture(0, Picture::DoneBinding());
    picture->SetPictureName(picture_name);
    ReplaceLayer(i, picture);
}

bool BackManage::StartFade(int32_t i, const char16_t* picture_name, double duration) {
    // An empty name restarts the picture already on layer i instead of loading one.
    if (IsEmptyText(picture_name)) {
        // Restarting an empty layer has no picture to carry the callback: the script runs on.
        if (layers[i] == nullptr) {
            qel::LogInfo(u"背景层%d没有图片，不能重新开始", i);
            return false;
        }
        // Pausing comes after the empty-layer check, so a failed restart leaves the script
        // running.
        BeginTimed();
        layers[i]->Restart(duration, FadeDone());
        // incoming_layer -1 makes OnFadeDone only resume the story.
        incoming_layer = -1;
        return true;
    }
    BeginTimed();
    Picture* picture = NewPicture(duration, FadeDone());
    picture->SetPictureName(picture_name);
    retire_.Retire(incoming);
    incoming = picture;
    // Until the fade ends, the incoming picture is animated and drawn over the layers with layer
    // i's rects, alphas and angles.
    incoming_layer = i;
    return true;
}

void BackManage::FadeBackground(int32_t i, const char16_t* picture_name, float seconds) {
    if (!CheckLayer(i, u"FadeBackground")) return;
    // In skip mode the duration is 0.
    StartFade(i, picture_name, SkipMode ? 0.0 : double(seconds));
}

void BackManage::FadeAndScaleBackground(int32_t i, const char16_t* picture_name, float seconds) {
    if (!CheckLayer(i, u"FadeAndScaleBackground")) return;
    // Takes the same path as FadeBackground; any scaling comes from the layer's start and end
    // rects.
    StartFade(i, picture_name, SkipMode ? 0.0 : double(seconds));
}

void BackManage::FadeBackgroundW(int32_t i, int32_t j, const char16_t* name1, const char16_t* name2,
                                 float seconds) {
    if (!CheckLayer(i, u"FadeBackgroundW") || !CheckLayer(j, u"FadeBackgroundW")) return;
    const double duration = SkipMode ? 0.0 : double(seconds);
    // The first layer gets no callback, so only the second fade, through StartFade, resumes the
    // script.
    if (!IsEmptyText(name1)) {
        Picture* picture = NewPicture(duration, Picture::DoneBinding());
        picture->SetPictureName(name1);
        ReplaceLayer(i, picture);
    } else if (layers[i] != nullptr) {
        layers[i]->Restart(duration);
    }
    StartFade(j, name2, duration);
}

void BackManage::FadeAndScaleBackgroundW(int32_t i, int32_t j, float seconds) {
    if (!CheckLayer(i, u"FadeAndScaleBackgroundW") || !CheckLayer(j, u"FadeAndScaleBackgroundW")) return;
    const double duration = SkipMode ? 0.0 : double(seconds);
    if (layers[i] != nullptr) layers[i]->Restart(duration);
    // With incoming_layer at -1, a stored incoming picture is neither animated nor drawn.
    incoming_layer = -1;
    // An empty second layer is logged and returns before pausing, so the script runs on.
    if (layers[j] == nullptr) {
        qel::LogInfo(u"背景层%d没有图片，不能重新开始", j);
        return;
    }
    BeginTimed();
    layers[j]->Restart(duration, FadeDone());
}

void BackManage::SwapBackground(int32_t i, int32_t j) {
    if (!CheckLayer(i, u"SwapBackground") || !CheckLayer(j, u"SwapBackground")) return;
    // Angles and flutter are not swapped and stay with the layer number.
    std::swap(layers[i], layers[j]);
    std::swap(start_rects[i], start_rects[j]);
    std::swap(end_rects[i], end_rects[j]);
    std::swap(start_alpha[i], start_alpha[j]);
    std::swap(end_alpha[i], end_alpha[j]);
}

void BackManage::ClearBackground(int32_t i, float seconds) {
    if (!CheckLayer(i, u"ClearBackground")) return;
    if (layers[i] == nullptr) return;
    // Skip mode or a duration of 0 or less empties the layer at once, with no pause.
    if (SkipMode || seconds <= 0) {
        retire_.Retire(layers[i]);
        ResetLayer(i);
        return;
    }
    BeginTimed();
    layers[i]->Restart(seconds, ClearDone());
    // The fade-out starts where the layer ended and takes its alpha to 0.
    start_rects[i] = end_rects[i];
    start_angle[i] = end_angle[i];
    start_alpha[i] = end_alpha[i];
    end_alpha[i] = 0;
    // Tells OnClearDone which layer to empty.
    incoming_layer = i;
}

void BackManage::ClearBackgroundAll() {
    incoming_layer = -1;
    retire_.Retire(incoming);
    for (int i = 0; i < kLayerCount; ++i) {
        retire_.Retire(layers[i]);
        ResetLayer(i);
    }
}

void BackManage::OnFadeDone(Picture*) {
    // -1 marks a restart-only fade that has nothing to move.
    if (incoming_layer != -1) {
        ReplaceLayer(incoming_layer, incoming);
        // Ownership passes to the layer, so incoming is cleared without being retired.
        incoming = nullptr;
    }
    ResumeEngine();
}

void BackManage::OnClearDone(Picture*) {
    if (incoming_layer != -1) {
        retire_.Retire(layers[incoming_layer]);
        ResetLayer(incoming_layer);
    }
    ResumeEngine();
}

void BackManage::AnimateLayer(Picture* picture, const qel::RectScope& start_rect, const qel::RectScope& end_rect,
                              float alpha_from, float alpha_to, float angle_from, float angle_to) {
    // The picture's own update comes first, so that the callback is the step's last act.
    picture->Update();
    // Each Update lerps rect, alpha and angle by the step at the current story time.
    picture->Animate(GetStoryTime(), [&](const FadeStep& step) {
        picture->left = step.Lerp(start_rect.Left, end_rect.Left);
        picture->top = step.Lerp(start_rect.Top, end_rect.Top);
        picture->width = step.Lerp(start_rect.Width, end_rect.Width);
        picture->height = step.Lerp(start_rect.Height, end_rect.Height);
        picture->alpha = step.Lerp(alpha_from, alpha_to);
        picture->angle = step.Lerp(angle_from, angle_to);
    });
}

void BackManage::Update() {
    // While the scope lives, retired objects are kept; they are deleted when Update returns.
    StageRetire::UpdateScope scope(retire_);
    qel::ObjectControl::Update();
    for (int i = 0; i < kLayerCount; ++i) {
        // Each layer is read afresh: a callback of an earlier layer may have changed it.
        if (layers[i] != nullptr) {
            AnimateLayer(layers[i], start_rects[i], end_rects[i], start_alpha[i], end_alpha[i], start_angle[i],
                         end_angle[i]);
        }
    }
    // The incoming picture uses the settings of its target layer.
    if (incoming != nullptr && incoming_layer != -1) {
        const int k = incoming_layer;
        AnimateLayer(incoming, start_rects[k], end_rects[k], start_alpha[k], end_alpha[k], start_angle[k],
                     end_angle[k]);
    }
    const double t = GetStoryTime();
    for (int i = 0; i < kLayerCount; ++i) {
        const double s = t - flutter_start[i];
        switch (flutter_modes[i]) {
            case 1:
                // Mode 1 circles ±4 by ±2 pixels around (2, 0) with a period of about 3.1 s. At s
                // = 0, mode 1 gives (2, 2) and mode 2 gives (-8, 4).
                flutter_offsets[i] = qel::Vertex2f(float(4 * std::sin(2 * s) + 2), float(2 * std::cos(2 * s)));
                break;
            case 2:
                flutter_offsets[i] = qel::Vertex2f(float(4 * std::sin(2 * s) - 8), float(8 * std::cos(s) - 4));
                break;
            default:
                flutter_offsets[i] = qel::Vertex2f(0, 0);
                break;
        }
    }
    // The effects last, each read afresh (a callback above may have replaced one); the rain
    // moves itself in its draw.
    if (fuda != nullptr) fuda->Update();
    if (spark_fire != nullptr) spark_fire->Update();
    if (sonar != nullptr) sonar->Update();
    if (lens_flare != nullptr) lens_flare->Update();
    if (radiation != nullptr) radiation->Update();
}

void BackManage::Draw() {
    // Only the four patterns move the picture; any other mode pushes nothing, so pops nothing.
    const bool shaking = shake_mode >= 1 && shake_mode <= 4;
    if (shaking) {
        qel::PushMatrix(GL_MODELVIEW);
        // Two random numbers are drawn in every shaking frame, whichever mode, so y = r1 % 3 - 1
        // in mode 1 is -1 to 1.
        const uint32_t r1 = qel::GetRandom();
        const uint32_t r2 = qel::GetRandom();
        int32_t x = 0;
        int32_t y = 0;
        switch (shake_mode) {
            case 1: y = int32_t(r1 % 3) - 1; break;
            case 2: x = int32_t(r2 % 5) - 2; y = int32_t(r1 % 5) - 2; break;
            case 3: x = int32_t(r2 % 5) - 2; y = int32_t(r1 % 3) - 1; break;
            default: y = int32_t(r1 % 7) - 3; break;
        }
        glTranslatef(float(x), float(y), 0.0f);
    }
    qel::UnbindAllTextures();
    qel::DisableBlend();
    // Colour only: the one picture drawn with the depth test (the spinning picture) clears the
    // depth buffer itself, so the frames without it fill no depth.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < kLayerCount; ++i) {
        if (layers[i] != nullptr) layers[i]->Draw(flutter_offsets[i].x, flutter_offsets[i].y);
    }
    if (incoming != nullptr && incoming_layer != -1) {
        incoming->Draw(flutter_offsets[incoming_layer].x, flutter_offsets[incoming_layer].y);
    }
    // Pops only when the push above happened.
    if (shaking) qel::PopMatrix(GL_MODELVIEW);
    // The effects, unshaken: the gradient mesh first, then the rain, then sparks, sonar ring,
    // lens flare and radiation.
    if (fuda != nullptr) fuda->Draw();
    if (rain != nullptr) rain->Draw();
    if (spark_fire != nullptr) spark_fire->Draw();
    if (sonar != nullptr) sonar->Draw();
    if (lens_flare != nullptr) lens_flare->Draw();
    if (radiation != nullptr) radiation->Draw();
}

void BackManage::SetAllAlpha(float alpha) {
    for (int i = 0; i < kLayerCount; ++i) {
        start_alpha[i] = alpha;
        end_alpha[i] = alpha;
    }
}

void BackManage::SetPictureFlutter(int32_t mode) {
    for (Picture* picture : layers) {
        if (picture != nullptr) picture->SetFlutter(mode);
    }
}

void BackManage::StartRain(int32_t max_drops, float drop_length, float speed_x, float speed_y,
                           float speed_spread) {
    delete rain;
    // The rain area is the canvas size at the time it starts.
    rain = new qel::GraphicsEffect::Rain(max_drops, drop_length, speed_x, speed_y, speed_spread);
    rain->area.Set(0, 0, float(qel::GetCanvasWidth()), float(qel::GetCanvasHeight()));
    rain->Reset();
}

void BackManage::StopRain() {
    if (rain == nullptr) return;
    // Skip mode deletes the rain at once; otherwise it is only told to stop and stays owned here.
    if (SkipMode) {
        delete rain;
        rain = nullptr;
        return;
    }
    rain->Stop(true);
}

// Effects leaving while Update runs (a fade's end resumes the script there) are deleted when it
// returns, like the layer pictures.

void BackManage::StartSparkFire(int32_t count) {
    retire_.Retire(spark_fire);
    spark_fire = new SparkFire(count);
}

void BackManage::StopSparkFire() { retire_.Retire(spark_fire); }

void BackManage::StartSonar(int32_t variant) {
    retire_.Retire(sonar);
    // Only variants 0 and 13 make a new sonar. Variant 0 is centred at (0.5, 216/448 ≈ 0.48).
    if (variant == 0) {
        sonar = new Sonar(0.5f, 216.0f / kScriptHeight);
    } else if (variant == 13) {
        sonar = new Sonar(420.0f / kScriptWidth, 192.0f / kScriptHeight);
    }
}

void BackManage::StopSonar() { retire_.Retire(sonar); }

void BackManage::StartLensFlare() {
    retire_.Retire(lens_flare);
    lens_flare = new LensFlare();
}

void BackManage::StopLensFlare() { retire_.Retire(lens_flare); }

void BackManage::StartRadiation(int32_t count, const char16_t* picture_name) {
    retire_.Retire(radiation);
    radiation = new Radiation(count, picture_name);
}

void BackManage::StopRadiation() { retire_.Retire(radiation); }

void BackManage::StartFuda(int32_t type) {
    retire_.Retire(fuda);
    // An invalid type is logged after the old mesh has been retired, so it also stops the current
    // one.
    if (!BGFUDA::IsMeshType(type)) {
        qel::LogError(u"渐变网格类型错误: %d", type);
        return;
    }
    fuda = new BGFUDA(type);
}

void BackManage::StopFuda() { retire_.Retire(fuda); }

bool BackManage::IsStill() const {
    // Any shake, effect, incoming picture, flutter, or unfinished or fluttering layer means the
    // screen may change.
    if (shake_mode >= 1 && shake_mode <= 4) return false;
    if (spark_fire != nullptr || sonar != nullptr || lens_flare != nullptr || radiation != nullptr ||
        rain != nullptr || fuda != nullptr || incoming != nullptr)
        return false;
    for (int i = 0; i < kLayerCount; ++i) {
        if (flutter_modes[i] != 0) return false;
        if (layers[i] != nullptr && (!layers[i]->done || layers[i]->flutter != 0)) return false;
    }
    // Objects in the base class's draw or update lists also count as movement.
    return GetClassList(kDrawList)->GetCount() == 0 && GetClassList(kUpdateList)->GetCount() == 0;
}

}  // namespace avg
