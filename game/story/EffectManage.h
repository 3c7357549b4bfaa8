#pragma once
// The effect dispatcher: the one place where a script's effect name becomes a call on the
// background manager, the character manager or the message box. Owned by the unit. Main thread
// only.
namespace qel {
class VexaVM;
}

namespace avg {

class BackManage;
class CharManage;
class GameDialogBox;

class EffectManage {
public:
    EffectManage(qel::VexaVM* vm, BackManage* back, CharManage* characters, GameDialogBox* box);
    virtual ~EffectManage();

    EffectManage(const EffectManage&) = delete;
    EffectManage& operator=(const EffectManage&) = delete;

    // Ends every running effect at once.
    virtual void StopAllEffects();

protected:
    qel::VexaVM* vm = nullptr;               // not owned
    BackManage* back = nullptr;              // not owned
    CharManage* characters = nullptr;        // not owned
    GameDialogBox* box = nullptr;            // not owned
};

}  // namespace avg
