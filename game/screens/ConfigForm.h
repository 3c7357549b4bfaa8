#pragma once
// The settings screen: one centred framed form with track bars for the three volumes, the
// message-window opacity, the text speed and the automatic-play wait, the two voice check boxes
// (only with "Voice.KAR") and the three key-binding combo boxes. Every control writes the live
// settings at once (volumes also reach the players); nothing is restored on leaving and no file
// is written here. Main thread only.
#include <cstdint>

#include "engine/core/MethodBinding.h"
#include "game/screens/KSFlowObject.h"

namespace qel::gui {
class CheckBox;
class ComboBox;
class Label;
class TrackBar;
}  // namespace qel::gui

namespace avg::config {

class ConfigForm : public KSFormFlow {
public:
    ConfigForm();
    ~ConfigForm() override;
    // Draws nothing of its own.
    bool IsOwnDrawingAtRest() const override { return true; }

    // The value labels in row order: voice, sound effects, music, opacity, speed, wait. Owned by
    // the back form.
    enum ValueRow { RowVoice, RowSE, RowBGM, RowAlpha, RowSpeed, RowWait, RowCount };
    qel::gui::Label* value_labels[RowCount] = {};
    qel::gui::TrackBar* bars[RowCount] = {};
    // Null without the voice archive.
    qel::gui::CheckBox* continue_voice_box = nullptr;
    qel::gui::CheckBox* auto_continue_box = nullptr;
    // Space, Enter, right button.
    qel::gui::ComboBox* key_boxes[3] = {};

    // The bar positions a setting opens at: rounded to the nearest step and clamped into the
    // bar's range; not a number gives the minimum.
    static int32_t OpacityPosition(double alpha);
    static int32_t WaitPosition(double seconds);
    static int32_t ClampPosition(double value, int32_t min, int32_t max);

private:
    void OnVoiceChange(qel::gui::TrackBar* bar, int32_t position);
    void OnSEChange(qel::gui::TrackBar* bar, int32_t position);
    void OnBGMChange(qel::gui::TrackBar* bar, int32_t position);
    void OnAlphaChange(qel::gui::TrackBar* bar, int32_t position);
    void OnSpeedChange(qel::gui::TrackBar* bar, int32_t position);
    void OnWaitChange(qel::gui::TrackBar* bar, int32_t position);
    void OnContinueVoiceChange(qel::gui::CheckBox* box, bool checked);
    void OnAutoContinueChange(qel::gui::CheckBox* box, bool checked);
    void OnKeyChange(qel::gui::ComboBox* box);

    qel::gui::Label* AddLabel(float x, float y, const char16_t* text, float r, float g, float b);
    void AddSection(float y, const char16_t* key);
    using BarChange = qel::MethodBinding<void(qel::gui::TrackBar* sender, int32_t position)>;
    void AddBarRow(ValueRow row, float y, float x, int32_t min, int32_t max, int32_t position, BarChange on_change);
};

}  // namespace avg::config
