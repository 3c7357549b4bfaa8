#include "game/story/UserData.h"

#include "engine/core/FileHelpers.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/SystemPaths.h"
#include "engine/core/TDFNode.h"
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

bool LoadUserTree(const char16_t* name, qel::TDFNode& root) {
    qel::String path = GetUserDataPath(name);
    return !path.IsEmpty() && qel::IsFileExist(path.GetText()) && root.LoadFromFile(path.GetText());
}

bool SaveUserTree(const char16_t* name, const qel::TDFNode& root) {
    qel::String path = GetUserDataPath(name);
    if (path.IsEmpty()) {
        qel::LogError(u"找不到用户数据目录，无法保存<%s>", name);
        return false;
    }
    return root.SaveToFile(path.GetText());
}

}  // namespace avg
