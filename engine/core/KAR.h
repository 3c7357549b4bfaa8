#pragma once
// qel::KAR, a resource archive: a KAR3 archive file (KAR3.h) or a folder on disk served in an
// archive's place (KarMapping.h). OpenKAR (OpenKAR.h) opens either. Readers ask for a file by its
// path inside the archive ("\" separated) and get a stream, a whole buffer or a byte range.
//
// Threads: the archive operations take no lock. One archive serves one thread at a time; its
// loader thread reads through the same operations, so while load items are queued no other thread
// may use the archive. The thread that opened an archive deletes it.
//
// Ownership: streams and buffers handed out belong to the caller; a stream must be deleted before
// its archive (it may read the archive's own file). Folder and file handles point into the
// archive's directory and stay valid until the archive is deleted; a null folder handle means the
// root.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/Mutex.h"
#include "engine/core/String.h"
#include "engine/core/Thread.h"

namespace qel {

class Semaphore;
class Stream;

// Opaque handles into an archive's directory.
struct KarFolderEntry;
struct KarFileEntry;
using KarFolderHandle = const KarFolderEntry*;
using KarFileHandle = const KarFileEntry*;

enum class KarLoadState : int32_t {
    Waiting = 0,   // queued, not yet served
    NotFound = 2,  // the file is not in the archive
    Loading = 3,
    ReadFailed = 4,
    Done = 5,
};

class KAR : public Thread {
public:
    // One background load request. The loader thread fills it; read its state with GetState.
    class KarLoadItem {
    public:
        KarLoadItem() = default;
        // Frees the buffer unless the caller supplied it.
        ~KarLoadItem();
        KarLoadItem(const KarLoadItem&) = delete;
        KarLoadItem& operator=(const KarLoadItem&) = delete;

        KarLoadState GetState() const;
        void SetState(KarLoadState state);

        KarFolderHandle folder = nullptr;  // where to look for the file (null: root)
        String name;                       // the file's path below that folder
        KarFileHandle file = nullptr;      // looked up by the thread when null
        int32_t offset = 0;                // offset 0 and size 0 mean the whole file
        int32_t size = 0;
        bool caller_buffer = false;        // true when the caller supplied the buffer
        uint8_t* buffer = nullptr;         // allocated with new[] by the thread otherwise

    private:
        mutable Mutex lock_;
        KarLoadState state_ = KarLoadState::Waiting;
    };

    KAR();
    // Stops the loader thread and deletes every load item. Implementations stop the thread in their
    // own destructor already, before they free their directory.
    ~KAR() override;

    // Reads size bytes from offset of the file into buffer; offset 0 with size 0 reads the whole
    // file. False when the range passes the file's end, the handle or the buffer is null, or the
    // bytes cannot be read.
    virtual bool ReadFilePart(KarFileHandle file, int32_t offset, int32_t size, void* buffer) = 0;
    virtual bool FileExists(const char16_t* path) = 0;
    // The whole file in a memory stream (into_memory), or a stream that reads from the archive.
    // Null when the file is missing or cannot be read.
    virtual std::unique_ptr<Stream> OpenFile(const char16_t* path, bool into_memory) = 0;
    // The whole file in a new buffer with its size. False (buffer null, size 0) on failure.
    virtual bool LoadFile(const char16_t* path, std::unique_ptr<uint8_t[]>& buffer, int32_t& size) = 0;
    // The folder (null or empty path: the root), or null.
    virtual KarFolderHandle GetFolder(const char16_t* path) = 0;
    virtual int32_t GetFileCount(KarFolderHandle folder) = 0;
    // False for an index below 0 or at or past the count, the outputs then left alone.
    virtual bool GetFileInfo(KarFolderHandle folder, int32_t index, String& name, int32_t& size) = 0;
    // The file below the folder, or null; size (when given) receives the file's size.
    virtual KarFileHandle FindFileInFolder(KarFolderHandle folder, const char16_t* path, int32_t* size) = 0;
    virtual KarFileHandle FindFile(const char16_t* path, int32_t* size) = 0;
    virtual bool FileExistsInFolder(KarFolderHandle folder, const char16_t* path) = 0;
    virtual std::unique_ptr<Stream> OpenFileInFolder(KarFolderHandle folder, const char16_t* path,
                                                     bool into_memory) = 0;
    virtual bool LoadFileInFolder(KarFolderHandle folder, const char16_t* path,
                                  std::unique_ptr<uint8_t[]>& buffer, int32_t& size) = 0;

    // Creates the job semaphore and starts the loader thread at normal priority. False when the
    // thread cannot be started.
    bool StartLoadThread();
    // The loader thread starts with the first queued item (AddLoadItem) rather than now: an
    // archive nobody queues loads for runs no thread, and one opened before the program's start
    // (whose window system's start may fork) runs none beside it. The name (the path the archive
    // was opened by) names it in the error line when the thread cannot start then.
    void StartLoadThreadOnFirstItem(const char16_t* name);
    // Ends the loader thread and waits for it; returns at once, also while it waits for work.
    // Harmless when the thread never ran or has already ended.
    void StopLoadThread();
    // Queues a load item; the archive owns it from here on and keeps it until it is deleted. The
    // item's state tells when the thread has served it. False (item deleted) without a thread:
    // none was started (nor asked for with the first item), it cannot be started (an error line),
    // or it was stopped.
    bool AddLoadItem(std::unique_ptr<KarLoadItem> item);

protected:
    // The loader thread's body: serves queued items until StopLoadThread.
    void Execute() override;

    // How long the loader thread waits for one count at a time (0: no limit). Set before
    // StartLoadThread; a test archive waits without limit, so that only the stop can wake it.
    uint32_t job_wait_milliseconds_ = 1000;

private:
    void ServeLoadItem(KarLoadItem& item);

    std::unique_ptr<Semaphore> semaphore_;
    bool start_on_first_item_ = false;
    String name_;  // given with StartLoadThreadOnFirstItem
    std::atomic<bool> stop_loading_{false};
    std::deque<std::unique_ptr<KarLoadItem>> pending_;  // guarded by this archive's own lock
    std::vector<std::unique_ptr<KarLoadItem>> finished_;
};

// Opens an archive: a mapped folder for a null or empty path or one that names a folder, else the
// KAR3 archive file at the path; its loader thread starts with its first queued load. Null, with an error line, when the
// file cannot be opened, is no KAR3 archive, or its directory is damaged. The caller deletes the
// archive on the thread that opened it.
std::unique_ptr<KAR> OpenKAR(const char16_t* path);

}  // namespace qel
