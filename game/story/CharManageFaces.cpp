// The character manager's face and transition commands, its save-game node and its bindings.
#include <algorithm>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/TDFNode.h"
#include "engine/script/VexaVM.h"
#include "game/story/CharManage.h"
#include "game/story/GameStateControl.h"
#include "game/story/SkipMode.h"

namespace avg {

namespace {

// Passed to game_state->Wait when a transition that holds the script ends, as a short pause before
// the script goes on.
constexpr float kTransitionPause = 0.1f;
// The cover a saved game holds: the mask's number and the colour's bytes (int32 each).
constexpr const char16_t* kMaskCoverNode = u"MaskCover";
// Keys inside the cover node; kColorKeys[i] goes with image_fade_color[i].
constexpr const char16_t* kMaskKey = u"Mask";
const char16_t* const kColorKeys[3] = {u"R", u"G", u"B"};

// Keeps the low eight bits, so values outside 0-255 wrap: 300 becomes 44 and -1 becomes 255.
uint8_t ColorByte(int32_t value) { return uint8_t(value); }

// Save keys join a word, the slot number and an optional letter with no separator: SlotKey(u"位置",
// 2, u"X") gives 位置2X.
qel::String SlotKey(const char16_t* word, int n, const char16_t* letter = u"") {
    return qel::String(word) + qel::String(n) + letter;
}

}  // namespace

// The face commands pass their values to faces[f] unchanged; only the face number is checked here.
void CharManage::SetFaceUV(int32_t f, float u, float v, float w, float h) {
    if (CheckFace(f, u"SetFaceUV")) faces[f]->SetUV(u, v, w, h);
}

void CharManage::SetFaceCoord(int32_t f, float x, float y, float w, float h) {
    if (CheckFace(f, u"SetFaceCoord")) faces[f]->SetCoord(x, y, w, h);
}

void CharManage::SetFaceAlpha(int32_t f, float a) {
    if (CheckFace(f, u"SetFaceAlpha")) faces[f]->SetAlpha(a);
}

void CharManage::SetFaceScale(int32_t f, float sx, float sy) {
    if (CheckFace(f, u"SetFaceScale")) faces[f]->SetScale(sx, sy);
}

void CharManage::SetFaceRotate(int32_t f, float cx, float cy, float degrees) {
    if (CheckFace(f, u"SetFaceRotate")) faces[f]->SetRotate(cx, cy, degrees);
}

void CharManage::SetFaceToUV(int32_t f, float u, float v, float w, float h) {
    if (CheckFace(f, u"SetFaceToUV")) faces[f]->SetToUV(u, v, w, h);
}

void CharManage::SetFaceToCoord(int32_t f, float x, float y, float w, float h) {
    if (CheckFace(f, u"SetFaceToCoord")) faces[f]->SetToCoord(x, y, w, h);
}

void CharManage::SetFaceToAlpha(int32_t f, float a) {
    if (CheckFace(f, u"SetFaceToAlpha")) faces[f]->SetToAlpha(a);
}

void CharManage::SetFaceToScale(int32_t f, float sx, float sy) {
    if (CheckFace(f, u"SetFaceToScale")) faces[f]->SetToScale(sx, sy);
}

void CharManage::SetFaceToRotate(int32_t f, float degrees) {
    if (CheckFace(f, u"SetFaceToRotate")) faces[f]->SetToRotate(degrees);
}

void CharManage::SetFace(int32_t f, const char16_t* picture_name) {
    if (!CheckFace(f, u"SetFace")) return;
    // The name becomes a path in the BGI folder with the .TEX extension: abc gives BGI\abc.TEX,
    // and a null name gives BGI\.TEX.
    const qel::String path = qel::String(u"BGI\\") + (picture_name != nullptr ? picture_name : u"") + u".TEX";
    faces[f]->SetPicture(path.GetText());
}

void CharManage::SetFaceColor(int32_t f, int32_t r, int32_t g, int32_t b) {
    if (CheckFace(f, u"SetFaceColor")) faces[f]->SetColor(r, g, b);
}

// The seconds are handed on as given; unlike the slot and cover commands, this one neither pauses
// the engine nor looks at SkipMode.
void CharManage::StartFace(int32_t f, float seconds) {
    if (CheckFace(f, u"StartFace")) faces[f]->Start(seconds);
}

void CharManage::ClearFace(int32_t f) {
    if (CheckFace(f, u"ClearFace")) faces[f]->Clear();
}

// Any transition in place is retired first, so at most one exists. The recorded mask, the black
// colour and the covers flag are reset even when CreateMaskTransition gives null. That leaves
// image_fade null, and every later fade command does nothing until a mask is made.
void CharManage::NewMaskTransition(int32_t mask) {
    retire_.Retire(image_fade);
    image_fade = CreateMaskTransition(mask);
    image_fade_mask = mask;
    image_fade_color[0] = image_fade_color[1] = image_fade_color[2] = 0;
    image_fade_covers = false;
}

// A transition made by the script starts nothing until StartFade. SetFadeColor must come after
// this call, because a new transition is black.
void CharManage::CreateFade(int32_t mask) { NewMaskTransition(mask); }

// Without a transition the colour is dropped, not kept for the next one. The bytes are recorded so
// that a save can rebuild the cover.
void CharManage::SetFadeColor(int32_t r, int32_t g, int32_t b) {
    if (image_fade == nullptr) return;
    image_fade_color[0] = ColorByte(r), image_fade_color[1] = ColorByte(g), image_fade_color[2] = ColorByte(b);
    image_fade->SetColor(image_fade_color[0], image_fade_color[1], image_fade_color[2]);
}

// Starts without holding the script: the engine is not paused, and the completion only retires an
// uncover and never calls Wait. soft and cover count as on when greater than zero.
void CharManage::StartFade(int32_t soft, int32_t cover, float seconds) {
    if (image_fade == nullptr) return;
    image_fade->holds_script = false;
    image_fade_covers = cover > 0;
    image_fade->Start(soft > 0, cover > 0, seconds, MaskTransition::DoneBinding::Bind<&CharManage::OnImageFadeDone>(this));
}

// Retires the transition whatever its state. A covered screen clears with it, and a save made
// afterwards holds no cover.
void CharManage::ClearFade() { retire_.Retire(image_fade); }

// Does nothing while any transition exists, so a cover over a cover is ignored and the script does
// not pause.
void CharManage::FadeCover(int32_t mask, int32_t r, int32_t g, int32_t b, int32_t soft, float seconds) {
    if (image_fade != nullptr) return;
    // Without a transition nothing would end the wait, so the script runs on.
    NewMaskTransition(mask);
    if (image_fade == nullptr) return;
    SetFadeColor(r, g, b);
    image_fade->holds_script = true;
    image_fade_covers = true;
    // In skip mode the cover takes zero seconds, but the engine still pauses until OnImageFadeDone
    // calls Wait.
    image_fade->Start(soft > 0, true, SkipMode ? 0.0 : double(seconds),
                      MaskTransition::DoneBinding::Bind<&CharManage::OnImageFadeDone>(this));
    BeginTimed(gsCover);
}

void CharManage::FadeClean(int32_t soft, float seconds) {
    // Uncovers whichever transition is in place; with none, the command returns without pausing.
    // Its completion retires the transition.
    if (image_fade == nullptr) return;
    image_fade->holds_script = true;
    image_fade_covers = false;
    image_fade->Start(soft > 0, false, SkipMode ? 0.0 : double(seconds),
                      MaskTransition::DoneBinding::Bind<&CharManage::OnImageFadeDone>(this));
    BeginTimed(gsCover);
}

void CharManage::OnImageFadeDone(MaskTransition* transition) {
    if (transition == nullptr) return;
    // holds_script is read and cleared first, so a second completion of the same start cannot call
    // Wait twice.
    const bool holds_script = transition->holds_script;
    transition->holds_script = false;
    // A finished cover stays on the screen; a finished uncover leaves.
    if (!transition->IsCovering() && transition == image_fade) retire_.Retire(image_fade);
    // Only a command that holds the script lets it go on after the pause; a transition started
    // without holding it must not end a message wait.
    if (holds_script && game_state != nullptr) game_state->Wait(kTransitionPause);
}

bool CharManage::IsClearing(int32_t s) const {
    // A slot is clearing when its mark's callback is OnClearDone. The check compares the bound
    // function only, and a slot with no mark is never clearing. const_cast only lets this const
    // method build the binding.
    const auto clear_done = Picture::DoneBinding::Bind<&CharManage::OnClearDone>(const_cast<CharManage*>(this));
    return marks_[s] != nullptr && marks_[s]->on_done.GetFunction() == clear_done.GetFunction();
}

void CharManage::SaveCharacters(qel::TDFNode* node) const {
    if (node == nullptr) return;
    // A slot with no picture writes no name or vibrate key, so loading such a save keeps whatever
    // picture the slot already shows.
    qel::TDFNode* root = node->AddChild(u"人物");
    for (int n = 0; n < kSlotCount; ++n) {
        // The slot as its running command leaves it: a crossfade ends on the incoming picture,
        // a clear on an empty slot with the look of one never set (the position stays).
        const bool clearing = IsClearing(n);
        // Example: a crossfade in slot 1 saves the incoming picture's name. A clear in slot 2
        // saves no name, and below it white, angle 0, alpha 1, scale 1 and no sway.
        const Picture* picture = incoming[n] != nullptr ? incoming[n] : clearing ? nullptr : current[n];
        if (picture != nullptr) {
            root->SetString(SlotKey(u"人物", n).GetText(), picture->name);
            root->SetBool(SlotKey(u"振动", n).GetText(), picture->vibrate);
        }
        const qel::Color3f color = clearing ? qel::Color3f(1, 1, 1) : colors[n];
        // Only the end values are saved, so a move or scale still running is saved as already
        // arrived.
        root->SetFloat(SlotKey(u"位置", n, u"X").GetText(), end_positions[n].x);
        root->SetFloat(SlotKey(u"位置", n, u"Y").GetText(), end_positions[n].y);
        root->SetInt32(SlotKey(u"角度", n).GetText(), clearing ? 0 : angles[n]);
        root->SetFloat(SlotKey(u"透明度", n, u"A").GetText(), clearing ? 1.0f : end_alpha[n]);
        root->SetFloat(SlotKey(u"缩放", n, u"X").GetText(), clearing ? 1.0f : end_scale_x[n]);
        root->SetFloat(SlotKey(u"缩放", n, u"Y").GetText(), clearing ? 1.0f : end_scale_y[n]);
        root->SetFloat(SlotKey(u"颜色", n, u"R").GetText(), color.r);
        root->SetFloat(SlotKey(u"颜色", n, u"G").GetText(), color.g);
        root->SetFloat(SlotKey(u"颜色", n, u"B").GetText(), color.b);
        root->SetBool(SlotKey(u"飘动", n).GetText(), !clearing && flutter_on[n]);
    }
    for (int n = 0; n < kFaceCount; ++n) faces[n]->Save(node, n);
    // A cover, running or done, leads to the screen covered in its colour; an uncover to none.
    if (image_fade != nullptr && image_fade_covers) {
        // The mask number and colour bytes recorded by the commands are saved; nothing is read
        // back from the transition.
        qel::TDFNode* cover = node->AddChild(kMaskCoverNode);
        cover->SetInt32(kMaskKey, image_fade_mask);
        for (int i = 0; i < 3; ++i) cover->SetInt32(kColorKeys[i], image_fade_color[i]);
    }
}

void CharManage::LoadCharacters(const qel::TDFNode* node) {
    if (node == nullptr) return;
    const qel::TDFNode* root = node->FindChild(u"人物");
    // Without the slot node the load returns early, and the slots, faces and cover all stay as
    // they were.
    if (root == nullptr) return;
    // The values come from a file players may edit: each is read only when its keys are there,
    // and names are only lookups in the data archive.
    for (int32_t n = 0; n < kSlotCount; ++n) {
        qel::String name;
        if (root->GetString(SlotKey(u"人物", n).GetText(), name)) {
            // A named slot gets a fresh picture in place of current only; an incoming picture of a
            // crossfade is left untouched.
            Picture* picture = new Picture(0, Picture::DoneBinding());
            picture->SetPicture(name.GetText());
            // RetirePicture also forgets the old picture's marks, so no running command can end on
            // it.
            RetirePicture(current[n]);
            current[n] = picture;
        }
        qel::Vertex2f position;
        if (root->GetFloat(SlotKey(u"位置", n, u"X").GetText(), position.x) &&
            root->GetFloat(SlotKey(u"位置", n, u"Y").GetText(), position.y)) {
            // X and Y must both be present. Start and end are set alike, so the slot stands still
            // at the position.
            start_positions[n] = end_positions[n] = position;
        }
        root->GetInt32(SlotKey(u"角度", n).GetText(), angles[n]);
        float alpha = 0;
        if (root->GetFloat(SlotKey(u"透明度", n, u"A").GetText(), alpha)) {
            // start_alpha goes to 0 while end_alpha takes the saved value; a missing key leaves
            // both as they were.
            start_alpha[n] = 0;
            end_alpha[n] = alpha;
        }
        float sx = 1, sy = 1;
        // Both scales must be present, and start and end are set alike, as with the position.
        if (root->GetFloat(SlotKey(u"缩放", n, u"X").GetText(), sx) &&
            root->GetFloat(SlotKey(u"缩放", n, u"Y").GetText(), sy)) {
            start_scale_x[n] = end_scale_x[n] = sx;
            start_scale_y[n] = end_scale_y[n] = sy;
        }
        qel::Color3f color;
        if (root->GetFloat(SlotKey(u"颜色", n, u"R").GetText(), color.r) &&
            root->GetFloat(SlotKey(u"颜色", n, u"G").GetText(), color.g) &&
            root->GetFloat(SlotKey(u"颜色", n, u"B").GetText(), color.b)) {
            // The colour needs all three channels and is clamped, since the file may hold any
            // float.
            color.Clamp();
            colors[n] = color;
        }
        bool sway = false;
        // The sway goes through SetCharacterFlutter as the script command would, with a saved true
        // as mode 1 and false as mode 0.
        if (root->GetBool(SlotKey(u"飘动", n).GetText(), sway)) SetCharacterFlutter(n, sway ? 1 : 0);
        bool vibrate = false;
        // Read after the name, so the flag lands on the picture just loaded; with no picture in
        // the slot it is dropped.
        if (root->GetBool(SlotKey(u"振动", n).GetText(), vibrate) && current[n] != nullptr) {
            current[n]->vibrate = vibrate;
        }
    }
    for (int n = 0; n < kFaceCount; ++n) faces[n]->Load(node, n);
    // A missing cover node leaves any transition in place as it is.
    LoadMaskCover(node->FindChild(kMaskCoverNode));
}

void CharManage::LoadMaskCover(const qel::TDFNode* cover) {
    if (cover == nullptr) return;
    int32_t mask = -1;
    int32_t color[3] = {0, 0, 0};
    bool whole = cover->GetInt32(kMaskKey, mask);
    // GetInt32 runs before && whole, so every key is read even after a miss; whole ends true only
    // when all four keys are present.
    for (int i = 0; i < 3; ++i) whole = cover->GetInt32(kColorKeys[i], color[i]) && whole;
    // An incomplete cover logs an error and leaves the transition in place untouched.
    if (!whole) {
        qel::LogError(u"存档中的遮罩数据不完整，不显示遮罩");
        return;
    }
    // The mask number is only a line of the mask list, which the transition checks (and logs).
    NewMaskTransition(mask);
    if (image_fade == nullptr) return;
    // The saved values are clamped to 0-255 before SetFadeColor, so its byte conversion never
    // wraps here: 300 is stored as 255.
    SetFadeColor(std::clamp(color[0], 0, 255), std::clamp(color[1], 0, 255), std::clamp(color[2], 0, 255));
    image_fade_covers = true;
    // Covered from the first frame drawn: this step starts the cover of no duration, and the
    // next frame's step ends it before the frame is drawn.
    image_fade->Start(true, true, 0, MaskTransition::DoneBinding());
    // No completion is bound, so loading a cover neither pauses the script nor calls Wait.
    image_fade->Update();
}

// Each signature string names the script function and its parameter types, which match the
// member's: int for int32_t, float for float and string for const char16_t*.
void BindCharacterFunctions(qel::VexaVM* engine, CharManage* manager) {
    engine->MapMemberFunction(u"void SetPosition(int,int,int)", manager, &CharManage::SetPosition);
    engine->MapMemberFunction(u"void RotateCharacter(int,int)", manager, &CharManage::RotateCharacter);
    engine->MapMemberFunction(u"void SetCharacterScale(int,float,float)", manager, &CharManage::SetCharacterScale);
    engine->MapMemberFunction(u"void SetCharacterAlpha(int,float,float)", manager, &CharManage::SetCharacterAlpha);
    engine->MapMemberFunction(u"void SetCharacterColor(int,int,int,int)", manager, &CharManage::SetCharacterColor);
    engine->MapMemberFunction(u"void SetCharacterFlutter(int,int)", manager, &CharManage::SetCharacterFlutter);
    engine->MapMemberFunction(u"void SetCharacter(int,string)", manager, &CharManage::SetCharacter);
    engine->MapMemberFunction(u"void FadeCharacter(int,string)", manager, &CharManage::FadeCharacter);
    engine->MapMemberFunction(u"void FadeCharacterW(int,int,string,string)", manager, &CharManage::FadeCharacterW);
    engine->MapMemberFunction(u"void FadeCharacterT(int,int,int,string,string,string)", manager,
                              &CharManage::FadeCharacterT);
    engine->MapMemberFunction(u"void MoveCharacter(int,int,int,float)", manager, &CharManage::MoveCharacter);
    engine->MapMemberFunction(u"void ShowCharacter(int,float,float,float)", manager, &CharManage::ShowCharacter);
    engine->MapMemberFunction(u"void ChangeCharacter(int,int,int,float,float)", manager,
                              &CharManage::ChangeCharacter);
    engine->MapMemberFunction(u"void ScaleCharacter(int,float,float,float)", manager, &CharManage::ScaleCharacter);
    engine->MapMemberFunction(u"void MoveScaleCharacter(int,float,float,float,float,float)", manager,
                              &CharManage::MoveScaleCharacter);
    engine->MapMemberFunction(u"void OpenCharacterVibration(int)", manager, &CharManage::OpenCharacterVibration);
    engine->MapMemberFunction(u"void CloseCharacterVibration(int)", manager, &CharManage::CloseCharacterVibration);
    engine->MapMemberFunction(u"void ClearCharacter(int)", manager, &CharManage::ClearCharacter);
    engine->MapMemberFunction(u"void DeleteCharacter(int)", manager, &CharManage::DeleteCharacter);
    engine->MapMemberFunction(u"void ClearCharacterAll()", manager, &CharManage::ClearCharacterAll);
    engine->MapMemberFunction(u"void SetFaceUV(int,float,float,float,float)", manager, &CharManage::SetFaceUV);
    engine->MapMemberFunction(u"void SetFaceCoord(int,float,float,float,float)", manager, &CharManage::SetFaceCoord);
    engine->MapMemberFunction(u"void SetFaceAlpha(int,float)", manager, &CharManage::SetFaceAlpha);
    engine->MapMemberFunction(u"void SetFaceScale(int,float,float)", manager, &CharManage::SetFaceScale);
    engine->MapMemberFunction(u"void SetFaceRotate(int,float,float,float)", manager, &CharManage::SetFaceRotate);
    engine->MapMemberFunction(u"void SetFaceToUV(int,float,float,float,float)", manager, &CharManage::SetFaceToUV);
    engine->MapMemberFunction(u"void SetFaceToCoord(int,float,float,float,float)", manager,
                              &CharManage::SetFaceToCoord);
    engine->MapMemberFunction(u"void SetFaceToAlpha(int,float)", manager, &CharManage::SetFaceToAlpha);
    engine->MapMemberFunction(u"void SetFaceToScale(int,float,float)", manager, &CharManage::SetFaceToScale);
    engine->MapMemberFunction(u"void SetFaceToRotate(int,float)", manager, &CharManage::SetFaceToRotate);
    engine->MapMemberFunction(u"void SetFace(int,string)", manager, &CharManage::SetFace);
    engine->MapMemberFunction(u"void SetFaceColor(int,int,int,int)", manager, &CharManage::SetFaceColor);
    engine->MapMemberFunction(u"void StartFace(int,float)", manager, &CharManage::StartFace);
    engine->MapMemberFunction(u"void ClearFace(int)", manager, &CharManage::ClearFace);
    engine->MapMemberFunction(u"void CreateFade(int)", manager, &CharManage::CreateFade);
    engine->MapMemberFunction(u"void SetFadeColor(int,int,int)", manager, &CharManage::SetFadeColor);
    engine->MapMemberFunction(u"void StartFade(int,int,float)", manager, &CharManage::StartFade);
    engine->MapMemberFunction(u"void ClearFade()", manager, &CharManage::ClearFade);
    engine->MapMemberFunction(u"void FadeCover(int,int,int,int,int,float)", manager, &CharManage::FadeCover);
    engine->MapMemberFunction(u"void FadeClean(int,float)", manager, &CharManage::FadeClean);
}

}  // namespace avg
