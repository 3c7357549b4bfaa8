/*
 * Keeps the table of characters and the cache of character pictures. LoadCharacterTable creates
 * the cache and then runs the data script, whose SetCharacter and SetFace calls fill the table.
 * SetFace finds only codes that an earlier SetCharacter has added. A picture name is tied to its
 * character by its first two units, both for the table position and for the file path. The picture
 * loaders return nothing while the cache does not exist.
 */
#include "game/story/CharacterTable.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/script/VexaVM.h"
#include "game/story/GameData.h"
#include "game/story/ScriptFile.h"

namespace avg::data {

qel::IndexObject<qel::String, CharacterData> CharacterTable;
std::unique_ptr<CharacterPictureCache> CharacterPictureBuffer;

namespace {

// The first two units of a text (fewer when it is shorter).
qel::String CodeOf(const char16_t* text) {
    int length = qel::GetStrLen(text);
    // For example, "AB01" gives "AB", and a one-unit text stays as it is.
    return qel::String(text, length < 2 ? length : 2);
}

CharacterData* FindCharacter(const qel::String& code) {
    int32_t index = CharacterTable.Find(code);
    return index < 0 ? nullptr : CharacterTable.GetItem(index)->value;
}

}  // namespace

CharacterData* FindOrAddCharacter(const qel::String& code) {
    if (CharacterData* found = FindCharacter(code)) return found;
    // When Add fails, the caller gets null, and SetCharacter then stores nothing.
    auto* entry = CharacterTable.Add(code, new CharacterData());
    return entry != nullptr ? entry->value : nullptr;
}

void SetCharacter(const char16_t* code, const char16_t* name, int32_t face_count) {
    CharacterData* character = FindOrAddCharacter(qel::String(code));
    if (character == nullptr) return;
    qel::String short_code = CodeOf(code);
    // All four units are cleared first, so a one-unit code leaves zeros after it and nothing from
    // an earlier code remains.
    for (char16_t& unit : character->code) unit = 0;
    for (int i = 0; i < short_code.GetLength(); ++i) character->code[i] = short_code.GetChar(i);
    character->display_name = qel::String(name);
    if (face_count < 0) {
        qel::LogInfo(u"人物<%s>的表情数<%d>无效，按0处理", qel::String(code), face_count);
        face_count = 0;
    } else if (face_count > kMaxFaceCount) {
        qel::LogInfo(u"人物<%s>的表情数<%d>过大，只保留%d个", qel::String(code), face_count, kMaxFaceCount);
        face_count = kMaxFaceCount;
    }
    character->face_count = face_count;
    // assign replaces any earlier pairs, so faces set before a repeated SetCharacter for the same
    // code are lost.
    character->faces.assign(size_t(face_count), {-1, -1});
}

void SetFace(const char16_t* code, int32_t n, int32_t a, int32_t b) {
    CharacterData* character = FindCharacter(qel::String(code));
    if (character == nullptr) {
        qel::LogError(u"没有找到人物数据<%s:%d,%d,%d>", qel::String(code), n, b, a);
        return;
    }
    if (n < 1 || n > character->face_count) {
        qel::LogInfo(u"人物<%s>的表情序号<%d>超出范围<1-%d>", qel::String(code), n, character->face_count);
        return;
    }
    // n counts from 1: n = 1 writes faces[0].
    character->faces[size_t(n - 1)] = {b, a};
}

bool BindCharacterTableCommands(qel::VexaVM& engine) {
    bool bound = engine.MapFunction(u"void SetCharacter(string,string,int)", &SetCharacter);
    // The second command is bound before bound is tested, so it is tried even when the first one
    // fails.
    return engine.MapFunction(u"void SetFace(string,int,int,int)", &SetFace) && bound;
}

bool LoadCharacterTable() {
    // The cache is made before the script runs and replaces any earlier one, so it exists even
    // when the script fails.
    CharacterPictureBuffer = std::make_unique<CharacterPictureCache>(DataArchive.get(), kCharacterPictureCacheSize);
    bool ran = RunDataScript(u"Character.CPP", &BindCharacterTableCommands);
    if (!ran) qel::LogError(u" LoadCharacterTable() Error!");
    return ran;
}

void FreeCharacterPictureBuffer() { CharacterPictureBuffer.reset(); }

// Matches only an entry whose whole key equals the name's first two units.
int32_t GetCharacterIndex(const char16_t* name) { return CharacterTable.Find(CodeOf(name)); }

qel::String CharacterPicturePath(const char16_t* name) {
    // For example, "AB01" gives "Character\AB\AB01.KPT".
    qel::String path(u"Character\\");
    path += CodeOf(name);
    path += u"\\";
    path += qel::String(name);
    path += u".KPT";
    return path;
}

qel::KPTSame* LoadCharacterPicture(const char16_t* name) {
    if (CharacterPictureBuffer == nullptr) return nullptr;
    qel::KPTSame* picture = nullptr;
    // Get fills picture through its reference; a failed Get returns null.
    return CharacterPictureBuffer->Get(CharacterPicturePath(name), picture, true) ? picture : nullptr;
}

CharacterPictureHold LoadCharacterPictureHeld(const char16_t* name) {
    // An empty hold before LoadCharacterTable or after FreeCharacterPictureBuffer.
    if (CharacterPictureBuffer == nullptr) return CharacterPictureHold();
    return CharacterPictureBuffer->GetHeld(CharacterPicturePath(name), true);
}

}  // namespace avg::data
