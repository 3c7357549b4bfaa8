#pragma once
// Builds KAR3 archives: the header, the file data and the directory, laid out as the engine's
// reader expects. The writer knows nothing of compression: a packed file is handed over already
// packed, with the name of its method and its unpacked size.
//
// Layout written: "KAR-3", 0x1A, two zero bytes; the file data, one file after the other in the
// order of the directory records; the directory (the root folder record); the directory offset as
// the last four bytes. All integers little-endian. For a readable archive call Sort first: the
// reader finds names by binary search over descending lower-case names.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace karpack {

struct PackFile {
    std::u16string name;        // the name within its folder
    std::u16string method;      // the compression method; empty for a stored file
    std::vector<uint8_t> data;  // the bytes as they lie in the archive (packed when a method is set)
    uint32_t size = 0;          // the unpacked size
};

struct PackFolder {
    std::u16string name;
    std::vector<PackFolder> folders;
    std::vector<PackFile> files;

    // The sub-folder of that name, made when missing (names compare after lower-casing).
    PackFolder& GetOrAddFolder(std::u16string_view folder_name);
};

// A to Z turned into a to z, nothing else changed: the case rule of the archive's names.
std::u16string LowerName(std::u16string_view name);

// True when a name may stand in a folder: not empty, not "." or "..", and without "\", "/" or a
// zero unit.
bool IsPlainName(std::u16string_view name);

// Puts the sub-folders and files of every folder into descending order of their lower-case names,
// compared unit by unit (a name that is a leading part of another comes after it).
void SortForReader(PackFolder& folder);

class KarWriter {
public:
    // Adds a stored file by its "\" separated path below the root; the folders on the way are made.
    // False (nothing added) when a component is not a plain name or the folder already holds a
    // file of that name.
    bool AddFile(std::u16string_view path, std::vector<uint8_t> bytes);
    // Adds a folder (and the folders on the way), empty until files are added below it.
    bool AddFolder(std::u16string_view path);
    // Adds a file whose bytes are already packed by the method, with its unpacked size.
    bool AddPackedFile(std::u16string_view path, std::u16string_view method,
                       std::vector<uint8_t> packed, uint32_t size);

    // The tree, for callers that lay out records themselves (damaged or unordered archives).
    PackFolder& Root() { return root_; }
    const PackFolder& Root() const { return root_; }

    void Sort() { SortForReader(root_); }

    // The archive's bytes, records in the order they stand in the tree. False when the archive
    // would not fit the format's 32-bit offsets.
    bool Build(std::vector<uint8_t>& archive) const;
    // Builds and writes the archive to a host file (UTF-8 path). False when it cannot be written,
    // with the reason in *failure when given (the system's own for a failed open or write).
    bool WriteFile(const std::string& host_path, std::string* failure = nullptr) const;

private:
    // Descends through the folder parts of path (making them) and leaves path on its last part;
    // null when a part is not a plain name.
    PackFolder* WalkToLast(std::u16string_view& path);
    PackFile* AddEntry(std::u16string_view path);

    PackFolder root_;
    std::set<std::u16string> file_paths_;  // lower-case paths of the files added, to refuse twins
};

}  // namespace karpack
