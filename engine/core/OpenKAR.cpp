#include <cstring>

#include "engine/platform/Files.h"
#include "engine/core/FileStream.h"
#include "engine/core/KAR.h"
#include "engine/core/KAR3.h"
#include "engine/core/KarMapping.h"
#include "engine/core/LogFrontEnds.h"

namespace qel {

namespace {

constexpr uint8_t kKar3Signature[6] = {'K', 'A', 'R', '-', '3', 0x1A};

bool IsFolder(const char16_t* path) {
    platform::FileStatus status;
    return platform::GetFileStatus(path, &status) && status.is_folder;
}

std::unique_ptr<KAR> OpenArchiveFile(const char16_t* path) {
    auto stream = std::make_unique<FileStream>();
    if (!stream->Open(path, kFileOpenRead)) {
        LogError(u"打开KAR-3包裹文件<%s>失败！", path);
        return nullptr;
    }
    // The last two header bytes are free.
    uint8_t header[8];
    if (stream->Read(header, 8) != 8 || std::memcmp(header, kKar3Signature, sizeof(kKar3Signature)) != 0) {
        LogError(u"无法支持或已损坏的KAR文件<%s>", path);
        return nullptr;
    }
    auto archive = std::make_unique<KAR3>(std::move(stream));
    if (!archive->ReadDirectory(path)) {
        return nullptr;
    }
    LogInfo(u"打开KAR包<%s>完成！", path);
    return archive;
}

}  // namespace

std::unique_ptr<KAR> OpenKAR(const char16_t* path) {
    std::unique_ptr<KAR> archive;
    if (path == nullptr || path[0] == 0 || IsFolder(path)) {
        archive = std::make_unique<KarMapping>(path);
    } else {
        archive = OpenArchiveFile(path);
    }
    // The game opens its archives before its window system starts, which may fork: a thread
    // started now would run beside that fork.
    if (archive != nullptr) archive->StartLoadThreadOnFirstItem(path);
    return archive;
}

}  // namespace qel
