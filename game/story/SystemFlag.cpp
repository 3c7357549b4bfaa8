#include "game/story/SystemFlag.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/MemStream.h"
#include "engine/core/TDFNode.h"
#include "engine/core/ViewStream.h"
#include "engine/platform/FileLock.h"
#include "game/story/ChapterTable.h"
#include "game/story/GameData.h"
#include "game/story/LittleEndian.h"
#include "game/story/ScriptFile.h"
#include "game/story/StoredValue.h"
#include "game/story/UserData.h"

namespace avg {

qel::StringList ChapterSeenList;
qel::StringList EventSeenList;
qel::StringList BGMSeenList;
qel::StringList MovieSeenList;
qel::StringList SelectList;
qel::IndexData<qel::String, int> SystemFlag;

namespace {

constexpr const char16_t* kFlagChild = u"System Flag";
constexpr const char16_t* kGameFile = u"Game.TDF";
constexpr const char16_t* kLockFile = u"Game.TDF.lock";


struct SeenListChild {
    const char16_t* name;
    qel::StringList* list;
};

// In the order they are added to the tree.
const SeenListChild kSeenLists[] = {
    {u"Chapter", &ChapterSeenList}, {u"Event", &EventSeenList}, {u"BGM", &BGMSeenList},
    {u"Movie", &MovieSeenList},     {u"Select", &SelectList},
};

qel::String Lower(const char16_t* name) {
    qel::String text(name);
    text.MakeLower();
    return text;
}

void AddOnce(qel::StringList& list, const qel::String& entry) {
    if (list.Find(entry) < 0) list.Add(entry);
}

void AddLower(qel::StringList& list, const char16_t* name) { AddOnce(list, Lower(name)); }
bool HasLower(const qel::StringList& list, const char16_t* name) { return list.Find(Lower(name)) >= 0; }

// What a stored list fails of its own form (a u32 count, then exactly that many whole stream
// strings), empty when it holds it.
qel::String CheckList(const qel::TDFNode& node) {
    StoredValue value(node);
    int32_t count = 0;
    qel::String failed;
    if (!value.Int32(count)) {
        failed.AppendFormat(u"列表<%s>没有完整的数目", node.GetName());
        return failed;
    }
    for (uint32_t i = 0; i < uint32_t(count); ++i) {
        if (!value.SkipString()) {
            failed.AppendFormat(u"列表<%s>记录的数目是<%u>，第%u项超出了数据", node.GetName(), uint32_t(count),
                                i + 1);
            return failed;
        }
    }
    if (!value.AtEnd()) {
        failed.AppendFormat(u"列表<%s>的<%u>项之后多出%u个字节", node.GetName(), uint32_t(count),
                            uint32_t(value.Left()));
    }
    return failed;
}

// The same for the flags: an int32 count, not negative, then exactly that many names and values.
qel::String CheckFlags(const qel::TDFNode& node) {
    StoredValue value(node);
    int32_t count = 0;
    qel::String failed;
    if (!value.Int32(count) || count < 0) {
        failed.AppendFormat(u"<%s>没有有效的数目", kFlagChild);
        return failed;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t flag = 0;
        if (!value.SkipString() || !value.Int32(flag)) {
            failed.AppendFormat(u"<%s>记录的数目是<%d>，第%d个超出了数据", kFlagChild, count, i + 1);
            return failed;
        }
    }
    if (!value.AtEnd()) {
        failed.AppendFormat(u"<%s>的<%d>个之后多出%u个字节", kFlagChild, count, uint32_t(value.Left()));
    }
    return failed;
}

// "Game.TDF" is whole when every child is one the game writes, without children of its own, and
// holds its value's form exactly. The lists are written only when they are not empty, so a list
// whose name was damaged is known by the name it has now, which the game never writes; the flags
// are always written. Anything else makes the file damaged, as a cut one is: it gives way to its
// last good copy instead of being read in part and then saved over.
qel::String CheckGameTree(const qel::TDFNode& root) {
    qel::String failed;
    for (int i = 0; i < root.GetChildCount(); ++i) {
        const qel::TDFNode& node = *root.GetChild(i);
        const bool list = std::any_of(std::begin(kSeenLists), std::end(kSeenLists),
                                      [&](const SeenListChild& child) { return node.GetName() == child.name; });
        if (!list && node.GetName() != kFlagChild) {
            failed.AppendFormat(u"有游戏不写的节点<%s>", node.GetName());
            return failed;
        }
        if (node.GetChildCount() > 0) {
            failed.AppendFormat(u"节点<%s>下有%d个游戏不写的子节点", node.GetName(), node.GetChildCount());
            return failed;
        }
        failed = list ? CheckList(node) : CheckFlags(node);
        if (!failed.IsEmpty()) return failed;
    }
    if (root.FindChild(kFlagChild) == nullptr) failed.AppendFormat(u"没有<%s>节点", kFlagChild);
    return failed;
}

// The list is lower-cased as it is read; names that lower-casing makes equal count once. Merging
// adds what the file holds to the list's own entries instead of replacing them. The tree passed
// CheckGameTree: the list holds its count of whole entries.
void ReadSeenList(const qel::TDFNode& root, const SeenListChild& child, bool merge) {
    const qel::TDFNode* node = root.FindChild(child.name);
    if (node == nullptr) return;
    if (!merge) child.list->Clear();
    // The stored list's own form, read in place entry by entry: a long list is not held twice, as
    // read and as lower-cased.
    qel::ViewStream stream(node->GetValueBytes(), node->GetValueSize());
    uint8_t bytes[4];
    if (stream.Read(bytes, 4) != 4) return;
    const uint32_t count = uint32_t(ReadInt32LE(bytes));
    for (uint32_t i = 0; i < count; ++i) {
        qel::String entry;
        if (stream.ReadString(entry) < 0) return;
        entry.MakeLower();
        AddOnce(*child.list, entry);
    }
}

using FlagValues = std::map<std::u16string, int>;

std::u16string Key(const qel::String& name) {
    return name.IsEmpty() ? std::u16string() : std::u16string(name.GetText(), size_t(name.GetLength()));
}

qel::String Name(const std::u16string& key) {
    qel::String name;
    name.Set(key.data(), int(key.size()));
    return name;
}

// The flags of the file as this copy last read or wrote it: what changed since then, here or in
// another copy sharing the folder, tells a merge which value is news.
FlagValues SyncedFlags;

FlagValues CurrentFlags() {
    FlagValues values;
    for (int i = 0; i < SystemFlag.GetCount(); ++i) values[Key(SystemFlag.GetItem(i)->key)] = SystemFlag.GetItem(i)->value;
    return values;
}

// The tree passed CheckGameTree: the flags are there, each whole.
FlagValues ReadFlags(const qel::TDFNode& root) {
    FlagValues flags;
    const qel::TDFNode* child = root.FindChild(kFlagChild);
    if (child == nullptr || child->GetValueSize() < 4) return flags;
    qel::ViewStream stream(child->GetValueBytes(), child->GetValueSize());
    uint8_t bytes[4];
    stream.Read(bytes, 4);
    int32_t count = ReadInt32LE(bytes);
    for (int32_t i = 0; i < count; ++i) {
        qel::String name;
        if (stream.ReadString(name) < 0 || stream.Read(bytes, 4) != 4) break;
        flags[Key(name)] = ReadInt32LE(bytes);
    }
    return flags;
}

void SetFlags(const FlagValues& flags) {
    SystemFlag.Clear();
    for (const auto& [name, value] : flags) SystemFlag.Set(Name(name), value);
}

// A flag the file holds is taken unless this copy changed it since it last saw the file; when
// both sides changed it, the greater value stands (flags record progress). Flags only this copy
// holds stay.
void MergeFlags(const FlagValues& stored) {
    for (const auto& [name, value] : stored) {
        qel::String key = Name(name);
        int ours = 0;
        if (!SystemFlag.Get(key, ours)) {
            SystemFlag.Set(key, value);
            continue;
        }
        auto synced = SyncedFlags.find(name);
        const bool changed_here = synced == SyncedFlags.end() || synced->second != ours;
        const bool changed_there = synced == SyncedFlags.end() || synced->second != value;
        if (!changed_here) {
            SystemFlag.Set(key, value);
        } else if (changed_there && value > ours) {
            SystemFlag.Set(key, value);
        }
    }
}

void WriteFlags(qel::TDFNode& root) {
    qel::MemStream stream;
    uint8_t bytes[4];
    WriteInt32LE(SystemFlag.GetCount(), bytes);
    stream.Write(bytes, 4);
    for (int i = 0; i < SystemFlag.GetCount(); ++i) {
        const qel::IndexFlagData<qel::String, int>* flag = SystemFlag.GetItem(i);
        stream.WriteString(flag->key);
        WriteInt32LE(flag->value, bytes);
        stream.Write(bytes, 4);
    }
    root.SetData(kFlagChild, stream.GetBuffer(), int32_t(stream.GetSize()));
}

// The seen entries whose upper-cased name plus the suffix is a line of the data archive's list.
int CountListed(const qel::StringList& seen, const char16_t* list_path, const char16_t* suffix) {
    qel::StringList lines;
    if (DataArchive == nullptr || !lines.LoadTextFromKAR(DataArchive.get(), list_path, 0)) return 0;
    int count = 0;
    for (int i = 0; i < seen.GetCount(); ++i) {
        qel::String name = *seen.GetItem(i) + suffix;
        name.MakeUpper();
        if (lines.Find(name) >= 0) ++count;
    }
    return count;
}

int CountLines(const char16_t* list_path) {
    qel::StringList lines;
    if (DataArchive == nullptr || !lines.LoadTextFromKAR(DataArchive.get(), list_path, 0)) return 0;
    return lines.GetCount();
}

}  // namespace

bool LoadSystemFlag() {
    // Copies sharing the folder read and write the file one at a time.
    qel::platform::FileLock lock;
    lock.Take(PathView(GetUserDataPath(kLockFile)));
    qel::TDFNode root;
    if (LoadUserTree(kGameFile, root, CheckGameTree)) {
        for (const SeenListChild& child : kSeenLists) ReadSeenList(root, child, false);
        SyncedFlags = ReadFlags(root);
        SetFlags(SyncedFlags);
        return true;
    }
    ChapterSeenList.Clear();
    EventSeenList.Clear();
    BGMSeenList.Clear();
    MovieSeenList.Clear();
    SystemFlag.Clear();
    SyncedFlags.clear();
    return false;
}

bool SaveSystemFlag() {
    // What another copy wrote since this one last read the file is merged first, under the lock:
    // the lists and flags only grow, so that no copy loses what another added. A copy that cannot
    // have the lock (another holder is stuck) merges all the same; the write then finds out
    // whether another copy saved meanwhile and merges that too.
    qel::platform::FileLock lock;
    if (!lock.Take(PathView(GetUserDataPath(kLockFile)))) qel::LogInfo(u"等不到<%s>的锁，不加锁保存", kLockFile);
    const auto merge = [](const qel::TDFNode& stored) {
        for (const SeenListChild& child : kSeenLists) ReadSeenList(stored, child, true);
        FlagValues flags = ReadFlags(stored);
        MergeFlags(flags);
        SyncedFlags = std::move(flags);
    };
    const auto write = [](qel::MemStream& bytes) {
        qel::TDFNode root;
        for (const SeenListChild& child : kSeenLists) {
            if (child.list->GetCount() > 0) root.SetDataObject(child.name, child.list);
        }
        WriteFlags(root);
        root.SaveToStream(&bytes);
    };
    if (!SaveMergedUserTree(kGameFile, merge, write, CheckGameTree)) return false;
    SyncedFlags = CurrentFlags();
    return true;
}

void SetChapterSeen(const char16_t* name) { AddLower(ChapterSeenList, name); }
bool IsChapterSeen(const char16_t* name) { return HasLower(ChapterSeenList, name); }

int CountSeenChapters() {
    int count = 0;
    for (int i = 0; i < ChapterSeenList.GetCount(); ++i) {
        if (data::ChapterTable.Find(*ChapterSeenList.GetItem(i)) >= 0) ++count;
    }
    return count;
}

void SetReadyCG(const char16_t* name) { AddLower(EventSeenList, name); }
bool IsCGSeen(const char16_t* name) { return HasLower(EventSeenList, name); }
int CountSeenCGs() { return CountListed(EventSeenList, u"Event\\AllCG.list", u".KPT"); }
int CountAllCGs() { return CountLines(u"Event\\AllCG.list"); }

void SetMovieSeen(const char16_t* name) { AddLower(MovieSeenList, name); }
bool IsMovieSeen(const char16_t* name) { return HasLower(MovieSeenList, name); }
int CountSeenMovies() { return CountListed(MovieSeenList, u"Movie\\files.list", u""); }
int CountAllMovies() { return CountLines(u"Movie\\files.list"); }

void SetReadyMusic(const char16_t* name) { AddLower(BGMSeenList, name); }
bool IsMusicSeen(const char16_t* name) { return HasLower(BGMSeenList, name); }
int CountSeenMusic() { return CountListed(BGMSeenList, u"BGM\\files.list", u""); }

// Keys are lower-cased as they are added, as they are when the file is read, so that a key with
// capitals still matches after a restart.
void AddChosenSelect(const char16_t* key) { AddLower(SelectList, key); }
bool IsSelectChosen(const char16_t* key) { return HasLower(SelectList, key); }
int GetSelectCount() { return SelectList.GetCount(); }

int GetSystemFlag(const char16_t* name) {
    int value = 0;
    SystemFlag.Get(qel::String(name), value);
    return value;
}

void SetSystemFlag(const char16_t* name, int value) { SystemFlag.Set(qel::String(name), value); }

bool BindDefineCommands(qel::VexaVM& engine) {
    return engine.MapFunction(u"void set(string,int)", &SetSystemFlag);
}

bool RunDefineScript() { return RunDataScript(u"Define.CPP", &BindDefineCommands); }

}  // namespace avg
