#include "game/story/UserData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/FileHelpers.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/MemStream.h"
#include "engine/core/SystemPaths.h"
#include "engine/core/TDFNode.h"
#include "engine/core/ViewStream.h"
#include "engine/platform/Files.h"
#include "engine/platform/ReplaceFile.h"
#include "engine/platform/UserFolders.h"

namespace avg {

qel::String GetUserDataFolder() {
    qel::String folder(qel::GetSystemString(qel::AppDataFolder));
    if (folder.IsEmpty()) {
        std::u16string host = qel::platform::GetUserFolder(qel::platform::UserFolder::AppData);
        folder.Set(host.data(), int(host.size()));
    }
    if (folder.IsEmpty()) return {};
    folder += u"\\Larkwood\\Kestrin";
    return folder;
}

qel::String GetUserDataPath(const char16_t* name) {
    qel::String folder = GetUserDataFolder();
    if (folder.IsEmpty()) return {};
    folder += u"\\";
    folder += name;
    return folder;
}

namespace {

// ASCII letters without regard to case: the host path of a write keeps the case of a file that
// already exists under another.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? char16_t(a[i] + 32) : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? char16_t(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

bool EndsWithName(std::u16string_view name, std::u16string_view ending) {
    return name.size() > ending.size() && SameName(name.substr(name.size() - ending.size()), ending);
}

// The name without a kept copy's ending.
std::u16string_view WithoutCopyEnding(std::u16string_view name) {
    // The number of a damaged copy kept under another name.
    const bool numbered = name.size() > 2 && name[name.size() - 2] == u'.' && name.back() >= u'2' &&
                          name.back() < char16_t(u'1' + kDamagedCopyNames);
    if (numbered && EndsWithName(name.substr(0, name.size() - 2), kDamagedCopyEnding)) {
        name.remove_suffix(2);
    }
    for (std::u16string_view ending : {std::u16string_view(kPreviousCopyEnding), std::u16string_view(kDamagedCopyEnding)}) {
        if (EndsWithName(name, ending)) return name.substr(0, name.size() - ending.size());
    }
    return name;
}

// The files the game writes in its folder: the settings, the progress, the saved games (by slot
// number, and the quick save) with their pictures, and the kept copies of the first two.
bool IsGameFolderFile(std::u16string_view name) {
    std::u16string_view file = WithoutCopyEnding(name);
    if (SameName(file, u"Config.TDF") || SameName(file, u"Game.TDF")) return true;
    if (file != name) return false;
    if (SameName(name, u"LastGame.save")) return true;
    for (std::u16string_view ending : {u".save", u".kpt"}) {
        if (!EndsWithName(name, ending)) continue;
        std::u16string_view slot = name.substr(0, name.size() - ending.size());
        return std::all_of(slot.begin(), slot.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    }
    return false;
}

bool IsHistoryFile(std::u16string_view name) { return EndsWithName(WithoutCopyEnding(name), u".history"); }

enum class Stored { Missing, Whole, Damaged };

// A file as it was read: which file it was, and its bytes.
struct StoredFile {
    qel::platform::FileIdentity identity;
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
};

bool ParseTree(const uint8_t* bytes, size_t size, qel::TDFNode& root) {
    root.Clear();
    if (size > size_t(INT32_MAX)) return false;
    // Read in place: the file's bytes are not copied for the reader.
    qel::ViewStream stream(bytes, int64_t(size));
    // The file is the root's record and nothing after it: bytes left over are records that a
    // damaged count left unread.
    if (root.LoadFromStream(&stream) && stream.GetPosition() == int64_t(size)) return true;
    root.Clear();
    return false;
}

// The one verdict on a file's bytes: whole when they hold one whole tree that passes the file's
// own check. A damaged tree is not handed on (root is left empty); the log names the file and
// what failed.
bool ParseWhole(const qel::String& path, const uint8_t* bytes, size_t size, qel::TDFNode& root, const TreeCheck& check) {
    if (!ParseTree(bytes, size, root)) {
        qel::LogInfo(u"TDF文件<%s>不完整或已损坏", path);
        return false;
    }
    if (!check) return true;
    const qel::String failed = check(root);
    if (failed.IsEmpty()) return true;
    root.Clear();
    qel::LogInfo(u"TDF文件<%s>的内容已损坏：%s", path, failed);
    return false;
}

// Reads the file whole; only a regular file whose bytes ParseWhole takes is Whole.
Stored ReadTree(const qel::String& path, qel::TDFNode& root, StoredFile& file, const TreeCheck& check) {
    root.Clear();
    switch (qel::platform::ReadWholeFile(PathView(path), &file.bytes, &file.size, &file.identity)) {
        case qel::platform::ReadFileResult::Read: break;
        case qel::platform::ReadFileResult::OpenFailed:
            return qel::IsFileExist(path.GetText()) ? Stored::Damaged : Stored::Missing;
        default: return Stored::Damaged;
    }
    return ParseWhole(path, file.bytes.get(), file.size, root, check) ? Stored::Whole : Stored::Damaged;
}

// True when the file at name holds exactly these bytes.
bool HoldsBytes(const qel::String& name, std::span<const uint8_t> bytes) {
    std::unique_ptr<uint8_t[]> held;
    size_t size = 0;
    if (qel::platform::ReadWholeFile(PathView(name), &held, &size) != qel::platform::ReadFileResult::Read) return false;
    return size == bytes.size() && (size == 0 || std::memcmp(held.get(), bytes.data(), size) == 0);
}

// Under the first damaged copy's name that nothing holds, keep makes the copy; the copy's path,
// empty (logged) when it could not be made. A copy kept before stays where it is while a name is
// free: it may hold what neither the last good copy nor a later damaged file has. One that holds
// these very bytes (content, when they are known) is their copy already, and no second one is
// made. Where every name is taken, the file under them changed longest ago gives way, so that the
// newest damages stay and the damaged file can still be replaced: keep puts the copy under its
// name in one step, the old file standing until then (a link there goes, not what it leads to).
// A folder under a name is no copy and never gives way; where only folders hold them, no copy
// can be kept.
qel::String KeepDamaged(const qel::String& path, std::optional<std::span<const uint8_t>> content,
                        const std::function<bool(const qel::String&)>& keep) {
    const qel::String first = path + kDamagedCopyEnding;
    qel::String kept;
    qel::String oldest;
    int64_t oldest_time = 0;
    for (int number = 1; number <= kDamagedCopyNames; ++number) {
        kept = first;
        if (number > 1) kept.AppendFormat(u".%d", number);
        qel::platform::FileStatus status;
        if (qel::platform::GetFileStatus(PathView(kept), &status)) {
            if (status.is_folder) continue;
            if (content && HoldsBytes(kept, *content)) return kept;
            if (oldest.IsEmpty() || status.modified < oldest_time) {
                oldest = kept;
                oldest_time = status.modified;
            }
            continue;
        }
        if (keep(kept)) return kept;
        qel::LogError(u"已损坏的文件<%s>无法保存到<%s>", path, kept);
        return {};
    }
    if (oldest.IsEmpty()) {
        qel::LogError(u"已损坏的文件<%s>无法另存：<%s>到<%s>都已被占用", path, first, kept);
        return {};
    }
    qel::LogInfo(u"<%s>到<%s>都已被占用，其中最旧的<%s>让位给已损坏的文件<%s>", first, kept, oldest, path);
    if (keep(oldest)) return oldest;
    qel::LogError(u"已损坏的文件<%s>无法保存到<%s>", path, oldest);
    return {};
}

// A copy that goes on saving meanwhile makes each round find a newer file of its own, so that one
// save may take as many rounds as the other makes saves; the bound only ends a copy that never stops.
constexpr int kMergeRounds = 1000;

}  // namespace

void RemoveStaleUserTemporaries() {
    qel::String folder = GetUserDataFolder();
    if (folder.IsEmpty()) return;
    const qel::String history = folder + u"\\History";
    for (const auto& [place, is_ours] : {std::pair{folder, &IsGameFolderFile}, std::pair{history, &IsHistoryFile}}) {
        int removed = qel::platform::RemoveStaleTemporaries(PathView(place), is_ours);
        if (removed > 0) qel::LogInfo(u"删除了<%s>中%d个未保存完的临时文件", place, removed);
    }
}

qel::String KeepDamagedCopy(const qel::String& path) {
    // Read again for the comparison with the copies kept before: damage is rare, and every reader
    // of these files reads them whole already.
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    std::optional<std::span<const uint8_t>> content;
    if (qel::platform::ReadWholeFile(PathView(path), &bytes, &size) == qel::platform::ReadFileResult::Read)
        content = std::span<const uint8_t>(bytes.get(), size);
    return KeepDamaged(path, content, [&path](const qel::String& kept) {
        return qel::platform::KeepCopyAs(PathView(path), PathView(kept));
    });
}

void LogDamagedFile(const qel::String& path, const qel::String& kept, const qel::String& previous, bool replaced) {
    const qel::String& now = kept.IsEmpty() ? path : kept;
    if (previous.IsEmpty()) {
        qel::LogError(u"文件<%s>已损坏，原文件保存在<%s>，没有可以换回的上一次保存", path, now);
    } else if (replaced) {
        qel::LogInfo(u"文件<%s>已损坏，原文件保存在<%s>，已换回上一次保存的<%s>", path, now, previous);
    } else {
        qel::LogInfo(u"文件<%s>已损坏，原文件保存在<%s>，读入了上一次保存的<%s>，未能换回", path, now, previous);
    }
}

bool LoadUserTree(const char16_t* name, qel::TDFNode& root, const TreeCheck& check) {
    qel::String path = GetUserDataPath(name);
    if (path.IsEmpty()) return false;
    StoredFile file;
    const Stored stored = ReadTree(path, root, file, check);
    if (stored == Stored::Whole) return true;
    const qel::String previous = path + kPreviousCopyEnding;
    StoredFile prior;
    const bool recovered =
        qel::IsFileExist(previous.GetText()) && ReadTree(previous, root, prior, check) == Stored::Whole;
    if (stored == Stored::Missing) {
        // A recovery cut short, or a player's deletion: the last good copy still has the progress.
        if (recovered) qel::LogInfo(u"文件<%s>不存在，已读入上一次保存的<%s>", path, previous);
        return recovered;
    }
    // The damaged file keeps its name until the good copy replaces it in one step, so that a run
    // that ends in between still finds one of the two there. Nothing is written over it where no
    // copy of it could be kept.
    const qel::String kept = KeepDamagedCopy(path);
    bool replaced = false;
    if (recovered && !kept.IsEmpty()) {
        replaced = qel::platform::WriteFileReplacing(PathView(path), prior.bytes.get(), prior.size);
        if (!replaced) qel::LogError(u"无法用<%s>替换已损坏的文件<%s>", previous, path);
    }
    LogDamagedFile(path, kept, recovered ? previous : qel::String(), replaced);
    return recovered;
}

bool SaveUserTree(const char16_t* name, const qel::TDFNode& root, const TreeCheck& check) {
    return SaveMergedUserTree(name, nullptr, [&root](qel::MemStream& bytes) { root.SaveToStream(&bytes); }, check);
}

bool SaveMergedUserTree(const char16_t* name, const std::function<void(const qel::TDFNode&)>& merge,
                        const std::function<void(qel::MemStream&)>& write, const TreeCheck& check) {
    qel::String path = GetUserDataPath(name);
    if (path.IsEmpty()) {
        qel::LogError(u"找不到用户数据目录，无法保存<%s>", name);
        return false;
    }
    qel::TDFNode old;
    StoredFile file;
    const Stored stored = ReadTree(path, old, file, check);
    // Only which file it was counts from here on: the bytes and then the tree go as soon as they
    // are no longer needed, before the new tree is put together.
    file.bytes.reset();
    if (stored == Stored::Damaged) {
        qel::String kept = KeepDamagedCopy(path);
        if (kept.IsEmpty()) {
            qel::LogError(u"文件<%s>已损坏且无法另存，不写入新的内容", path);
            return false;
        }
        qel::LogInfo(u"文件<%s>已损坏，原文件保存在<%s>", path, kept);
    }
    if (stored == Stored::Whole && merge) merge(old);
    old.Clear();
    // The file about to be replaced becomes the last good copy when it is one.
    const qel::String previous = path + kPreviousCopyEnding;
    std::u16string_view keep = stored == Stored::Whole ? PathView(previous) : std::u16string_view();
    qel::platform::FileIdentity expected = file.identity;
    for (int round = 1;; ++round) {
        qel::MemStream bytes;
        write(bytes);
        qel::platform::FileIdentity written;
        std::vector<uint8_t> other;
        const qel::platform::CheckedReplace result = qel::platform::WriteFileReplacingChecked(
            PathView(path), bytes.GetBuffer(), size_t(bytes.GetSize()), keep, expected, &written, &other);
        if (result == qel::platform::CheckedReplace::Failed) {
            qel::LogError(u"保存TDF文件<%s>失败", path);
            return false;
        }
        if (result == qel::platform::CheckedReplace::Replaced) return true;
        // Another copy saved between this one's read and its write: what it wrote comes in too
        // when it is whole. The file it replaced went to the last good copy's name with the write;
        // a damaged one is kept as such, not merged, and the next round's write puts this copy's
        // whole file there in its place.
        qel::TDFNode theirs;
        const bool whole = ParseWhole(path, other.data(), other.size(), theirs, check);
        if (whole && !merge) return true;
        if (round == kMergeRounds) {
            qel::LogError(u"<%s>被其他程序反复改写，未能合并", path);
            return true;
        }
        if (whole) {
            merge(theirs);
        } else {
            const auto write_copy = [&other](const qel::String& name) {
                return qel::platform::WriteFileReplacing(PathView(name), other.data(), other.size());
            };
            const qel::String kept =
                other.empty() ? qel::String() : KeepDamaged(path, std::span<const uint8_t>(other), write_copy);
            qel::LogInfo(u"另一个程序写入的文件<%s>已损坏，没有合并，原文件保存在<%s>", path,
                         kept.IsEmpty() ? qel::String(u"(无)") : kept);
        }
        theirs.Clear();
        expected = written;
        keep = PathView(previous);
    }
}

}  // namespace avg
