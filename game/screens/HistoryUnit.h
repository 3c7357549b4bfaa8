#pragma once
// The message log screen: every message shown since the current story script was loaded, oldest
// first and scrolled to the newest, the speaker's name in green and narration in grey, with a
// voice icon in front of each voiced line that speaks it again. It lies over the story, which it
// darkens, and closes with Esc or the right button like every kit screen. Built once: the log
// does not change while the story waits under the screen. Main thread only, with the context
// current.
#include <memory>

#include "engine/core/ObjectList.h"
#include "engine/core/String.h"
#include "engine/gui/Label.h"
#include "game/screens/KSScrollBoxFlow.h"

namespace qel {
class Texture2D;
}

namespace avg {

struct VT3Message;

// The icon in front of a voiced line: a click speaks the voice again. It keeps a copy of the
// voice's name, so it never refers back into the log.
class HistoryVoiceIcon : public qel::gui::TexLabel {
public:
    HistoryVoiceIcon(float left, float top, float size, qel::Texture2D* icon, const qel::String& voice);
    ~HistoryVoiceIcon() override;

    // Plays the voice once; nothing for an empty name.
    void Replay(qel::gui::Label* sender);

    const qel::String& GetVoice() const { return voice_; }

private:
    qel::String voice_;
};

class HistoryUnit : public KSScrollBoxFlow {
public:
    // log: the message box's list of shown messages, not owned; a null log gives an empty screen.
    explicit HistoryUnit(const qel::ObjectList<VT3Message>* log);
    ~HistoryUnit() override;

    // Multiplies everything drawn before it (the story) by 1 - darkness, a little more each frame
    // up to a quarter of its brightness.
    void Draw() override;
    // Once the darkening has reached its limit.
    bool IsOwnDrawingAtRest() const override;

    float GetDarkness() const { return darkness_; }
    qel::Texture2D* GetVoiceIcon() const { return voice_icon_.get(); }

private:
    float darkness_ = 0;
    std::unique_ptr<qel::Texture2D> voice_icon_;
    const qel::ObjectList<VT3Message>* message_log_ = nullptr;
};

// Removes the message codes from a log line, then shows a leading "【key】" with the speaker's
// display name. A line that opens the bracket without closing it is logged and keeps its text.
void CleanHistoryText(qel::String& text);

}  // namespace avg
