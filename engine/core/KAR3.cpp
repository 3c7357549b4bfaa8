/*
 * Serves files from a KAR3 archive held in a stream. The last four bytes give the directory's
 * offset. The bytes from there up to that tail are parsed by DirectoryParser into the root folder
 * tree, and later reads use each file's offset, sizes and compression method from that tree. A
 * stored file (method 0) is read straight from the stream, either into memory or through a part
 * stream. A packed file is read whole, checked against size limits by CanUnpack, and decompressed
 * by Unpack. ReadDirectory must succeed before any lookup; on failure the tree is emptied and
 * errors are logged.
 */
#include "engine/core/KAR3.h"

#include <new>

#include "engine/core/Compress.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/MemStream.h"
#include "engine/core/PartStream.h"
#include "engine/core/Stream.h"

namespace qel {

namespace {

// Bytes at the archive's start before any file data; the directory may not begin inside them.
constexpr uint32_t kHeaderBytes = 8;
// The smallest records: a folder is its name count and two counts; a file is its name count,
// method count, two sizes, 16 reserved bytes and the offset.
constexpr uint32_t kMinFolderRecord = 12;
constexpr uint32_t kMinFileRecord = 36;
// Largest size a file may have, stored or unpacked, so every size fits an int32_t.
constexpr uint32_t kMaxEntrySize = 0x7FFFFFFF;

// Reads the directory bytes into the folder tree, checking each value against what is there.
// Every name's full path must fit the path buffer, which also bounds how deep folders nest.
class DirectoryParser {
public:
    DirectoryParser(const uint8_t* data, uint32_t size, uint32_t directory_offset)
        : data_(data), size_(size), directory_offset_(directory_offset) {}

    // The root is read with parent path -1, so its own name adds nothing to the paths of what it
    // holds.
    bool Parse(KarFolder<Kar3File>& root) { return ReadFolder(root, -1); }

    // Set by Fail: the message, and the archive offset where parsing stopped.
    const char16_t* reason = nullptr;
    uint32_t failure_offset = 0;

private:
    // parent_path: units of the parent's path before this folder's name, -1 for the root.
    bool ReadFolder(KarFolder<Kar3File>& folder, int parent_path) {
        if (!ReadName(folder.name, KAR3::kMaxPathUnits)) {
            return false;
        }
        // The root's children start at 0. A folder "img" below them gives 0 + 3 + 1 = 4 for
        // "img\", so a file "a.png" inside must pass 4 + 5 ≤ kMaxPathUnits.
        int path = 0;  // units before the names inside this folder (its path and a "\")
        if (parent_path >= 0) {
            if (parent_path + folder.name.key_length > KAR3::kMaxPathUnits) {
                return Fail(u"路径过长");
            }
            path = parent_path + folder.name.key_length + 1;
        }
        uint32_t count = 0;
        if (!ReadCount(count, kMinFolderRecord)) {
            return false;
        }
        // Records are made as they are read: a count that only claims the bytes left costs
        // nothing until those bytes really hold records.
        for (uint32_t i = 0; i < count; ++i) {
            // Subfolders are read depth-first before this folder's files, which is the order their
            // bytes follow in the directory.
            if (!ReadFolder(folder.folders.emplace_back(), path)) {
                return false;
            }
        }
        if (!ReadCount(count, kMinFileRecord)) {
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (!ReadFile(folder.files.emplace_back(), path)) {
                return false;
            }
        }
        return true;
    }

    bool ReadFile(Kar3File& file, int path) {
        KarName method;
        if (!ReadName(file.name, KAR3::kMaxPathUnits)) {
            return false;
        }
        if (path + file.name.key_length > KAR3::kMaxPathUnits) {
            return Fail(u"路径过长");
        }
        if (!ReadName(method, KAR3::kMaxMethodUnits, false)) {
            return false;
        }
        // The method name keeps its case and becomes an ID; ID 0 is treated below as stored,
        // unpacked data.
        file.method = GetCompressAlgorithmID(method.text);
        if (!ReadU32(file.size) || !ReadU32(file.packed_size) || !ReadBytes(file.reserved, 16) ||
            !ReadU32(file.offset)) {
            return false;
        }
        // A stored file occupies size bytes and a packed one packed_size bytes, so a stored
        // 100-byte file takes bytes offset through offset + 99.
        uint64_t stored = file.method == 0 ? file.size : file.packed_size;
        if (file.size > kMaxEntrySize || stored > kMaxEntrySize) {
            return Fail(u"文件大小超过2GB");
        }
        // The data must end at or before the directory, which follows the data area; the sum is
        // taken in 64 bits, so it cannot wrap.
        if (file.offset + stored > directory_offset_) {
            return Fail(u"文件数据超出数据区");
        }
        return true;
    }

    // A count of records, each at least min_record bytes, that must fit the bytes left.
    bool ReadCount(uint32_t& count, uint32_t min_record) {
        if (!ReadU32(count)) {
            return false;
        }
        // Dividing the bytes left, instead of multiplying the count, cannot overflow: with 100
        // bytes left and 12-byte folder records, at most 8 are accepted.
        if (count > (size_ - position_) / min_record) {
            return Fail(u"数量超出目录的剩余数据");
        }
        return true;
    }

    // A name is a 32-bit unit count followed by UTF-16 little-endian units; folder and file names
    // have ASCII A to Z lowered, while the method name keeps its case.
    bool ReadName(KarName& name, uint32_t max_units, bool lower = true) {
        uint32_t count = 0;
        if (!ReadU32(count)) {
            return false;
        }
        if (count > max_units) {
            return Fail(max_units == KAR3::kMaxMethodUnits ? u"压缩算法名称过长" : u"名称过长");
        }
        // Each unit takes 2 bytes, so the count must fit half the bytes left; after both checks
        // the loop reads within data_.
        if (count > (size_ - position_) / 2) {
            return Fail(u"目录数据不完整");
        }
        char16_t units[KAR3::kMaxPathUnits + 1];
        for (uint32_t i = 0; i < count; ++i) {
            auto unit = static_cast<char16_t>(data_[position_] | (data_[position_ + 1] << 8));
            if (lower && unit >= u'A' && unit <= u'Z') {
                unit = static_cast<char16_t>(unit + (u'a' - u'A'));
            }
            units[i] = unit;
            position_ += 2;
        }
        name.Set(units, static_cast<int>(count));
        return true;
    }

    bool ReadU32(uint32_t& value) {
        // position_ only advances after such checks and so never passes size_; the unsigned
        // difference is therefore the bytes left and cannot wrap.
        if (size_ - position_ < 4) {
            return Fail(u"目录数据不完整");
        }
        const uint8_t* p = data_ + position_;
        // Little-endian; the top byte is widened before its shift so the value stays unsigned.
        value = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        position_ += 4;
        return true;
    }

    bool ReadBytes(uint8_t* destination, uint32_t count) {
        if (size_ - position_ < count) {
            return Fail(u"目录数据不完整");
        }
        for (uint32_t i = 0; i < count; ++i) {
            destination[i] = data_[position_ + i];
        }
        position_ += count;
        return true;
    }

    bool Fail(const char16_t* why) {
        reason = why;
        // Reported as an archive offset: the directory's start plus how far parsing got.
        failure_offset = directory_offset_ + position_;
        return false;
    }

    const uint8_t* data_;
    uint32_t size_;
    uint32_t position_ = 0;
    uint32_t directory_offset_;
};

}  // namespace

KAR3::KAR3(std::unique_ptr<Stream> archive) : archive_(std::move(archive)) {}

KAR3::~KAR3() {
    // The loader thread reads through the directory and the stream: it ends before they go.
    StopLoadThread();
}

// Each check runs only when the one before passed; the first failure sets the reason and offset
// that are logged.
bool KAR3::ReadDirectory(const char16_t* archive_name) {
    archive_name_ = archive_name;
    const char16_t* reason = nullptr;
    uint32_t failure_offset = 0;
    int64_t file_size = archive_ != nullptr ? archive_->GetSize() : -1;
    uint8_t tail[4];
    uint32_t directory = 0;
    // The file must hold the header, the smallest root record and the 4-byte tail, and every
    // offset in it must fit 32 bits.
    if (file_size < kHeaderBytes + kMinFolderRecord + 4 || file_size > UINT32_MAX) {
        reason = u"文件大小不符";
    } else if (!ReadArchive(static_cast<uint64_t>(file_size - 4), tail, 4)) {
        reason = u"读取目录失败";
    } else {
        // A 1000-byte file whose tail holds 900 has its directory in bytes 900 to 995, which gives
        // 96 bytes, just before the tail at 996.
        directory = tail[0] | (tail[1] << 8) | (tail[2] << 16) | (static_cast<uint32_t>(tail[3]) << 24);
        failure_offset = static_cast<uint32_t>(file_size - 4);
        // The directory may not overlap the header and must have room for at least a root record.
        if (directory < kHeaderBytes || directory > file_size - 4 - kMinFolderRecord) {
            reason = u"目录偏移超出文件范围";
        } else if (file_size - 4 - directory > kMaxDirectoryBytes) {
            reason = u"目录过大";
        }
    }
    if (reason == nullptr) {
        auto size = static_cast<uint32_t>(file_size - 4 - directory);
        std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
        if (bytes == nullptr || !ReadArchive(directory, bytes.get(), static_cast<int32_t>(size))) {
            reason = u"读取目录失败";
            failure_offset = directory;
        } else {
            DirectoryParser parser(bytes.get(), size, directory);
            // Parse fills root_ in place, so a failure can leave part of a tree there.
            if (!parser.Parse(root_)) {
                reason = parser.reason;
                failure_offset = parser.failure_offset;
            }
        }
    }
    if (reason != nullptr) {
        // The partial tree is discarded, so a failed archive holds no entries.
        root_ = Folder();
        LogInfo(u"KAR文件<%s>的目录在偏移%u处损坏:%s", archive_name, failure_offset, reason);
        LogError(u"无法支持或已损坏的KAR文件<%s>", archive_name);
        return false;
    }
    return true;
}

bool KAR3::ReadAt(const Kar3File& file, uint64_t position, void* buffer, int32_t count) {
    if (ReadArchive(position, buffer, count)) {
        return true;
    }
    LogError(u"从KAR包<%s>读取文件<%s>失败！", archive_name_, file.name.text);
    return false;
}

// Loops because the stream may return fewer bytes than asked; a result of 0 or less ends in
// failure rather than looping forever.
bool KAR3::ReadArchive(uint64_t position, void* buffer, int32_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        int32_t read = archive_->ReadAt(static_cast<int64_t>(position), bytes, count);
        if (read <= 0) {
            return false;
        }
        bytes += read;
        position += static_cast<uint32_t>(read);
        count -= read;
    }
    return true;
}

bool KAR3::CanUnpack(const Kar3File& file, const char16_t* name_for_log) {
    int64_t limit = GetDecompressLimit(file.method, file.packed_size);
    // A packed file is only unpacked when its size is within kMaxUnpackedBytes and within the
    // limit the method derives from the packed size; a negative limit means the method sets none.
    if (file.size <= kMaxUnpackedBytes && (limit < 0 || file.size <= limit)) {
        return true;
    }
    LogError(u"解压文件<%s>失败，使用的是<%s>压缩算法！", name_for_log, GetCompressAlgorithmName(file.method));
    return false;
}

bool KAR3::Unpack(const Kar3File& file, const char16_t* name_for_log, uint8_t* destination) {
    auto packed_size = static_cast<int32_t>(file.packed_size);
    // A packed size of 0 still allocates one byte.
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[packed_size > 0 ? packed_size : 1]);
    if (packed == nullptr || !ReadAt(file, file.offset, packed.get(), packed_size)) {
        return false;
    }
    String method = GetCompressAlgorithmName(file.method);
    auto size = static_cast<int32_t>(file.size);
    // The decompressed length must equal the recorded size exactly; any other result counts as a
    // failure.
    if (Decompress(method, packed.get(), packed_size, destination, size) != size) {
        LogError(u"解压文件<%s>失败，使用的是<%s>压缩算法！", name_for_log, method);
        return false;
    }
    return true;
}

bool KAR3::ReadFilePart(KarFileHandle handle, int32_t offset, int32_t size, void* buffer) {
    const Kar3File* file = FileFromHandle(handle);
    if (file == nullptr || buffer == nullptr) {
        return false;
    }
    // The whole-file request becomes an explicit range of the file's full size.
    if (offset == 0 && size == 0) {
        size = static_cast<int32_t>(file->size);
    }
    // Taken as unsigned, as the range test always was: a negative value is past any end.
    if (static_cast<uint64_t>(static_cast<uint32_t>(offset)) + static_cast<uint32_t>(size) > file->size) {
        return false;
    }
    if (file->method == 0) {
        return ReadAt(*file, static_cast<uint64_t>(file->offset) + static_cast<uint32_t>(offset), buffer, size);
    }
    // A packed file can only be read whole, because it is decompressed in one piece.
    if (offset != 0 || static_cast<uint32_t>(size) != file->size) {
        LogError(u"压缩的文件不能只读取一部分<%s>,<%d,%d>", file->name.text, offset, size);
        return false;
    }
    return CanUnpack(*file, file->name.text.GetText()) &&
           Unpack(*file, file->name.text.GetText(), static_cast<uint8_t*>(buffer));
}

std::unique_ptr<Stream> KAR3::OpenFileInFolder(KarFolderHandle folder, const char16_t* path, bool into_memory) {
    const Kar3File* file = path != nullptr ? FromHandle(folder).FindFile(path) : nullptr;
    if (file == nullptr) {
        LogInfo(u"没有查到所需的文件<%s>", path);
        return nullptr;
    }
    auto size = static_cast<int32_t>(file->size);
    if (file->method == 0 && !into_memory) {
        // A stored file that is not wanted in memory is served by a stream over its range of the
        // archive's own stream, which is why such a stream must be deleted before the archive.
        return std::make_unique<PartStream>(archive_.get(), file->offset, file->size, true);
    }
    // The memory of a packed entry is only taken when its packed bytes can give that much.
    if (file->method != 0 && !CanUnpack(*file, path)) {
        return nullptr;
    }
    auto memory = std::make_unique<MemStream>();
    if (!memory->Create(size, true)) {
        LogError(u"从KAR包<%s>读取文件<%s>失败！", archive_name_, file->name.text);
        return nullptr;
    }
    bool read = file->method == 0 ? ReadAt(*file, file->offset, memory->GetBuffer(), size)
                                  : Unpack(*file, path, static_cast<uint8_t*>(memory->GetBuffer()));
    return read ? std::move(memory) : nullptr;
}

bool KAR3::LoadFileInFolder(KarFolderHandle folder, const char16_t* path, std::unique_ptr<uint8_t[]>& buffer,
                            int32_t& size) {
    // The outputs are cleared first, so every failure leaves the buffer null and the size 0.
    buffer.reset();
    size = 0;
    const Kar3File* file = path != nullptr ? FromHandle(folder).FindFile(path) : nullptr;
    if (file == nullptr) {
        LogInfo(u"没有查到所需的文件<%s>", path);
        return false;
    }
    auto file_size = static_cast<int32_t>(file->size);
    if (file->method != 0 && !CanUnpack(*file, path)) {
        return false;
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[file_size]);
    if (bytes == nullptr) {
        LogError(u"从KAR包<%s>读取文件<%s>失败！", archive_name_, file->name.text);
        return false;
    }
    bool read = file->method == 0 ? ReadAt(*file, file->offset, bytes.get(), file_size)
                                  : Unpack(*file, path, bytes.get());
    if (!read) {
        return false;
    }
    // The outputs are set only after the whole file has been read or unpacked.
    buffer = std::move(bytes);
    size = file_size;
    return true;
}

}  // namespace qel
