/*
 * Builds the movie list. The constructor runs the data script, whose SetMovie calls append
 * entries, and then lays out one frame button per entry in a centred grid of three columns. A seen
 * entry shows thumbnail layer i and is bound to PlayMovieEntry; an unseen one shows the
 * placeholder and gets no click. A click finds the button's index in buttons_, which matches the
 * index in entries, stops all sound, opens a Theora movie from the data archive and calls it as a
 * screen.
 */
#include "game/screens/Movie.h"

#include <memory>

#include "engine/graphics/KPT.h"
#include "engine/graphics/RenderState.h"
#include "engine/gui/TheoraMovie.h"
#include "engine/script/VexaEngine.h"
#include "game/screens/KSButton.h"
#include "game/screens/ScreenDrawing.h"
#include "game/screens/ScreenStart.h"
#include "game/story/GameData.h"
#include "game/story/MoviePaths.h"
#include "game/story/Music.h"
#include "game/story/PictureLoaders.h"
#include "game/story/ScriptFile.h"
#include "game/story/SoundEffect.h"
#include "game/story/SystemFlag.h"

namespace avg {
namespace {

constexpr int32_t kColumns = 3;
constexpr float kGap = 12;

}  // namespace

Movie::Movie()
    : KSTitleFlow(u"Movie.TEX"),
      background(LoadKPT(u"System\\MovieBackground.KPT")),
      placeholder(LoadLocalKPT(u"AblumLogo.KPT")),
      thumbnails(LoadKPT(u"Movie\\Movie.KPT")) {
    // Must run before BuildButtons, which makes one button per entry read.
    ReadMovieTable();
    BuildButtons();
}

Movie::~Movie() = default;

bool Movie::BindCommands(qel::VexaVM& engine, Movie* screen) {
    return engine.MapMemberFunction(u"void SetMovie(string,string)", screen, &Movie::SetMovie);
}

void Movie::ReadMovieTable() {
    // The engine lives only for the script run, so the binding to this never outlives the call.
    std::unique_ptr<qel::VexaVM> engine(qel::CreateVexaEngine());
    BindCommands(*engine, this);
    RunScriptFile(*engine, u"Movie.CPP");
}

void Movie::SetMovie(const char16_t* name, const char16_t* sound) {
    auto* entry = new MovieData;
    // Null strings from the script become empty, and an empty name is never counted as seen.
    entry->name = name != nullptr ? name : u"";
    entry->sound = sound != nullptr ? sound : u"";
    entries.Add(entry);
}

// Rows of three; past three entries the further rows follow d + 12 apart, the whole block centred
// vertically (one row sits at (H - d) / 2).
void Movie::BuildButtons() {
    const float width = float(qel::GetCanvasWidth());
    const float height = float(qel::GetCanvasHeight());
    // On an 800-wide canvas c is 248 and d is 186. The columns start at 12, 272 and 532, and the
    // last ends at 780, leaving 12 on the left and 20 on the right.
    const float c = (width - 24 - 32) / 3;
    const float d = c * 0.75f;
    const int32_t count = entries.GetCount();
    // Ceiling division: 7 entries make 3 rows.
    const int32_t rows = (count + kColumns - 1) / kColumns;
    const float block = float(rows) * d + float(rows > 0 ? rows - 1 : 0) * kGap;
    // For a height of 600 and 3 rows, the block is 3·186 + 2·12 = 582 and top is 9.
    const float top = (height - block) / 2;
    for (int32_t i = 0; i < count; ++i) {
        MovieData* entry = *entries.GetItem(i);
        qel::String key = entry->name;
        // Seen flags are looked up by the upper-cased name.
        key.MakeUpper();
        const bool seen = !key.IsEmpty() && IsMovieSeen(key.GetText());
        // Thumbnail layer i is taken for entry i, so the picture's layers must follow the script's
        // order.
        qel::KPTLayer* layer = seen ? thumbnails->GetLayer(i) : placeholder->GetLayer(0);
        const float x = float(i % kColumns) * (c + kGap) + kGap;
        const float y = top + float(i / kColumns) * (d + kGap);
        auto* button = new KSFrameButton(int32_t(x), int32_t(y), int32_t(c), int32_t(d), layer);
        if (seen) button->OnClick = decltype(button->OnClick)::Bind<&Movie::PlayMovieEntry>(this);
        objects.Add(button);
        buttons_.push_back(button);
    }
    // Enter and Space play the selected entry from the start, as on the album's menu.
    if (!buttons_.empty()) buttons_.front()->SetFocus(true);
}

void Movie::Draw() { DrawPictureOverCanvas(background.get()); }

void Movie::PlayMovieEntry(qel::gui::Button* sender) {
    if (!CanStartScreen(*this)) return;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i] != sender) continue;
        // buttons_ and entries grew together in BuildButtons, so index i is valid in both.
        MovieData* entry = *entries.GetItem(int32_t(i));
        const qel::String video = MovieVideoPath(entry->name.GetText());
        const qel::String sound = MovieSoundPath(entry->sound.GetText());
        StopAllSoundEffects();
        StopMusic();
        auto* movie = new qel::TheoraMovie(DataArchive.get(), video.GetText(), sound.GetText(), true, true);
        // The movie's sound follows the music volume.
        movie->SetSoundGain(GetMusicGain());
        StartScreen(*this, movie, fosCall);
        return;
    }
}

}  // namespace avg
