#include "engine/platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/DynamicLibrary.h"
#include "engine/platform/FileLock.h"
#include "engine/platform/InstanceLock.h"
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

// The file systems the writes meet: one with second names for a file and the exchange of two
// names, one without the exchange (exfat, network file systems), one without either (vfat).
struct FileSystem {
    const char* name;
    FileSystemFeatures features;
};
const FileSystem kFileSystems[] = {
    {"links and exchange", {true, true}},
    {"links, no exchange", {true, false}},
    {"neither", {false, false}},
};

// Acts as the file system while it lives.
class ActingAs {
public:
    explicit ActingAs(const FileSystem& system) { SetFileSystemFeatures(system.features); }
    ~ActingAs() { SetFileSystemFeatures({}); }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;
};

long CountEntries(const std::filesystem::path& folder) {
    return std::distance(std::filesystem::directory_iterator(folder), {});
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

// The replaced file stays under a second name, one write old, or as a copy where the file system
// has no second names; a failed write or a first write keeps nothing new.
TEST(Files, AReplacingWriteCanKeepTheFileItReplaces) {
    for (const FileSystem& system : kFileSystems) {
        SCOPED_TRACE(system.name);
        ActingAs acting(system);
        kestrin_test::TempFolder temp;
        const std::u16string path = temp.EnginePath() + u"\\Game.TDF";
        const std::u16string keep = temp.EnginePath() + u"\\Game.TDF.previous";
        struct Step {
            const char* bytes;
            bool fails;
            const char* kept;  // null: no kept copy
        };
        const Step steps[] = {
            {"one", false, nullptr},
            {"two", false, "one"},
            {"three", false, "two"},
            {"four", true, "two"},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.bytes);
            if (step.fails) SetReplacingWriteFailure(1);
            EXPECT_EQ(WriteFileReplacing(path, step.bytes, std::string_view(step.bytes).size(), keep), !step.fails);
            SetReplacingWriteFailure(kNoWriteFailure);
            EXPECT_EQ(ReadAll(temp.Path() / "Game.TDF"), step.fails ? "three" : step.bytes);
            EXPECT_EQ(std::filesystem::exists(temp.Path() / "Game.TDF.previous"), step.kept != nullptr);
            if (step.kept != nullptr) {
                EXPECT_EQ(ReadAll(temp.Path() / "Game.TDF.previous"), step.kept);
            }
        }
        // Two names, no staged link or temporary left.
        EXPECT_EQ(CountEntries(temp.Path()), 2);
    }
}

// What a killed save leaves goes at the next start; a write under way in another process (its
// temporary locked) and files of other names stay.
TEST(Files, StaleTemporariesAreRemovedHeldOnesStay) {
    kestrin_test::TempFolder temp;
    const char* stale[] = {"3.save.Ab12Cd.tmp", "3.kpt.x9Y8z7.tmp", "Game.TDF.000000.tmp"};
    const char* kept[] = {"3.save", "notes.tmp", "3.save.Ab12C.tmp", "3.save.Ab-2Cd.tmp", ".Ab12Cd.tmp", "4.save.Qq11Ww.tmp"};
    for (const char* name : stale) temp.WriteFile(name, "partial");
    for (const char* name : kept) temp.WriteFile(name, "keep");
    std::filesystem::create_directory(temp.Path() / "Folder.Ab12Cd.tmp");
    // "4.save.Qq11Ww.tmp" is held the way a running write holds its temporary.
    int held = open((temp.Path() / "4.save.Qq11Ww.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(RemoveStaleTemporaries(temp.EnginePath()), 3);
    for (const char* name : stale) EXPECT_FALSE(std::filesystem::exists(temp.Path() / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(temp.Path() / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "Folder.Ab12Cd.tmp"));
    close(held);
    EXPECT_EQ(RemoveStaleTemporaries(temp.EnginePath()), 1);
    EXPECT_EQ(RemoveStaleTemporaries(temp.EnginePath() + u"\\missing"), 0);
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

// A pipe under a file's name is no file: every way of opening it refuses it at once, where a
// reader or a writer would otherwise wait for the other end for ever.
TEST(Files, APipeIsRefusedWithoutWaiting) {
    kestrin_test::TempFolder temp;
    ASSERT_EQ(mkfifo((temp.Path() / "pipe").c_str(), 0644), 0);
    const std::u16string path = temp.EnginePath() + u"\\pipe";
    for (FileAccess access : {FileAccess::Read, FileAccess::Write, FileAccess::ReadWrite}) {
        for (FileCreation creation : {FileCreation::MustExist, FileCreation::OpenOrCreate, FileCreation::CreateOrTruncate}) {
            int error = 0;
            EXPECT_EQ(OpenFile(path, access, creation, &error), nullptr);
            EXPECT_NE(error, 0);
        }
    }
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    EXPECT_EQ(ReadWholeFile(path, &bytes, &size), ReadFileResult::SizeFailed);
    LockedFile log;
    EXPECT_EQ(log.OpenForWriting(path), LockedFile::OpenResult::NameRefused);
    FileLock lock;
    EXPECT_FALSE(lock.Take(path));
    // A regular file still opens for reading and writing as it did.
    temp.WriteFile("file", "abc");
    FileHandle* file = OpenFile(temp.EnginePath() + u"\\file", FileAccess::ReadWrite, FileCreation::MustExist, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(WriteFileAt(file, 3, "d", 1), 1);
    char read[4] = {};
    EXPECT_EQ(ReadFileAt(file, 0, read, 4), 4);
    CloseFile(file);
    EXPECT_EQ(std::string(read, 4), "abcd");
}

// The checked write tells which file it replaced: the one read, or one that another process put
// there since, whose bytes come back; either way the new file is in place and the replaced one
// kept as asked. Without the exchange of names it still tells of a file put there before it looks.
TEST(Files, ACheckedWriteTellsWhetherAnotherFileWasReplaced) {
    for (const FileSystem& system : kFileSystems) {
        SCOPED_TRACE(system.name);
        ActingAs acting(system);
        kestrin_test::TempFolder temp;
        const std::u16string path = temp.EnginePath() + u"\\Game.TDF";
        const std::u16string keep = temp.EnginePath() + u"\\Game.TDF.previous";
        FileIdentity none, written, read;
        std::vector<std::uint8_t> other;
        // No file expected and none there.
        EXPECT_EQ(WriteFileReplacingChecked(path, "one", 3, keep, none, &written, &other), CheckedReplace::Replaced);
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
        ASSERT_EQ(ReadWholeFile(path, &bytes, &size, &read), ReadFileResult::Read);
        EXPECT_TRUE(read.IsSameFile(written));
        // The file read is the one replaced.
        EXPECT_EQ(WriteFileReplacingChecked(path, "two", 3, keep, read, &written, &other), CheckedReplace::Replaced);
        EXPECT_TRUE(other.empty());
        EXPECT_EQ(ReadAll(temp.Path() / "Game.TDF.previous"), "one");
        // Another process saves between the read and the write; or one saved where none was read.
        struct Case {
            FileIdentity expected;
            const char* theirs;
        };
        for (const Case& c : {Case{written, "theirs"}, Case{none, "first"}}) {
            SetReplacingWriteInterruption([&] { ASSERT_TRUE(WriteFileReplacing(path, c.theirs, std::strlen(c.theirs))); });
            EXPECT_EQ(WriteFileReplacingChecked(path, "ours", 4, keep, c.expected, &written, &other), CheckedReplace::Other);
            EXPECT_EQ(std::string(other.begin(), other.end()), c.theirs);
            EXPECT_EQ(ReadAll(temp.Path() / "Game.TDF"), "ours");
            EXPECT_EQ(ReadAll(temp.Path() / "Game.TDF.previous"), c.theirs);
        }
        // A failed write changes nothing.
        SetReplacingWriteFailure(0);
        EXPECT_EQ(WriteFileReplacingChecked(path, "lost", 4, keep, written, &written, &other), CheckedReplace::Failed);
        SetReplacingWriteFailure(kNoWriteFailure);
        EXPECT_EQ(ReadAll(temp.Path() / "Game.TDF"), "ours");
        EXPECT_EQ(CountEntries(temp.Path()), 2);
    }
}

// The file a checked write exchanges out has the name of a temporary until it is read and kept:
// a copy of the game starting meanwhile, clearing away what killed saves left, leaves it alone.
TEST(Files, AFileExchangedOutIsHeldUntilItIsRead) {
    kestrin_test::TempFolder temp;
    const std::u16string path = temp.EnginePath() + u"\\Game.TDF";
    const std::u16string keep = temp.EnginePath() + u"\\Game.TDF.previous";
    FileIdentity none, written;
    std::vector<std::uint8_t> other;
    ASSERT_EQ(WriteFileReplacingChecked(path, "one", 3, keep, none, &written, &other), CheckedReplace::Replaced);
    // Another copy saves between this one's read and its write, and is done before the exchange.
    SetReplacingWriteInterruption([&] { ASSERT_TRUE(WriteFileReplacing(path, "theirs", 6)); });
    int removed = -1;
    SetReplacingWriteInterruption([&] { removed = RemoveStaleTemporaries(temp.EnginePath()); }, WritePoint::AfterExchange);
    EXPECT_EQ(WriteFileReplacingChecked(path, "ours", 4, keep, written, &written, &other), CheckedReplace::Other);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(std::string(other.begin(), other.end()), "theirs");
    EXPECT_EQ(ReadAll(temp.Path() / "Game.TDF.previous"), "theirs");
    EXPECT_EQ(CountEntries(temp.Path()), 2);
}

// A second name for a file, in one step (a copy where the file system has none): an old file
// under it goes, a folder under it stays, and giving it again leaves nothing staged behind.
TEST(Files, KeepCopyAsGivesASecondName) {
    for (const FileSystem& system : kFileSystems) {
        SCOPED_TRACE(system.name);
        ActingAs acting(system);
        kestrin_test::TempFolder temp;
        const std::u16string path = temp.EnginePath() + u"\\Game.TDF";
        const std::u16string copy = temp.EnginePath() + u"\\Game.TDF.damaged";
        temp.WriteFile("Game.TDF", "damaged");
        temp.WriteFile("Game.TDF.damaged", "older");
        EXPECT_TRUE(KeepCopyAs(path, copy));
        EXPECT_EQ(ReadAll(temp.Path() / "Game.TDF.damaged"), "damaged");
        EXPECT_EQ(ReadAll(temp.Path() / "Game.TDF"), "damaged");
        EXPECT_TRUE(KeepCopyAs(path, copy));
        EXPECT_EQ(ReadAll(temp.Path() / "Game.TDF.damaged"), "damaged");
        EXPECT_EQ(CountEntries(temp.Path()), 2);
        EXPECT_FALSE(KeepCopyAs(temp.EnginePath() + u"\\none", temp.EnginePath() + u"\\none.damaged"));
        std::filesystem::remove(temp.Path() / "Game.TDF.damaged");
        std::filesystem::create_directory(temp.Path() / "Game.TDF.damaged");
        EXPECT_FALSE(KeepCopyAs(path, copy));
        EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "Game.TDF.damaged"));
        EXPECT_EQ(CountEntries(temp.Path()), 2);
    }
}

// Lock files are never reached through a link, and only a regular file serves as one: a link or a
// pipe planted in their place is refused, and nothing is made where a link points.
TEST(Files, LocksRefuseALinkOrAPipeInTheirPlace) {
    struct Planted {
        const char* kind;
        std::function<void(const std::filesystem::path&)> plant;
    };
    kestrin_test::TempFolder temp;
    const Planted planted[] = {
        {"link", [&](const std::filesystem::path& at) { std::filesystem::create_symlink(temp.Path() / "target", at); }},
        {"pipe", [](const std::filesystem::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
    };
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = runtime != nullptr ? runtime : "";
    setenv("XDG_RUNTIME_DIR", temp.Path().c_str(), 1);
    FileLock::SetAttempts(1);
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.kind);
        std::filesystem::remove(temp.Path() / "Game.TDF.lock");
        std::filesystem::remove(temp.Path() / "Kestrin.lock");
        p.plant(temp.Path() / "Game.TDF.lock");
        p.plant(temp.Path() / "Kestrin.lock");
        FileLock lock;
        EXPECT_FALSE(lock.Take(temp.EnginePath() + u"\\Game.TDF.lock"));
        InstanceLock instance;
        EXPECT_EQ(instance.Take(u"Kestrin"), InstanceLock::Result::Failed);
        EXPECT_FALSE(instance.IsHeld());
        EXPECT_FALSE(std::filesystem::exists(temp.Path() / "target"));
    }
    // A regular file in their place is taken.
    for (const char* name : {"Game.TDF.lock", "Kestrin.lock"}) {
        std::filesystem::remove(temp.Path() / name);
        temp.WriteFile(name, "");
    }
    FileLock lock;
    EXPECT_TRUE(lock.Take(temp.EnginePath() + u"\\Game.TDF.lock"));
    InstanceLock instance;
    EXPECT_EQ(instance.Take(u"Kestrin"), InstanceLock::Result::Taken);
    FileLock::SetAttempts(400);
    if (runtime != nullptr) {
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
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
