#pragma once
// The story's characters by their two-character codes, and the cache of character pictures.
//
// Every character picture name begins with its character's code: the code picks the picture's
// folder ("Character\<code>\<name>.KPT") and links the picture to its speaker, whom the message
// box names by the same code. The table is filled once at start-up by the data script
// "Character.CPP" and only grows; a position in it identifies a character for the rest of the
// run. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/FinUseData.h"
#include "engine/core/IndexObject.h"
#include "engine/core/ObjectBuffer.h"
#include "engine/core/String.h"
#include "engine/graphics/KPTSame.h"
#include "engine/script/VexaVM.h"

namespace avg::data {

// The largest face count kept; the face pairs are not read by the game, so a larger count from
// the script is cut to this rather than allocated.
constexpr int32_t kMaxFaceCount = 65536;

struct CharacterData {
    char16_t code[4] = {};      // at most the first two units of the key, then 0
    qel::String display_name;
    int32_t face_count = 0;
    std::vector<std::array<int32_t, 2>> faces;  // face_count pairs, each (-1, -1) until set
};

// Keyed by the code as the script gives it, in ordinal UTF-16 order; owns its entries.
extern qel::IndexObject<qel::String, CharacterData> CharacterTable;

using CharacterPictureCache = qel::ObjectBufferFromKAR<qel::KPTSame>;
using CharacterPictureHold = qel::FudHold<qel::String, qel::KPTSame*>;

constexpr int kCharacterPictureCacheSize = 36;

// Null outside LoadCharacterTable and FreeCharacterPictureBuffer.
extern std::unique_ptr<CharacterPictureCache> CharacterPictureBuffer;

// The entry of the code, inserted at its sorted place when absent.
CharacterData* FindOrAddCharacter(const qel::String& code);

// The data script's "void SetCharacter(string,string,int)": the code's entry takes the name and
// face_count pairs of (-1, -1), replacing what it had. A negative count gives no pairs and a log
// line; a count above kMaxFaceCount is cut to it, with a log line.
void SetCharacter(const char16_t* code, const char16_t* name, int32_t face_count);
// The data script's "void SetFace(string,int,int,int)": face pair n - 1 of the code := (b, a).
// A code without an entry, or n outside 1 to its face count, stores nothing and logs a line.
void SetFace(const char16_t* code, int32_t n, int32_t a, int32_t b);

// Makes the character picture cache over the data archive (36 pictures), then runs
// "Character.CPP". False, with the line " LoadCharacterTable() Error!", when the script cannot be
// read or run; the cache exists either way.
bool LoadCharacterTable();
// Binds the commands of "Character.CPP"; false when the engine refuses one.
bool BindCharacterTableCommands(qel::VexaVM& engine);
// Deletes the character picture cache and its pictures; holds still alive become empty.
void FreeCharacterPictureBuffer();

// The position of the entry whose key is the first two units of the name; -1 when none.
int32_t GetCharacterIndex(const char16_t* name);

// "Character\" + the first two units of the name + "\" + name + ".KPT".
qel::String CharacterPicturePath(const char16_t* name);
// The picture from the character picture cache, owned by it; null when it cannot be loaded.
qel::KPTSame* LoadCharacterPicture(const char16_t* name);
// The same, holding the picture's entry; an empty hold when there is none.
CharacterPictureHold LoadCharacterPictureHeld(const char16_t* name);

}  // namespace avg::data
