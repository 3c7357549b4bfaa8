/*
 * Converts engine paths, which are UTF-16 and may use either slash, into host paths and back, and
 * checks whether a relative name stays inside its folder. On the way to the host, each part that
 * is missing under its exact name is matched against the folder's entries while ignoring ASCII
 * case. Once a part is found nowhere, the parts after it are kept as given.
 */
#include "engine/platform/HostPath.h"

#include <dirent.h>
#include <sys/stat.h>

#include "engine/platform/Utf8.h"

namespace qel::platform {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The name in FOLDER that equals PART without regard to case, or an empty text.
std::string FindNameIgnoringCase(const std::string& folder, std::string_view part) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return {};
    std::string best;
    while (dirent* entry = readdir(dir)) {
        std::string_view name(entry->d_name);
        if (EqualIgnoringAsciiCase(name, part) && (best.empty() || name < best)) best = name;
    }
    closedir(dir);
    return best;
}

}  // namespace

std::string ToHostPath(std::u16string_view engine_path) {
    std::string result;
    std::size_t pos = 0;
    // Any run of leading separators becomes a single root "/".
    if (!engine_path.empty() && IsSeparator(engine_path[0])) {
        result = "/";
        while (pos < engine_path.size() && IsSeparator(engine_path[pos])) ++pos;
    }
    bool resolving = true;  // false once a part exists nowhere: nothing below it can exist
    while (pos < engine_path.size()) {
        std::size_t end = pos;
        while (end < engine_path.size() && !IsSeparator(engine_path[end])) ++end;
        std::string part = EncodeUtf8(engine_path.substr(pos, end - pos));
        // The folder is taken before the joining slash is added; an empty one stands for the
        // current folder.
        std::string folder = result;
        if (!result.empty() && result.back() != '/') result += '/';
        std::string exact = result + part;
        // "." and ".." are never looked up, so they pass through unchanged.
        if (resolving && part != "." && part != ".." && !Exists(exact)) {
            std::string found = FindNameIgnoringCase(folder, part);
            if (found.empty()) {
                resolving = false;
            } else {
                part = found;
            }
        }
        result += part;
        pos = end;
        bool trailing = false;
        while (pos < engine_path.size() && IsSeparator(engine_path[pos])) {
            ++pos;
            trailing = true;
        }
        // A trailing run of separators stays as one "/". For example, u"\\Data\\\\x\\" with only
        // "/data" on disk gives "/data/x/".
        if (trailing && pos == engine_path.size()) result += '/';
    }
    return result;
}

std::u16string ToEnginePath(std::string_view host_path) {
    std::u16string path = DecodeUtf8(host_path);
    for (char16_t& c : path) {
        if (c == u'/') c = u'\\';
    }
    return path;
}

bool IsNameInsideFolder(std::u16string_view name) {
    if (!name.empty() && IsSeparator(name[0])) return false;
    if (name.size() >= 2 && name[1] == u':') return false;
    std::size_t pos = 0;
    // The loop runs to pos == size so that the last part is checked too. A doubled separator only
    // yields an empty part, which passes.
    while (pos <= name.size()) {
        std::size_t end = pos;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        if (name.substr(pos, end - pos) == u"..") return false;
        pos = end + 1;
    }
    return true;
}

}  // namespace qel::platform
