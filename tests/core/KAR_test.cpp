// The archive base: its loader thread, over a small archive of fixed entries.
#include "engine/core/KAR.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Stream.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

// Serves a few named entries; every other operation finds nothing.
class FixedArchive : public KAR {
public:
    FixedArchive() {
        // Only the stop wakes the waiting thread: deleting hangs if it does not.
        job_wait_milliseconds_ = 0;
        // Bytes of "one" are i cast to uint8_t, so they wrap: byte 299 holds 43. The entry
        // "broken" is found by name, but every read of it fails.
        entries_[u"one"] = std::vector<uint8_t>(300);
        for (size_t i = 0; i < 300; ++i) entries_[u"one"][i] = static_cast<uint8_t>(i);
        entries_[u"broken"] = std::vector<uint8_t>(8);
    }
    // Stopped here, while the object is still a FixedArchive, so the thread never calls overrides
    // of a partly destroyed object.
    ~FixedArchive() override { StopLoadThread(); }

    // The handle is the address of a map element, cast back. Offset 0 with size 0 means the whole
    // entry. The sum is taken in size_t, so 295 + 10 = 305 > 300 fails.
    bool ReadFilePart(KarFileHandle file, int32_t offset, int32_t size, void* buffer) override {
        auto* entry = reinterpret_cast<const std::pair<const std::u16string, std::vector<uint8_t>>*>(file);
        if (entry == nullptr || buffer == nullptr || entry->first == u"broken") return false;
        if (offset == 0 && size == 0) size = static_cast<int32_t>(entry->second.size());
        if (offset < 0 || size < 0 || static_cast<size_t>(offset) + size > entry->second.size()) return false;
        std::memcpy(buffer, entry->second.data() + offset, size);
        return true;
    }
    // std::map elements keep their addresses, so a handle stays valid while entries_ is unchanged;
    // a miss writes size 0.
    KarFileHandle FindFileInFolder(KarFolderHandle, const char16_t* path, int32_t* size) override {
        auto it = path != nullptr ? entries_.find(path) : entries_.end();
        if (size != nullptr) *size = it != entries_.end() ? static_cast<int32_t>(it->second.size()) : 0;
        return it != entries_.end() ? reinterpret_cast<KarFileHandle>(&*it) : nullptr;
    }
    bool FileExists(const char16_t*) override { return false; }
    std::unique_ptr<Stream> OpenFile(const char16_t*, bool) override { return nullptr; }
    bool LoadFile(const char16_t*, std::unique_ptr<uint8_t[]>&, int32_t&) override { return false; }
    KarFolderHandle GetFolder(const char16_t*) override { return nullptr; }
    int32_t GetFileCount(KarFolderHandle) override { return 0; }
    bool GetFileInfo(KarFolderHandle, int32_t, String&, int32_t&) override { return false; }
    // A null folder is passed because FindFileInFolder ignores the folder.
    KarFileHandle FindFile(const char16_t* path, int32_t* size) override { return FindFileInFolder(nullptr, path, size); }
    bool FileExistsInFolder(KarFolderHandle, const char16_t*) override { return false; }
    std::unique_ptr<Stream> OpenFileInFolder(KarFolderHandle, const char16_t*, bool) override { return nullptr; }
    bool LoadFileInFolder(KarFolderHandle, const char16_t*, std::unique_ptr<uint8_t[]>&, int32_t&) override {
        return false;
    }

private:
    std::map<std::u16string, std::vector<uint8_t>> entries_;
};

// Offset and size default to 0, which a served item reads as the whole file.
std::unique_ptr<KAR::KarLoadItem> Item(const char16_t* name, int32_t offset = 0, int32_t size = 0) {
    auto item = std::make_unique<KAR::KarLoadItem>();
    item->name = name;
    item->offset = offset;
    item->size = size;
    return item;
}

TEST(KarLoadThread, ServesQueuedItemsInOrder) {
    FixedArchive archive;
    ASSERT_TRUE(archive.StartLoadThread());
    // Filled with 9s so the copy is visible: bytes 10 to 13 of "one" land here, making own[0]
    // equal 10.
    uint8_t own[4] = {9, 9, 9, 9};
    auto caller = Item(u"one", 10, 4);
    caller->caller_buffer = true;
    caller->buffer = own;
    std::vector<std::unique_ptr<KAR::KarLoadItem>> items;
    items.push_back(Item(u"one"));
    items.push_back(Item(u"one", 290, 10));
    items.push_back(Item(u"two"));
    items.push_back(Item(u"broken"));
    items.push_back(Item(u"one", 295, 10));
    items.push_back(std::move(caller));
    std::vector<KAR::KarLoadItem*> watched;
    for (auto& item : items) {
        watched.push_back(item.get());
        ASSERT_TRUE(archive.AddLoadItem(std::move(item)));
    }
    // Served in order: once the last is done, every one is.
    for (KarLoadState last = watched.back()->GetState(); last == KarLoadState::Waiting || last == KarLoadState::Loading;
         last = watched.back()->GetState()) {
        // Polls every millisecond until the last item leaves Waiting and Loading.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(watched[0]->GetState(), KarLoadState::Done);
    // Asked for size 0, the item gets the whole file with size set to 300; byte 299 is 43.
    EXPECT_EQ(watched[0]->size, 300) << "the whole file's size is filled in";
    EXPECT_EQ(watched[0]->buffer[299], 299 % 256);
    ASSERT_EQ(watched[1]->GetState(), KarLoadState::Done);
    // Offset 290 gives a first byte of 290 % 256 = 34.
    EXPECT_EQ(watched[1]->buffer[0], 290 % 256);
    // The name "two" is absent; "broken" is found but fails to read and keeps a null buffer; 295 +
    // 10 runs past 300.
    EXPECT_EQ(watched[2]->GetState(), KarLoadState::NotFound);
    EXPECT_EQ(watched[3]->GetState(), KarLoadState::ReadFailed);
    EXPECT_EQ(watched[3]->buffer, nullptr);
    EXPECT_EQ(watched[4]->GetState(), KarLoadState::ReadFailed) << "past the end";
    EXPECT_EQ(watched[5]->GetState(), KarLoadState::Done);
    EXPECT_EQ(watched[5]->buffer, own);
    EXPECT_EQ(own[0], 10);
}

TEST(KarLoadThread, StopsAtOnce) {
    for (int round = 0; round < 5; ++round) {
        auto archive = std::make_unique<FixedArchive>();
        ASSERT_TRUE(archive->StartLoadThread());
        // Delays of 0 to 12 ms let the reset meet the thread at different points after it starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
        // The thread waits without limit: the reset returns only if the stop wakes it.
        archive.reset();
    }
    FixedArchive never_started;
    // Without StartLoadThread, AddLoadItem returns false.
    EXPECT_FALSE(never_started.AddLoadItem(Item(u"one"))) << "no thread to serve it";
}

// An archive whose loader thread the host cannot start: the first queued load fails, and the
// error line names the archive.
TEST(KarLoadThread, AThreadThatCannotStartIsNamedByItsArchive) {
    class NoThreadArchive : public FixedArchive {
    public:
        // Start fails, so the deferred start cannot launch the thread.
        bool Start(ThreadPriority) override { return false; }
    };
    test::LogRecorder log;
    NoThreadArchive archive;
    // Only records the name; the start is attempted at the first AddLoadItem, which fails and logs
    // exactly one error naming Voice.KAR.
    archive.StartLoadThreadOnFirstItem(u"Voice.KAR");
    EXPECT_FALSE(archive.AddLoadItem(Item(u"one")));
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>{u"KAR包<Voice.KAR>的加载线程无法启动"});
}

}  // namespace
}  // namespace qel
