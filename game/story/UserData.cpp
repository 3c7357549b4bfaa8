#include "game/story/UserData.h"

#include "engine/core/SystemPaths.h"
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

}  // namespace avg
