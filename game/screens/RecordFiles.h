#pragma once
// What the save and load screens read of the saved games: whether a slot's file exists, the
// summary of its tree (script, save date, play time) and its thumbnail picture. Slot names are the
// slot number in decimal without leading zeros. Main thread only; thumbnails make textures.
#include <cstdint>

#include "engine/core/FinUseData.h"
#include "engine/core/ObjectBuffer.h"
#include "engine/core/String.h"
#include "engine/core/TimeDate.h"
#include "engine/graphics/KPT.h"

namespace avg {

// The thumbnails of the screens, by the file's full path.
using ThumbnailCache = qel::ObjectBuffer<qel::KPT>;
using ThumbnailHold = qel::FudHold<qel::String, qel::KPT*>;

// True when "<name>.save" exists in the user folder.
bool SaveFileExists(const qel::String& name);

// False when the file is missing or is no tree. Otherwise true with the script under "脚本"
// (empty when missing), or, when the chapter table has no entry for it, the innermost caller of
// "脚本堆栈" that has one (the chapter a called script belongs to), the date and time from "存档时间" (year and hour 0 when it is missing or
// shorter than both together), and the play time under "游戏时间" (0 when missing).
bool ReadSaveSummary(const qel::String& name, qel::String& script, qel::Date& date, qel::Time& time,
                     int64_t& play_time);

// The cached picture of "<name>.kpt", held while the hold lives; empty when the file is missing or
// does not load.
ThumbnailHold LoadSaveThumbnail(const qel::String& name, ThumbnailCache& cache);

// The row title of a slot: "%02d." and the chapter, or the script when the chapter is empty.
qel::String MakeRecordTitle(int32_t slot, const qel::String& chapter, const qel::String& script);
// "%04d-%02d-%02d %02d:%02d" of the date and time.
qel::String MakeRecordDate(const qel::Date& date, const qel::Time& time);
// Hours, minutes and seconds of the play time, each without leading zeros; the hours wrap at 24
// for any length, and a negative time shows as 0:0:0.
qel::String MakePlayTimeText(int64_t play_time);

}  // namespace avg
