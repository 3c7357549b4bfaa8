#include "engine/platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/DynamicLibrary.h"
#include "engine/platform/LockedFile.h"
#include "engine/platform/ReplaceFile.h"
#include "support/TempFolder.h"

using namespace qel::platform;

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(Files, StatusCreateDeleteAndList) {
    kestrin_test::TempFolder temp;
    temp.WriteFile("One.txt", "12345");
    temp.WriteFile("two.bin", "");
    ASSERT_TRUE(CreateFolder(temp.EnginePath() + u"\\Sub"));
    EXPECT_FALSE(CreateFolder(temp.EnginePath() + u"\\sub"));  // already there, in another case

    FileStatus status;
    ASSERT_TRUE(GetFileStatus(temp.EnginePath() + u"\\ONE.TXT", &status));
    EXPECT_EQ(status.size, 5u);
    EXPECT_FALSE(status.is_folder);
    ASSERT_TRUE(GetFileStatus(temp.EnginePath() + u"\\sub", &status));
    EXPECT_TRUE(status.is_folder);
    EXPECT_FALSE(GetFileStatus(temp.EnginePath() + u"\\missing", &status));

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(temp.EnginePath(), &entries));
    std::vector<std::u16string> names;
    for (const auto& e : entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"One.txt", u"Sub", u"two.bin"}));
    EXPECT_FALSE(ListFolder(temp.EnginePath() + u"\\missing", &entries));

    EXPECT_TRUE(DeleteFile(temp.EnginePath() + u"\\one.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "One.txt"));
    EXPECT_FALSE(DeleteFile(temp.EnginePath() + u"\\Sub"));
}

TEST(Files, RenameNeverReplaces) {
    kestrin_test::TempFolder temp;
    temp.WriteFile("old", "old");
    temp.WriteFile("taken", "taken");
    EXPECT_FALSE(RenameNoReplace(temp.EnginePath() + u"\\old", temp.EnginePath() + u"\\taken"));
    EXPECT_EQ(ReadAll(temp.Path() / "taken"), "taken");
    EXPECT_TRUE(RenameNoReplace(temp.EnginePath() + u"\\OLD", temp.EnginePath() + u"\\new"));
    EXPECT_EQ(ReadAll(temp.Path() / "new"), "old");
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "old"));
}

// Two processes replacing one file over and over: every write has a temporary of its own, so the
// file always ends as one whole copy, never a mix, and no temporary is left behind.
TEST(Files, ConcurrentReplacingWritesLeaveOneWholeFile) {
    kestrin_test::TempFolder temp;
    const std::u16string path = temp.EnginePath() + u"\\1.save";
    constexpr std::size_t kSize = 256 * 1024;
    pid_t children[2] = {-1, -1};
    for (int writer = 0; writer < 2; ++writer) {
        children[writer] = fork();
        ASSERT_GE(children[writer], 0);
        if (children[writer] == 0) {
            std::vector<char> bytes(kSize, char('a' + writer));
            bool ok = true;
            for (int round = 0; round < 20 && ok; ++round) ok = WriteFileReplacing(path, bytes.data(), bytes.size());
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string saved = ReadAll(temp.Path() / "1.save");
    ASSERT_EQ(saved.size(), kSize);
    EXPECT_TRUE(saved == std::string(kSize, 'a') || saved == std::string(kSize, 'b'));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(Files, InjectedWriteFailureKeepsTheOldFile) {
    kestrin_test::TempFolder temp;
    temp.WriteFile("Game.TDF", "old");
    const std::u16string path = temp.EnginePath() + u"\\Game.TDF";
    SetReplacingWriteFailure(2);
    EXPECT_TRUE(WriteFileReplacing(path, "ab", 2));  // short enough to finish
    EXPECT_FALSE(WriteFileReplacing(path, "abc", 3));
    SetReplacingWriteFailure(kNoWriteFailure);
    EXPECT_EQ(ReadAll(temp.Path() / "Game.TDF"), "ab");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
}

TEST(Files, ReadWholeFile) {
    kestrin_test::TempFolder temp;
    temp.WriteFile("data", std::string("a\0b", 3));
    temp.WriteFile("empty", "");
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 99;
    ASSERT_EQ(ReadWholeFile(temp.EnginePath() + u"\\DATA", &bytes, &size), ReadFileResult::Read);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.get()), 3), std::string("a\0b", 3));
    EXPECT_EQ(ReadWholeFile(temp.EnginePath() + u"\\empty", &bytes, &size), ReadFileResult::Read);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(ReadWholeFile(temp.EnginePath() + u"\\none", &bytes, &size), ReadFileResult::OpenFailed);
    EXPECT_EQ(ReadWholeFile(temp.EnginePath(), &bytes, &size), ReadFileResult::SizeFailed);
}

TEST(Files, CurrentFolderIsInEngineForm) {
    std::u16string folder = GetCurrentFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder[0], u'\\');
    EXPECT_EQ(folder.find(u'/'), std::u16string::npos);
}

TEST(LockedFile, HeldFileIsNeitherOpenedNorEmptied) {
    kestrin_test::TempFolder temp;
    std::u16string path = temp.EnginePath() + u"\\Game.Loginfo";
    LockedFile first;
    ASSERT_EQ(first.OpenForWriting(path), LockedFile::OpenResult::Opened);
    ASSERT_TRUE(first.Write("kept", 4));
    LockedFile second;
    EXPECT_EQ(second.OpenForWriting(path), LockedFile::OpenResult::Held);
    EXPECT_FALSE(second.Write("x", 1));
    EXPECT_EQ(ReadAll(temp.Path() / "Game.Loginfo"), "kept");
    first.Close();
    // Free again: the next opener takes it and empties it.
    EXPECT_EQ(second.OpenForWriting(path), LockedFile::OpenResult::Opened);
    EXPECT_EQ(ReadAll(temp.Path() / "Game.Loginfo"), "");
}

TEST(LockedFile, RefusedFolder) {
    kestrin_test::TempFolder temp;
    LockedFile file;
    EXPECT_EQ(file.OpenForWriting(temp.EnginePath() + u"\\missing\\x.Loginfo"),
              LockedFile::OpenResult::FolderRefused);
    EXPECT_EQ(file.OpenForWriting(temp.EnginePath()), LockedFile::OpenResult::NameRefused);
}

TEST(DynamicLibrary, MissingFileKeepsTheHostsMessage) {
    DynamicLibrary library;
    EXPECT_FALSE(library.Load(u"\\no\\such\\Plug-Ins\\Missing.DLL"));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_NE(library.ErrorText().find(u"Missing.DLL"), std::u16string::npos);
    EXPECT_EQ(library.FindSymbol("GetPlugInVersion"), nullptr);
    // A bare name is looked for in the current folder only, never on the system's library path.
    EXPECT_FALSE(library.Load(u"libc.so.6"));
    EXPECT_TRUE(library.LoadSystem("libc.so.6"));
    EXPECT_NE(library.FindSymbol("strlen"), nullptr);
}
