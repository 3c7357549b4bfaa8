/*
 * Resolves the host folders the engine asks for by kind on a POSIX system. XDG base folders come
 * from their variables and user folders from the user-dirs.dirs file under the config folder; each
 * falls back to the home folder plus a fixed suffix. The home folder comes from HOME, else from
 * the password database. Every result goes through EngineForm, so trailing slashes are dropped
 * before conversion to the engine's path form. An unknown home gives empty results for the folders
 * built on it.
 */
#include "engine/platform/UserFolders.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

#include "engine/platform/Environment.h"
#include "engine/platform/HostPath.h"

namespace qel::platform {

namespace {

std::string HomeFolder() {
    auto home = GetEnvironment("HOME");
    if (home && !home->empty()) return *home;
    // An entry larger than this buffer makes getpwuid_r fail, and the result is then empty.
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

// An XDG base folder: the variable when it holds an absolute path, else HOME + fallback.
std::string BaseFolder(const char* variable, const char* fallback) {
    auto value = GetEnvironment(variable);
    // A relative value is ignored: XDG_DATA_HOME="data" still gives HOME + "/.local/share".
    if (value && !value->empty() && (*value)[0] == '/') return *value;
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + fallback;
}

// One folder of user-dirs.dirs ("XDG_DOCUMENTS_DIR="$HOME/Documents""), else HOME + fallback.
std::string UserDirectory(const char* key, const char* fallback) {
    std::string home = HomeFolder();
    // A missing file ends the loop at once, leaving the fallback.
    std::ifstream file(BaseFolder("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
    std::string line;
    std::string prefix = std::string(key) + "=\"";
    while (std::getline(file, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        // The prefix ends with the opening quote, so a line with no closing quote finds that one,
        // which lies before prefix.size(), and is skipped.
        std::size_t end = line.rfind('"');
        if (end < prefix.size()) continue;
        // For XDG_MUSIC_DIR="$HOME/Music" the prefix is 15 characters and the closing quote is at
        // 26, so value is "$HOME/Music".
        std::string value = line.substr(prefix.size(), end - prefix.size());
        // Only a leading $HOME is expanded; "$HOME/Music" becomes home + "/Music".
        if (value.compare(0, 5, "$HOME") == 0) {
            value = home + value.substr(5);
        }
        // Empty or relative values are skipped, and later matching lines are still tried.
        if (!value.empty() && value[0] == '/') return value;
    }
    return home.empty() ? std::string() : home + fallback;
}

std::string SharedLibraryFolder() {
    Dl_info info;
    // The shared object holding fputs, that is the C library, gives the system folder. An unnamed
    // object, or one sitting at the root (slash at 0), falls back to /usr/lib.
    if (dladdr(reinterpret_cast<void*>(&std::fputs), &info) != 0 && info.dli_fname != nullptr) {
        std::string_view file(info.dli_fname);
        std::size_t slash = file.rfind('/');
        if (slash != std::string_view::npos && slash > 0) return std::string(file.substr(0, slash));
    }
    return "/usr/lib";
}

std::u16string EngineForm(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return ToEnginePath(path);
}

}  // namespace

std::u16string GetUserFolder(UserFolder folder) {
    switch (folder) {
        case UserFolder::Windows: return EngineForm("/");
        case UserFolder::System: return EngineForm(SharedLibraryFolder());
        case UserFolder::Fonts: return EngineForm("/usr/share/fonts");
        case UserFolder::AppData: return EngineForm(BaseFolder("XDG_DATA_HOME", "/.local/share"));
        case UserFolder::Documents: return EngineForm(UserDirectory("XDG_DOCUMENTS_DIR", "/Documents"));
        case UserFolder::Pictures: return EngineForm(UserDirectory("XDG_PICTURES_DIR", "/Pictures"));
        case UserFolder::Music: return EngineForm(UserDirectory("XDG_MUSIC_DIR", "/Music"));
        case UserFolder::Video: return EngineForm(UserDirectory("XDG_VIDEOS_DIR", "/Videos"));
        case UserFolder::Desktop: return EngineForm(UserDirectory("XDG_DESKTOP_DIR", "/Desktop"));
        case UserFolder::StartMenu: {
            std::string data = BaseFolder("XDG_DATA_HOME", "/.local/share");
            // With no base folder the result stays empty rather than becoming "/applications".
            return data.empty() ? std::u16string() : EngineForm(data + "/applications");
        }
        case UserFolder::State: return EngineForm(BaseFolder("XDG_STATE_HOME", "/.local/state"));
    }
    // Reached only for values outside the enumeration.
    return {};
}

std::u16string GetTempFolder() {
    // TEMP is tried before TMPDIR.
    for (const char* name : {"TEMP", "TMPDIR"}) {
        auto value = GetEnvironment(name);
        if (value && !value->empty()) return EngineForm(*value);
    }
    return EngineForm("/tmp");
}

std::optional<std::u16string> ReadEngineFolderSetting() {
    auto value = GetEnvironment("TALVO");
    if (!value || value->empty()) return std::nullopt;
    return EngineForm(*value);
}

std::u16string GetProgramFile() {
    std::string buffer(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator, and a length that fills the whole buffer may be cut off, so
    // that case gives an empty path.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
    buffer.resize(static_cast<std::size_t>(length));
    return ToEnginePath(buffer);
}

}  // namespace qel::platform
