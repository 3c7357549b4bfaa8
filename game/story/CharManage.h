#pragma once
// CharManage: the stage's character layer. Four slots (0-3; slot 0 lies on top) each show a
// character picture that the scripts show, crossfade, move, scale, turn, tint, fade, sway, jitter
// and clear; the speaker's mouth moves while a message is shown. Over the slots it draws the
// full-canvas overlay picture, the five faces and last the mask transition.
//
// Positions are slot centres in canvas fractions (x / 640, y / 448 + 0.5); a picture covers a
// canvas-sized rectangle about its slot's centre. The per-slot values belong to the slot, not to
// the picture. Blocking commands set the unit's wait state (3, or 10 for the transitions), pause
// the engine and resume it with no function name from one picture's completion callback. Each
// slot's mark names the picture whose callback finishes the slot's command, so that commands of
// different slots running at once never end each other. A slot outside 0-3 or a face outside 0-4
// makes a command do nothing but log, and never pause.
//
// The manager's Alpha (the unit's fade-out) multiplies the opacity of the slot pictures, the
// overlay picture and the faces; the effects and the mask transition keep their own.
//
// Pictures and transitions that leave while Update runs are deleted when it returns. Main thread
// only.
#include <cstdint>

#include "engine/app/base/VisualObject.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "game/story/CharPic.h"
#include "game/story/FaceEffect.h"
#include "game/story/FadeAndScaleObject.h"
#include "game/story/MaskTransition.h"
#include "game/story/PictureBuffer.h"
#include "game/story/StageRetire.h"

namespace qel {
class VexaVM;
class TDFNode;
}  // namespace qel

namespace avg {

class Arrow2D;
class GameStateControl;
class Rotate3D;
class SpeedLine;
class TextureFly;

class CharManage : public qel::VisualObject {
public:
    using Picture = FadeAndScaleObject<CharPic>;
    static constexpr int kSlotCount = 4;
    static constexpr int kFaceCount = 5;

    CharManage(GameStateControl* game_state, qel::VexaVM* engine);
    ~CharManage() override;

    void Update() override;
    void Draw() override;
    // At rest: nothing it draws moves or fades by itself, so that until a script command, an input
    // or a change of screens it draws the same pixels every frame (asked after the update).
    bool IsStill() const;


    // Script commands; x and y in the 640 x 448 space.
    void SetPosition(int32_t s, int32_t x, int32_t y);
    void RotateCharacter(int32_t s, int32_t degrees);
    void SetCharacterScale(int32_t s, float sx, float sy);
    void SetCharacterAlpha(int32_t s, float a1, float a2);
    void SetCharacterColor(int32_t s, int32_t r, int32_t g, int32_t b);
    void SetCharacterFlutter(int32_t s, int32_t mode);
    void SetCharacter(int32_t s, const char16_t* picture_name);
    void FadeCharacter(int32_t s, const char16_t* picture_name);
    void FadeCharacterW(int32_t s1, int32_t s2, const char16_t* name1, const char16_t* name2);
    void FadeCharacterT(int32_t s1, int32_t s2, int32_t s3, const char16_t* name1, const char16_t* name2,
                        const char16_t* name3);
    void MoveCharacter(int32_t s, int32_t x, int32_t y, float seconds);
    void ShowCharacter(int32_t s, float a1, float a2, float seconds);
    void ChangeCharacter(int32_t s, int32_t x, int32_t y, float alpha, float seconds);
    void ScaleCharacter(int32_t s, float sx, float sy, float seconds);
    void MoveScaleCharacter(int32_t s, float x, float y, float sx, float sy, float seconds);
    void OpenCharacterVibration(int32_t s);
    void CloseCharacterVibration(int32_t s);
    void ClearCharacter(int32_t s);
    void DeleteCharacter(int32_t s);
    void ClearCharacterAll();
    void SetFaceUV(int32_t f, float u, float v, float w, float h);
    void SetFaceCoord(int32_t f, float x, float y, float w, float h);
    void SetFaceAlpha(int32_t f, float a);
    void SetFaceScale(int32_t f, float sx, float sy);
    void SetFaceRotate(int32_t f, float cx, float cy, float degrees);
    void SetFaceToUV(int32_t f, float u, float v, float w, float h);
    void SetFaceToCoord(int32_t f, float x, float y, float w, float h);
    void SetFaceToAlpha(int32_t f, float a);
    void SetFaceToScale(int32_t f, float sx, float sy);
    void SetFaceToRotate(int32_t f, float degrees);
    void SetFace(int32_t f, const char16_t* picture_name);
    void SetFaceColor(int32_t f, int32_t r, int32_t g, int32_t b);
    void StartFace(int32_t f, float seconds);
    void ClearFace(int32_t f);
    void CreateFade(int32_t mask);
    void SetFadeColor(int32_t r, int32_t g, int32_t b);
    void StartFade(int32_t soft, int32_t cover, float seconds);
    void ClearFade();
    void FadeCover(int32_t mask, int32_t r, int32_t g, int32_t b, int32_t soft, float seconds);
    void FadeClean(int32_t soft, float seconds);

    // Completion callbacks. Each acts on the slots marked with its picture.
    void OnFadeDone(Picture* picture);
    void OnClearDone(Picture* picture);
    void OnMoveDone(Picture* picture);
    void OnChangeDone(Picture* picture);
    void OnScaleDone(Picture* picture);
    void OnMoveScaleDone(Picture* picture);
    void OnImageFadeDone(MaskTransition* transition);

    // One timed step of a slot picture between the slot's positions and scales, scaled about the
    // rectangle's centre; the completion callback is its last act.
    void AnimatePicture(Picture* picture, int32_t s, float alpha_from, float alpha_to);

    // The speaker's mouth moves until seconds from now; the other slots close theirs.
    void StartMouthAnimation(int32_t char_index, double seconds);
    void StopMouthAnimation();
    // The reset of the stage commands: every slot emptied and back to its defaults.
    void ClearCharacters();

    void ShowOverlayPicture(const char16_t* picture_name);
    void HideOverlayPicture();

    // The character effects with their fixed parameters. Starting one replaces the effect of its
    // kind, stopping deletes it; an effect leaving during Update is deleted when Update returns.
    void StartSpeedLine(int32_t count);
    void StopSpeedLine();
    void StartRotate3D1();
    void StartRotate3D2();
    void StopRotate3D();
    void StartTextureFly1(const char16_t* picture_name);
    void StartTextureFly2(const char16_t* picture_name);
    void StartTextureFly3(const char16_t* picture_name);
    void StartTextureFly4(const char16_t* picture_name);
    void StopTextureFly();
    void StartArrow2D();
    void StopArrow2D();

    // The save-game node "人物" under node, with the faces beside it, and back. A save holds the
    // slots and faces as their running commands leave them: the script of a loaded game goes on
    // after the fading command, from the stage that command leads to.
    void SaveCharacters(qel::TDFNode* node) const;
    void LoadCharacters(const qel::TDFNode* node);

    // The picture whose callback ends the slot's running command; null when none runs.
    Picture* GetMark(int32_t s) const { return marks_[s]; }

    GameStateControl* game_state;  // not owned
    qel::VexaVM* engine;           // not owned
    qel::Vertex2f start_positions[kSlotCount];
    qel::Vertex2f end_positions[kSlotCount];
    int32_t angles[kSlotCount] = {};
    float start_scale_x[kSlotCount] = {1, 1, 1, 1};
    float end_scale_x[kSlotCount] = {1, 1, 1, 1};
    float start_scale_y[kSlotCount] = {1, 1, 1, 1};
    float end_scale_y[kSlotCount] = {1, 1, 1, 1};
    float start_alpha[kSlotCount] = {0, 0, 0, 0};
    float end_alpha[kSlotCount] = {1, 1, 1, 1};
    float old_start_alpha[kSlotCount] = {0, 0, 0, 0};
    float old_end_alpha[kSlotCount] = {1, 1, 1, 1};
    qel::Color3f colors[kSlotCount];
    Picture* current[kSlotCount] = {};
    Picture* incoming[kSlotCount] = {};
    qel::Vertex2f flutter_offsets[kSlotCount];
    bool flutter_on[kSlotCount] = {};
    double flutter_start[kSlotCount] = {};
    PictureHold overlay_picture;
    FaceEffect* faces[kFaceCount] = {};
    MaskTransition* image_fade = nullptr;
    // What the mask transition was made over and coloured with by the commands, and whether its
    // last start covers: a saved game holds the cover it leads to.
    int32_t image_fade_mask = -1;
    uint8_t image_fade_color[3] = {0, 0, 0};
    bool image_fade_covers = false;
    SpeedLine* speed_line = nullptr;    // owned
    Rotate3D* rotate3d = nullptr;       // owned
    TextureFly* texture_fly = nullptr;  // owned
    Arrow2D* arrow = nullptr;           // owned
    // When the last voice's mouth closes, on the engine's clock: a voice goes on sounding under a
    // screen, while the story's clock stands.
    double voice_end_time = 0;

private:
    bool CheckSlot(int32_t s, const char16_t* command) const;
    bool CheckFace(int32_t f, const char16_t* command) const;
    void BeginTimed(int32_t state);
    void ResumeEngine();
    // Empties a slot place (current or incoming), forgetting marks of that picture.
    void RetirePicture(Picture*& place);
    void ResetSlotLook(int32_t s);
    // The slot is being cleared: its running command ends in OnClearDone.
    bool IsClearing(int32_t s) const;
    // Which slots are marked with the picture; their marks are cleared.
    void TakeMarks(const Picture* picture, bool marked[kSlotCount]);
    // Runs act(slot) for each slot marked with the picture, the marks taken first.
    template <class Act>
    void ForEachMarked(const Picture* picture, Act act) {
        bool marked[kSlotCount];
        TakeMarks(picture, marked);
        for (int s = 0; s < kSlotCount; ++s) {
            if (marked[s]) act(s);
        }
    }
    // The effect in place is retired and replaced by the new one.
    template <class Effect>
    void ReplaceEffect(Effect*& place, Effect* effect) {
        retire_.Retire(place);
        place = effect;
    }
    void Crossfade(const int32_t* slots, const char16_t* const* names, int count);
    // A new mask transition in place of the one there, black until coloured (none when the mask
    // cannot be had).
    void NewMaskTransition(int32_t mask);
    // The saved cover (the node "MaskCover" beside the faces): the screen covered at once.
    void LoadMaskCover(const qel::TDFNode* cover);
    // Restarts the slot's picture with the callback and marks it; nothing on an empty slot.
    void RestartMarked(int32_t s, double seconds, Picture::DoneBinding on_done);
    double SlotSeconds(float seconds) const;
    template <auto Callback>
    Picture::DoneBinding Done() { return Picture::DoneBinding::Bind<Callback>(this); }

    Picture* marks_[kSlotCount] = {};
    StageRetire retire_;
};

// Binds the forty character, face and transition commands on the engine, the manager as their
// object.
void BindCharacterFunctions(qel::VexaVM* engine, CharManage* manager);

}  // namespace avg
