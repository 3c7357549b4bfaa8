#include "game/story/UserData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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
// and start the player's data is all there.
TEST_F(UserDataTest, ADamagedFileGivesWayToItsLastGoodCopy) {
    for (const Family& family : Families()) {
        SCOPED_TRACE(family.file);
        const std::string damaged_copy = std::string(family.file) + ".damaged";
        family.play();
        family.save();
        family.save();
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
    }
}

// A save killed before its rename leaves its temporary; the next start removes it and nothing else.
TEST_F(UserDataTest, TheStartRemovesTemporariesOfKilledSaves) {
    const char* stale[] = {"3.save.Ab12Cd.tmp", "3.kpt.x9Y8z7.tmp", "History/main00.history.QWErty.tmp"};
    for (const char* name : stale) folder_.WriteBytes(std::string("appdata/Larkwood/Kestrin/") + name, {1, 2, 3});
    folder_.WriteBytes("appdata/Larkwood/Kestrin/3.save", {1});
    qel::test::LogRecorder log;
    avg::RemoveStaleUserTemporaries();
    for (const char* name : stale) EXPECT_FALSE(HasUserFile(name)) << name;
    EXPECT_TRUE(HasUserFile("3.save"));
    EXPECT_EQ(log.Infos().size(), 2u);  // one line per folder
}

}  // namespace
