#include "game/story/UserData.h"

#include <string_view>

#include "engine/core/FileHelpers.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/MemStream.h"
#include "engine/core/SystemPaths.h"
#include "engine/core/TDFNode.h"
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

void RemoveStaleUserTemporaries() {
    qel::String folder = GetUserDataFolder();
    if (folder.IsEmpty()) return;
    for (const qel::String& place : {folder, folder + u"\\History"}) {
        int removed = qel::platform::RemoveStaleTemporaries(PathView(place));
        if (removed > 0) qel::LogInfo(u"删除了<%s>中%d个未保存完的临时文件", place, removed);
    }
}

qel::String SetDamagedFileAside(const qel::String& path) {
    qel::String kept = path + kDamagedCopyEnding;
    if (qel::IsFileExist(kept.GetText())) qel::RemoveFile(kept.GetText());
    if (qel::RenameFile(path.GetText(), kept.GetText())) return kept;
    qel::LogError(u"已损坏的文件<%s>无法移到<%s>", path, kept);
    return {};
}

void LogDamagedFile(const qel::String& path, const qel::String& kept, const qel::String& previous) {
    const qel::String& now = kept.IsEmpty() ? path : kept;
    if (!previous.IsEmpty()) {
        qel::LogInfo(u"文件<%s>已损坏，原文件保存在<%s>，已换回上一次保存的<%s>", path, now, previous);
    } else {
        qel::LogError(u"文件<%s>已损坏，原文件保存在<%s>，没有可以换回的上一次保存", path, now);
    }
}

bool LoadUserTree(const char16_t* name, qel::TDFNode& root) {
    qel::String path = GetUserDataPath(name);
    if (path.IsEmpty() || !qel::IsFileExist(path.GetText())) return false;
    if (root.LoadFromFile(path.GetText())) return true;
    qel::String kept = SetDamagedFileAside(path);
    qel::String previous = path + kPreviousCopyEnding;
    bool recovered = qel::IsFileExist(previous.GetText()) && root.LoadFromFile(previous.GetText());
    // The copy takes the damaged file's name at once, so that a run that ends before its next
    // save still leaves it there. Nothing writes where the damaged file could not be moved from.
    if (recovered && !kept.IsEmpty()) root.SaveToFile(path.GetText());
    LogDamagedFile(path, kept, recovered ? previous : qel::String());
    if (!recovered) root.Clear();
    return recovered;
}

bool SaveUserTree(const char16_t* name, const qel::TDFNode& root) {
    qel::String path = GetUserDataPath(name);
    if (path.IsEmpty()) {
        qel::LogError(u"找不到用户数据目录，无法保存<%s>", name);
        return false;
    }
    // The file about to be replaced becomes the last good copy when it is one; a damaged file
    // found here goes aside instead.
    qel::String previous;
    if (qel::IsFileExist(path.GetText())) {
        qel::TDFNode old;
        if (old.LoadFromFile(path.GetText())) {
            previous = path + kPreviousCopyEnding;
        } else if (qel::String kept = SetDamagedFileAside(path); !kept.IsEmpty()) {
            qel::LogInfo(u"文件<%s>已损坏，原文件保存在<%s>", path, kept);
        }
    }
    qel::MemStream bytes;
    root.SaveToStream(&bytes);
    if (!qel::platform::WriteFileReplacing(PathView(path), bytes.GetBuffer(), size_t(bytes.GetSize()), PathView(previous))) {
        qel::LogError(u"保存TDF文件<%s>失败", path);
        return false;
    }
    return true;
}

}  // namespace avg
