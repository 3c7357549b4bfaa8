/*
 * Tests the file helpers through engine-style paths with backslash separators inside a temporary
 * folder. The helpers cover joining, existence checks, loading into memory, folder creation,
 * enumeration through a callback, wildcard matching, renaming and removing. Failure cases check
 * both the returned value and the exact error lines captured by a log recorder.
 */
#include "engine/core/FileHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Utf8.h"
#include "support/LogRecorder.h"
#include "support/TempFolder.h"

using namespace qel;

namespace {

// Copies each reported entry's fields, so the results can be checked after the enumeration has
// finished.
struct Found {
    std::u16string name;
    std::u16string path;
    std::uint64_t size;
    std::uint8_t flags;
};

// The enumeration's user data is the vector of results, which this callback appends to.
void Collect(void* user_data, const FileInfo* info) {
    static_cast<std::vector<Found>*>(user_data)->push_back({info->name, info->path, info->size, info->flags});
}

std::vector<std::u16string> Names(const std::vector<Found>& found) {
    std::vector<std::u16string> names;
    for (const auto& f : found) names.push_back(f.name);
    return names;
}

}  // namespace

// A folder that already ends in a separator does not get a second one, and an empty or null folder
// gives the name alone. The caller owns the returned array and frees it with delete[].
TEST(FileHelpers, JoinPath) {
    struct Case { const char16_t* folder; const char16_t* name; const char16_t* joined; } cases[] = {
        {u"C:\\Game\\", u"Data.KAR", u"C:\\Game\\Data.KAR"},
        {u"C:\\Game", u"Data.KAR", u"C:\\Game\\Data.KAR"},
        {u"", u"Data.KAR", u"Data.KAR"},
        {nullptr, u"Data.KAR", u"Data.KAR"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<char16_t[]> joined(JoinPath(c.folder, c.name));
        EXPECT_EQ(std::u16string(joined.get()), c.joined);
    }
    // "C:\A\BCDE" needs 9 units plus the terminator, so room of 9 fails and leaves the destination
    // unchanged, while room of 10 succeeds.
    char16_t destination[10] = u"untouched";
    EXPECT_FALSE(JoinPathTo(destination, 9, u"C:\\A", u"BCDE"));
    EXPECT_EQ(std::u16string(destination), u"untouched");
    EXPECT_TRUE(JoinPathTo(destination, 10, u"C:\\A", u"BCDE"));
    EXPECT_EQ(std::u16string(destination), u"C:\\A\\BCDE");
}

TEST(FileHelpers, ExistenceAndLoading) {
    kestrin_test::TempFolder temp;
    temp.WriteFile("Data.bin", "abc");
    // The lookup ignores case: "data.BIN" finds the file written as "Data.bin".
    EXPECT_TRUE(IsFileExist((temp.EnginePath() + u"\\data.BIN").c_str()));
    EXPECT_FALSE(IsFolder((temp.EnginePath() + u"\\data.BIN").c_str()));
    EXPECT_TRUE(IsFolder(temp.EnginePath().c_str()));
    EXPECT_FALSE(IsFileExist((temp.EnginePath() + u"\\none").c_str()));
    EXPECT_FALSE(IsFileExist(nullptr));

    std::uint8_t* data = nullptr;
    // Returns the byte count and hands over a new[] buffer, which the caller deletes.
    ASSERT_EQ(LoadFileToMemory((temp.EnginePath() + u"\\Data.bin").c_str(), &data), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 3), "abc");
    delete[] data;

    test::LogRecorder log;
    std::u16string missing = temp.EnginePath() + u"\\none";
    // A missing file returns 0, sets the pointer to null and logs one error naming the path.
    EXPECT_EQ(LoadFileToMemory(missing.c_str(), &data), 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>{u"加载文件<" + missing + u">到缓冲区失败!"});
}

TEST(FileHelpers, MakePathCreatesEveryMissingFolder) {
    kestrin_test::TempFolder temp;
    // Absolute paths begin with the separator: every folder below the root is made.
    EXPECT_TRUE(MakePath((temp.EnginePath() + u"\\a\\b\\c").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "a/b/c"));
    // Existing folders are matched without regard to case, so "A" reuses "a" and only "d" is
    // created.
    EXPECT_TRUE(MakePath((temp.EnginePath() + u"\\A\\b\\d\\").c_str()));  // existing parts in another case
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "a/b/d"));
    EXPECT_TRUE(MakePath(u"\\"));
    EXPECT_TRUE(MakePath(u"C:\\"));

    test::LogRecorder log;
    temp.WriteFile("file", "x");
    std::u16string blocked = temp.EnginePath() + u"\\file\\sub";
    // The file named "file" blocks the way, so the error names the first folder that cannot be
    // made, "file\sub", not the full path that was asked for.
    EXPECT_FALSE(MakePath((blocked + u"\\more").c_str()));
    EXPECT_EQ(log.Errors(), std::vector<std::u16string>{u"创建目录<" + blocked + u">失败！"});

    log.Clear();
    // A path whose last part alone fills kMakePathUnits fails with exactly one error line.
    std::u16string long_path = temp.EnginePath() + u"\\" + std::u16string(kMakePathUnits, u'x');
    EXPECT_FALSE(MakePath(long_path.c_str()));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(FileHelpers, EnumFileReportsEntriesButNotDotFolders) {
    kestrin_test::TempFolder temp;
    temp.WriteFile("b.txt", "12");
    temp.WriteFile("a.dat", "");
    temp.WriteFile("Sub/inner.txt", "x");
    std::vector<Found> found;
    // The search is not recursive: folders count as entries, but inner.txt is not reported.
    ASSERT_EQ(EnumFile(temp.EnginePath().c_str(), u"*.*", &found, Collect), 3);
    EXPECT_EQ(Names(found), (std::vector<std::u16string>{u"Sub", u"a.dat", u"b.txt"}));
    EXPECT_EQ(found[0].flags & kFileInfoFolder, kFileInfoFolder);
    EXPECT_EQ(found[0].path, temp.EnginePath() + u"\\Sub");
    EXPECT_EQ(found[2].size, 2u);
    EXPECT_EQ(found[2].flags & kFileInfoFolder, 0);

    found.clear();
    // With every flag set, the search enters Sub, and inner.txt is reported before its folder.
    EXPECT_EQ(EnumFileEx(temp.EnginePath().c_str(), u"*", &found, true, true, true, Collect), 4);
    EXPECT_EQ(Names(found), (std::vector<std::u16string>{u"inner.txt", u"Sub", u"a.dat", u"b.txt"}));
    EXPECT_EQ(found[0].path, temp.EnginePath() + u"\\Sub\\inner.txt");

    found.clear();
    // Turning the first flag off drops both Sub and its file, which leaves the two top-level
    // files.
    EXPECT_EQ(EnumFileEx(temp.EnginePath().c_str(), u"*", &found, false, true, true, Collect), 2);

    found.clear();
    // "*.TXT" matches b.txt regardless of case. Finding nothing, a missing folder, an empty
    // pattern and a null callback all return -1.
    EXPECT_EQ(EnumFile(temp.EnginePath().c_str(), u"*.TXT", &found, Collect), 1);
    EXPECT_EQ(EnumFile(temp.EnginePath().c_str(), u"*.png", &found, Collect), -1);
    EXPECT_EQ(EnumFile((temp.EnginePath() + u"\\none").c_str(), u"*", &found, Collect), -1);
    EXPECT_EQ(EnumFile(temp.EnginePath().c_str(), u"", &found, Collect), -1);
    EXPECT_EQ(EnumFile(temp.EnginePath().c_str(), u"*", &found, nullptr), -1);
    // An empty folder still has "." and "..": "*.*" finds them and reports nothing.
    std::filesystem::create_directory(temp.Path() / "empty");
    // 0, unlike -1, means the folder was read and held only the dot entries.
    EXPECT_EQ(EnumFile((temp.EnginePath() + u"\\empty").c_str(), u"*.*", &found, Collect), 0);
}

TEST(FileHelpers, EnumFileNeverOverrunsItsRecord) {
    kestrin_test::TempFolder temp;
    test::LogRecorder log;
    std::vector<Found> found;
    // A folder name of kFileInfoUnits units makes the path too long for the record, so the search
    // fails with one error line.
    std::u16string deep = temp.EnginePath() + u"\\" + std::u16string(kFileInfoUnits, u'd');
    EXPECT_EQ(EnumFile(deep.c_str(), u"*", &found, Collect), -1);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(FileHelpers, Patterns) {
    struct Case { const char16_t* pattern; const char16_t* name; bool match; } cases[] = {
        {u"*.*", u"Data.KAR", true},  {u"*.*", u"README", true},   {u"*.kar", u"Data.KAR", true},
        {u"data.*", u"DATA", true},   {u"d?ta.kar", u"Data.KAR", true}, {u"*.kar", u"Data.KAR2", false},
        {u"*a*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}, {u"*", u"", true}, {u"?", u"", false},
        {u"中*", u"中文.txt", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchFilePattern(c.pattern, c.name), c.match)
            << platform::EncodeUtf8(c.pattern) << " " << platform::EncodeUtf8(c.name);
    }
}

TEST(FileHelpers, RemoveAndRename) {
    kestrin_test::TempFolder temp;
    temp.WriteFile("a", "a");
    temp.WriteFile("b", "b");
    std::u16string a = temp.EnginePath() + u"\\a", b = temp.EnginePath() + u"\\b", c = temp.EnginePath() + u"\\c";
    // Renaming onto an existing file fails, and removing the same file a second time fails.
    EXPECT_FALSE(RenameFile(a.c_str(), b.c_str()));
    EXPECT_TRUE(RenameFile(a.c_str(), c.c_str()));
    EXPECT_TRUE(RemoveFile(b.c_str()));
    EXPECT_FALSE(RemoveFile(b.c_str()));
    EXPECT_TRUE(IsFileExist(c.c_str()));
    EXPECT_FALSE(IsFileExist(a.c_str()));
}
