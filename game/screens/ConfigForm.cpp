/*
 * Builds the settings form and keeps the live settings in step with its controls. The constructor
 * adds labelled sections from top to bottom. Each AddBarRow creates a value label and a track bar,
 * binds the row's change method and calls it once, so the label gets its text and the setting is
 * rewritten from the bar's starting position. The change methods write ConfigGlobals, pass volumes
 * to the players and refresh the labels; the wait method also recaptions the automatic-play box.
 * Combo boxes store their item index straight into the key settings through KeySetting.
 */
#include "game/screens/ConfigForm.h"

#include <cmath>

#include "engine/core/Format.h"
#include "engine/gui/CheckBox.h"
#include "engine/gui/ComboBox.h"
#include "engine/gui/Label.h"
#include "engine/gui/TrackBar.h"
#include "game/screens/ConfigScreenMaker.h"
#include "game/screens/KSForm.h"
#include "game/story/Config.h"
#include "game/story/GameData.h"
#include "game/story/Music.h"
#include "game/story/SoundEffect.h"
#include "game/story/Voice.h"

namespace avg::config {
namespace {

// Layout is in form pixels. Bars start at kVolumeBarX or kGameBarX and stretch to 10 pixels short
// of the right edge, so a volume bar is 576 - 10 - 144 = 422 wide.
constexpr float kFormWidth = 576;
constexpr float kFormHeight = 370;
constexpr float kVolumeBarX = 144;
constexpr float kGameBarX = 200;
constexpr float kBarHeight = 14;
constexpr float kKeyLabelY = 290;
constexpr float kKeyBoxY = 310;

// Parallel tables: key box i edits KeySetting(i), and its items follow kActionNames, so choosing
// item j stores j.
const char16_t* const kKeyNames[3] = {u"Space", u"Enter", u"MouseRight"};
const char16_t* const kActionNames[3] = {u"NextMessage", u"HideMessageBox", u"PopupMenu"};

// A text of the data used as a format: a conversion it holds that does not fit the value is
// shown as it stands, and a missing text gives an empty string.
template <class T>
qel::String FormatDataText(const char16_t* format, T value) {
    qel::String text;
    if (format != nullptr) text.Format(qel::RuntimeFormat(format), value);
    return text;
}

qel::String PercentText(const char16_t* key, double percent) {
    qel::String text;
    // Example: a voice bar at 735 passes 73.5 and shows the system text followed by "(73.5%)".
    text.Format(u"%s(%.1f%%)", GetSystemText(key), percent);
    return text;
}

// An entry without a caption would be a separator nobody can choose: a text missing from the
// list shows its key.
const char16_t* TextOrKey(const char16_t* key) {
    const char16_t* text = GetSystemText(key);
    // An empty text counts as missing too.
    return text != nullptr && text[0] != 0 ? text : key;
}

uint8_t* KeySetting(int32_t index) {
    switch (index) {
        case 0: return &ConfigGlobals.space_key;
        case 1: return &ConfigGlobals.enter_key;
        // Index 2 and any other index fall to the right-button setting.
        default: return &ConfigGlobals.mouse_right;
    }
}

}  // namespace

int32_t ConfigForm::ClampPosition(double value, int32_t min, int32_t max) {
    // NaN is tested first because it fails every comparison below and would otherwise reach the
    // cast.
    if (std::isnan(value)) return min;
    // Rounding comes before clamping: 499.6 becomes 500, and -3.2 rounds to -3 and clamps to the
    // minimum.
    const double rounded = std::round(value);
    if (rounded <= double(min)) return min;
    if (rounded >= double(max)) return max;
    return int32_t(rounded);
}

int32_t ConfigForm::OpacityPosition(double alpha) { return ClampPosition(alpha * 1000.0, 0, 1000); }

// Seconds become milliseconds: 2.5 s opens at 2500, and 0.1 s is raised to the 300 minimum.
int32_t ConfigForm::WaitPosition(double seconds) { return ClampPosition(seconds * 1000.0, 300, 10000); }

ConfigForm::ConfigForm() : KSFormFlow(nullptr, -1, -1) {
    back_form->Width = kFormWidth;
    const Settings& settings = ConfigGlobals;

    AddSection(10, u"Volume");
    // A stored volume above 1000 opens the bar at 1000, and AddBarRow's first change call then
    // writes 1000 back.
    AddBarRow(RowVoice, 30, kVolumeBarX, 0, 1000, ClampPosition(double(settings.audio.voice), 0, 1000),
              BarChange::Bind<&ConfigForm::OnVoiceChange>(this));
    AddBarRow(RowSE, 50, kVolumeBarX, 0, 1000, ClampPosition(double(settings.audio.se), 0, 1000),
              BarChange::Bind<&ConfigForm::OnSEChange>(this));
    AddBarRow(RowBGM, 70, kVolumeBarX, 0, 1000, ClampPosition(double(settings.audio.bgm), 0, 1000),
              BarChange::Bind<&ConfigForm::OnBGMChange>(this));
    AddSection(100, u"DialogAlpha");
    AddBarRow(RowAlpha, 120, kVolumeBarX, 0, 1000, OpacityPosition(double(settings.graphics.alpha)),
              BarChange::Bind<&ConfigForm::OnAlphaChange>(this));
    AddSection(150, u"Game");

    // The check boxes come before the game bars, so that the wait bar's first change call
    // already gives the automatic-play box its caption.
    if (VoiceArchive != nullptr) {
        continue_voice_box = new qel::gui::CheckBox(10, 220, GetSystemText(u"ContinueVoice"), settings.audio.continue_voice);
        // The same white that AddLabel sets through theme[7].
        continue_voice_box->theme[7] = qel::Color4f(1, 1, 1, 1);
        continue_voice_box->OnChange =
            decltype(continue_voice_box->OnChange)::Bind<&ConfigForm::OnContinueVoiceChange>(this);
        back_form->Add(continue_voice_box);
        auto_continue_box = new qel::gui::CheckBox(10, 240, GetSystemText(u"AutoContinue"), settings.audio.auto_continue);
        auto_continue_box->theme[7] = qel::Color4f(1, 1, 1, 1);
        auto_continue_box->OnChange =
            decltype(auto_continue_box->OnChange)::Bind<&ConfigForm::OnAutoContinueChange>(this);
        back_form->Add(auto_continue_box);
    }
    AddBarRow(RowSpeed, 170, kGameBarX, 1, 100, ClampPosition(double(settings.graphics.text_speed), 1, 100),
              BarChange::Bind<&ConfigForm::OnSpeedChange>(this));
    AddBarRow(RowWait, 190, kGameBarX, 300, 10000, WaitPosition(settings.graphics.end_wait_time),
              BarChange::Bind<&ConfigForm::OnWaitChange>(this));

    AddSection(270, u"Button");
    // Three equal boxes span the form. (576 - 52) / 3 truncates to 174, giving boxes at 10, 200
    // and 390 with 16-pixel gaps and 12 pixels left at the right.
    const int32_t b = int32_t((kFormWidth - 20 - 32) / 3);
    const float box_x[3] = {10, float(b + 26), float(2 * b + 42)};
    for (int32_t i = 0; i < 3; ++i) {
        qel::gui::Label* label = AddLabel(box_x[i], kKeyLabelY, GetSystemText(kKeyNames[i]), 1, 1, 1);
        // Centres the key name over its box once the label's width is known.
        label->Left = box_x[i] + (float(b) - label->GetWidth()) * 0.5f;
        auto* box = new qel::gui::ComboBox(box_x[i], kKeyBoxY, float(b));
        for (const char16_t* action : kActionNames) box->AddItem(TextOrKey(action));
        box->SetIndex(*KeySetting(i));
        box->OnChange = decltype(box->OnChange)::Bind<&ConfigForm::OnKeyChange>(this);
        back_form->Add(box);
        key_boxes[i] = box;
    }

    // The height is set after every row is placed, and before the hint is positioned from it and
    // the form is centred.
    back_form->Height = kFormHeight;
    qel::gui::Label* hint = AddLabel(0, kFormHeight - 20, GetSystemText(u"RMouseExit"), 144.0f / 255, 238.0f / 255,
                                     144.0f / 255);
    // Right-aligned, 6 pixels in from the form's edge.
    hint->Left = kFormWidth - hint->GetWidth() - 6;
    objects.CenterObject(back_form, -1, -1);
}

ConfigForm::~ConfigForm() = default;

qel::gui::Label* ConfigForm::AddLabel(float x, float y, const char16_t* text, float r, float g, float b) {
    auto* label = new qel::gui::Label(x, y, text);
    label->theme[7] = qel::Color4f(r, g, b, 1);
    back_form->Add(label);
    return label;
}

void ConfigForm::AddSection(float y, const char16_t* key) {
    qel::gui::Label* label = AddLabel(0, y, GetSystemText(key), 1, 1, 0);
    label->Left = (kFormWidth - label->GetWidth()) * 0.5f;
}

void ConfigForm::AddBarRow(ValueRow row, float y, float x, int32_t min, int32_t max, int32_t position,
                           BarChange on_change) {
    // The label is added without text; the first on_change call below fills it.
    value_labels[row] = AddLabel(10, y, nullptr, 1, 1, 1);
    auto* bar = new qel::gui::TrackBar(x, y, kFormWidth - 10 - x, kBarHeight);
    bar->Min = min;
    bar->Max = max;
    bar->Position = position;
    back_form->Add(bar);
    bars[row] = bar;
    bar->OnChange = on_change;
    // Calls the handler with the bar's reported position. Opening the form therefore writes each
    // bar's setting, as clamped, back to ConfigGlobals and applies the volumes at once.
    on_change(bar, bar->GetPosition());
}

void ConfigForm::OnVoiceChange(qel::gui::TrackBar*, int32_t position) {
    ConfigGlobals.audio.voice = uint32_t(position);
    SetVoiceVolume(ConfigGlobals.audio.voice);
    value_labels[RowVoice]->Text = PercentText(u"Voice", double(position) * 0.1);
}

void ConfigForm::OnSEChange(qel::gui::TrackBar*, int32_t position) {
    ConfigGlobals.audio.se = uint32_t(position);
    SetSoundEffectVolume(ConfigGlobals.audio.se);
    value_labels[RowSE]->Text = PercentText(u"SE", double(position) * 0.1);
}

void ConfigForm::OnBGMChange(qel::gui::TrackBar*, int32_t position) {
    ConfigGlobals.audio.bgm = uint32_t(position);
    SetMusicVolume(ConfigGlobals.audio.bgm);
    value_labels[RowBGM]->Text = PercentText(u"BGM", double(position) * 0.1);
}

void ConfigForm::OnAlphaChange(qel::gui::TrackBar*, int32_t position) {
    // Example: 750 gives alpha 0.75, and the label shows 75.0%.
    ConfigGlobals.graphics.alpha = float(double(position) * 0.001);
    value_labels[RowAlpha]->Text = PercentText(u"Alpha", double(ConfigGlobals.graphics.alpha) * 100.0);
}

void ConfigForm::OnSpeedChange(qel::gui::TrackBar*, int32_t position) {
    ConfigGlobals.graphics.text_speed = uint32_t(position);
    // The data's speed text is the format, with the raw 1-100 position as its value.
    value_labels[RowSpeed]->Text = FormatDataText(GetSystemText(u"Speed"), position);
}

void ConfigForm::OnWaitChange(qel::gui::TrackBar*, int32_t position) {
    const double seconds = double(position) * 0.001;
    ConfigGlobals.graphics.end_wait_time = seconds;
    value_labels[RowWait]->Text = FormatDataText(GetSystemText(u"Wait"), seconds);
    // Only with the voice archive; the automatic-play caption carries the wait in seconds, for
    // example 2.5 for position 2500.
    if (auto_continue_box != nullptr) auto_continue_box->Caption = FormatDataText(GetSystemText(u"AutoContinue"), seconds);
}

void ConfigForm::OnContinueVoiceChange(qel::gui::CheckBox*, bool checked) { ConfigGlobals.audio.continue_voice = checked; }

void ConfigForm::OnAutoContinueChange(qel::gui::CheckBox*, bool checked) { ConfigGlobals.audio.auto_continue = checked; }

void ConfigForm::OnKeyChange(qel::gui::ComboBox* box) {
    const int32_t index = box->GetIndex();
    // A negative index or one above 2 leaves the binding as it was.
    if (index < 0 || index > 2) return;
    for (int32_t i = 0; i < 3; ++i)
        if (key_boxes[i] == box) *KeySetting(i) = uint8_t(index);
}

}  // namespace avg::config

namespace avg {

qel::FlowObject* MakeConfigScreen() { return new config::ConfigForm; }

}  // namespace avg
