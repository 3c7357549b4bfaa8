/*
 * Serves folder trees on disk: every operation first builds a full path into the shared path_
 * buffer with BuildPath, then queries the platform for that path. Direct operations build from
 * root_ and reach the disk on each call. Folder-handle operations use FolderMapping listings
 * cached in folders_; a listing's path is the base for later builds. File handles point at
 * FileMapping entries inside those listings, which stay put because listings are owned through
 * unique_ptr and never changed once cached. Since every build rewrites path_, each operation uses
 * it before building again.
 */
#include "engine/core/KarMapping.h"

#include <new>

#include "engine/core/FileStream.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/MemStream.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/Files.h"
#include "engine/platform/HostPath.h"

namespace qel {

namespace {

// The largest size that fits the int32_t sizes handed back by the load operations.
constexpr uint32_t kMaxFileSize = 0x7FFFFFFF;

// Only A to Z are lowered, the same rule KarTemplate uses, so u'Q' becomes u'q' and every other
// unit passes unchanged.
char16_t LowerUnit(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

// The path[0] test keeps an empty path from reading past its terminator; "C:x" counts as absolute.
bool IsAbsolute(const char16_t* path) {
    return path[0] == u'/' || path[0] == u'\\' || (path[0] != 0 && path[1] == u':');
}

// What the path names: 0 nothing, 1 a file, 2 a folder.
int Lookup(const char16_t* path, platform::FileStatus* status = nullptr) {
    platform::FileStatus found;
    // On failure nothing is found and the caller's status is left untouched.
    if (!platform::GetFileStatus(path, &found)) {
        return 0;
    }
    if (status != nullptr) {
        *status = found;
    }
    return found.is_folder ? 2 : 1;
}

}  // namespace

KarMapping::KarMapping(const char16_t* folder) {
    // Short-circuit order keeps Lookup from ever seeing a null or empty folder.
    if (folder == nullptr || folder[0] == 0 || Lookup(folder) == 2) {
        root_ = folder;
    } else {
        LogError(u"初始化KAR所映射的子目录<%s>并不存在，请查证！", folder);
    }
    const char16_t* start = GetSystemString(StartFolder);
    // Example: root "data" under start folder "C:\game" gives "C:\game\data"; root "D:\x" stays as
    // it is; an empty root gives the start folder alone.
    if (!root_.IsEmpty() && IsAbsolute(root_.GetText())) {
        listing_base_ = root_;
    } else {
        listing_base_ = start;
        if (!root_.IsEmpty()) {
            if (!listing_base_.IsEmpty()) {
                listing_base_ += u"\\";
            }
            listing_base_ += root_;
        }
    }
}

KarMapping::~KarMapping() {
    StopLoadThread();
}

bool KarMapping::BuildPath(const char16_t* base, const char16_t* path, bool lower) {
    // A leading "\" names the mapped folder itself, as in archive paths.
    if (path != nullptr && !platform::IsNameInsideFolder(path[0] == u'\\' ? path + 1 : path)) {
        LogError(u"拒绝访问映射目录之外的路径<%s>", path);
        return false;
    }
    int length = 0;
    // Stops at kMaxPathUnits, so the terminator written after the loop always fits.
    auto put = [&](char16_t unit) {
        if (length == kMaxPathUnits) {
            return false;
        }
        path_[length++] = unit;
        return true;
    };
    for (const char16_t* p = base; p != nullptr && *p != 0; ++p) {
        if (!put(*p)) return false;
    }
    if (path != nullptr && path[0] != 0) {
        // Example: base "data" with "a\b.txt" gives "data\a\b.txt", while "\a" gives "data\a" with
        // no doubled separator.
        if (length > 0 && path[0] != u'\\' && !put(u'\\')) {
            return false;
        }
        // With an empty base the leading "\" is dropped, so "\a" builds the relative "a".
        const char16_t* p = length == 0 && path[0] == u'\\' ? path + 1 : path;
        for (; *p != 0; ++p) {
            // Lower-casing applies to the path part only; the base is copied as it stands.
            if (!put(lower ? LowerUnit(*p) : *p)) return false;
        }
    }
    path_[length] = 0;
    return true;
}

bool KarMapping::FileExists(const char16_t* path) {
    // A folder counts as existing here too, since only a missing path gives 0.
    return DirectPath(path) && Lookup(path_) != 0;
}

std::unique_ptr<Stream> KarMapping::OpenBuiltPath(bool into_memory) {
    // A folder exists too, but opens as no file.
    platform::FileStatus status;
    // A folder gives 2 and is refused like a missing path.
    if (Lookup(path_, &status) != 1) {
        return nullptr;
    }
    if (into_memory) {
        // Checked before loading, so a file too big for an int32_t size is never read.
        if (status.size > kMaxFileSize) {
            LogError(u"加载文件<%s>到缓冲区失败!", path_);
            return nullptr;
        }
        auto memory = std::make_unique<MemStream>();
        return memory->LoadFromFile(path_) ? std::move(memory) : nullptr;
    }
    auto file = std::make_unique<FileStream>();
    return file->Open(path_, kFileOpenRead) ? std::move(file) : nullptr;
}

bool KarMapping::LoadBuiltPath(std::unique_ptr<uint8_t[]>& buffer, int32_t& size) {
    // Cleared first, so every failure leaves an empty buffer and a zero size.
    buffer.reset();
    size = 0;
    platform::FileStatus status;
    if (Lookup(path_, &status) != 1) {
        return false;
    }
    std::unique_ptr<uint8_t[]> bytes;
    size_t count = 0;
    // count is tested again because it, not the earlier status, is what gets cast to int32_t
    // below.
    if (status.size > kMaxFileSize || platform::ReadWholeFile(path_, &bytes, &count) != platform::ReadFileResult::Read ||
        count > kMaxFileSize) {
        LogError(u"加载文件<%s>到缓冲区失败!", path_);
        return false;
    }
    // An empty file may come back with no bytes; a zero-length array keeps a successful load's
    // buffer non-null.
    buffer = bytes != nullptr ? std::move(bytes) : std::make_unique<uint8_t[]>(0);
    size = static_cast<int32_t>(count);
    return true;
}

std::unique_ptr<Stream> KarMapping::OpenFile(const char16_t* path, bool into_memory) {
    return DirectPath(path) ? OpenBuiltPath(into_memory) : nullptr;
}

bool KarMapping::LoadFile(const char16_t* path, std::unique_ptr<uint8_t[]>& buffer, int32_t& size) {
    if (!DirectPath(path)) {
        buffer.reset();
        size = 0;
        return false;
    }
    return LoadBuiltPath(buffer, size);
}

KarFolderHandle KarMapping::GetFolder(const char16_t* path) {
    if (!BuildPath(listing_base_.GetText(), path, true)) {
        return nullptr;
    }
    // Newest listings are searched first; the search is linear over all cached folders.
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
        // An empty cached path is matched against an empty built path explicitly.
        if ((*it)->path.Compare(path_) == 0 || ((*it)->path.IsEmpty() && path_[0] == 0)) {
            return reinterpret_cast<KarFolderHandle>(it->get());
        }
    }
    auto listing = std::make_unique<FolderMapping>();
    listing->path = path_;
    // A folder that does not exist lists as empty, and stays cached like any other.
    std::vector<platform::FolderEntry> entries;
    // When listing fails, the empty listing is still cached below.
    if (platform::ListFolder(path_, &entries)) {
        listing->entries.reserve(entries.size());
        for (const platform::FolderEntry& entry : entries) {
            // A name holding the separator cannot be named by a path; it is left out.
            if (entry.name.find(u'\\') != std::u16string::npos) {
                continue;
            }
            FileMapping mapped;
            mapped.owner = listing.get();
            mapped.name.Set(entry.name.data(), static_cast<int>(entry.name.size()));
            mapped.name.MakeLower();
            mapped.size = entry.status.is_folder ? 0 : static_cast<uint32_t>(entry.status.size);
            listing->entries.push_back(std::move(mapped));
        }
    }
    folders_.push_back(std::move(listing));
    return reinterpret_cast<KarFolderHandle>(folders_.back().get());
}

// A null handle means the listing of listing_base_ itself; null when that path cannot be built.
const FolderMapping* KarMapping::ListingOf(KarFolderHandle folder) {
    if (folder == nullptr) {
        folder = GetFolder(nullptr);
    }
    return reinterpret_cast<const FolderMapping*>(folder);
}

// The count covers sub-folders as well as files.
int32_t KarMapping::GetFileCount(KarFolderHandle folder) {
    const FolderMapping* listing = ListingOf(folder);
    return listing != nullptr ? static_cast<int32_t>(listing->entries.size()) : 0;
}

bool KarMapping::GetFileInfo(KarFolderHandle folder, int32_t index, String& name, int32_t& size) {
    const FolderMapping* listing = ListingOf(folder);
    if (listing == nullptr || index < 0 || static_cast<size_t>(index) >= listing->entries.size()) {
        return false;
    }
    name = listing->entries[index].name;
    size = static_cast<int32_t>(listing->entries[index].size);
    return true;
}

KarFileHandle KarMapping::FindFileInFolder(KarFolderHandle folder, const char16_t* name, int32_t* size) {
    if (name == nullptr || name[0] == 0) {
        return nullptr;
    }
    const FolderMapping* listing = ListingOf(folder);
    if (listing == nullptr) {
        return nullptr;
    }
    // Lowered to match the lower-case listing names; a name holding "\" never matches, because
    // such entries were left out.
    String lower(name);
    lower.MakeLower();
    // Names that coincide once lowered, such as "A.txt" and "a.txt" on a case-sensitive disk,
    // resolve to the later entry.
    for (auto it = listing->entries.rbegin(); it != listing->entries.rend(); ++it) {
        if (it->name.Compare(lower) == 0) {
            if (size != nullptr) {
                *size = static_cast<int32_t>(it->size);
            }
            return reinterpret_cast<KarFileHandle>(&*it);
        }
    }
    return nullptr;
}

KarFileHandle KarMapping::FindFile(const char16_t* path, int32_t* size) {
    if (path == nullptr || path[0] == 0) {
        return nullptr;
    }
    // Split at the last separator: "maps\town\a.dat" lists "maps\town" and looks for "a.dat"
    // there.
    int cut = -1;
    for (int i = 0; path[i] != 0; ++i) {
        if (path[i] == u'\\') {
            cut = i;
        }
    }
    if (cut < 0) {
        return FindFileInFolder(nullptr, path, size);
    }
    String folder(path, cut);
    KarFolderHandle listing = GetFolder(folder.GetText());
    return listing != nullptr ? FindFileInFolder(listing, path + cut + 1, size) : nullptr;
}

bool KarMapping::FileExistsInFolder(KarFolderHandle folder, const char16_t* name) {
    if (folder == nullptr) {
        // The direct path from root_ is used, not the listing base, and folders count too.
        return FileExists(name);
    }
    if (name == nullptr) {
        return false;
    }
    const auto* listing = reinterpret_cast<const FolderMapping*>(folder);
    for (auto it = listing->entries.rbegin(); it != listing->entries.rend(); ++it) {
        // The name is compared as given, without lower-casing, against the lower-case listing
        // names.
        if (it->name.Compare(name) == 0) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<Stream> KarMapping::OpenFileInFolder(KarFolderHandle folder, const char16_t* name,
                                                     bool into_memory) {
    if (folder == nullptr) {
        return OpenFile(name, into_memory);
    }
    const auto* listing = reinterpret_cast<const FolderMapping*>(folder);
    // The listing path is already lower-case; the name keeps its case and relies on the platform's
    // case-blind lookup.
    return BuildPath(listing->path.GetText(), name, false) ? OpenBuiltPath(into_memory) : nullptr;
}

bool KarMapping::LoadFileInFolder(KarFolderHandle folder, const char16_t* name, std::unique_ptr<uint8_t[]>& buffer,
                                  int32_t& size) {
    if (folder == nullptr) {
        return LoadFile(name, buffer, size);
    }
    const auto* listing = reinterpret_cast<const FolderMapping*>(folder);
    if (!BuildPath(listing->path.GetText(), name, false)) {
        buffer.reset();
        size = 0;
        return false;
    }
    return LoadBuiltPath(buffer, size);
}

bool KarMapping::ReadFilePart(KarFileHandle handle, int32_t offset, int32_t size, void* buffer) {
    const auto* entry = reinterpret_cast<const FileMapping*>(handle);
    if (entry == nullptr || buffer == nullptr) {
        return false;
    }
    // Offset 0 with size 0 asks for the whole entry.
    if (offset == 0 && size == 0) {
        size = static_cast<int32_t>(entry->size);
    }
    // Widened to 64 bits so the sum cannot wrap, and negative values turn into large unsigned ones
    // and fail; offset 10 with size 20 on a 25-byte entry gives 30 > 25, refused.
    if (static_cast<uint64_t>(static_cast<uint32_t>(offset)) + static_cast<uint32_t>(size) > entry->size) {
        return false;
    }
    // The path is rebuilt from the owner listing and the stored name, and a fresh FileStream is
    // opened for every call.
    if (!BuildPath(entry->owner->path.GetText(), entry->name.GetText(), false)) {
        return false;
    }
    FileStream file;
    if (!file.Open(path_, kFileOpenRead) || file.Seek(offset, SeekOrigin::Begin) != offset) {
        return false;
    }
    // A zero-size request succeeds without reading, as the whole of an empty file does.
    return size == 0 || file.Read(buffer, size) == size;
}

}  // namespace qel
