// What the story unit gives a saved game and takes back from one besides its managers' nodes:
// where a load goes on (the save decides, the load follows) and the captions on the stage.
#include <algorithm>
#include <cmath>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/TDFNode.h"
#include "game/story/FadingLabel.h"
#include "game/story/GameDialogBox.h"
#include "game/story/GameUnit.h"
#include "game/story/SaveGame.h"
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

}  // namespace

bool GameUnit::IsLineWaiting() const {
    const bool message_state = state == gsMessage || state == gsMessageFixed || state == gsWindowHidden;
    return message_state && message_pending && !dialog_box->raw_message.IsEmpty();
}

LoadResume GameUnit::GetLoadResume(float* wait_left) const {
    *wait_left = 0;
    // The script has been made current and its main has not run yet (the quick save of a call).
    if (step.GetFunction() == decltype(step)::Bind<&GameUnit::StartScript>(const_cast<GameUnit*>(this)).GetFunction())
        return LoadResume::Main;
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
    }
    // The loaded frames go on at the next frame, or once the rest of the wait has passed; a line
    // or a choice that could not come back (a damaged node) is passed, as nothing stands for it.
    step = decltype(step)::Bind<&GameUnit::ResumeScript>(this);
    if (std::isfinite(wait_left) && wait_left > 0) {
        wait_duration = GetStoryTime() + std::min(wait_left, kMaxWaitLeft);
        SetState(gsWait);
    }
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
