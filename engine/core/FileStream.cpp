/*
 * Wraps a host file handle as a Stream. Open maps the four open modes to a platform access and
 * creation pair, and a failed open leaves the stream closed. Every transfer passes an explicit
 * offset to the platform: Read and Write use and advance the stream's own position, while ReadAt
 * uses the caller's offset and leaves the position alone. Seek, SetPosition and Close change only
 * that position field, never the host's file pointer. Every operation checks for a null handle
 * first and reports -1 or false when the stream is closed.
 */
#include "engine/core/FileStream.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/platform/Files.h"

namespace qel {

FileStream::FileStream(const char16_t* path, int mode) { Open(path, mode); }

FileStream::~FileStream() { Close(); }

bool FileStream::Open(const char16_t* path, int mode) {
    // Closing first means a reopen never keeps the old handle, and a failed open leaves the stream
    // closed with an empty name.
    Close();
    platform::FileAccess access;
    platform::FileCreation creation;
    // Only 1, 2, 4 and 6 are known; combinations such as 3 or 5 fall to the default and are
    // logged.
    switch (mode) {
        case kFileOpenCreate:
            access = platform::FileAccess::ReadWrite;
            creation = platform::FileCreation::CreateOrTruncate;
            break;
        case kFileOpenRead:
            access = platform::FileAccess::Read;
            creation = platform::FileCreation::MustExist;
            break;
        case kFileOpenWrite:
            access = platform::FileAccess::Write;
            creation = platform::FileCreation::OpenOrCreate;
            break;
        case kFileOpenReadWrite:
            access = platform::FileAccess::ReadWrite;
            creation = platform::FileCreation::OpenOrCreate;
            break;
        default:
            LogError(u"打开文件<%s>使用了未知的打开方式:%d", path, mode);
            return false;
    }
    int error = 0;
    std::u16string_view name = path != nullptr ? std::u16string_view(path) : std::u16string_view();
    // A null or empty path never reaches OpenFile and fails with error code 0.
    file = name.empty() ? nullptr : platform::OpenFile(name, access, creation, &error);
    if (file == nullptr) {
        LogInfo(u"打开文件<%d><%s>失败！Windows错误代码:%u", mode, path, static_cast<unsigned>(error));
        return false;
    }
    file_name = path;
    // A fresh open starts at offset 0, even for modes that keep existing content.
    position = 0;
    return true;
}

bool FileStream::Create(const char16_t* path) { return Open(path, kFileOpenCreate); }

void FileStream::Close() {
    if (file != nullptr) platform::CloseFile(file);
    file = nullptr;
    file_name.Clear();
    position = 0;
}

bool FileStream::Flush() { return file != nullptr && platform::FlushFile(file); }

int32_t FileStream::Read(void* buffer, int32_t count) {
    // A count of 0 is -1 here, unlike ReadAt, where it is 0.
    if (file == nullptr || count <= 0) return -1;
    int64_t got = platform::ReadFileAt(file, position, buffer, count);
    if (got < 0) return -1;
    // The position advances only by what was actually transferred.
    position += got;
    return static_cast<int32_t>(got);
}

int32_t FileStream::ReadAt(int64_t offset, void* buffer, int32_t count) {
    // ReadAt never touches position, so callers reading at their own offsets do not disturb each
    // other's position.
    if (file == nullptr || count < 0 || offset < 0) return -1;
    if (count == 0) return 0;
    return static_cast<int32_t>(platform::ReadFileAt(file, offset, buffer, count));
}

int32_t FileStream::Write(const void* buffer, int32_t count) {
    if (file == nullptr || count <= 0) return -1;
    // Writes go at the stream position, which Seek or SetPosition may have placed past the current
    // size.
    int64_t put = platform::WriteFileAt(file, position, buffer, count);
    if (put < 0) return -1;
    position += put;
    return static_cast<int32_t>(put);
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
    if (file == nullptr) return -1;
    int64_t base;
    switch (origin) {
        case SeekOrigin::Begin: base = 0; break;
        case SeekOrigin::Current: base = position; break;
        case SeekOrigin::End:
            // With End, a file of size 100 and offset -10 give 90.
            base = platform::GetOpenFileSize(file);
            if (base < 0) return -1;
            break;
        default: return -1;
    }
    // A position before the start is refused, as the host refuses it.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset)) return -1;
    position = base + offset;
    return position;
}

int64_t FileStream::GetPosition() const { return file != nullptr ? position : -1; }

void FileStream::SetPosition(int64_t new_position) {
    // Negative positions and closed streams are ignored without a report.
    if (file != nullptr && new_position >= 0) position = new_position;
}

// The size is asked of the host on each call, so it reflects writes made through the handle.
int64_t FileStream::GetSize() const { return file != nullptr ? platform::GetOpenFileSize(file) : -1; }

}  // namespace qel
