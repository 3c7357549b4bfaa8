/*
 * Turns the scripts' effect commands into calls on the background manager, the character manager
 * or the message box. A script name is looked up in kEffectNames to get an id, and the id is
 * stored in a slot. StartById and StopById dispatch on that id, so saves only need the ids.
 * SaveEffects writes the slot ids as bytes, and LoadEffects reads them back and replays StartById.
 * BindEffectFunctions exposes the commands to the script engine.
 */
#include "game/story/EffectManage.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/core/String.h"
#include "engine/core/TDFNode.h"
#include "engine/script/VexaVM.h"
#include "game/story/BackManage.h"
#include "game/story/CharManage.h"
#include "game/story/GameDialogBox.h"
#include "game/story/LittleEndian.h"

namespace avg {

namespace {

// One row of the name table: a script name and the id it stands for. Several names can share an
// id; for example, QUA_XY2 and QUAV3_BG both give 11.
struct EffectName {
    const char16_t* name;
    int32_t id;
};

// The names the scripts use, first match wins; the saves keep the ids.
constexpr EffectName kEffectNames[] = {
    {u"HINOKO_00", 1},   {u"HINOKO_01", 2},   {u"HAMON_BG0", 3},   {u"HAMON_A13D", 4},    {u"BGI05A", 5},
    {u"FT_KAI1", 6},     {u"LENS_00", 7},     {u"COCKTAILLIGHT", 8}, {u"RADIATION_03", 9}, {u"QUA_XY1", 10},
    {u"QUA_XY2", 11},    {u"QUAV3_BG", 11},   {u"QUA2_BG", 12},    {u"QUA2_BGA", 12},     {u"QUA3_BG", 13},
    {u"RAIN_L1", 14},    {u"RAIN_L1B", 14},   {u"RAIN_C0", 15},    {u"YURAYURA", 16},     {u"Rotate3D1", 17},
    {u"Rotate3D2", 18},  {u"FUDA_SPL", 19},   {u"FUDA_BG", 20},    {u"KAPPA_BG", 21},     {u"TextureFly1", 22},
    {u"TextureFly2", 23}, {u"TextureFly3", 24}, {u"TextureFly4", 25}, {u"Arrow2D1", 26},
};

// The child node name that SaveEffects writes and LoadEffects reads. kSaveBytes is four bytes per
// slot, so 12 for three slots.
constexpr const char16_t* kSaveKey = u"Effect";
constexpr int32_t kSaveBytes = EffectManage::kSlotCount * 4;
// The picture that every TextureFly variant receives (ids 22 to 25).
constexpr const char16_t* kCardPicture = u"o_fuda01";

}  // namespace

// The four pointers are only stored. Each later call checks the one it needs for null, so a
// manager given as nullptr makes its effects do nothing.
EffectManage::EffectManage(qel::VexaVM* engine_value, BackManage* back_value, CharManage* chars_value,
                           GameDialogBox* dialog_value)
    : engine(engine_value), back(back_value), chars(chars_value), dialog(dialog_value) {
    if (engine != nullptr) BindEffectFunctions(engine, this);
}

EffectManage::~EffectManage() = default;

// Walks the table in order and returns the first id whose name equals the given one. A nullptr or
// an unknown name gives 0, which EffectStart takes as no effect.
int32_t EffectManage::FindEffectId(const char16_t* name) {
    if (name == nullptr) return 0;
    for (const EffectName& entry : kEffectNames) {
        if (qel::String(entry.name).Compare(name) == 0) return entry.id;
    }
    return 0;
}

// Valid slots are 0 to kSlotCount - 1. Any other slot is logged with the command's name, and the
// caller returns without touching slot_ids.
bool EffectManage::CheckSlot(int32_t slot, const char16_t* command) const {
    if (slot >= 0 && slot < kSlotCount) return true;
    qel::LogError(u"特效槽号超出范围: %s(%d)", command, slot);
    return false;
}

// Fixed-slot forms for the scripts: STA starts a named effect in slot 0 or 1, and STP stops it.
// Slot 2 is reached only through EffectStart and EffectStop.
void EffectManage::EFF_STA0(const char16_t* name) { EffectStart(0, name); }
void EffectManage::EFF_STA1(const char16_t* name) { EffectStart(1, name); }
void EffectManage::EFF_STP0() { EffectStop(0); }
void EffectManage::EFF_STP1() { EffectStop(1); }

void EffectManage::EffectStart(int32_t slot, const char16_t* name) {
    if (!CheckSlot(slot, u"EffectStart")) return;
    const int32_t id = FindEffectId(name);
    if (id == 0) return;
    // The id is recorded before it is started, so a later EffectStop or a save still sees it even
    // when the manager it needs is missing.
    slot_ids[slot] = id;
    StartById(id);
}

void EffectManage::EffectStop(int32_t slot) {
    if (!CheckSlot(slot, u"EffectStop")) return;
    // The slot is emptied before the stop call, so a second stop of the same slot finds 0 and does
    // nothing.
    const int32_t id = slot_ids[slot];
    slot_ids[slot] = 0;
    StopById(id);
}

void EffectManage::StopAllEffects() {
    for (int32_t slot = 0; slot < kSlotCount; ++slot) EffectStop(slot);
}

void EffectManage::StartById(int32_t id) {
    // Ids 1 to 16 call back without a check of their own, apart from 5, 6 and 8, which use chars
    // or dialog. A missing background manager therefore skips them here. Ids 20 and 21 check back
    // in their own cases.
    if (id >= 1 && id <= 16 && id != 5 && id != 6 && id != 8 && back == nullptr) return;
    switch (id) {
        case 1: back->StartSparkFire(300); break;
        case 2: back->StartSparkFire(150); break;
        case 3: back->StartSonar(0); break;
        case 4: back->StartSonar(13); break;
        case 5: if (chars != nullptr) chars->ShowOverlayPicture(u"BGI05A"); break;
        case 6: if (chars != nullptr) chars->ShowOverlayPicture(u"FT_KAI1"); break;
        case 7: back->StartLensFlare(); break;
        case 8: if (dialog != nullptr) dialog->StartCocktailLight(); break;
        case 9: back->StartRadiation(400, u"EF_KIRA"); break;
        case 10: back->SetShake(4); break;
        case 11: back->SetShake(1); break;
        case 12: back->SetShake(2); break;
        case 13: back->SetShake(3); break;
        case 14: back->StartRain(50, 100, 0.5f, 10, 5); break;
        case 15: back->StartRain(20, 50, 0.5f, 10, 5); break;
        case 16: back->SetPictureFlutter(1); break;
        case 20: if (back != nullptr) back->StartFuda(1); break;
        case 21: if (back != nullptr) back->StartFuda(2); break;
        default: break;
    }
    // Ids 17 to 19 and 22 to 26 drive the character manager. Without one, the back and dialog
    // effects above have already run and only these are skipped.
    if (chars == nullptr) return;
    switch (id) {
        case 17: chars->StartRotate3D1(); break;
        case 18: chars->StartRotate3D2(); break;
        case 19: chars->StartSpeedLine(100); break;
        case 22: chars->StartTextureFly1(kCardPicture); break;
        case 23: chars->StartTextureFly2(kCardPicture); break;
        case 24: chars->StartTextureFly3(kCardPicture); break;
        case 25: chars->StartTextureFly4(kCardPicture); break;
        case 26: chars->StartArrow2D(); break;
        default: break;
    }
}

// Ids that share a starter also share its stop call: 10 to 13 all stop the shake, and 22 to 25 all
// stop the texture flight. Id 0 or any unknown id falls to default and does nothing.
void EffectManage::StopById(int32_t id) {
    switch (id) {
        case 1: case 2: if (back != nullptr) back->StopSparkFire(); break;
        case 3: case 4: if (back != nullptr) back->StopSonar(); break;
        case 5: case 6: if (chars != nullptr) chars->HideOverlayPicture(); break;
        case 7: if (back != nullptr) back->StopLensFlare(); break;
        case 8: if (dialog != nullptr) dialog->StopCocktailLight(); break;
        case 9: if (back != nullptr) back->StopRadiation(); break;
        case 10: case 11: case 12: case 13: if (back != nullptr) back->StopShake(); break;
        case 14: case 15: if (back != nullptr) back->StopRain(); break;
        case 16: if (back != nullptr) back->SetPictureFlutter(0); break;
        case 17: case 18: if (chars != nullptr) chars->StopRotate3D(); break;
        case 19: if (chars != nullptr) chars->StopSpeedLine(); break;
        case 20: case 21: if (back != nullptr) back->StopFuda(); break;
        case 22: case 23: case 24: case 25: if (chars != nullptr) chars->StopTextureFly(); break;
        case 26: if (chars != nullptr) chars->StopArrow2D(); break;
        default: break;
    }
}

// The four frame-animation commands forward to the message box and differ only in the last flag.
// It is false for AlphaFrameAnimation and ALFrameAnimation, and true for StartFrameAnimation and
// LoopFrameAnimation.
void EffectManage::AlphaFrameAnimation(const char16_t* picture_name, int32_t frames) {
    if (dialog != nullptr) dialog->StartFrameAnimation(picture_name, frames, false);
}

void EffectManage::StartFrameAnimation(const char16_t* picture_name, int32_t frames) {
    if (dialog != nullptr) dialog->StartFrameAnimation(picture_name, frames, true);
}

void EffectManage::ALFrameAnimation(const char16_t* picture_name) {
    if (dialog != nullptr) dialog->StartLoopFrameAnimation(picture_name, false);
}

void EffectManage::LoopFrameAnimation(const char16_t* picture_name) {
    if (dialog != nullptr) dialog->StartLoopFrameAnimation(picture_name, true);
}

void EffectManage::EndFrameAnimation() {
    if (dialog != nullptr) dialog->EndFrameAnimation();
}

bool EffectManage::SaveEffects(qel::TDFNode* parent) const {
    if (parent == nullptr) return false;
    // Each slot id becomes four little-endian bytes at offset 4 * slot. For example, ids {3, 0,
    // 14} fill bytes 0-3 with 3, bytes 4-7 with 0 and bytes 8-11 with 14.
    uint8_t bytes[kSaveBytes];
    for (int32_t slot = 0; slot < kSlotCount; ++slot) WriteInt32LE(slot_ids[slot], bytes + 4 * slot);
    const qel::TDFNode* node = parent->SetData(kSaveKey, bytes, kSaveBytes);
    return node != nullptr && node->GetValueSize() == kSaveBytes;
}

void EffectManage::LoadEffects(const qel::TDFNode* parent) {
    if (parent == nullptr) return;
    const qel::TDFNode* node = parent->FindChild(qel::String(kSaveKey));
    if (node == nullptr) return;
    // Saves are edited by players: a short value is no value, extra bytes are ignored.
    if (node->GetValueSize() < kSaveBytes || node->GetValueBytes() == nullptr) {
        qel::LogError(u"存档中的特效数据不完整: %d字节", node->GetValueSize());
        return;
    }
    const uint8_t* bytes = node->GetValueBytes();
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        const int32_t id = ReadInt32LE(bytes + 4 * slot);
        // Anything outside 1 to kMaxEffectId, such as a negative or edited id, is stored as 0.
        // StartById and a later EffectStop then do nothing for that slot.
        slot_ids[slot] = id >= 1 && id <= kMaxEffectId ? id : 0;
    }
    for (int32_t id : slot_ids) {
        // The message box's own node brought its cocktail light back as it stood (the box loads
        // before the effects); a light started afresh would lose its colour and its flash.
        if (id == 8 && dialog != nullptr && dialog->GetCocktailLight() != nullptr) continue;
        // A slot holding 0 passes through StartById harmlessly, because no case matches 0.
        StartById(id);
    }
}

// Each signature string is what the scripts call. It is mapped to the member function with manager
// as the object it runs on. The constructor calls this when it is given an engine.
void BindEffectFunctions(qel::VexaVM* engine, EffectManage* manager) {
    engine->MapMemberFunction(u"void EFF_STA0(string)", manager, &EffectManage::EFF_STA0);
    engine->MapMemberFunction(u"void EFF_STA1(string)", manager, &EffectManage::EFF_STA1);
    engine->MapMemberFunction(u"void EFF_STP0()", manager, &EffectManage::EFF_STP0);
    engine->MapMemberFunction(u"void EFF_STP1()", manager, &EffectManage::EFF_STP1);
    engine->MapMemberFunction(u"void EffectStart(int, string)", manager, &EffectManage::EffectStart);
    engine->MapMemberFunction(u"void EffectStop(int)", manager, &EffectManage::EffectStop);
    engine->MapMemberFunction(u"void AlphaFrameAnimation(string,int)", manager, &EffectManage::AlphaFrameAnimation);
    engine->MapMemberFunction(u"void StartFrameAnimation(string,int)", manager, &EffectManage::StartFrameAnimation);
    engine->MapMemberFunction(u"void ALFrameAnimation(string)", manager, &EffectManage::ALFrameAnimation);
    engine->MapMemberFunction(u"void LoopFrameAnimation(string)", manager, &EffectManage::LoopFrameAnimation);
    engine->MapMemberFunction(u"void EndFrameAnimation()", manager, &EffectManage::EndFrameAnimation);
}

}  // namespace avg
