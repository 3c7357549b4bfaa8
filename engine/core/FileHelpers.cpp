/*
 * Queries, joins, reads, creates and searches engine paths through the platform layer, turning
 * null texts into empty views first. MakePath walks a path one "\" at a time, using IsFileExist to
 * decide which folders to create. EnumFileEx lists a folder, sorts it by name and keeps the names
 * that MatchFilePattern accepts. That matcher is built on MatchFrom. Each kept entry reaches the
 * callback through Report, which builds a temporary FileInfo. No state is shared between calls.
 */
#include "engine/core/FileHelpers.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/String.h"
#include "engine/platform/Files.h"

namespace qel {

namespace {

// Null becomes an empty view, so the string_view constructor is never handed a null pointer.
std::u16string_view View(const char16_t* text) {
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

// A null or empty path is false without asking the platform.
bool GetStatus(const char16_t* path, platform::FileStatus* status) {
    return path != nullptr && *path != 0 && platform::GetFileStatus(View(path), status);
}

// folder + "\" + name, as JoinPath does it.
std::u16string Joined(std::u16string_view folder, std::u16string_view name) {
    std::u16string result(folder);
    // "a" and "b" give "a\b", "a\" and "b" give "a\b", and "" and "b" give "b" with no separator.
    if (!result.empty() && result.back() != u'\\') result += u'\\';
    result += name;
    return result;
}

// Only ASCII letters are folded; other units must match exactly.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool MatchFrom(std::u16string_view pattern, std::u16string_view name) {
    // Iterative match with one backtrack point for the last "*": linear in practice, never
    // exponential for patterns with many stars.
    std::size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
    // Trace of "a*c" against "abbc": 'a' matches. The "*" records star 1 and resume 1. 'c' fails
    // against the first 'b', so n restarts at 2. It fails again, so n becomes 3. 'c' then matches
    // 'c', and the name is used up with p at the end.
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// Strictly less than, so the text and its terminator fit the FileInfo arrays.
bool FitsFileInfo(const std::u16string& text) { return text.size() < static_cast<std::size_t>(kFileInfoUnits); }

void Report(const platform::FolderEntry& entry, const std::u16string& path, void* user_data,
            EnumFileCallback callback) {
    // The FileInfo is freed when Report returns, so the callback must not keep the pointer.
    auto info = std::make_unique<FileInfo>();
    // The limit is one below the array size, leaving room for the terminator.
    CopyStrN(info->name, entry.name.c_str(), kFileInfoUnits - 1);
    CopyStrN(info->path, path.c_str(), kFileInfoUnits - 1);
    info->size = entry.status.size;
    // A folder that is read-only sets both bits.
    info->flags = (entry.status.is_folder ? kFileInfoFolder : 0) | (entry.status.read_only ? kFileInfoReadOnly : 0);
    callback(user_data, info.get());
}

}  // namespace

bool IsFileExist(const char16_t* path) {
    platform::FileStatus status;
    return GetStatus(path, &status);
}

bool IsFolder(const char16_t* path) {
    platform::FileStatus status;
    return GetStatus(path, &status) && status.is_folder;
}

char16_t* JoinPath(const char16_t* folder, const char16_t* name) {
    std::u16string joined = Joined(View(folder), View(name));
    // One extra unit for the terminator; the caller owns the array.
    auto* result = new char16_t[joined.size() + 1];
    CopyStr(result, joined.c_str());
    return result;
}

bool JoinPathTo(char16_t* destination, int capacity, const char16_t* folder, const char16_t* name) {
    std::u16string joined = Joined(View(folder), View(name));
    // The check follows the join because it needs the joined length. For example, "a" and "bc"
    // make "a\bc", which needs 5 units, so capacity 4 is refused and destination is left
    // unwritten.
    if (destination == nullptr || capacity <= 0 || joined.size() + 1 > static_cast<std::size_t>(capacity)) {
        return false;
    }
    CopyStr(destination, joined.c_str());
    return true;
}

// data must not be null; it is cleared first so that every failure leaves a null array.
std::size_t LoadFileToMemory(const char16_t* path, std::uint8_t** data) {
    *data = nullptr;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    // A successful read hands the array to the caller. A size failure returns 0 without a log
    // line. An open or read failure falls through to the log line.
    switch (platform::ReadWholeFile(View(path), &bytes, &size)) {
        case platform::ReadFileResult::Read:
            *data = bytes.release();
            return size;
        case platform::ReadFileResult::SizeFailed:
            return 0;
        case platform::ReadFileResult::OpenFailed:
        case platform::ReadFileResult::ReadFailed:
            break;
    }
    LogError(u"加载文件<%s>到缓冲区失败!", path);
    return 0;
}

bool MakePath(const char16_t* path) {
    int length = GetStrLen(path);
    // A length of 4095 passes and 4096 is refused.
    if (length >= kMakePathUnits) {
        LogError(u"路径<%s>太长!", path);
        return false;
    }
    std::u16string work(View(path));
    std::size_t scan = 0;
    // With a drive, scanning starts after "C:\". min keeps a bare "C:" from starting past its end.
    if (work.size() >= 2 && work[1] == u':') {
        scan = std::min<std::size_t>(3, work.size());
    } else {
        // An absolute path: its root exists, so the first part is the first name after it.
        while (scan < work.size() && work[scan] == u'\\') ++scan;
    }
    // Each pass takes the prefix up to the next "\" and creates it when missing. For "C:\a\b",
    // scan 3 gives "C:\a", then scan 5 gives "C:\a\b" with cut npos.
    while (true) {
        std::size_t cut = work.find(u'\\', scan);
        std::u16string so_far = work.substr(0, cut);
        // A trailing "\" ends here. For "a\", the second pass yields "a\", whose size equals scan
        // 2.
        if (so_far.size() == scan) return true;  // nothing after the scan position
        // Anything already at the prefix, even a file, counts as present and is left as it is.
        if (!IsFileExist(so_far.c_str()) && !platform::CreateFolder(so_far)) {
            LogError(u"创建目录<%s>失败！", so_far.c_str());
            return false;
        }
        if (cut == std::u16string::npos) return true;
        scan = cut + 1;
    }
}

bool MatchFilePattern(const char16_t* pattern, const char16_t* name) {
    std::u16string_view p = View(pattern);
    std::u16string_view n = View(name);
    if (MatchFrom(p, n)) return true;
    // "name.*" also finds "name": an extension may be missing altogether.
    return p.size() >= 2 && p.substr(p.size() - 2) == u".*" && MatchFrom(p.substr(0, p.size() - 2), n);
}

int EnumFileEx(const char16_t* folder, const char16_t* pattern, void* user_data, bool with_folders,
               bool with_files, bool recurse, EnumFileCallback callback) {
    // These checks come first, so a missing callback or pattern is -1 before anything is listed.
    if (callback == nullptr || pattern == nullptr || *pattern == 0) return -1;
    std::u16string_view base = View(folder);
    // The joined search path is used only for the length check; the listing uses base.
    std::u16string search = base.empty() ? std::u16string(pattern) : Joined(base, pattern);
    if (!FitsFileInfo(search)) {
        LogError(u"路径<%s>太长!", search.c_str());
        return -1;
    }
    std::vector<platform::FolderEntry> entries;
    // An empty folder means the current folder ".".
    if (!platform::ListFolder(base.empty() ? std::u16string_view(u".") : base, &entries)) return -1;
    // Ordinal comparison of the UTF-16 names, so the order does not depend on the host's listing
    // order.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    // "." and ".." are in every folder the host can search: a pattern that matches them finds
    // something even where nothing else matches.
    bool found = MatchFilePattern(pattern, u".") || MatchFilePattern(pattern, u"..");
    int count = 0;
    for (const platform::FolderEntry& entry : entries) {
        if (!MatchFilePattern(pattern, entry.name.c_str())) continue;
        // Set before the kind filter, so a match of an unwanted kind gives 0 rather than -1.
        found = true;
        bool is_folder = entry.status.is_folder;
        if (is_folder ? !with_folders : !with_files) continue;
        std::u16string path = base.empty() ? entry.name : Joined(base, entry.name);
        if (is_folder && recurse) {
            // The sub-folder by the same path as it is reported: with an empty folder that is the
            // bare name, not a name under the root.
            int below = EnumFileEx(path.c_str(), pattern, user_data, with_folders, with_files, recurse,
                                   callback);
            // A sub-folder's -1, meaning nothing matched there, is not subtracted.
            if (below > 0) count += below;
        }
        if (!FitsFileInfo(path)) {
            LogError(u"路径<%s>太长!", path.c_str());
            continue;
        }
        // A skipped entry is not counted; an entry reported here is.
        Report(entry, path, user_data, callback);
        ++count;
    }
    return found ? count : -1;
}

int EnumFile(const char16_t* folder, const char16_t* pattern, void* user_data, EnumFileCallback callback) {
    // With recurse false, only the folder's own entries are reported.
    return EnumFileEx(folder, pattern, user_data, true, true, false, callback);
}

// Null and empty paths are refused before the platform is called.
bool RemoveFile(const char16_t* path) { return path != nullptr && *path != 0 && platform::DeleteFile(View(path)); }

bool RenameFile(const char16_t* old_path, const char16_t* new_path) {
    // Both paths must be present and non-empty; otherwise nothing is renamed.
    if (old_path == nullptr || *old_path == 0 || new_path == nullptr || *new_path == 0) return false;
    return platform::RenameNoReplace(View(old_path), View(new_path));
}

}  // namespace qel
