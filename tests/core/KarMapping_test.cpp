/*
 * Tests KarMapping, which serves a host folder through the archive interface. SetUp creates
 * Script/main00 (11 bytes), Ten.bin (10 bytes) and an empty folder named Empty, then maps the
 * folder. Calls that take a path match names in any case, while FileExistsInFolder needs the
 * lower-case name. A folder's listing is taken once and reused, so files added later are missed by
 * the handle-based calls but not by the path-based ones. Paths that climb out of the folder, or
 * absolute paths, are refused with a log line; a missing folder leaves the root empty.
 */
#include "engine/core/KarMapping.h"

#include <gtest/gtest.h>

#include "core/ArchiveFixtures.h"
#include "engine/core/Stream.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

using test::TextBytes;
using test::Pattern;

class KarMappingTest : public ::testing::Test {
protected:
    // The files are written before the mapping is made, because the root listing is taken once and
    // then kept.
    void SetUp() override {
        test::WriteHostFile(folder.Path() / "Script" / "main00", TextBytes("main script"));
        test::WriteHostFile(folder.Path() / "Ten.bin", Pattern(10));
        std::filesystem::create_directories(folder.Path() / "Empty");
        mapping = std::make_unique<KarMapping>(folder.Wide().c_str());
    }


    test::TempFolder folder;
    test::LogRecorder log;
    std::unique_ptr<KarMapping> mapping;
};

TEST_F(KarMappingTest, NamesOnDiskMatchWhateverTheirCase) {
    for (bool into_memory : {false, true}) {
        auto stream = mapping->OpenFile(u"SCRIPT\\MAIN00", into_memory);
        ASSERT_NE(stream, nullptr) << into_memory;
        EXPECT_EQ(test::ReadStream(*stream), TextBytes("main script"));
    }
    int32_t size = 0;
    // Unlike the KAR3 reader, FindFile here accepts the mixed-case name.
    KarFileHandle file = mapping->FindFile(u"Script\\MAIN00", &size);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(size, 11);
    uint8_t bytes[11];
    // Offset 0 with size 0 reads the whole 11 bytes.
    ASSERT_TRUE(mapping->ReadFilePart(file, 0, 0, bytes));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 11), TextBytes("main script"));

    KarFolderHandle script = mapping->GetFolder(u"Script");
    ASSERT_NE(script, nullptr);
    // Within a folder, FileExistsInFolder finds only the lower-case name, yet LoadFileInFolder
    // below accepts MAIN00.
    EXPECT_FALSE(mapping->FileExistsInFolder(script, u"MAIN00"));
    EXPECT_TRUE(mapping->FileExistsInFolder(script, u"main00"));
    // Any case and a leading separator resolve to the same handle.
    EXPECT_EQ(mapping->GetFolder(u"script"), script);
    EXPECT_EQ(mapping->GetFolder(u"\\Script"), script);
    EXPECT_EQ(mapping->GetFolder(u"ScRiPt"), script);

    std::unique_ptr<uint8_t[]> buffer;
    ASSERT_TRUE(mapping->LoadFileInFolder(script, u"MAIN00", buffer, size));
    EXPECT_EQ(std::vector<uint8_t>(buffer.get(), buffer.get() + size), TextBytes("main script"));
}

TEST_F(KarMappingTest, ListingCountsFoldersAndIsTakenOnce) {
    // The root lists three entries: two folders and Ten.bin.
    EXPECT_EQ(mapping->GetFileCount(nullptr), 3);
    bool saw_folder = false;
    for (int32_t i = 0; i < mapping->GetFileCount(nullptr); ++i) {
        String name;
        int32_t size = -1;
        ASSERT_TRUE(mapping->GetFileInfo(nullptr, i, name, size));
        // Folders are listed with size 0, and every name comes back lower-cased.
        if (name == u"empty" || name == u"script") {
            EXPECT_EQ(size, 0);
            saw_folder = true;
        } else {
            EXPECT_TRUE(name == u"ten.bin");
            EXPECT_EQ(size, 10);
        }
    }
    EXPECT_TRUE(saw_folder);
    String name(u"kept");
    int32_t size = 5;
    // Index 3 and index -1 fall outside the three entries and leave name and size as they were.
    EXPECT_FALSE(mapping->GetFileInfo(nullptr, 3, name, size));
    EXPECT_FALSE(mapping->GetFileInfo(nullptr, -1, name, size));
    EXPECT_TRUE(name == u"kept");
    EXPECT_EQ(size, 5);

    test::WriteHostFile(folder.Path() / "Late.txt", TextBytes("late"));
    // FileExists and OpenFile look on disk and find the new file; FindFile goes through the root
    // listing already taken and misses it.
    EXPECT_TRUE(mapping->FileExists(u"late.txt"));
    EXPECT_NE(mapping->OpenFile(u"Late.txt", false), nullptr);
    EXPECT_EQ(mapping->FindFile(u"Late.txt", nullptr), nullptr) << "the root's listing was taken before";
    // A folder that does not exist on disk counts zero files.
    EXPECT_EQ(mapping->GetFileCount(mapping->GetFolder(u"Missing")), 0);
}

TEST_F(KarMappingTest, ReadFilePartChecksTheRangeFirst) {
    KarFileHandle file = mapping->FindFile(u"ten.bin", nullptr);
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> data = Pattern(10);
    uint8_t buffer[10] = {};
    ASSERT_TRUE(mapping->ReadFilePart(file, 4, 6, buffer));
    EXPECT_TRUE(std::equal(buffer, buffer + 6, data.begin() + 4));
    std::filesystem::remove(folder.Path() / "Ten.bin");
    // 4 + 7 = 11 exceeds the 10 bytes known for the file.
    EXPECT_FALSE(mapping->ReadFilePart(file, 4, 7, buffer));
    EXPECT_FALSE(mapping->ReadFilePart(file, 0, 0, buffer)) << "the file is gone";
}

TEST_F(KarMappingTest, FailuresAreNotReportedAsSuccess) {
    std::unique_ptr<uint8_t[]> buffer;
    int32_t size = -1;
    // Empty exists but is a folder, so loading and opening both fail, with buffer reset to null
    // and size to 0.
    EXPECT_TRUE(mapping->FileExists(u"Empty"));
    EXPECT_FALSE(mapping->LoadFile(u"Empty", buffer, size)) << "a folder loads as no file";
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(mapping->OpenFile(u"Empty", true), nullptr);
    EXPECT_EQ(mapping->OpenFile(u"Empty", false), nullptr);
    EXPECT_FALSE(mapping->LoadFile(u"nothing", buffer, size));
    EXPECT_EQ(mapping->OpenFile(u"nothing", true), nullptr);
}

TEST_F(KarMappingTest, PathsThatLeaveTheFolderAreRefused) {
    // A real file next to the temporary folder, so a lookup that escaped would find something.
    test::WriteHostFile(folder.Path().parent_path() / "kestrin-outside.txt", TextBytes("outside"));
    std::u16string absolute = folder.Wide("Ten.bin");
    // The paths climb with either separator, are a bare "..", or are absolute as a host path or a
    // drive path. Every entry point refuses them and logs the path as given.
    for (const std::u16string& path : {std::u16string(u"..\\kestrin-outside.txt"), std::u16string(u"Script\\..\\..\\kestrin-outside.txt"),
                                       std::u16string(u"Script/../../kestrin-outside.txt"), std::u16string(u".."), absolute,
                                       std::u16string(u"C:\\Ten.bin")}) {
        log.Clear();
        std::unique_ptr<uint8_t[]> buffer;
        int32_t size = 0;
        EXPECT_FALSE(mapping->FileExists(path.c_str()));
        EXPECT_EQ(mapping->OpenFile(path.c_str(), true), nullptr);
        EXPECT_FALSE(mapping->LoadFile(path.c_str(), buffer, size));
        EXPECT_EQ(mapping->GetFolder(path.c_str()), nullptr);
        EXPECT_EQ(mapping->FindFile(path.c_str(), nullptr), nullptr);
        EXPECT_EQ(mapping->OpenFileInFolder(mapping->GetFolder(u"Script"), path.c_str(), false), nullptr);
        EXPECT_TRUE(log.Has(u"拒绝访问映射目录之外的路径<" + path + u">"));
    }
    // Removed by hand because it lies outside the temporary folder.
    std::filesystem::remove(folder.Path().parent_path() / "kestrin-outside.txt");
}

TEST(KarMappingRoot, MissingFolderIsLoggedAndLeavesTheRootEmpty) {
    test::LogRecorder log;
    test::TempFolder folder;
    std::u16string missing = folder.Wide("no-such-folder");
    KarMapping mapping(missing.c_str());
    EXPECT_TRUE(mapping.GetRootFolder().IsEmpty());
    // Exactly one error line, naming the missing path.
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>{u"初始化KAR所映射的子目录<" + missing + u">并不存在，请查证！"});
}

TEST(KarMappingRoot, EmptyRootIsTheCurrentFolder) {
    test::TempFolder folder;
    test::WriteHostFile(folder.Path() / "Here" / "file.txt", TextBytes("here"));
    auto previous = std::filesystem::current_path();
    // The empty root maps the current directory, so the test switches into the temporary folder
    // and switches back once the mapping is gone.
    std::filesystem::current_path(folder.Path());
    {
        KarMapping mapping(u"");
        EXPECT_TRUE(mapping.FileExists(u"Here\\FILE.TXT"));
        EXPECT_TRUE(mapping.FileExists(u"\\Here\\file.txt")) << "a leading separator stays below the folder";
        int32_t size = 0;
        EXPECT_NE(mapping.FindFile(u"here\\file.txt", &size), nullptr);
        EXPECT_EQ(size, 4);
    }
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace qel
