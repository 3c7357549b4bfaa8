#pragma once
// qel::KAR3 reads a KAR3 archive file: "KAR-3", 0x1A and two free bytes; the files' bytes; the
// directory (the root folder record, each folder holding its sub-folder records and then its file
// records, both in descending order of their lower-case names); and the directory's offset in the
// last four bytes. All integers little-endian; names in the stream form of a string.
//
// The archive is outside input: ReadDirectory checks every offset, count, size and name against
// the bytes really there and refuses a damaged directory as a whole. The directory is then kept in
// memory and never changes.
#include <cstdint>
#include <memory>

#include "engine/core/KarTemplate.h"

namespace qel {

// One file entry, as read (names lower-case).
struct Kar3File {
    KarName name;
    int32_t method = 0;  // compression method id; 0: stored
    uint32_t size = 0;   // unpacked size
    uint32_t packed_size = 0;
    uint8_t reserved[16] = {};
    uint32_t offset = 0;  // of the file's bytes from the start of the archive
};

class KAR3 : public KarTemplate<Kar3File> {
public:
    // The largest directory read (it is read whole and kept as a tree).
    static constexpr uint32_t kMaxDirectoryBytes = 64u << 20;
    // The most a packed entry may unpack to: it is unpacked whole in memory, and its stated size
    // is not backed by the bytes it holds. Far above any packed file of the game (a picture holds
    // at most 32 MiB of pixels); stored entries are read in place, of any size.
    static constexpr uint32_t kMaxUnpackedBytes = 64u << 20;
    // Method names hold at most this many units.
    static constexpr uint32_t kMaxMethodUnits = 31;

    // Takes over the archive stream; the directory is read by ReadDirectory.
    explicit KAR3(std::unique_ptr<Stream> archive);
    ~KAR3() override;

    // Reads the whole directory. False, with a log line naming the archive (archive_name) and what
    // is wrong, when the directory is damaged; the archive is then empty and must be deleted.
    bool ReadDirectory(const char16_t* archive_name);

    bool ReadFilePart(KarFileHandle file, int32_t offset, int32_t size, void* buffer) override;
    std::unique_ptr<Stream> OpenFileInFolder(KarFolderHandle folder, const char16_t* path,
                                             bool into_memory) override;
    bool LoadFileInFolder(KarFolderHandle folder, const char16_t* path, std::unique_ptr<uint8_t[]>& buffer,
                          int32_t& size) override;

private:
    // Reads count bytes at the position of the archive; false when fewer arrive.
    bool ReadArchive(uint64_t position, void* buffer, int32_t count);
    // The same for an entry's bytes, logged for the entry on failure.
    bool ReadAt(const Kar3File& file, uint64_t position, void* buffer, int32_t count);
    // False, with the unpacking failure line, when the entry declares more bytes than its packed
    // bytes can give by its method's format.
    bool CanUnpack(const Kar3File& file, const char16_t* name_for_log);
    // Reads the packed bytes and unpacks them into destination (file.size bytes).
    bool Unpack(const Kar3File& file, const char16_t* name_for_log, uint8_t* destination);

    std::unique_ptr<Stream> archive_;
    String archive_name_;
};

}  // namespace qel
