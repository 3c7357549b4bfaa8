#pragma once
// The story's picture cache and its picture names. Scripts name pictures briefly ("BGI05A",
// "EvAI01"); GetPictureByName turns a name into its path in the data archive and returns the
// picture from PictureBuffer, which keeps the 24 most recently used pictures loaded.
//
// A pointer from GetPictureByName stays valid only until 24 other pictures have been looked up.
// Whoever keeps a picture past the frame of its lookup (a background layer, an overlay) takes the
// held form and draws nothing while its hold is empty; a held picture is never evicted, and it
// leaves by the 24-entry rule once the last hold ends. Main thread only.
#include <memory>

#include "engine/core/FinUseData.h"
#include "engine/core/ObjectBuffer.h"
#include "engine/core/String.h"
#include "engine/graphics/KPT.h"

namespace avg {

using PictureCache = qel::ObjectBufferFromKAR<qel::KPT>;
// A hold on one cached picture; Get() gives the picture, null once the hold is empty or the cache
// is gone.
using PictureHold = qel::FudHold<qel::String, qel::KPT*>;

constexpr int kPictureCacheSize = 24;

// Keyed by the resolved archive path, compared exactly. Null outside CreatePictureBuffer and
// FreePictureBuffer.
extern std::unique_ptr<PictureCache> PictureBuffer;

// Makes the cache over the data archive (replacing one that exists).
void CreatePictureBuffer();
// Deletes the cache and every cached picture; holds still alive become empty.
void FreePictureBuffer();

// The archive path of a picture name:
//   "BGI..." (any case)                  "BGI\" + name
//   "BG..." ending in an upper-case 'X'  "BG\" + name without the 'X' + ".KPT" (always appended)
//   other "BG..." (any case)             "BG\" + name
//   "Ev..." (any case)                   "Event\" + category + "\" + name, the category being
//                                        units 3 and 4 when they are exactly "AI", "AM", "MI",
//                                        "SE" or "TO", else "ET"
//   anything else                        "BG\" + name
// ".KPT" is appended unless the name holds ".KPT" or ".kpt" somewhere. Units past the end of the
// name count as 0.
qel::String ResolvePictureName(const qel::String& name);

// True for names of event pictures ("Ev", any case), which unlock in the album when shown.
bool IsEventPictureName(const qel::String& name);

// The picture of a name, owned by the cache; null when the archive lacks it (logged each time).
// With mark_as_seen an event picture is recorded as seen before it loads, also when it is missing:
// the story passes true, the extras' picture screens false.
qel::KPT* GetPictureByName(const char16_t* name, bool mark_as_seen);
// The same, holding the picture's entry; an empty hold when there is none.
PictureHold GetPictureByNameHeld(const char16_t* name, bool mark_as_seen);

}  // namespace avg
