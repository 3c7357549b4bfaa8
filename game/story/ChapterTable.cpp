/*
 * Keeps, for each story script, its route and chapter name in a global table that the data
 * script's SetChapter calls fill and the lookups below read. Keys are stored lower-cased but
 * searched exactly as given.
 */
#include "game/story/ChapterTable.h"

#include "game/story/ScriptFile.h"

namespace avg::data {

qel::IndexObject<qel::String, ChapterName> ChapterTable;

namespace {

const ChapterName* FindChapter(const qel::String& script) {
    int32_t index = ChapterTable.Find(script);
    return index < 0 ? nullptr : ChapterTable.GetItem(index)->value;
}

}  // namespace

void SetChapter(const char16_t* route, const char16_t* chapter_name, const char16_t* script) {
    qel::String key(script);
    // The key is lower-cased on storing only; the lookups take it as given.
    key.MakeLower();
    ChapterTable.Set(key, new ChapterName{qel::String(route), qel::String(chapter_name)});
}

bool BindChapterTableCommands(qel::VexaVM& engine) {
    return engine.MapFunction(u"void SetChapter(string,string,string)", &SetChapter);
}

// RunDataScript gets the binder so that SetChapter is known before Chapter.CPP runs.
bool LoadChapterTable() { return RunDataScript(u"Chapter.CPP", &BindChapterTableCommands); }

bool GetChapterName(const qel::String& script, qel::String& text) {
    const ChapterName* chapter = FindChapter(script);
    text = chapter != nullptr ? chapter->chapter_name : qel::String();
    return chapter != nullptr;
}

bool GetChapterRoute(const qel::String& script, qel::String& text) {
    const ChapterName* chapter = FindChapter(script);
    text = chapter != nullptr ? chapter->route : qel::String();
    return chapter != nullptr;
}

qel::String FindChapterScript(const qel::String& script, const std::vector<qel::String>& callers) {
    // The first entry found wins, so callers must come innermost first.
    if (FindChapter(script) != nullptr) return script;
    for (const qel::String& caller : callers) {
        if (FindChapter(caller) != nullptr) return caller;
    }
    return script;
}

bool GetChapterByIndex(int32_t index, qel::String& script, qel::String& text) {
    // GetItem gives null outside 0 to count - 1, which returns false with the outputs untouched.
    const auto* entry = ChapterTable.GetItem(index);
    if (entry == nullptr) return false;
    script = entry->key;
    text = entry->value->chapter_name;
    return true;
}

int32_t GetChapterCount() { return ChapterTable.GetCount(); }

}  // namespace avg::data
