#include "game/screens/RecordScreens.h"

#include "engine/core/Format.h"
#include "game/screens/ScreenSound.h"
#include "game/screens/StartScreenMakers.h"
#include "game/screens/VT3Select.h"
#include "game/story/GameData.h"
#include "game/story/GameUnit.h"
#include "game/story/SaveGame.h"
#include "game/story/SoundEffect.h"

namespace avg {

namespace {

const char16_t* SystemTextOrEmpty(const char16_t* key) {
    const char16_t* text = GetSystemText(key);
    return text != nullptr ? text : u"";
}

void HandOver(qel::FlowObject& screen, qel::FlowObject* next, int state) {
    if (screen.next_object != nullptr && screen.next_object != next) delete screen.next_object;
    screen.next_object = next;
    screen.flow_state = state;
}

}  // namespace

// ---- save screen --------------------------------------------------------------------------------

SaveRecordUnit::SaveRecordUnit(GameUnit* unit, int32_t first, int32_t last)
    : RecordUnit(u"Save.TEX", first, last), game_unit(unit) {}

SaveRecordUnit::~SaveRecordUnit() = default;

void SaveRecordUnit::SelectRecord(RecordButton* button, int32_t slot) {
    if (asking) return;
    chosen_slot = slot;
    chosen_button = button;
    if (!SaveFileExists(SlotName(slot))) {
        SaveToSlot(true);
        return;
    }
    const qel::String question = OverwriteQuestion(slot);
    auto* confirm = new VT3Select(question.GetText() != nullptr ? question.GetText() : u"",
                                  SystemTextOrEmpty(u"OverRecord"), SystemTextOrEmpty(u"NoOverRecord"));
    confirm->OnResult = decltype(confirm->OnResult)::Bind<&SaveRecordUnit::SaveToSlot>(this);
    asking = true;
    HandOver(*this, confirm, fosCallOverlay);
}

void SaveRecordUnit::ObjectReturn(qel::FlowObject* object) {
    RecordUnit::ObjectReturn(object);
    asking = false;
}

qel::String SaveRecordUnit::OverwriteQuestion(int32_t slot) {
    // The text comes from data: a conversion that does not fit the slot number is shown as it
    // stands.
    qel::String question;
    question.Format(qel::RuntimeFormat(SystemTextOrEmpty(u"IsOverRecord")), slot);
    return question;
}

void SaveRecordUnit::SaveToSlot(bool yes) {
    asking = false;
    if (!yes || game_unit == nullptr || chosen_button == nullptr) return;
    const qel::String name = SlotName(chosen_slot);
    // The slot's old picture leaves the cache, so that the new thumbnail is read from disk.
    ThumbnailPicture* cached = nullptr;
    if (thumbnail_cache.Find(GetSaveFilePath(name, u".kpt"), cached, false)) {
        if (current_thumbnail.Get() == cached) current_thumbnail.Reset();
        thumbnail_cache.Remove(cached);
    }
    SaveGame(*game_unit, name, true, true);
    // The row shows what the slot's file holds now: the new game, or after a failed save the old
    // one, or no data.
    RecordButton* row = chosen_button;
    ShowContents(row, ReadSlotContents(chosen_slot));
    row->slot = chosen_slot;
    ShowRecordInfo(row);
}

// ---- load screen --------------------------------------------------------------------------------

LoadRecordUnit::LoadRecordUnit(int32_t first, int32_t last) : RecordUnit(u"Load.TEX", first, last) {}

LoadRecordUnit::~LoadRecordUnit() = default;

void LoadRecordUnit::SelectRecord(RecordButton* button, int32_t slot) {
    if (button == nullptr || button->Alpha < 1.0f) {
        PlayScreenSound(SystemSoundLoadFailed);
        return;
    }
    auto* unit = new GameUnit;
    if (!LoadGame(*unit, SlotName(slot))) {
        // Nothing could run on its empty stage: the player stays here.
        delete unit;
        return;
    }
    // The date that stood when the game was saved came back with its stage; none is added.
    HandOver(*this, unit, fosClearReplace);
}

// ---- the title screen's entries -----------------------------------------------------------------

void InstallRecordScreens() {
    StartScreens.load = [] { return static_cast<qel::FlowObject*>(new LoadRecordUnit(1, 100)); };
    StartScreens.last_game_exists = [] { return SaveFileExists(qel::String(u"LastGame")); };
    StartScreens.load_last_game = [](GameUnit& unit) { return LoadGame(unit, qel::String(u"LastGame")); };
}

void RemoveRecordScreens() {
    StartScreens.load = nullptr;
    StartScreens.last_game_exists = nullptr;
    StartScreens.load_last_game = nullptr;
}

}  // namespace avg
