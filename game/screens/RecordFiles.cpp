/*
 * Reads what the save and load screens show of a slot and formats it as row text. SaveFileExists
 * and LoadSaveThumbnail only test for the slot's ".save" or ".kpt" path, and the thumbnail comes
 * through the caller's shared cache. ReadSaveSummary loads the ".save" tree and resolves the shown
 * script through the chapter table and the saved callers. It decodes the save stamp through a
 * memory stream and fills defaults where nodes are missing.
 */
#include "game/screens/RecordFiles.h"

#include "engine/core/FileHelpers.h"
#include "engine/core/MemStream.h"
#include "engine/core/TDFNode.h"
#include "game/story/ChapterTable.h"
#include "game/story/SaveGame.h"

namespace avg {

namespace {

// The stream forms of a date and a time, four u32 each.
constexpr int kSaveTimeBytes = 32;

}  // namespace

bool SaveFileExists(const qel::String& name) {
    const qel::String path = GetSaveFilePath(name, u".save");
    return !path.IsEmpty() && qel::IsFileExist(path.GetText());
}

bool ReadSaveSummary(const qel::String& name, qel::String& script, qel::Date& date, qel::Time& time,
                     int64_t& play_time) {
    const qel::String path = GetSaveFilePath(name, u".save");
    if (path.IsEmpty() || !qel::IsFileExist(path.GetText())) return false;
    qel::TDFNode root;
    if (!root.LoadFromFile(path.GetText())) return false;
    script.Clear();
    root.GetString(kScriptNode, script);
    // A save made in a called script (a flashback) is named by the chapter of its caller.
    std::vector<qel::String> callers;
    // Walks the saved callers from last to first, so callers holds them in the reverse of
    // GetSavedCallers's order; a caller without a script node is skipped.
    const std::vector<const qel::TDFNode*> saved = GetSavedCallers(root);
    for (auto caller = saved.rbegin(); caller != saved.rend(); ++caller) {
        qel::String name;
        if ((*caller)->GetString(kCallerScriptNode, name)) callers.push_back(name);
    }
    script = data::FindChapterScript(script, callers);
    const qel::TDFNode* stamp = root.FindChild(qel::String(kSaveTimeNode));
    bool dated = false;
    // Date and time are read back to back from one stream, so both need the full 32 bytes; a
    // shorter value counts as no stamp.
    if (stamp != nullptr && stamp->GetValueSize() >= kSaveTimeBytes) {
        qel::MemStream stream;
        stream.Write(stamp->GetValueBytes(), kSaveTimeBytes);
        // Rewinds after the write so the reads start at the copied bytes.
        stream.SetPosition(0);
        dated = date.LoadFromStream(&stream) && time.LoadFromStream(&stream);
    }
    // Year 0 is the mark of a missing stamp that ReadSlotContents tests (year < 1) to show a fixed
    // text instead of a date.
    if (!dated) {
        date.SetYear(0);
        time.SetHour(0);
    }
    // Set first so that 0 stands when the node gives no value.
    play_time = 0;
    root.GetInt64(kPlayTimeNode, play_time);
    return true;
}

ThumbnailHold LoadSaveThumbnail(const qel::String& name, ThumbnailCache& cache) {
    const qel::String path = GetSaveFilePath(name, u".kpt");
    if (path.IsEmpty() || !qel::IsFileExist(path.GetText())) return {};
    return cache.GetHeld(path, true);
}

qel::String MakeRecordTitle(int32_t slot, const qel::String& chapter, const qel::String& script) {
    qel::String title;
    const qel::String& shown = chapter.IsEmpty() ? script : chapter;
    // An empty String may give a null text, hence the empty fallback; slot 3 with an empty chapter
    // and script "a" gives "03.a", and slot 123 gives "123." since %02d is only a minimum width.
    title.Format(u"%02d.%s", slot, shown.GetText() != nullptr ? shown.GetText() : u"");
    return title;
}

qel::String MakeRecordDate(const qel::Date& date, const qel::Time& time) {
    qel::String text;
    text.Format(u"%04d-%02d-%02d %02d:%02d", date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(),
                time.GetMinute());
    return text;
}

qel::String MakePlayTimeText(int64_t play_time) {
    constexpr int64_t kDay = 24LL * 60 * 60 * 1000;
    // Milliseconds within one day, for example 90,061,000 ms: 90,061,000 mod 86,400,000 =
    // 3,661,000, which is 3661 s, shown as "1:1:1".
    const int64_t of_day = play_time > 0 ? play_time % kDay : 0;
    // of_day is below one day, so the seconds stay under 86,400 and fit an int.
    const int seconds = int(of_day / 1000);
    qel::String text;
    text.Format(u"%d:%d:%d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

}  // namespace avg
