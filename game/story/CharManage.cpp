/*
 * Runs the character slots of the stage: each slot holds a current picture and, during a
 * crossfade, an incoming one, with start and end values of position, alpha and scale that the
 * script commands set. Update steps each picture through AnimatePicture, which interpolates those
 * values on the story clock into the picture's rectangle and alpha. Commands that wait set a wait
 * state, pause the engine and mark their slots with one carrier picture. The carrier's callback
 * (OnFadeDone or OnClearDone) finishes every marked slot and resumes the engine. Pictures leave
 * through RetirePicture, and skip mode makes commands take effect at once.
 */
#include "game/story/CharManage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/Random.h"
#include "engine/graphics/KPT.h"
#include "engine/graphics/RenderState.h"
#include "engine/script/VexaVM.h"
#include "game/story/Arrow2D.h"
#include "game/story/GameStateControl.h"
#include "game/story/Rotate3D.h"
#include "game/story/SkipMode.h"
#include "game/story/SpeedLine.h"
#include "game/story/StoryClock.h"
#include "game/story/TextureFly.h"

namespace avg {

namespace {

// The scripts' coordinate space, which ScriptPosition divides out.
constexpr float kScriptWidth = 640.0f;
constexpr float kScriptHeight = 448.0f;
constexpr double kCrossfadeSeconds = 0.75;
constexpr double kClearSeconds = 0.5;

// Script (320, 0) becomes (0.5, 0.5), the slot's default, which AnimatePicture turns into a
// rectangle at left 0, top 0; y is shifted by half a canvas.
qel::Vertex2f ScriptPosition(float x, float y) { return qel::Vertex2f(x / kScriptWidth, y / kScriptHeight + 0.5f); }

}  // namespace

CharManage::CharManage(GameStateControl* game_state_value, qel::VexaVM* engine_value)
    : game_state(game_state_value), engine(engine_value) {
    // The default position (0.5, 0.5) places a picture over the whole canvas.
    for (int s = 0; s < kSlotCount; ++s) {
        start_positions[s] = qel::Vertex2f(0.5f, 0.5f);
        end_positions[s] = qel::Vertex2f(0.5f, 0.5f);
        colors[s] = qel::Color3f(1, 1, 1);
    }
    // Every face effect exists from the start, so Update and Draw call them without a null check.
    for (FaceEffect*& face : faces) face = new FaceEffect();
    if (engine != nullptr) BindCharacterFunctions(engine, this);
}

CharManage::~CharManage() {
    // Pictures still held are deleted directly here, not through retire_.
    for (int s = 0; s < kSlotCount; ++s) {
        delete current[s];
        delete incoming[s];
    }
    for (FaceEffect* face : faces) delete face;
    delete image_fade;
    delete speed_line;
    delete rotate3d;
    delete texture_fly;
    delete arrow;
}

bool CharManage::CheckSlot(int32_t s, const char16_t* command) const {
    if (s >= 0 && s < kSlotCount) return true;
    // A rejected slot makes the command do nothing but log; no wait state is set.
    qel::LogError(u"人物位置号超出范围: %s(%d)", command, s);
    return false;
}

bool CharManage::CheckFace(int32_t f, const char16_t* command) const {
    if (f >= 0 && f < kFaceCount) return true;
    qel::LogError(u"脸部图层号超出范围: %s(%d)", command, f);
    return false;
}

void CharManage::BeginTimed(int32_t state) {
    // A missing game state or engine skips only its own part.
    if (game_state != nullptr) game_state->SetState(GameState(state));
    if (engine != nullptr) engine->Pause();
}

void CharManage::ResumeEngine() {
    if (game_state != nullptr) game_state->ResumeStory(engine);
}

void CharManage::RetirePicture(Picture*& place) {
    if (place == nullptr) return;
    // A mark of a picture that has left would match a later picture at the same address.
    for (Picture*& mark : marks_) {
        if (mark == place) mark = nullptr;
    }
    retire_.Retire(place);
}

void CharManage::TakeMarks(const Picture* picture, bool marked[kSlotCount]) {
    // All slots are taken before any is changed: retiring the carrier forgets its marks.
    for (int s = 0; s < kSlotCount; ++s) {
        // A null picture marks nothing.
        marked[s] = picture != nullptr && marks_[s] == picture;
        if (marked[s]) marks_[s] = nullptr;
    }
}

// Positions stay; only the look returns to its defaults: alpha 0 to 1, white, and no turn, flutter
// or scale.
void CharManage::ResetSlotLook(int32_t s) {
    start_alpha[s] = 0;
    end_alpha[s] = 1;
    colors[s] = qel::Color3f(1, 1, 1);
    angles[s] = 0;
    flutter_on[s] = false;
    flutter_offsets[s] = qel::Vertex2f(0, 0);
    start_scale_x[s] = end_scale_x[s] = 1;
    start_scale_y[s] = end_scale_y[s] = 1;
}

// Skip mode makes every timed slot command finish in 0 seconds.
double CharManage::SlotSeconds(float seconds) const { return SkipMode ? 0.0 : double(seconds); }

void CharManage::SetPosition(int32_t s, int32_t x, int32_t y) {
    if (!CheckSlot(s, u"SetPosition")) return;
    // Start and end are set alike, so the picture jumps there and does not move.
    start_positions[s] = end_positions[s] = ScriptPosition(float(x), float(y));
}

void CharManage::RotateCharacter(int32_t s, int32_t degrees) {
    if (!CheckSlot(s, u"RotateCharacter")) return;
    angles[s] = degrees;
}

void CharManage::SetCharacterScale(int32_t s, float sx, float sy) {
    if (!CheckSlot(s, u"SetCharacterScale")) return;
    start_scale_x[s] = end_scale_x[s] = sx;
    start_scale_y[s] = end_scale_y[s] = sy;
}

void CharManage::SetCharacterAlpha(int32_t s, float a1, float a2) {
    if (!CheckSlot(s, u"SetCharacterAlpha")) return;
    start_alpha[s] = a1;
    end_alpha[s] = a2;
}

void CharManage::SetCharacterColor(int32_t s, int32_t r, int32_t g, int32_t b) {
    if (!CheckSlot(s, u"SetCharacterColor")) return;
    // 128 is full strength: 64 gives 0.5, 128 and above give 1 after the clamp, and negative
    // values give 0.
    colors[s] = qel::Color3f(float(r) / 128.0f, float(g) / 128.0f, float(b) / 128.0f);
    colors[s].Clamp();
}

void CharManage::SetCharacterFlutter(int32_t s, int32_t mode) {
    if (!CheckSlot(s, u"SetCharacterFlutter")) return;
    // Every positive mode acts the same. Each call restarts the flutter clock, so the sway starts
    // again from t = 0.
    if (mode > 0) {
        flutter_on[s] = true;
        flutter_start[s] = GetStoryTime();
    } else {
        flutter_on[s] = false;
        flutter_offsets[s] = qel::Vertex2f(0, 0);
    }
}

void CharManage::SetCharacter(int32_t s, const char16_t* picture_name) {
    if (!CheckSlot(s, u"SetCharacter")) return;
    // Duration 0 and no callback: the new picture shows at once. The slot's values and its
    // incoming picture are left as they are.
    Picture* picture = new Picture(0, Picture::DoneBinding());
    picture->SetPicture(picture_name);
    RetirePicture(current[s]);
    current[s] = picture;
}

void CharManage::Crossfade(const int32_t* slots, const char16_t* const* names, int count) {
    // In skip mode every pair is set at once and nothing waits.
    if (SkipMode) {
        for (int k = 0; k < count; ++k) SetCharacter(slots[k], names[k]);
        return;
    }
    BeginTimed(gsCharacter);
    Picture* carrier = nullptr;
    for (int k = 0; k < count; ++k) {
        const int32_t s = slots[k];
        if (current[s] != nullptr) {
            // The old picture is restarted on the same clock so that it fades out while the new
            // one fades in. An empty slot keeps its alpha values, and only the new picture
            // appears.
            current[s]->Restart(kCrossfadeSeconds);
        start_positions[s] = end_positions[s];
            // Above 1 draws opaque: the old picture stays whole for the first half, the new one
            // is whole from the middle on.
            old_start_alpha[s] = 2;
            old_end_alpha[s] = 0;
            // At a third of the 0.75 seconds the old alpha is 1.33 (drawn opaque) and the new one
            // 0.67; both pass 1 at the middle.
            start_alpha[s] = 0;
            end_alpha[s] = 2;
        }
        const bool last = k == count - 1;
        // Only the last picture carries OnFadeDone, so the engine is resumed once for the whole
        // command.
        Picture* picture = new Picture(kCrossfadeSeconds, last ? Done<&CharManage::OnFadeDone>() : Picture::DoneBinding());
        picture->SetPicture(names[k]);
        // A crossfade still pending on this slot loses its incoming picture.
        RetirePicture(incoming[s]);
        incoming[s] = picture;
        if (last) carrier = picture;
    }
    // Every slot of the command is marked with the carrier, so its callback swaps them all.
    for (int k = 0; k < count; ++k) marks_[slots[k]] = carrier;
}

void CharManage::FadeCharacter(int32_t s, const char16_t* picture_name) {
    if (!CheckSlot(s, u"FadeCharacter")) return;
    Crossfade(&s, &picture_name, 1);
}

void CharManage::FadeCharacterW(int32_t s1, int32_t s2, const char16_t* name1, const char16_t* name2) {
    // One slot out of range cancels the whole command.
    if (!CheckSlot(s1, u"FadeCharacterW") || !CheckSlot(s2, u"FadeCharacterW")) return;
    const int32_t slots[2] = {s1, s2};
    const char16_t* const names[2] = {name1, name2};
    Crossfade(slots, names, 2);
}

void CharManage::FadeCharacterT(int32_t s1, int32_t s2, int32_t s3, const char16_t* name1, const char16_t* name2,
                                const char16_t* name3) {
    if (!CheckSlot(s1, u"FadeCharacterT") || !CheckSlot(s2, u"FadeCharacterT") || !CheckSlot(s3, u"FadeCharacterT")) {
        return;
    }
    const int32_t slots[3] = {s1, s2, s3};
    const char16_t* const names[3] = {name1, name2, name3};
    Crossfade(slots, names, 3);
}

void CharManage::RestartMarked(int32_t s, double seconds, Picture::DoneBinding on_done) {
    // With no picture there is nothing to carry the callback, so nothing is marked.
    if (current[s] == nullptr) return;
    current[s]->Restart(seconds, on_done);
    marks_[s] = current[s];
}

void CharManage::MoveCharacter(int32_t s, int32_t x, int32_t y, float seconds) {
    if (!CheckSlot(s, u"MoveCharacter")) return;
    // The move starts where the last one ended and keeps the alpha. No wait state is set and
    // OnMoveDone resumes nothing, so the script runs on during the move.
    start_positions[s] = end_positions[s];
    end_positions[s] = ScriptPosition(float(x), float(y));
    start_alpha[s] = end_alpha[s];
    RestartMarked(s, SlotSeconds(seconds), Done<&CharManage::OnMoveDone>());
}

void CharManage::ShowCharacter(int32_t s, float a1, float a2, float seconds) {
    if (!CheckSlot(s, u"ShowCharacter")) return;
    start_positions[s] = end_positions[s];
    start_alpha[s] = a1;
    end_alpha[s] = a2;
    // Restarted without a callback or a mark, so nothing is settled when it ends and the script
    // does not wait.
    if (current[s] != nullptr) current[s]->Restart(SlotSeconds(seconds));
}

void CharManage::ChangeCharacter(int32_t s, int32_t x, int32_t y, float alpha, float seconds) {
    if (!CheckSlot(s, u"ChangeCharacter")) return;
    start_positions[s] = end_positions[s];
    end_positions[s] = ScriptPosition(float(x), float(y));
    start_alpha[s] = end_alpha[s];
    end_alpha[s] = alpha;
    RestartMarked(s, SlotSeconds(seconds), Done<&CharManage::OnChangeDone>());
}

void CharManage::ScaleCharacter(int32_t s, float sx, float sy, float seconds) {
    if (!CheckSlot(s, u"ScaleCharacter")) return;
    // Only the end scale changes; the start is whatever the last completion or SetCharacterScale
    // left.
    end_scale_x[s] = sx;
    end_scale_y[s] = sy;
    RestartMarked(s, SlotSeconds(seconds), Done<&CharManage::OnScaleDone>());
}

void CharManage::MoveScaleCharacter(int32_t s, float x, float y, float sx, float sy, float seconds) {
    if (!CheckSlot(s, u"MoveScaleCharacter")) return;
    start_positions[s] = end_positions[s];
    end_positions[s] = ScriptPosition(x, y);
    start_alpha[s] = end_alpha[s];
    end_scale_x[s] = sx;
    end_scale_y[s] = sy;
    RestartMarked(s, SlotSeconds(seconds), Done<&CharManage::OnMoveScaleDone>());
}

void CharManage::OpenCharacterVibration(int32_t s) {
    if (!CheckSlot(s, u"OpenCharacterVibration")) return;
    if (current[s] != nullptr) current[s]->OpenVibration();
    if (incoming[s] != nullptr) incoming[s]->OpenVibration();
}

void CharManage::CloseCharacterVibration(int32_t s) {
    if (!CheckSlot(s, u"CloseCharacterVibration")) return;
    if (current[s] != nullptr) current[s]->CloseVibration();
    if (incoming[s] != nullptr) incoming[s]->CloseVibration();
}

void CharManage::ClearCharacter(int32_t s) {
    if (!CheckSlot(s, u"ClearCharacter")) return;
    // An empty slot has no picture to carry the callback, so nothing waits.
    if (current[s] == nullptr) return;
    if (SkipMode) {
        DeleteCharacter(s);
        return;
    }
    // Fades from the present alpha to 0 in half a second; OnClearDone then retires the picture and
    // resets the look.
    BeginTimed(gsCharacter);
    start_positions[s] = end_positions[s];
    start_alpha[s] = end_alpha[s];
    end_alpha[s] = 0;
    RestartMarked(s, kClearSeconds, Done<&CharManage::OnClearDone>());
}

void CharManage::DeleteCharacter(int32_t s) {
    if (!CheckSlot(s, u"DeleteCharacter")) return;
    RetirePicture(current[s]);
    ResetSlotLook(s);
}

// Empty slots get their look partly reset at once. The first occupied slot carries OnClearDone and
// sets the wait state, so when every slot is empty nothing pauses.
void CharManage::ClearCharacterAll() {
    if (SkipMode) {
        for (int32_t s = 0; s < kSlotCount; ++s) DeleteCharacter(s);
        return;
    }
    Picture* carrier = nullptr;
    for (int32_t s = 0; s < kSlotCount; ++s) {
        start_positions[s] = end_positions[s];
        start_alpha[s] = end_alpha[s];
        end_alpha[s] = 0;
        if (current[s] == nullptr) {
            start_alpha[s] = 0;
            end_alpha[s] = 1;
            colors[s] = qel::Color3f(1, 1, 1);
            continue;
        }
        if (carrier == nullptr) {
            BeginTimed(gsCharacter);
            carrier = current[s];
            carrier->Restart(kClearSeconds, Done<&CharManage::OnClearDone>());
        } else {
            current[s]->Restart(kClearSeconds);
        }
        // Every occupied slot is marked with the carrier, so one callback clears them all.
        marks_[s] = carrier;
    }
}

// Each slot marked with the finished carrier takes its incoming picture as current. The engine is
// resumed once, whatever the count.
void CharManage::OnFadeDone(Picture* picture) {
    ForEachMarked(picture, [&](int s) {
        RetirePicture(current[s]);
        current[s] = incoming[s];
        incoming[s] = nullptr;
    });
    ResumeEngine();
}

void CharManage::OnClearDone(Picture* picture) {
    ForEachMarked(picture, [&](int s) {
        RetirePicture(current[s]);
        current[s] = incoming[s];
        incoming[s] = nullptr;
        // The incoming picture moves in (null unless a crossfade is pending) and the look goes
        // back to its defaults.
        ResetSlotLook(s);
    });
    ResumeEngine();
}

// Settles each marked slot on the move's end position. Unlike fade and clear, it does not resume
// the engine.
void CharManage::OnMoveDone(Picture* picture) {
    ForEachMarked(picture, [&](int s) {
        start_positions[s] = end_positions[s];
        start_alpha[s] = 0;
    });
}

void CharManage::OnChangeDone(Picture* picture) {
    ForEachMarked(picture, [&](int s) {
        start_positions[s] = end_positions[s];
        start_alpha[s] = end_alpha[s];
    });
}

void CharManage::OnScaleDone(Picture* picture) {
    ForEachMarked(picture, [&](int s) {
        start_scale_x[s] = end_scale_x[s];
        start_scale_y[s] = end_scale_y[s];
    });
}

void CharManage::OnMoveScaleDone(Picture* picture) {
    ForEachMarked(picture, [&](int s) {
        start_positions[s] = end_positions[s];
        start_alpha[s] = 0;
        start_scale_x[s] = end_scale_x[s];
        start_scale_y[s] = end_scale_y[s];
    });
}

void CharManage::AnimatePicture(Picture* picture, int32_t s, float alpha_from, float alpha_to) {
    // The mouth first, so that the callback is the step's last act.
    picture->Update();
    const qel::Vertex2f from = start_positions[s];
    const qel::Vertex2f to = end_positions[s];
    const float sx0 = start_scale_x[s], sx1 = end_scale_x[s];
    const float sy0 = start_scale_y[s], sy1 = end_scale_y[s];
    picture->Animate(GetStoryTime(), [&](const FadeStep& step) {
        // Example: a slot at (0.5, 0.5) gives left 0, top 0, the whole canvas, before scaling.
        float left = step.Lerp(from.x - 0.5f, to.x - 0.5f);
        float top = step.Lerp(from.y - 0.5f, to.y - 0.5f);
        float width = 1;
        float height = 1;
        const float sx = step.Lerp(sx0, sx1);
        const float sy = step.Lerp(sy0, sy1);
        picture->alpha = step.Lerp(alpha_from, alpha_to);
        // The unit's fade-out: alphas above 1 draw opaque, so the fade starts from there.
        if (Alpha < 1) picture->alpha = std::min(picture->alpha, 1.0f) * std::max(Alpha, 0.0f);
        // Scaled about the rectangle's centre.
        const float cx = left + width / 2;
        const float cy = top + height / 2;
        width *= sx;
        height *= sy;
        // Example: sx 0.5 on left 0 keeps the centre at 0.5, so the width becomes 0.5 and left
        // 0.25.
        picture->left = cx - width / 2;
        picture->top = cy - height / 2;
        picture->width = width;
        picture->height = height;
    });
}

void CharManage::Update() {
    // Spans the whole step, since a completion callback may retire or replace the picture being
    // stepped.
    StageRetire::UpdateScope scope(retire_);
    const double now = GetStoryTime();
    for (int32_t s = kSlotCount - 1; s >= 0; --s) {
        // Each place is read afresh: a callback may have replaced or emptied it.
        if (incoming[s] != nullptr) {
            // While a crossfade runs, the old picture takes the old alpha pair and the new one
            // takes the slot's own.
            if (current[s] != nullptr) AnimatePicture(current[s], s, old_start_alpha[s], old_end_alpha[s]);
            if (incoming[s] != nullptr) AnimatePicture(incoming[s], s, start_alpha[s], end_alpha[s]);
        } else if (current[s] != nullptr) {
            AnimatePicture(current[s], s, start_alpha[s], end_alpha[s]);
        }
        if (flutter_on[s]) {
            const double t = now - flutter_start[s];
            // x swings within ±8 and y within ±16; at t = 0 the offset is (0, 16).
            flutter_offsets[s] = qel::Vertex2f(float(8 * std::sin(4 * t)), float(16 * std::cos(2 * t)));
        } else {
            flutter_offsets[s] = qel::Vertex2f(0, 0);
        }
    }
    if (speed_line != nullptr) speed_line->Update();
    if (rotate3d != nullptr) rotate3d->Update();
    if (texture_fly != nullptr) texture_fly->Update();
    if (arrow != nullptr) arrow->Update();
    for (FaceEffect* face : faces) face->Update();
    if (image_fade != nullptr) image_fade->Update();
}

void CharManage::Draw() {
    // Drawn from the highest slot down, so slot 0 is drawn last, on top. Within each slot the
    // incoming picture goes over the current one.
    for (int32_t s = kSlotCount - 1; s >= 0; --s) {
        const qel::Vertex2f& offset = flutter_offsets[s];
        if (current[s] != nullptr) current[s]->Draw(colors[s], angles[s], offset.x, offset.y);
        if (incoming[s] != nullptr) incoming[s]->Draw(colors[s], angles[s], offset.x, offset.y);
    }
    qel::KPT* overlay = overlay_picture.Get();
    // A zero-size overlay is skipped; otherwise it is stretched over the whole canvas by the ratio
    // of the sizes.
    if (overlay != nullptr && overlay->GetWidth() > 0 && overlay->GetHeight() > 0) {
        overlay->SetAlpha(std::clamp(Alpha, 0.0f, 1.0f));
        overlay->Draw(0, 0, double(qel::GetCanvasWidth()) / overlay->GetWidth(),
                      double(qel::GetCanvasHeight()) / overlay->GetHeight());
    }
    if (speed_line != nullptr) speed_line->Draw();
    if (rotate3d != nullptr) rotate3d->Draw();
    if (texture_fly != nullptr) texture_fly->Draw();
    if (arrow != nullptr) arrow->Draw();
    for (FaceEffect* face : faces) face->Draw(std::clamp(Alpha, 0.0f, 1.0f));
    if (image_fade != nullptr) image_fade->Draw();
}

void CharManage::StartMouthAnimation(int32_t char_index, double seconds) {
    // The wall clock, not the story clock; IsStill compares with it too.
    const double end = qel::GetDoubleTime() + seconds;
    for (Picture* picture : current) {
        if (picture == nullptr) continue;
        // Only current pictures take part. The matching character gets a random mouth period of 1
        // to 6 and the end time; every other current picture is closed.
        picture->mouth_count = 0;
        if (picture->char_index == char_index) {
            picture->mouth_period = int32_t(qel::GetRandom() % 6) + 1;
            picture->mouth_end = end;
        } else {
            picture->mouth_end = 0;
        }
    }
    // voice_end_time only moves later.
    if (end > voice_end_time) voice_end_time = end;
}

void CharManage::StopMouthAnimation() {
    for (Picture* picture : current) {
        if (picture == nullptr) continue;
        picture->mouth_count = 0;
        picture->mouth_end = 0;
    }
}

void CharManage::ClearCharacters() {
    // At once and without callbacks: both pictures leave, marks are dropped and positions return
    // to the defaults.
    for (int32_t s = 0; s < kSlotCount; ++s) {
        RetirePicture(current[s]);
        RetirePicture(incoming[s]);
        marks_[s] = nullptr;
        start_positions[s] = end_positions[s] = qel::Vertex2f(0.5f, 0.5f);
        ResetSlotLook(s);
    }
}

void CharManage::ShowOverlayPicture(const char16_t* picture_name) {
    overlay_picture = GetPictureByNameHeld(picture_name, true);
}

// An empty hold makes Draw skip the overlay.
void CharManage::HideOverlayPicture() { overlay_picture = PictureHold(); }

bool CharManage::IsStill() const {
    // An effect object that exists counts as moving even when it has finished.
    if (speed_line != nullptr || rotate3d != nullptr || texture_fly != nullptr || arrow != nullptr ||
        image_fade != nullptr)
        return false;
    for (const FaceEffect* face : faces)
        if (face != nullptr && face->running) return false;
    const double now = qel::GetDoubleTime();
    for (int32_t s = 0; s < kSlotCount; ++s) {
        if (incoming[s] != nullptr || flutter_on[s]) return false;
        const Picture* picture = current[s];
        // A mouth that has closed shows frame 0 from the update after its end on.
        if (picture != nullptr && (!picture->done || picture->vibrate || now < picture->mouth_end || picture->frame > 0))
            return false;
    }
    return true;
}

}  // namespace avg
