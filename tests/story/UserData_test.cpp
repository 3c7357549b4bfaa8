#include "game/story/UserData.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/platform/FileLock.h"
#include "engine/platform/ReplaceFile.h"

#include "StoryFixture.h"
#include "support/LogRecorder.h"

namespace {

using namespace story_test;

class UserDataTest : public StoryTest {
protected:
    // One of the player's files: how the game puts the player's data in memory, saves it, reads
    // it at a start (after the globals went) and finds it again.
    struct Family {
        const char* file;
        std::function<void()> play;
        std::function<void()> save;
        std::function<void()> start;
        std::function<bool()> found;
    };

    std::vector<Family> Families() {
        return {
            {"Game.TDF",
             [] {
                 avg::SetChapterSeen(u"main00");
                 avg::SetReadyCG(u"ev01");
                 avg::SetReadyMusic(u"bgm03");
                 avg::SetMovieSeen(u"ed");
                 avg::SetSystemFlag(u"SF_ALBUM_ENA", 1);
             },
             [] { EXPECT_TRUE(avg::SaveSystemFlag()); },
             [] {
                 ResetGlobals();
                 avg::LoadSystemFlag();
             },
             [] {
                 return avg::IsChapterSeen(u"main00") && avg::IsCGSeen(u"ev01") && avg::IsMusicSeen(u"bgm03") &&
                        avg::IsMovieSeen(u"ed") && avg::GetSystemFlag(u"SF_ALBUM_ENA") == 1;
             }},
            {"Config.TDF",
             [] {
                 avg::ConfigGlobals.audio.bgm = 123;
                 avg::ConfigGlobals.graphics.text_speed = 40;
             },
             [] { EXPECT_TRUE(avg::SaveConfig()); },
             [] {
                 ResetGlobals();
                 avg::LoadConfig();
             },
             [] { return avg::ConfigGlobals.audio.bgm == 123 && avg::ConfigGlobals.graphics.text_speed == 40; }},
            {"History/main00.history",
             // Reading two messages of the script; leaving it writes the file.
             [this] {
                 held_ = avg::history::OpenScriptHistory(u"main00");
                 for (const char16_t* message : {u"一", u"二", u"三"}) held_->CollectMessage(message);
                 held_->MarkMessageRead(u"一");
                 held_->MarkMessageRead(u"二");
             },
             [this] {
                 if (held_ == nullptr) held_ = avg::history::OpenScriptHistory(u"main00");
                 avg::history::ReleaseScriptHistory(held_);
                 held_ = nullptr;
             },
             [this] { held_ = avg::history::OpenScriptHistory(u"main00"); },
             [this] { return held_ != nullptr && held_->IsMessageRead(u"一") && held_->IsMessageRead(u"二"); }},
        };
    }

    // The families stored as TDF trees (the read-message files recover on their own terms).
    std::vector<Family> TreeFamilies() {
        std::vector<Family> families = Families();
        families.pop_back();
        return families;
    }

    // The file saved twice from nothing, so that its last good copy holds the same data.
    void SaveTwiceAfresh(const Family& family) {
        for (const char* copy : {"", ".previous", ".damaged"})
            std::filesystem::remove(UserFolder() / (std::string(family.file) + copy));
        for (int number = 2; number <= avg::kDamagedCopyNames; ++number)
            std::filesystem::remove(UserFolder() / (std::string(family.file) + ".damaged." + std::to_string(number)));
        family.play();
        family.save();
        family.save();
    }

    // Cuts the last byte off the file; its damaged bytes.
    Bytes CutLastByte(const std::string& file) {
        Bytes bytes = ReadUserFile(file);
        EXPECT_FALSE(bytes.empty());
        bytes.pop_back();
        folder_.WriteBytes("appdata/Larkwood/Kestrin/" + file, bytes);
        return bytes;
    }

    avg::history::MsgHistory* held_ = nullptr;

    // The file's engine path ends a "<...>" of the lines.
    static bool Names(const std::vector<std::u16string>& lines, const std::string& file) {
        std::u16string name;
        for (char c : file) name += c == '/' ? u'\\' : char16_t(c);
        for (const std::u16string& line : lines)
            if (line.find(name + u">") != std::u16string::npos) return true;
        return false;
    }
};

// The game has saved the player's data a few times; one byte goes. The damaged file is kept
// beside it and named in the log, the last good copy is read instead, and after the next save
// and start the player's data is all there. Where the folder allows no second name for a file
// (vfat, exfat), the copies are kept as copies.
TEST_F(UserDataTest, ADamagedFileGivesWayToItsLastGoodCopy) {
    for (bool links : {true, false}) {
        qel::platform::SetFileSystemFeatures({links, links});
        for (const Family& family : Families()) {
            SCOPED_TRACE(std::string(family.file) + (links ? "" : " without second names"));
            const std::string damaged_copy = std::string(family.file) + ".damaged";
            SaveTwiceAfresh(family);
            const Bytes damaged = CutLastByte(family.file);

            qel::test::LogRecorder log;
            family.start();
            EXPECT_TRUE(Names(log.Infos(), damaged_copy));
            EXPECT_TRUE(family.found());
            EXPECT_EQ(ReadUserFile(damaged_copy), damaged);

            family.save();
            family.start();
            EXPECT_TRUE(family.found());
            EXPECT_EQ(ReadUserFile(damaged_copy), damaged);
        }
        qel::platform::SetFileSystemFeatures({});
    }
}

// With no good copy yet (the file was written once), the data cannot come back, but the damaged
// file is kept, named in an error line, and no save writes over it.
TEST_F(UserDataTest, WithoutAGoodCopyTheDamagedFileIsStillKept) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.file);
        const std::string damaged_copy = std::string(family.file) + ".damaged";
        family.play();
        family.save();
        const Bytes damaged = CutLastByte(family.file);

        qel::test::LogRecorder log;
        family.start();
        EXPECT_TRUE(Names(log.Errors(), damaged_copy));
        family.save();
        EXPECT_EQ(ReadUserFile(damaged_copy), damaged);
        EXPECT_FALSE(HasUserFile(damaged_copy + ".2")) << "the same damaged file is kept once";
    }
}

// Damaged twice, with saves between: the copy of the first damage, which may hold what the last
// good copy lacks, stays beside that of the second, and the player's data comes back; starts that
// find no new damage keep no more copies.
TEST_F(UserDataTest, ASecondDamageKeepsTheFirstDamagedCopy) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.file);
        const std::string first_copy = std::string(family.file) + ".damaged";
        SaveTwiceAfresh(family);
        const Bytes first = CutLastByte(family.file);
        family.start();
        ASSERT_TRUE(family.found());
        family.save();
        family.save();
        CutLastByte(family.file);
        const Bytes second = CutLastByte(family.file);

        qel::test::LogRecorder log;
        family.start();
        EXPECT_TRUE(family.found());
        EXPECT_TRUE(Names(log.Infos(), first_copy + ".2"));
        EXPECT_EQ(ReadUserFile(first_copy), first);
        EXPECT_EQ(ReadUserFile(first_copy + ".2"), second);
        family.save();
        family.start();
        EXPECT_TRUE(family.found());
        EXPECT_FALSE(HasUserFile(first_copy + ".3"));
    }
}

// A save killed before its rename leaves its temporary; the next start removes it and nothing else:
// files of the player's own that only look like temporaries stay.
TEST_F(UserDataTest, TheStartRemovesTemporariesOfKilledSaves) {
    const char* stale[] = {"3.save.Ab12Cd.tmp",          "3.kpt.x9Y8z7.tmp",
                           "History/main00.history.QWErty.tmp", "Game.TDF.a1B2c3.tmp",
                           "game.tdf.previous.Zz00Yy.tmp",      "Config.TDF.damaged.Qw12Er.tmp",
                           "LastGame.save.Zx98Cv.tmp",          "History/s.history.previous.Aa11Bb.tmp",
                           "Game.TDF.damaged.2.Rt56Yu.tmp",     "History/s.history.damaged.9.Op34Kl.tmp"};
    const char* kept[] = {"3.save",          "notes.backup.tmp", "photo.png.Ab12Cd.tmp", "x3.save.Ab12Cd.tmp",
                          "Game.TDF.lock.Ab12Cd.tmp", "History/notes.backup.tmp", "History/a.txt.Ab12Cd.tmp",
                          "Game.TDF.damaged.1.Ab12Cd.tmp", "Game.TDF.damaged.x.Ab12Cd.tmp"};
    for (const char* name : stale) folder_.WriteBytes(std::string("appdata/Larkwood/Kestrin/") + name, {1, 2, 3});
    for (const char* name : kept) folder_.WriteBytes(std::string("appdata/Larkwood/Kestrin/") + name, {1});
    qel::test::LogRecorder log;
    avg::RemoveStaleUserTemporaries();
    for (const char* name : stale) EXPECT_FALSE(HasUserFile(name)) << name;
    for (const char* name : kept) EXPECT_TRUE(HasUserFile(name)) << name;
    EXPECT_EQ(log.Infos().size(), 2u);  // one line per folder
}

// A pipe where a file of the player's data should be is no file: it is damaged, and the start
// neither waits on it for ever nor keeps the lock of the progress.
TEST_F(UserDataTest, APipeInPlaceOfAFileIsDamagedNotWaitedOn) {
    for (const Family& family : TreeFamilies()) {
        for (bool pipe_is_previous : {false, true}) {
            SCOPED_TRACE(std::string(family.file) + (pipe_is_previous ? " and its last good copy" : ""));
            SaveTwiceAfresh(family);
            const std::filesystem::path pipe =
                UserFolder() / (std::string(family.file) + (pipe_is_previous ? ".previous" : ""));
            if (pipe_is_previous) CutLastByte(family.file);
            std::filesystem::remove(pipe);
            ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);

            qel::test::LogRecorder log;
            family.start();
            EXPECT_EQ(family.found(), !pipe_is_previous);
            EXPECT_TRUE(Names(pipe_is_previous ? log.Errors() : log.Infos(), std::string(family.file) + ".damaged"));
            qel::platform::FileLock::SetAttempts(1);
            qel::platform::FileLock lock;
            EXPECT_TRUE(lock.Take(UserFile("Game.TDF.lock")));
            qel::platform::FileLock::SetAttempts(400);
        }
    }
}

// A recovery cut short, by a full disk or by a kill between its steps, never leaves the player's
// file missing, and a missing file with a whole last good copy reads that copy: the progress
// survives the next start and the next saves, and the last good copy still holds it after them.
TEST_F(UserDataTest, ARecoveryCutShortLosesNothing) {
    for (const Family& family : TreeFamilies()) {
        for (bool killed : {false, true}) {
            SCOPED_TRACE(std::string(family.file) + (killed ? ": killed between the steps" : ": the disk is full"));
            SaveTwiceAfresh(family);
            const Bytes damaged = CutLastByte(family.file);
            if (killed) {
                // What a recovery that moved the damaged file aside left when it went no further.
                std::filesystem::rename(UserFolder() / family.file, UserFolder() / (std::string(family.file) + ".damaged"));
            } else {
                qel::platform::SetReplacingWriteFailure(0);
                family.start();
                qel::platform::SetReplacingWriteFailure(qel::platform::kNoWriteFailure);
                EXPECT_TRUE(family.found());
                EXPECT_EQ(ReadUserFile(family.file), damaged) << "nothing was written over it";
            }
            family.start();
            EXPECT_TRUE(family.found());
            family.save();
            family.start();
            EXPECT_TRUE(family.found());
            family.save();
            EXPECT_EQ(ReadUserFile(std::string(family.file) + ".damaged"), damaged);
            std::filesystem::remove(UserFolder() / family.file);
            family.start();
            EXPECT_TRUE(family.found()) << "from the last good copy";
        }
    }
}

// Each of the player's files, damaged with nine copies of earlier damages beside it, keeps its
// damaged bytes in place of the copy changed longest ago, the others staying; the player's data
// comes back and is there after the next save and start.
TEST_F(UserDataTest, WithEveryNameTakenTheOldestCopyGivesWay) {
    const auto now = std::filesystem::file_time_type::clock::now();
    constexpr int kOldest = 7;
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.file);
        const std::string first_copy = std::string(family.file) + ".damaged";
        const auto copy_name = [&](int number) {
            return first_copy + (number > 1 ? "." + std::to_string(number) : "");
        };
        SaveTwiceAfresh(family);
        const Bytes damaged = CutLastByte(family.file);
        for (int number = 1; number <= avg::kDamagedCopyNames; ++number) {
            folder_.WriteBytes("appdata/Larkwood/Kestrin/" + copy_name(number), {uint8_t(number), 0xEE});
            std::filesystem::last_write_time(UserFolder() / copy_name(number),
                                             now - std::chrono::hours(number == kOldest ? 24 * 30 : number));
        }

        qel::test::LogRecorder log;
        family.start();
        EXPECT_TRUE(family.found());
        EXPECT_TRUE(Names(log.Infos(), copy_name(kOldest)));
        for (int number = 1; number <= avg::kDamagedCopyNames; ++number) {
            const Bytes held = number == kOldest ? damaged : Bytes{uint8_t(number), 0xEE};
            EXPECT_EQ(ReadUserFile(copy_name(number)), held) << number;
        }
        family.save();
        family.start();
        EXPECT_TRUE(family.found());
        EXPECT_NE(ReadUserFile(family.file), damaged);
    }
}

// What stands under the damaged copy's names takes nothing from the player: the damaged file is
// kept under the first free name, or where every name is taken, in place of the file there that
// was changed longest ago, which the log names (a link goes, not the player's file it leads to);
// the last good copy takes its place, and what the session adds is saved and found at the next
// start. Folders, and what they hold, stay. Only where folders hold every name is nothing written
// over the damaged file: the save fails with an error line, the damaged bytes stay, and no line
// says they were replaced.
TEST_F(UserDataTest, ADamagedFileIsKeptUnderAFreeNameOrInPlaceOfTheOldestCopy) {
    struct File {
        const char* name;
        std::function<void(int)> play;
        std::function<bool()> save;
        std::function<void()> start;
        std::function<bool(int)> found;  // what the play added
    };
    const File files[] = {
        {"Game.TDF", [](int value) { avg::SetSystemFlag(u"A", value); }, [] { return avg::SaveSystemFlag(); },
         [] {
             ResetGlobals();
             avg::LoadSystemFlag();
         },
         [](int value) { return avg::GetSystemFlag(u"A") == value; }},
        {"Config.TDF", [](int value) { avg::ConfigGlobals.audio.bgm = uint32_t(value); }, [] { return avg::SaveConfig(); },
         [] {
             ResetGlobals();
             avg::LoadConfig();
         },
         [](int value) { return avg::ConfigGlobals.audio.bgm == uint32_t(value); }},
    };
    // What stands under ".damaged", ".damaged.2" and on, name by name (the names after them are
    // free): a folder holding a file ('F'), the copy of an earlier damage ('C', changed hours ago)
    // or the oldest such copy ('O', a month ago), a link to a file of the player's changed a month
    // ago ('L').
    struct Case {
        const char* what;
        const char* names;
        int kept;  // the number of the name the damaged file goes to; 0: none
    };
    const Case cases[] = {
        {"a folder", "F", 2},
        {"an earlier copy", "C", 2},
        {"three folders", "FFF", 4},
        {"three earlier copies", "CCC", 4},
        {"nine earlier copies", "CCCOCCCCC", 4},
        {"eight folders and an earlier copy", "FFFFFCFFF", 6},
        {"a link to a file of the player's and earlier copies", "CLCCCCCCC", 2},
        {"nine folders", "FFFFFFFFF", 0},
    };
    const std::filesystem::path players = folder_.Path() / "notes.txt";
    const Bytes notes = {'n', 'o', 't', 'e', 's'};
    const auto earlier = [](int number) { return Bytes{uint8_t(number), 0xEE}; };
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const File& f : files) {
        int row = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ": " + c.what);
            const int added = 100 + ++row;  // what no row before saved
            const std::string file = f.name;
            const auto damaged_name = [&](int number) {
                return file + ".damaged" + (number > 1 ? "." + std::to_string(number) : "");
            };
            for (const char* copy : {"", ".previous"}) std::filesystem::remove(UserFolder() / (file + copy));
            for (int number = 1; number <= avg::kDamagedCopyNames; ++number)
                std::filesystem::remove_all(UserFolder() / damaged_name(number));
            ASSERT_TRUE(f.save());
            ASSERT_TRUE(f.save());
            const Bytes damaged = CutLastByte(f.name);
            const int taken = int(std::strlen(c.names));
            for (int number = 1; number <= taken; ++number) {
                const std::filesystem::path name = UserFolder() / damaged_name(number);
                const std::string below = "appdata/Larkwood/Kestrin/" + damaged_name(number);
                const std::chrono::hours age(c.names[number - 1] == 'C' ? number : 24 * 30);
                switch (c.names[number - 1]) {
                    case 'F':
                        std::filesystem::create_directory(name);
                        folder_.WriteBytes(below + "/inside", earlier(number));
                        break;
                    case 'C':
                    case 'O':
                        folder_.WriteBytes(below, earlier(number));
                        std::filesystem::last_write_time(name, now - age);
                        break;
                    case 'L':
                        folder_.WriteBytes("notes.txt", notes);
                        std::filesystem::last_write_time(players, now - age);
                        std::filesystem::create_symlink(players, name);
                        break;
                }
            }
            const bool keeps = c.kept > 0;
            const std::string kept = damaged_name(c.kept);

            qel::test::LogRecorder log;
            f.start();
            if (keeps) {
                EXPECT_TRUE(Names(log.Infos(), kept));
                EXPECT_EQ(ReadUserFile(kept), damaged);
                EXPECT_NE(ReadUserFile(f.name), damaged);
                const std::vector<std::u16string> infos = log.Infos();
                const bool gave_way = std::any_of(infos.begin(), infos.end(), [&](const std::u16string& line) {
                    return line.find(u"让位") != std::u16string::npos && Names({line}, kept);
                });
                EXPECT_EQ(gave_way, taken == avg::kDamagedCopyNames) << "the line that says which copy gave way";
            } else {
                EXPECT_TRUE(Names(log.Errors(), file + ".damaged"));
                const std::vector<std::u16string> errors = log.Errors();
                EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::u16string& line) {
                    return line.find(u"都已被占用") != std::u16string::npos;
                })) << "the line says every name is taken";
                EXPECT_EQ(ReadUserFile(f.name), damaged);
                for (const std::u16string& line : log.Infos()) EXPECT_EQ(line.find(u"已换回"), std::u16string::npos);
            }
            for (int number = 1; number <= taken; ++number) {
                if (number == c.kept) continue;
                const char stands = c.names[number - 1];
                const std::string below = stands == 'F' ? damaged_name(number) + "/inside" : damaged_name(number);
                if (stands != 'L') {
                    EXPECT_EQ(ReadUserFile(below), earlier(number)) << number;
                }
            }
            if (std::strchr(c.names, 'L') != nullptr) {
                EXPECT_EQ(folder_.ReadBytes("notes.txt"), notes) << "the file the link led to";
            }
            f.play(added);
            EXPECT_EQ(f.save(), keeps);
            f.start();
            EXPECT_EQ(f.found(added), keeps);
            if (!keeps) {
                EXPECT_TRUE(Names(log.Errors(), f.name));
                EXPECT_EQ(ReadUserFile(f.name), damaged);
            }
        }
    }
}

}  // namespace
