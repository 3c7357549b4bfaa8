/*
 * Builds the music room inside the kit's scroll box, with one MusicButton per entry of the music
 * table, stacked one truncated row step apart. A heard piece shows its title and time and is bound
 * to OnMusicClick. An unheard one is masked, faded to a quarter and left unbound. A click calls
 * MusicPlay with the row's left text, whose leading number picks the piece.
 */
#include "game/screens/Music.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/KPT.h"
#include "engine/graphics/TileFont.h"
#include "engine/gui/ScrollBox.h"
#include "game/screens/MusicPlay.h"
#include "game/screens/ScreenDrawing.h"
#include "game/screens/ScreenSound.h"
#include "game/screens/ScreenStart.h"
#include "game/story/MessageSkin.h"
#include "game/story/Music.h"
#include "game/story/PictureLoaders.h"
#include "game/story/SoundEffect.h"
#include "game/story/SystemFlag.h"

namespace avg {
namespace {

constexpr int kMaskedLength = 20;

}  // namespace

MusicButton::MusicButton(int32_t left, int32_t top, int32_t width, const char16_t* left_text,
                         const char16_t* right_text)
    : KSListButton(left, top, width, left_text, right_text) {
    // Replaces the hover handler; MouseEntered plays the hover sound and then forwards to the base
    // handler.
    GUIObject::OnMouseEnter = decltype(GUIObject::OnMouseEnter)::Bind<&MusicButton::MouseEntered>(this);
}

MusicButton::~MusicButton() = default;

void MusicButton::MouseEntered(qel::GUIObject* sender) {
    PlayScreenSound(SystemSoundHover);
    Button::OnMouseEnter(sender);
}

qel::String MusicRowText(int32_t index, const char16_t* title, bool heard) {
    qel::String text;
    if (title == nullptr) title = u"";
    if (heard) {
        text.Format(u"%02d.%s", index + 1, title);
        return text;
    }
    text.Format(u"%02d.", index + 1);
    const int length = std::min(int(std::char_traits<char16_t>::length(title)), kMaskedLength);
    for (int i = 0; i < length; ++i) text += u"?";
    return text;
}

Music::Music() : KSScrollBoxFlow(u"Music.TEX"), background(LoadKPT(u"System\\MusicBackground.KPT")) {
    const int32_t row_width = int32_t(scroll_box->GetWidth()) - 32;
    const double row_step = MenuFont != nullptr ? MenuFont->GetCharHeight() * 1.1 : 0;
    double y = 0;
    for (int32_t i = 0; i < GetMusicCount(); ++i) {
        const bgm::MusicInfo* info = GetMusicInfo(i);
        // A missing entry adds no row and no gap, but later rows keep their table index in the
        // number.
        if (info == nullptr) continue;
        const bool heard = IsMusicSeen(info->name.GetText() != nullptr ? info->name.GetText() : u"");
        qel::String right;
        // The right text is filled only for heard pieces, and its emptiness below decides whether
        // the row is playable.
        if (heard) right.Format(u"%d:%02d", info->minutes, info->seconds);
        const qel::String left = MusicRowText(i, info->title.GetText(), heard);
        auto* row = new MusicButton(8, int32_t(y), row_width, left.GetText(), right.IsEmpty() ? u"" : right.GetText());
        if (!right.IsEmpty())
            row->OnClick = decltype(row->OnClick)::Bind<&Music::OnMusicClick>(this);
        else
            row->Alpha = 0.25f;
        scroll_box->Add(row);
        if (i == 0) row->SetFocus(true);
        rows_.push_back(row);
        // The position is truncated at each step. For a row step of 16.5 the rows lie at 0, 16, 32
        // and 48, so the truncation repeats at every step.
        y = std::trunc(y + row_step);
    }
}

Music::~Music() = default;

void Music::Draw() { DrawPictureOverCanvas(background.get()); }

void Music::OnMusicClick(qel::gui::Button* sender) {
    if (!CanStartScreen(*this)) return;
    for (MusicButton* row : rows_)
        if (row == sender) {
            // The left text, such as "07.Title", carries the number MusicPlay reads.
            StartScreen(*this, new MusicPlay(row->GetLeftText().GetText()), fosCall);
            return;
        }
}

}  // namespace avg
