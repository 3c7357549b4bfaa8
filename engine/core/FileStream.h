#pragma once
// qel::FileStream: a stream over a file of the host.
//
// Open modes: 1 read and write, create or truncate; 2 read, the file must exist; 4 write, open or
// create; 6 read and write, open or create. The host does not lock files against other openers.
// The stream keeps its own position: every transfer reads or writes at a given offset, so the
// file's position in the host is never shared, and ReadAt may be called from several threads at
// once (windows of one archive file are read by the movie thread and the main thread).
// Read and Write give -1 when closed or for a count <= 0; Size cannot be set.
#include <cstdint>

#include "engine/core/Stream.h"
#include "engine/core/String.h"

namespace qel {

namespace platform {
struct FileHandle;
}

constexpr int kFileOpenCreate = 1;
constexpr int kFileOpenRead = 2;
constexpr int kFileOpenWrite = 4;
constexpr int kFileOpenReadWrite = 6;

class FileStream : public Stream {
public:
    FileStream() = default;
    FileStream(const char16_t* path, int mode);
    ~FileStream() override;

    // Closes, then opens path with mode; false, with a log line, for an unknown mode or when the
    // file cannot be opened (the stream stays closed).
    bool Open(const char16_t* path, int mode);
    // Open with mode 1.
    bool Create(const char16_t* path);
    void Close();
    bool IsOpen() const { return file != nullptr; }
    // Hands what was written to the disk; false when closed or on failure.
    bool Flush();
    const String& GetFileName() const { return file_name; }

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int32_t ReadAt(int64_t offset, void* buffer, int32_t count) override;
    // Begin, Current and End; any other origin, a closed stream or a negative result gives -1
    // and the position stays.
    int64_t Seek(int64_t offset, SeekOrigin origin) override;

    int64_t GetPosition() const override;
    void SetPosition(int64_t position) override;
    int64_t GetSize() const override;
    // The file never changes its size through the stream's size.
    void SetSize(int64_t) override {}

private:
    platform::FileHandle* file = nullptr;
    String file_name;
    int64_t position = 0;
};

}  // namespace qel
