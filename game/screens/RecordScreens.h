#pragma once
// The save screen (SaveRecordUnit) and the load screen (LoadRecordUnit) over the record rows.
// Saving over a used slot asks first; loading replaces the whole flow with the loaded story, and a
// load that fails leaves the player on the screen. Main thread only.
#include <cstdint>

#include "game/screens/RecordUnit.h"

namespace avg {

class GameUnit;

class SaveRecordUnit : public RecordUnit {
public:
    // unit is not owned; it lies under the screen while it is open.
    SaveRecordUnit(GameUnit* unit, int32_t first, int32_t last);
    ~SaveRecordUnit() override;

    // An empty slot saves at once; a used one asks with the "IsOverRecord" text. While the question
    // is open, from the choice on (two choices can come in one input poll, before the question is
    // shown), a further choice does nothing.
    void SelectRecord(RecordButton* button, int32_t slot) override;
    // Saves to the chosen slot when the answer is yes and refreshes its row; the screen stays.
    void SaveToSlot(bool yes);
    // The question returns, answered or not (Esc and the right button close it without an
    // answer): the rows can be chosen again.
    void ObjectReturn(qel::FlowObject* object) override;
    // The "IsOverRecord" text with the slot number; empty when the text is missing.
    static qel::String OverwriteQuestion(int32_t slot);

    GameUnit* game_unit = nullptr;
    int32_t chosen_slot = -1;
    RecordButton* chosen_button = nullptr;
    // The overwrite question for the chosen slot is open.
    bool asking = false;
};

class LoadRecordUnit : public RecordUnit {
public:
    LoadRecordUnit(int32_t first, int32_t last);
    ~LoadRecordUnit() override;

    // A row with data loads into a new unit, which replaces the whole flow (state 6) and shows
    // the date; a faint row, or a load that fails, plays the failure sound and stays.
    void SelectRecord(RecordButton* button, int32_t slot) override;
};

// Fills the title screen's load entry (slots 1 to 100) and its continue entry over "LastGame".
void InstallRecordScreens();
void RemoveRecordScreens();

}  // namespace avg
