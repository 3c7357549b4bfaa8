// What the story unit gives a saved game and takes back from one besides its managers' nodes:
// where a load goes on (the save decides, the load follows), with a pending jump's target, the
// frames a load gives the engine, and the captions on the stage.
#include <algorithm>
#include <cmath>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/MemStream.h"
#include "engine/core/TDFNode.h"
#include "engine/script/VexaVM.h"
#include "game/story/FadingLabel.h"
#include "game/story/GameDialogBox.h"
#include "game/story/GameUnit.h"
#include "game/story/LittleEndian.h"
#include "game/story/SaveGame.h"
#include "game/story/ScriptFile.h"
#include "game/story/SelectUnit.h"
#include "game/story/StoryClock.h"

namespace avg {

namespace {

constexpr const char16_t* kCaptionText = u"Text";
constexpr const char16_t* kCaptionX = u"X";
constexpr const char16_t* kCaptionY = u"Y";
constexpr const char16_t* kCaptionAlpha = u"Alpha";
// Captions a save may bring back: a chapter title and a date, with room to spare.
constexpr int32_t kMaxCaptions = 16;
// The longest rest of a WAIT a load waits out: a day (a longer one in a file is no wait of ours).
constexpr float kMaxWaitLeft = 24.0f * 60 * 60;

// The function of the engine's bottom frame (where its run began); empty with no frame.
qel::String BottomFunction(const qel::VexaVM& engine) {
    qel::MemStream frames;
    uint8_t count[4] = {};
    qel::String function;
    if (!engine.SaveState(frames) || frames.GetSize() < 4) return function;
    frames.SetPosition(0);
    if (frames.Read(count, 4) != 4 || ReadInt32LE(count) <= 0 || frames.ReadString(function) < 0) function.Clear();
    return function;
}

}  // namespace

bool GameUnit::LoadFrames(qel::Stream& frames) {
    const bool loaded = vm->LoadState(frames);
    const qel::String bottom = loaded ? BottomFunction(*vm) : qel::String();
    jump_entry = !bottom.IsEmpty() && bottom.Compare(u"main") != 0;
    return loaded;
}

bool GameUnit::IsLineWaiting() const {
    const bool message_state = state == gsMessage || state == gsMessageFixed || state == gsWindowHidden;
    return message_state && message_pending && !dialog_box->raw_message.IsEmpty();
}

LoadResume GameUnit::GetLoadResume(float* wait_left) const {
    *wait_left = 0;
    // The script has been made current and its main has not run yet (the quick save of a call).
    if (StepIs<&GameUnit::StartScript>()) return LoadResume::Main;
    // A change of script waits for its step: what stands on the stage is the old script's.
    if (StepIs<&GameUnit::ReturnScriptStep>()) return LoadResume::Return;
    if (StepIs<&GameUnit::NextScriptStep>()) return LoadResume::Call;
    if (StepIs<&GameUnit::GotoFlagStep>()) return LoadResume::Goto;
    if (state == gsSelect && select_unit->IsChoiceOpen()) return LoadResume::Choice;
    if (IsLineWaiting()) return LoadResume::Line;
    if (state == gsWait) {
        const double left = wait_duration - GetStoryTime();
        if (left > 0) *wait_left = float(std::min<double>(left, kMaxWaitLeft));
    }
    return LoadResume::Frames;
}

void GameUnit::ResumeLoadedScript(LoadResume how, float wait_left) {
    switch (how) {
        case LoadResume::Main:
            step = decltype(step)::Bind<&GameUnit::StartScript>(this);
            return;
        case LoadResume::Line:
            // The page came back and waits for its advance.
            if (state == gsMessage || state == gsMessageFixed) return;
            break;
        case LoadResume::Choice:
            if (state == gsSelect) return;
            break;
        case LoadResume::Frames:
            break;
        // The step runs at the next frame as it would have in the frame of the save.
        case LoadResume::Return:
            step = decltype(step)::Bind<&GameUnit::ReturnScriptStep>(this);
            return;
        case LoadResume::Call:
            step = decltype(step)::Bind<&GameUnit::NextScriptStep>(this);
            return;
        case LoadResume::Goto:
            step = decltype(step)::Bind<&GameUnit::GotoFlagStep>(this);
            return;
    }
    // The loaded frames go on at the next frame, or once the rest of the wait has passed; a line
    // or a choice that could not come back (a damaged node) is passed, as nothing stands for it.
    step = decltype(step)::Bind<&GameUnit::ResumeScript>(this);
    if (std::isfinite(wait_left) && wait_left > 0) {
        wait_duration = GetStoryTime() + std::min(wait_left, kMaxWaitLeft);
        SetState(gsWait);
    }
}

void GameUnit::SaveGotoTarget(qel::TDFNode* root) const {
    if (root == nullptr) return;
    root->SetString(kGotoScriptNode, goto_script);
    root->SetString(kGotoLabelNode, goto_label);
}

bool GameUnit::LoadGotoTarget(const qel::TDFNode* root, qel::String* why) {
    qel::String script, label;
    if (root == nullptr || !root->GetString(kGotoScriptNode, script)) {
        *why = u"跳转的目标脚本不存在";
        return false;
    }
    // A data script would be compiled as the story, without the commands it is written for.
    if (IsDataScript(script)) {
        why->Format(u"跳转的目标<%s>是数据脚本，不是剧情脚本", script);
        return false;
    }
    if (!IsStoryScript(script)) {
        *why = u"跳转的目标脚本不存在";
        return false;
    }
    // An empty label reads as none: ExitGotoFlag always names one ("Start" or "F_" + its flag).
    if (!root->GetString(kGotoLabelNode, label)) {
        *why = u"没有跳转的目标标识";
        return false;
    }
    goto_script = script;
    goto_label = label;
    return true;
}

void GameUnit::SaveCaptions(qel::TDFNode* root) const {
    if (root == nullptr) return;
    const double now = GetStoryTime();
    qel::TDFNode* captions = nullptr;
    int32_t count = 0;
    const auto& inside = objects.GetObjects();
    for (int32_t i = 0; i < inside.GetCount() && count < kMaxCaptions; ++i) {
        const auto* label = dynamic_cast<const FadingLabel*>(inside.GetObject(i));
        if (label == nullptr) continue;
        const double alpha = label->GetAlphaAt(now);
        if (!(alpha > 0)) continue;
        if (captions == nullptr) captions = root->AddChild(qel::String(kCaptionsNode));
        qel::TDFNode* caption = captions->AddChild(qel::String(count++));
        caption->SetString(kCaptionText, label->Text.GetText() != nullptr ? label->Text : qel::String());
        caption->SetFloat(kCaptionX, label->GetLeft());
        caption->SetFloat(kCaptionY, label->GetTop());
        caption->SetFloat(kCaptionAlpha, float(alpha));
    }
}

void GameUnit::LoadCaptions(const qel::TDFNode* root) {
    const qel::TDFNode* captions = root != nullptr ? root->FindChild(qel::String(kCaptionsNode)) : nullptr;
    if (captions == nullptr) return;
    for (int32_t i = 0; i < kMaxCaptions; ++i) {
        const qel::TDFNode* caption = captions->FindChild(qel::String(i));
        if (caption == nullptr) break;
        qel::String text;
        float x = 0, y = 0, alpha = 0;
        if (!caption->GetString(kCaptionText, text) || !caption->GetFloat(kCaptionX, x) ||
            !caption->GetFloat(kCaptionY, y) || !caption->GetFloat(kCaptionAlpha, alpha) || !std::isfinite(x) ||
            !std::isfinite(y) || !(alpha > 0)) {
            qel::LogError(u"存档中的标题数据不完整，不显示该标题");
            continue;
        }
        ShowFadingLabel(x, y, text, std::min(alpha, 2.0f));
    }
}

}  // namespace avg
