/*
 * Builds the message log screen and cleans each log line for it. CleanHistoryText strips the
 * message codes and swaps the speaker key for its display name. The HistoryUnit constructor runs
 * it on each logged message, lays the lines out top to bottom in the scroll box with a voice icon
 * before voiced ones, and colours them through ColourSpeaker. Draw then deepens the darkening of
 * the story beneath until IsOwnDrawingAtRest reports the limit. The destructor empties the scroll
 * box before the icon texture is freed.
 */
#include "game/screens/HistoryUnit.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TileFont.h"
#include "engine/gui/ScrollBox.h"
#include "game/screens/ScreenDrawing.h"
#include "game/story/GameDialogBox.h"
#include "game/story/MessageSkin.h"
#include "game/story/PictureLoaders.h"
#include "game/story/Voice.h"

namespace avg {

namespace {

// From zero, about thirty drawings at this step reach the limit; Draw may pass it by less than one
// step.
constexpr float kDarknessStep = 0.025f;
constexpr float kDarknessLimit = 0.75f;
const qel::Color4f kWordsColor{1.0f, 1.0f, 1.0f, 1.0f};
const qel::Color4f kSpeakerColor{0.4f, 1.0f, 0.4f, 1.0f};
const qel::Color4f kNarrationColor{0.5f, 0.5f, 0.5f, 1.0f};

// The codes a log line may hold, removed in this order ("%K" stands twice, as the lines were
// always cleaned).
constexpr const char16_t* kMessageCodes[] = {
    u"＃",   u"￥",   u"\n",   u"%k",   u"%K",   u"%p",   u"%P",   u"%n",   u"%N",
    u"%t",   u"%T",   u"%H",   u"%h",   u"%lc",  u"%LC",  u"%le",  u"%LE",  u"%O030",
    u"%S060", u"%O060", u"%FS", u"%FE", u"%K",   u"%B1S", u"%B1E", u"%B2S", u"%B2E",
};

// Colours the laid-out characters: green up to and including the first "】", white after it.
void ColourSpeaker(qel::Makeup& layout, const qel::String& text, int close) {
    layout.use_colors = true;
    layout.colors.Clear();
    for (int i = 0; i < text.GetLength() && i < layout.rects.GetCount(); ++i) {
        const qel::RectScope& rect = *layout.rects.GetItem(i);
        // Only drawn characters take a colour.
        if (rect.Width == 0 || rect.Height == 0) continue;
        layout.colors.Add(i <= close ? kSpeakerColor : kWordsColor);
    }
}

}  // namespace

void CleanHistoryText(qel::String& text) {
    for (const char16_t* code : kMessageCodes) text.RemoveAll(qel::String(code));
    if (text.IsEmpty() || text.GetText()[0] != u'【') return;
    const int close = text.FindChar(u'】');
    if (close < 0) {
        qel::LogError(u"没有找到】符号,对话内容为\"%s\"", text);
        return;
    }
    // The key is the text between the brackets: for "【abc】hi", close is 4 and the key is the three
    // characters from index 1; Delete(1, 3) leaves "【】hi", and the display name goes in at index
    // 1.
    const qel::String key(text.GetText() + 1, close - 1);
    const qel::String shown = TranslateSpeakerName(key);
    text.Delete(1, close - 1);
    text.Insert(1, shown);
}

// ---- the voice icon -----------------------------------------------------------------------------

HistoryVoiceIcon::HistoryVoiceIcon(float left, float top, float size, qel::Texture2D* icon, const qel::String& voice)
    : TexLabel(left, top, icon, false), voice_(voice) {
    Width = size;
    Height = size;
    OnClick = decltype(OnClick)::Bind<&HistoryVoiceIcon::Replay>(this);
}

HistoryVoiceIcon::~HistoryVoiceIcon() = default;

void HistoryVoiceIcon::Replay(qel::gui::Label*) {
    if (!voice_.IsEmpty()) PlayVoice(voice_);
}

// ---- the screen ---------------------------------------------------------------------------------

HistoryUnit::HistoryUnit(const qel::ObjectList<VT3Message>* log) : KSScrollBoxFlow(nullptr), message_log_(log) {
    voice_icon_ = LoadTexture2D(u"System\\VoiceIcon.TEX", 0);
    if (voice_icon_ != nullptr) voice_icon_->SetAnisotropy(-1);
    // The menu font's character height sets the icon size, the left indent of each text and the
    // gap below it; it is zero without a menu font.
    const int32_t m = MenuFont != nullptr ? MenuFont->GetCharHeight() : 0;
    const float text_width = scroll_box->GetWidth() - 32.0f - float(m);
    int32_t y = 0;
    const int32_t count = message_log_ != nullptr ? message_log_->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const VT3Message* entry = *message_log_->GetItem(i);
        if (entry == nullptr) continue;
        qel::String text = entry->message;
        CleanHistoryText(text);
        if (!entry->voice.IsEmpty())
            scroll_box->Add(new HistoryVoiceIcon(0, float(y), float(m), voice_icon_.get(), entry->voice));

        auto* label = new qel::gui::RichTextLabel(float(m), float(y), text_width, 0);
        label->font = MessageFont.get();
        label->theme[7] = kWordsColor;
        label->Text = text.GetText() != nullptr ? text.GetText() : u"";
        // This is searched again after cleaning, so close is the bracket's place after the name
        // was replaced; a line with no "】" anywhere is grey narration.
        const int close = text.FindChar(u'】');
        if (close < 0) {
            label->theme[7] = kNarrationColor;
        } else {
            ColourSpeaker(label->GetLayout(), text, close);
        }
        scroll_box->Add(label);
        // For m = 24 and a label 48 high, the next line starts 72 below this one.
        y += m + int32_t(label->GetHeight());
    }
    scroll_box->RefreshLayout();
    // The largest offset shows the newest lines at the bottom.
    scroll_box->SetOffsetY(float(scroll_box->vertical_bar.GetMax()));
}

HistoryUnit::~HistoryUnit() {
    // The icons draw the texture: they go first.
    scroll_box->Clear();
}

bool HistoryUnit::IsOwnDrawingAtRest() const { return !(darkness_ < kDarknessLimit); }

void HistoryUnit::Draw() {
    DarkenCanvas(darkness_, darkness_);
    if (darkness_ < kDarknessLimit) darkness_ += kDarknessStep;
}

}  // namespace avg
