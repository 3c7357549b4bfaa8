#pragma once
// The background music: one streaming player plays one Ogg Vorbis piece "BGM\<name>.ogg" of
// "Data.KAR" at a time; the current piece's name is kept for the saved game. The music table,
// filled once at start-up by the data script "Music.CPP", gives each piece its length and title.
//
// Names are lower-cased where a piece is played or entered in the table. Main thread only; the
// player streams on a worker thread of its own. The player is deleted (its worker joined first)
// when another piece replaces it and in FreeMusicPlayer, which must run before OpenAL closes.
#include <cstdint>

#include "Source/OpenALEE/AudioPlayer.h"
#include "engine/core/IndexObject.h"
#include "engine/core/String.h"
#include "engine/script/VexaVM.h"

namespace avg {

namespace bgm {

// One entry of the music table.
struct MusicInfo {
    qel::String name;  // lower-cased
    int32_t minutes = 0;
    int32_t seconds = 0;
    qel::String title;
};

// Keyed by the lower-cased name in ascending order; it owns its entries. A name entered twice
// stands twice, and a lookup finds one of the two.
extern qel::IndexObject<qel::String, MusicInfo> MusicTable;

}  // namespace bgm

// Empty the music table and the current name, at the start and the end of the run.
void InitMusicGlobals();
void ExitMusicGlobals();

// Runs "Music.CPP" with SetMusic bound; false when it does not run.
bool LoadMusicTable();
// Binds the command of "Music.CPP"; false when the engine refuses it.
bool BindMusicTableCommands(qel::VexaVM& engine);
// The data script's "void SetMusic(string,int,int,string)": a new table entry.
void SetMusic(const char16_t* name, int32_t minutes, int32_t seconds, const char16_t* title);

// Binds "uint MUS_STA(string)" and "uint MUS_FLG(string)" (both play the piece, looping, and
// give the script the seconds truncated toward zero, 0 when nothing starts) and "void MUS_STP()".
bool BindMusicFunctions(qel::VexaVM& engine);

// Plays the piece, lower-cased, and gives its length in seconds; the piece already playing goes
// on and gives its position instead. The name becomes current and is marked heard before a set
// skip flag or a missing file ("播放音乐<%s>失败！") stops it with 0, so asking again starts it.
// A piece the skip flag held back (the one before it has stopped) starts at StartHeldMusic.
double PlayMusic(const char16_t* name, bool loop);
// Starts the piece asked for while the skip flag stood, as PlayMusic would have, also while the
// flag still stands (the skip decides when, SkipMode.h); nothing when none is held back (a stop or
// a piece started since ends the hold).
void StartHeldMusic();
// The piece on line number (from 1) of "BGM\files.list" (8-bit lines in code page 936 unless
// marked); 0, the current piece untouched, for a number outside the list.
double PlayMusicByIndex(int32_t number, bool loop);
// Stops and empties the player (it stays until a piece replaces it); the current name empties.
void StopMusic();
// The player's gain for a volume setting (0 to 1000).
void SetMusicVolume(uint32_t volume);
// The gain of the music volume setting. A movie's sound track is music too and plays at it.
float GetMusicGain();
// Seconds played of the current pass; 0 without a player.
double GetMusicPosition();
// The current piece's whole length in seconds, also while it already plays; 0 without a player.
double GetMusicLength();

int32_t GetMusicCount();
// The entry at the index in key order; null outside the table.
const bgm::MusicInfo* GetMusicInfo(int32_t index);
// The title of the name as given (not lower-cased); null when the table lacks it. Valid while the
// table holds the entry.
const char16_t* GetMusicTitle(const char16_t* name);
// The current piece's name, null when none; valid until the next piece or stop.
const char16_t* GetCurrentMusicName();
const char16_t* GetCurrentMusicTitle();

// Deletes the player.
void FreeMusicPlayer();

// The player for observation (tests, diagnostics); null until the first piece and after
// FreeMusicPlayer. Owned here.
qel::AudioPlayer* GetMusicPlayer();

}  // namespace avg
