#include "game/story/GameData.h"

#include "engine/core/FileHelpers.h"
#include "game/story/CharacterTable.h"
#include "game/story/ChapterTable.h"
#include "game/story/MessageSkin.h"
#include "game/story/Music.h"
#include "game/story/PictureBuffer.h"
#include "game/story/SoundEffect.h"
#include "game/story/Voice.h"

namespace avg {

std::unique_ptr<qel::KAR> DataArchive;
std::unique_ptr<qel::KAR> LocalArchive;
std::unique_ptr<qel::KAR> VoiceArchive;
qel::PList SystemText;

bool OpenArchives() {
    DataArchive = qel::OpenKAR(u"Data.KAR");
    LocalArchive = qel::OpenKAR(u"Local.KAR");
    VoiceArchive.reset();
    if (qel::IsFileExist(u"Voice.KAR")) VoiceArchive = qel::OpenKAR(u"Voice.KAR");
    if (DataArchive == nullptr || LocalArchive == nullptr) return false;
    SystemText.Clear();
    SystemText.LoadFromKAR(LocalArchive.get(), u"System.list");
    return true;
}

const char16_t* GetSystemText(const char16_t* key) {
    int32_t index = SystemText.Find(qel::String(key));
    if (index < 0) return nullptr;
    const char16_t* text = SystemText.GetItem(index)->value.GetText();
    return text != nullptr ? text : u"";  // a key with an empty text is still there
}

void InitGameData() {
    // In this order: skin, chapters, pictures, characters, music, system sounds, voice volume.
    InitMessageSkin();
    InitGameTables();
}

void InitGameTables() {
    data::LoadChapterTable();
    CreatePictureBuffer();
    data::LoadCharacterTable();
    LoadMusicTable();
    InitSoundEffects();
    ApplyVoiceVolume();
}

void FreeGameData() {
    // The skin and the picture caches go first (while the context lives), then the players (each
    // joins its worker), and the archives they read from last.
    FreeMessageSkin();
    FreePictureBuffer();
    data::FreeCharacterPictureBuffer();
    FreeMusicPlayer();
    ReleaseSoundEffects();
    ReleaseVoice();
    CloseArchives();
}

void CloseArchives() {
    DataArchive.reset();
    LocalArchive.reset();
    VoiceArchive.reset();
}

}  // namespace avg
