#pragma once
// The effect dispatcher: the one place where a script's effect name becomes a call on the
// background manager, the character manager or the message box. Three slots remember the id of
// the effect last started in each, so that a script can stop it without naming it and a save can
// start it again. Names compare exactly. A slot outside 0-2 makes a command do nothing but log.
// Owned by the unit, which creates it after the managers it drives (none of them owned). Main
// thread only.
#include <cstdint>

namespace qel {
class VexaVM;
class TDFNode;
}  // namespace qel

namespace avg {

class BackManage;
class CharManage;
class GameDialogBox;

class EffectManage {
public:
    static constexpr int kSlotCount = 3;
    static constexpr int32_t kMaxEffectId = 26;

    // Binds the eleven effect and frame-animation commands on the engine (when there is one).
    EffectManage(qel::VexaVM* engine, BackManage* back, CharManage* chars, GameDialogBox* dialog);
    ~EffectManage();

    EffectManage(const EffectManage&) = delete;
    EffectManage& operator=(const EffectManage&) = delete;

    void EFF_STA0(const char16_t* name);
    void EFF_STA1(const char16_t* name);
    void EFF_STP0();
    void EFF_STP1();
    // A name not in the table changes nothing; the slot's earlier effect is not stopped.
    void EffectStart(int32_t slot, const char16_t* name);
    void EffectStop(int32_t slot);
    void AlphaFrameAnimation(const char16_t* picture_name, int32_t frames);
    void StartFrameAnimation(const char16_t* picture_name, int32_t frames);
    void ALFrameAnimation(const char16_t* picture_name);
    void LoopFrameAnimation(const char16_t* picture_name);
    void EndFrameAnimation();

    // Stops slots 0, 1 and 2.
    void StopAllEffects();
    // Stores "Effect" under the node (appended, or replacing one there): the three slot ids as little-endian int32 (12 bytes); true when all were
    // stored.
    bool SaveEffects(qel::TDFNode* parent) const;
    // Reads "Effect" back into the slots and starts each slot's effect again. A value under 12
    // bytes counts as absent (logged) and leaves the slots; an id outside 1-26 starts nothing and
    // is kept as 0. A cocktail light the message box already shows (brought back by its own
    // save node) is kept, not started afresh.
    void LoadEffects(const qel::TDFNode* parent);

    // The effect id of a name, 0 when the table has none.
    static int32_t FindEffectId(const char16_t* name);
    int32_t GetSlotId(int32_t slot) const { return slot_ids[slot]; }

private:
    bool CheckSlot(int32_t slot, const char16_t* command) const;
    void StartById(int32_t id);
    void StopById(int32_t id);

    qel::VexaVM* engine = nullptr;      // not owned
    BackManage* back = nullptr;         // not owned
    CharManage* chars = nullptr;        // not owned
    GameDialogBox* dialog = nullptr;    // not owned
    int32_t slot_ids[kSlotCount] = {};  // 0: none
};

// Binds the dispatcher's commands on the engine, the dispatcher as their object.
void BindEffectFunctions(qel::VexaVM* engine, EffectManage* manager);

}  // namespace avg
