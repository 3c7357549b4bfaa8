/*
 * Tests OpenKAR, which picks a reader from its path. An empty or null path and a folder give a
 * KarMapping over a folder. A file gives a KAR3 only when its header checks out, and any failure
 * returns null with one logged error. A LogRecorder made per case captures the exact lines. The
 * last tests count the process's threads to show that the loader thread appears only with the
 * first queued load and is gone once the archive is destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/ArchiveFixtures.h"
#include "engine/core/KAR3.h"
#include "engine/core/KarMapping.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

using test::TextBytes;

TEST(OpenKAR, ChoosesAMappedFolderForEmptyPathsAndFolders) {
    test::LogRecorder log;
    test::TempFolder folder;
    auto empty = OpenKAR(u"");
    ASSERT_NE(dynamic_cast<KarMapping*>(empty.get()), nullptr);
    // An empty path maps with an empty root folder.
    EXPECT_TRUE(static_cast<KarMapping*>(empty.get())->GetRootFolder().IsEmpty());
    EXPECT_NE(dynamic_cast<KarMapping*>(OpenKAR(nullptr).get()), nullptr);

    auto mapped = OpenKAR(folder.Wide().c_str());
    auto* mapping = dynamic_cast<KarMapping*>(mapped.get());
    ASSERT_NE(mapping, nullptr);
    EXPECT_TRUE(mapping->GetRootFolder() == folder.Wide().c_str());
    EXPECT_TRUE(log.Errors().empty());
}

TEST(OpenKAR, MissingFileIsLogged) {
    test::LogRecorder log;
    test::TempFolder folder;
    std::u16string missing = folder.Wide("missing.kar");
    EXPECT_EQ(OpenKAR(missing.c_str()), nullptr);
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>{u"打开KAR-3包裹文件<" + missing + u">失败！"});
}

TEST(OpenKAR, HeaderDecidesWhatOpens) {
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddFile(u"file", TextBytes("content")));
    std::vector<uint8_t> good = test::BuildArchive(writer);
    struct Case { const char* what; std::vector<uint8_t> bytes; bool opens; };
    // In the header, bytes 0 to 4 hold the letters, byte 5 holds the 0x1A marker, and bytes 6 and
    // 7 are not checked, as the cases below show by editing one byte each.
    std::vector<Case> cases = {{"written header", good, true}};
    auto any_free_bytes = good;
    any_free_bytes[6] = 0xAB;
    any_free_bytes[7] = 0xCD;
    cases.push_back({"any two free bytes", any_free_bytes, true});
    auto other_letters = good;
    other_letters[4] = '4';
    cases.push_back({"KAR-4", other_letters, false});
    auto no_marker = good;
    no_marker[5] = 0x1B;
    cases.push_back({"no 0x1A", no_marker, false});
    // Too short for a full header, like the empty file.
    cases.push_back({"five bytes", TextBytes("KAR-3"), false});
    cases.push_back({"empty file", {}, false});

    test::TempFolder folder;
    std::u16string path = folder.Wide("case.kar");
    for (const Case& c : cases) {
        test::LogRecorder log;
        // Every case overwrites the same file, so the path in the expected log lines stays the
        // same.
        test::WriteHostFile(folder.Path() / "case.kar", c.bytes);
        auto kar = OpenKAR(path.c_str());
        EXPECT_EQ(kar != nullptr, c.opens) << c.what;
        if (c.opens) {
            EXPECT_NE(dynamic_cast<KAR3*>(kar.get()), nullptr);
            // The entry is found under an upper-case name though it was written as "file", so the
            // lookup does not depend on case.
            EXPECT_TRUE(kar->FileExists(u"FILE")) << c.what;
            EXPECT_EQ(log.Infos(), std::vector<std::u16string>{u"打开KAR包<" + path + u">完成！"});
        } else {
            EXPECT_EQ(log.Errors(), std::vector<std::u16string>{u"无法支持或已损坏的KAR文件<" + path + u">"}) << c.what;
        }
    }
}

TEST(OpenKAR, DeletingAMappedFolderRightAfterOpeningIsImmediate) {
    test::TempFolder folder;
    auto kar = OpenKAR(folder.Wide().c_str());
    ASSERT_NE(kar, nullptr);
    // Its loader thread is stopped, not waited out (KarLoadThread.StopsAtOnce shows the wake).
    kar.reset();
}

// The threads of this process.
std::size_t CountThreads() {
    std::size_t count = 0;
    // Each entry under /proc/self/task is one thread, so this count works on Linux only.
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// The game opens its archives before its window system starts (a start that may fork): an
// archive runs no thread until a load is queued on it.
TEST(OpenKAR, StartsTheLoaderThreadWithTheFirstQueuedLoad) {
    test::TempFolder folder;
    test::WriteHostFile(folder.Path() / "file", TextBytes("content"));
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddFile(u"file", TextBytes("content")));
    test::WriteHostFile(folder.Path() / "case.kar", test::BuildArchive(writer));
    const std::u16string paths[] = {folder.Wide(), folder.Wide("case.kar")};
    for (const std::u16string& path : paths) {
        const std::size_t before = CountThreads();
        auto kar = OpenKAR(path.c_str());
        ASSERT_NE(kar, nullptr);
        EXPECT_EQ(CountThreads(), before) << "opened, nothing queued";
        // Only this item is watched. The second one, queued without a name, just checks that no
        // further thread starts.
        auto item = std::make_unique<KAR::KarLoadItem>();
        item->name = u"file";
        KAR::KarLoadItem* watched = item.get();
        ASSERT_TRUE(kar->AddLoadItem(std::move(item)));
        EXPECT_EQ(CountThreads(), before + 1) << "the first load starts the thread";
        ASSERT_TRUE(kar->AddLoadItem(std::make_unique<KAR::KarLoadItem>()));
        EXPECT_EQ(CountThreads(), before + 1) << "one thread serves every load";
        // Polls until the loader moves the item past Waiting and Loading.
        for (KarLoadState state = watched->GetState(); state == KarLoadState::Waiting || state == KarLoadState::Loading;
             state = watched->GetState()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(watched->GetState(), KarLoadState::Done);
        ASSERT_EQ(watched->size, 7);
        EXPECT_EQ(std::memcmp(watched->buffer, "content", 7), 0);
        // Destroying the archive must end its thread for the count to fall back to its first
        // value.
        kar.reset();
        EXPECT_EQ(CountThreads(), before);
    }
}

}  // namespace
}  // namespace qel
