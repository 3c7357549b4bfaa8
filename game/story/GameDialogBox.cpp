#include "game/story/GameDialogBox.h"

#include "game/story/SkipMode.h"

namespace avg {

GameDialogBox::GameDialogBox(GameStateControl* control_in, qel::VexaVM* vm_in, CharManage* characters_in)
    : control(control_in), vm(vm_in), characters(characters_in) {}

GameDialogBox::~GameDialogBox() { EndScriptHistory(); }

void GameDialogBox::BeginScriptHistory(const qel::String& script) {
    EndScriptHistory();
    collect_mode = true;
    history = history::OpenScriptHistory(script);
    if (history != nullptr) history->ClearCollected();
}

void GameDialogBox::EndScriptCollect() {
    collect_mode = false;
    if (history != nullptr) history->RemoveUnknownMessages();
}

void GameDialogBox::EndScriptHistory() {
    if (history != nullptr) {
        history->WriteHistoryFile();
        history::ReleaseScriptHistory(history);
        history = nullptr;
    }
    message_log.Clear();
}

bool GameDialogBox::IsTextComplete() { return true; }

bool GameDialogBox::FinishTyping(bool force) { return force; }

bool GameDialogBox::IsMessageRead() { return history != nullptr && history->IsMessageRead(raw_message); }

void GameDialogBox::MarkMessageRead() {
    if (history != nullptr) history->MarkMessageRead(raw_message);
}

void GameDialogBox::HideWindow() {
    shown = false;
    if (SkipMode) Alpha = 0.0f;
}

void GameDialogBox::ShowWindow() {
    shown = true;
    if (SkipMode) Alpha = 1.0f;
}

}  // namespace avg
