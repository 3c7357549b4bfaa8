/*
 * Decides which folder the game runs from: a folder counts only when it exists as a folder and
 * holds entries named "Data.KAR" and "Local.KAR", each of which may be a file or a folder.
 * ChooseGameFolder tries a given argument alone; otherwise it tries the current folder, then
 * "game" beside the program folder's parent. It fills either the chosen folder or a message naming
 * every candidate it tried.
 */
#include "game/story/GameFolder.h"

#include "engine/platform/Files.h"

namespace avg {
namespace {

bool Exists(const std::u16string& folder, const char16_t* name) {
    std::u16string path = folder;
    // A separator is added only to a non-empty folder that lacks one, so "C:\g" and "C:\g\" both
    // give "C:\g\Data.KAR".
    if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
    path += name;
    qel::platform::FileStatus status;
    return qel::platform::GetFileStatus(path, &status);
}

// The folder above, without its separator; empty for a folder without a parent in the text.
std::u16string ParentFolder(std::u16string folder) {
    while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
    std::size_t slash = folder.find_last_of(u"\\/");
    if (slash == std::u16string::npos) return {};
    // A slash at index 0 keeps the root: "\bin" gives "\", while "C:\x\bin" gives "C:\x".
    return slash == 0 ? folder.substr(0, 1) : folder.substr(0, slash);
}

}  // namespace

bool IsGameFolder(const std::u16string& folder) {
    if (folder.empty()) return false;
    qel::platform::FileStatus status;
    if (!qel::platform::GetFileStatus(folder, &status) || !status.is_folder) return false;
    return Exists(folder, u"Data.KAR") && Exists(folder, u"Local.KAR");
}

bool ChooseGameFolder(const std::u16string* argument, const std::u16string& current,
                      const std::u16string& program_folder, std::u16string* folder, std::u16string* message) {
    const std::u16string need = u" (a game folder holds \"Data.KAR\" and \"Local.KAR\")";
    if (argument != nullptr) {
        if (IsGameFolder(*argument)) {
            *folder = *argument;
            return true;
        }
        *message = u"<" + *argument + u"> is not a game folder" + need;
        return false;
    }
    if (IsGameFolder(current)) {
        *folder = current;
        return true;
    }
    std::u16string beside;
    std::u16string parent = ParentFolder(program_folder);
    if (!parent.empty()) {
        // Avoids doubling the separator when the parent is a root such as "\".
        beside = parent + (parent.back() == u'\\' || parent.back() == u'/' ? u"game" : u"\\game");
        if (IsGameFolder(beside)) {
            *folder = beside;
            return true;
        }
    }
    *message = u"no game folder found: neither the current folder <" + current + u">";
    // beside stays empty when the program folder had no parent, so only the current folder is
    // named then.
    if (!beside.empty()) *message += u" nor <" + beside + u">";
    *message += u" is one" + need + u"; name one as the first argument";
    return false;
}

}  // namespace avg
