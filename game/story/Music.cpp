/*
 * Drives the background music through one module-level player and the name of the current piece.
 * PlayMusic lower-cases the name and lets a piece that is already playing go on. Otherwise it
 * records the name, marks it heard and drops the old player, then either holds the piece back
 * while the skip flag stands or starts a new player on it. StartHeldMusic starts a held piece
 * later. The table that SetMusic fills is read by index in key order or by name.
 */
#include "game/story/Music.h"

#include <memory>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/StringList.h"
#include "game/story/Config.h"
#include "game/story/GameData.h"
#include "game/story/ScriptFile.h"
#include "game/story/SkipMode.h"
#include "game/story/StoryAudio.h"
#include "game/story/SystemFlag.h"

namespace avg {

namespace bgm {

qel::IndexObject<qel::String, MusicInfo> MusicTable;

}  // namespace bgm

namespace {

constexpr int32_t kListCodePage = 936;

qel::String current_name;
std::unique_ptr<qel::AudioPlayer> player;
// The current piece was asked for while the skip flag stood: it starts when the skip ends, with
// the loop asked for.
bool held = false;
bool held_loop = false;

qel::String Lower(const char16_t* text) {
    qel::String key(text);
    key.MakeLower();
    return key;
}

// What a script receives of a piece's seconds: whole seconds, toward zero.
uint32_t ScriptSeconds(double seconds) {
    // The negated test also sends NaN and negative lengths to 0. A length of 187.9 gives 187, and
    // any length at or above the uint32 range gives its maximum.
    if (!(seconds > 0.0)) return 0;
    return seconds >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(seconds);
}

// Both script commands loop the piece and return its length, or its position when it already
// plays.
uint32_t PlayMusicCommand(const char16_t* name) { return ScriptSeconds(PlayMusic(name, true)); }

// A new player on the current piece, started; its length, 0 when it cannot start.
double StartCurrentPiece(bool loop) {
    qel::String path = u"BGM\\" + current_name + u".ogg";
    if (DataArchive == nullptr || !DataArchive->FileExists(path.GetText())) {
        qel::LogError(u"播放音乐<%s>失败！", path);
        return 0.0;
    }
    // A player that cannot be made leaves player null, so GetMusicPosition and GetMusicLength give
    // 0.
    player = MakeStoryPlayer(*DataArchive, path);
    if (player == nullptr) return 0.0;
    // The gain is set before Play so that the piece starts at the configured volume.
    SetMusicVolume(ConfigGlobals.audio.bgm);
    player->Play(loop);
    return player->GetLength();
}

}  // namespace

// The player itself is left alone here; only FreeMusicPlayer deletes it.
void InitMusicGlobals() {
    bgm::MusicTable.Clear();
    current_name.Clear();
    held = false;
}

void ExitMusicGlobals() { InitMusicGlobals(); }

bool BindMusicTableCommands(qel::VexaVM& engine) {
    return engine.MapFunction(u"void SetMusic(string,int,int,string)", &SetMusic);
}

bool LoadMusicTable() { return RunDataScript(u"Music.CPP", &BindMusicTableCommands); }

void SetMusic(const char16_t* name, int32_t minutes, int32_t seconds, const char16_t* title) {
    qel::String key = Lower(name);
    bgm::MusicTable.Add(key, new bgm::MusicInfo{key, minutes, seconds, qel::String(title)});
}

bool BindMusicFunctions(qel::VexaVM& engine) {
    bool bound = engine.MapFunction(u"uint MUS_STA(string)", &PlayMusicCommand);
    bound = engine.MapFunction(u"uint MUS_FLG(string)", &PlayMusicCommand) && bound;
    return engine.MapFunction(u"void MUS_STP()", &StopMusic) && bound;
}

double PlayMusic(const char16_t* name, bool loop) {
    qel::String key = Lower(name);
    // The match needs a live player. A held piece has none, so asking for it again runs the whole
    // path again.
    if (player != nullptr && key.Compare(current_name) == 0) return player->GetPlayTime();
    current_name = key;
    SetReadyMusic(key.GetText());
    // The old player goes even when the new piece is then held back or fails, so the previous
    // piece stops in every case.
    player.reset();
    held = SkipMode;
    held_loop = loop;
    if (SkipMode) return 0.0;
    return StartCurrentPiece(loop);
}

void StartHeldMusic() {
    if (!held) return;
    held = false;
    StartCurrentPiece(held_loop);
}

double PlayMusicByIndex(int32_t number, bool loop) {
    if (number < 1) return 0.0;
    qel::StringList lines;
    // The list is read from the archive again on each call; number 1 reads item index 0.
    if (DataArchive == nullptr || !lines.LoadTextFromKAR(DataArchive.get(), u"BGM\\files.list", kListCodePage)) {
        return 0.0;
    }
    const qel::String* line = lines.GetItem(number - 1);
    if (line == nullptr) return 0.0;
    return PlayMusic(line->GetText(), loop);
}

void StopMusic() {
    if (player != nullptr) {
        player->Stop();
        // The stopped player is kept, but the emptied name keeps PlayMusic from taking the next
        // request for the piece already playing.
        player->Clear();
    }
    current_name.Clear();
    held = false;
}

void SetMusicVolume(uint32_t volume) {
    if (player != nullptr) player->SetGain(VolumeToGain(volume));
}

float GetMusicGain() { return VolumeToGain(ConfigGlobals.audio.bgm); }

double GetMusicPosition() { return player != nullptr ? player->GetPlayTime() : 0.0; }

double GetMusicLength() { return player != nullptr ? player->GetLength() : 0.0; }

int32_t GetMusicCount() { return bgm::MusicTable.GetCount(); }

const bgm::MusicInfo* GetMusicInfo(int32_t index) {
    const auto* entry = bgm::MusicTable.GetItem(index);
    return entry != nullptr ? entry->value : nullptr;
}

const char16_t* GetMusicTitle(const char16_t* name) {
    // The lookup uses the name unchanged while the keys are lower-cased, so "Theme" misses an
    // entry made as "theme". GetCurrentMusicTitle passes the lower-cased current name.
    int32_t index = bgm::MusicTable.Find(qel::String(name));
    if (index < 0) return nullptr;
    const char16_t* title = bgm::MusicTable.GetItem(index)->value->title.GetText();
    return title != nullptr ? title : u"";  // an entry with an empty title is still there
}

const char16_t* GetCurrentMusicName() { return current_name.IsEmpty() ? nullptr : current_name.GetText(); }

const char16_t* GetCurrentMusicTitle() {
    return current_name.IsEmpty() ? nullptr : GetMusicTitle(current_name.GetText());
}

void FreeMusicPlayer() {
    player.reset();
    held = false;
}

qel::AudioPlayer* GetMusicPlayer() { return player.get(); }

}  // namespace avg
