#pragma once
// The story's message window. It shows one message at a time, puts the unit into its message wait,
// feeds the read-message record of the current script and keeps the log of shown messages. This
// is the part the game unit drives: the record, typing completion, the read marks and showing and
// hiding the window. Main thread only.
#include "engine/app/ObjectControl.h"
#include "engine/core/ObjectList.h"
#include "engine/core/String.h"
#include "game/story/MsgHistory.h"

namespace qel {
class VexaVM;
}

namespace avg {

class CharManage;
class GameStateControl;

// One shown message: the voice name (empty for a plain message) and the raw message text.
struct VT3Message {
    qel::String voice;
    qel::String message;
};

class GameDialogBox : public qel::ObjectControl {
public:
    GameDialogBox(GameStateControl* control, qel::VexaVM* vm, CharManage* characters);
    // Ends the current script's record (writes and releases it).
    ~GameDialogBox() override;

    // Ends the record of the previous script, opens the script's record and starts collecting the
    // message ids its compile finds (its set of all messages is emptied first).
    virtual void BeginScriptHistory(const qel::String& script);
    // Ends collecting; read ids the script no longer holds are dropped.
    virtual void EndScriptCollect();
    // With a record: writes its file and releases it. Always empties the message log.
    virtual void EndScriptHistory();

    // True when the whole page is shown.
    virtual bool IsTextComplete();
    // Not forced and already complete: false, nothing changes. Else the whole page shows: true.
    virtual bool FinishTyping(bool force);
    // The last message in the record's read set (false without a record).
    virtual bool IsMessageRead();
    // Adds the last message to the record's read set (nothing without a record).
    virtual void MarkMessageRead();
    virtual void HideWindow();
    virtual void ShowWindow();

    history::MsgHistory* GetHistory() const { return history; }

    // The window is to be visible.
    bool shown = true;
    // True while a script is compiled: its messages are collected into the record.
    bool collect_mode = false;
    // The last message as the script gave it; the record knows it by its id.
    qel::String raw_message;
    // The messages shown since the current script was loaded.
    qel::ObjectList<VT3Message> message_log;

protected:
    GameStateControl* control = nullptr;  // not owned
    qel::VexaVM* vm = nullptr;            // not owned
    CharManage* characters = nullptr;     // not owned
    history::MsgHistory* history = nullptr;  // shared, reference counted
};

}  // namespace avg
