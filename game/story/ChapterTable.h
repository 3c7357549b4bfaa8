#pragma once
// The chapter table: for each story script its route text and chapter name, filled once at
// start-up by the data script "Chapter.CPP". Main thread only.
#include <cstdint>
#include <vector>

#include "engine/core/IndexObject.h"
#include "engine/core/String.h"
#include "engine/script/VexaVM.h"

namespace avg::data {

struct ChapterName {
    qel::String route;
    qel::String chapter_name;
};

// Keyed by the script name lower-cased (A to Z); ascending key order.
extern qel::IndexObject<qel::String, ChapterName> ChapterTable;

// The data script's "void SetChapter(string,string,string)": the entry of the lower-cased script
// name; a later call for the same script replaces it.
void SetChapter(const char16_t* route, const char16_t* chapter_name, const char16_t* script);
// Runs "Chapter.CPP" with SetChapter bound.
bool LoadChapterTable();
// Binds the command of "Chapter.CPP"; false when the engine refuses it.
bool BindChapterTableCommands(qel::VexaVM& engine);

// Keys compare exactly, so callers pass the lower-cased script name. False, and an empty text,
// when the table has no entry for it.
bool GetChapterName(const qel::String& script, qel::String& text);
bool GetChapterRoute(const qel::String& script, qel::String& text);
// The script whose entry names a place of the story: the script itself when the table has an
// entry for it, otherwise the innermost of the scripts that called it (given innermost first) that
// has one, and the script itself when none has. A called script (a flashback) belongs to the
// chapter of its caller.
qel::String FindChapterScript(const qel::String& script, const std::vector<qel::String>& callers);
// The key and chapter name at the index in key order; false outside 0 to count - 1.
bool GetChapterByIndex(int32_t index, qel::String& script, qel::String& text);
int32_t GetChapterCount();

}  // namespace avg::data
