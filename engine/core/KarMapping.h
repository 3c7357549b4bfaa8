#pragma once
// qel::KarMapping serves a folder tree on disk through the qel::KAR interface, so that a folder
// laid out like an archive can stand in for one.
//
// Two kinds of path reach the disk:
// - direct paths (FileExists, OpenFile, LoadFile): the root, "\" and the path, straight to the
//   disk every time; an empty root means the current folder;
// - listing paths (GetFolder and every operation that takes a folder handle): the root (an
//   absolute root as it stands, a relative or empty one below the start folder), "\" and the path
//   lower-cased. A folder is listed once, on its first request, and the listing is never
//   refreshed.
// Names on disk match whatever their case, through the platform's lookup. A path from data that
// has a ".." component or is absolute is refused: the mapping never reaches outside its folder.
//
// One mapping serves one thread at a time (see KAR.h).
#include <memory>
#include <vector>

#include "engine/core/KAR.h"

namespace qel {

class FolderMapping;

// One entry of a folder listing: a file, or a sub-folder with size 0.
class FileMapping {
public:
    const FolderMapping* owner = nullptr;
    String name;  // lower-case, without a path
    uint32_t size = 0;  // the low 32 bits of the size on disk
};

// The listing of one folder, taken once.
class FolderMapping {
public:
    String path;  // the listing path
    std::vector<FileMapping> entries;
};

class KarMapping : public KAR {
public:
    // Paths built by the operations hold at most this many units; a longer one is not found.
    static constexpr int kMaxPathUnits = 4095;

    // Maps the folder (null or empty: the current folder). A path that is not an existing folder
    // is logged and leaves the root empty.
    explicit KarMapping(const char16_t* folder);
    ~KarMapping() override;

    const String& GetRootFolder() const { return root_; }

    bool ReadFilePart(KarFileHandle file, int32_t offset, int32_t size, void* buffer) override;
    bool FileExists(const char16_t* path) override;
    std::unique_ptr<Stream> OpenFile(const char16_t* path, bool into_memory) override;
    bool LoadFile(const char16_t* path, std::unique_ptr<uint8_t[]>& buffer, int32_t& size) override;
    KarFolderHandle GetFolder(const char16_t* path) override;
    int32_t GetFileCount(KarFolderHandle folder) override;
    bool GetFileInfo(KarFolderHandle folder, int32_t index, String& name, int32_t& size) override;
    KarFileHandle FindFileInFolder(KarFolderHandle folder, const char16_t* name, int32_t* size) override;
    KarFileHandle FindFile(const char16_t* path, int32_t* size) override;
    bool FileExistsInFolder(KarFolderHandle folder, const char16_t* name) override;
    std::unique_ptr<Stream> OpenFileInFolder(KarFolderHandle folder, const char16_t* name,
                                             bool into_memory) override;
    bool LoadFileInFolder(KarFolderHandle folder, const char16_t* name, std::unique_ptr<uint8_t[]>& buffer,
                          int32_t& size) override;

private:
    // The listing of the handle, or the root's listing for null.
    const FolderMapping* ListingOf(KarFolderHandle folder);
    // Builds "<base>\<path>" into the path buffer (base empty: the path alone). False, with a log
    // line for a path that would leave the folder, when the path is refused or does not fit.
    bool BuildPath(const char16_t* base, const char16_t* path, bool lower);
    bool DirectPath(const char16_t* path) { return BuildPath(root_.GetText(), path, false); }
    // Opens or loads the file at the path buffer.
    std::unique_ptr<Stream> OpenBuiltPath(bool into_memory);
    bool LoadBuiltPath(std::unique_ptr<uint8_t[]>& buffer, int32_t& size);

    String root_;
    String listing_base_;  // where listing paths start: the root, below the start folder unless absolute
    std::vector<std::unique_ptr<FolderMapping>> folders_;  // in the order first asked for
    char16_t path_[kMaxPathUnits + 1] = {};
};

}  // namespace qel
