#include "game/story/SystemFlag.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "engine/platform/FileLock.h"
#include "engine/platform/ReplaceFile.h"

#include "engine/core/MemStream.h"
#include "engine/core/TDFNode.h"
#include "StoryFixture.h"
#include "support/LogRecorder.h"
#include "support/PeakMemory.h"

namespace {

using namespace story_test;

class SystemFlagTest : public StoryTest {
protected:
    template <class Fill>
    void WriteGameFile(Fill fill) {
        qel::TDFNode root;
        fill(root);
        ASSERT_TRUE(root.SaveToFile(UserFile("Game.TDF").c_str()));
    }
};

std::vector<std::u16string> Lines(const qel::StringList& list) {
    std::vector<std::u16string> lines;
    for (int i = 0; i < list.GetCount(); ++i) lines.push_back(Text(*list.GetItem(i)));
    return lines;
}

void SetList(qel::TDFNode& root, const char16_t* name, std::initializer_list<const char16_t*> lines) {
    qel::StringList list;
    for (const char16_t* line : lines) list.Add(line);
    root.SetDataObject(name, &list);
}

// The bytes of a "System Flag" value: the stored count, then each name and value.
Bytes FlagBytes(int32_t count, std::initializer_list<std::pair<const char16_t*, int32_t>> flags) {
    qel::MemStream stream;
    auto put = [&](int32_t value) {
        uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        stream.Write(bytes, 4);
    };
    put(count);
    for (const auto& [name, value] : flags) {
        stream.WriteText(name);
        put(value);
    }
    const uint8_t* data = static_cast<const uint8_t*>(stream.GetBuffer());
    return Bytes(data, data + stream.GetSize());
}

TEST_F(SystemFlagTest, AFirstRunWritesOnlyTheFlags) {
    OpenGame(ArchiveFiles().Script(u"Define.CPP", u"func main() { set(\"SF_OMAKE_ENA\", 1); set(\"Route\", -3); }"));
    EXPECT_FALSE(avg::LoadSystemFlag());
    EXPECT_TRUE(avg::RunDefineScript());
    EXPECT_EQ(avg::GetSystemFlag(u"SF_OMAKE_ENA"), 1);
    EXPECT_EQ(avg::GetSystemFlag(u"Route"), -3);
    EXPECT_EQ(avg::GetSystemFlag(u"route"), 0);
    ASSERT_TRUE(avg::SaveSystemFlag());

    qel::TDFNode root;
    ASSERT_TRUE(root.LoadFromFile(UserFile("Game.TDF").c_str()));
    ASSERT_EQ(root.GetChildCount(), 1);
    qel::TDFNode* flags = root.FindChild(u"System Flag");
    ASSERT_NE(flags, nullptr);
    // Ascending name order: "Route" before "SF_OMAKE_ENA".
    Bytes expected = FlagBytes(2, {{u"Route", -3}, {u"SF_OMAKE_ENA", 1}});
    EXPECT_EQ(Bytes(flags->GetValueBytes(), flags->GetValueBytes() + flags->GetValueSize()), expected);
}

TEST_F(SystemFlagTest, SeenNamesAreLowerCasedOnBothSides) {
    avg::SetChapterSeen(u"main00");
    avg::SetChapterSeen(u"MAIN00");
    avg::SetReadyCG(u"EV01");
    avg::SetMovieSeen(u"Op");
    avg::SetReadyMusic(u"BGM01");
    avg::AddChosenSelect(u"Sel_A");
    EXPECT_TRUE(avg::IsChapterSeen(u"MAIN00"));
    EXPECT_TRUE(avg::IsCGSeen(u"ev01"));
    EXPECT_TRUE(avg::IsMovieSeen(u"OP"));
    EXPECT_TRUE(avg::IsMusicSeen(u"bgm01"));
    EXPECT_TRUE(avg::IsSelectChosen(u"SEL_A"));
    EXPECT_FALSE(avg::IsChapterSeen(u"main01"));
    EXPECT_EQ(Lines(avg::ChapterSeenList), std::vector<std::u16string>{u"main00"});
    EXPECT_EQ(Lines(avg::SelectList), std::vector<std::u16string>{u"sel_a"});
    EXPECT_EQ(avg::GetSelectCount(), 1);
}

TEST_F(SystemFlagTest, ListsAndFlagsComeBackFromTheFile) {
    avg::SetChapterSeen(u"MAIN00");
    avg::SetReadyCG(u"ev01");
    avg::AddChosenSelect(u"Left");
    avg::SetSystemFlag(u"SF_ALBUM_ENA", 1);
    avg::SetSystemFlag(u"End", 0x7FFFFFFF);
    ASSERT_TRUE(avg::SaveSystemFlag());
    ResetGlobals();
    EXPECT_TRUE(avg::LoadSystemFlag());
    EXPECT_TRUE(avg::IsChapterSeen(u"main00"));
    EXPECT_TRUE(avg::IsCGSeen(u"EV01"));
    EXPECT_TRUE(avg::IsSelectChosen(u"left"));
    EXPECT_EQ(avg::BGMSeenList.GetCount(), 0);
    EXPECT_EQ(avg::GetSystemFlag(u"SF_ALBUM_ENA"), 1);
    EXPECT_EQ(avg::GetSystemFlag(u"End"), 0x7FFFFFFF);

    // Without the file the lists and flags go, the choices stay.
    std::filesystem::remove(UserFolder() / "Game.TDF");
    EXPECT_FALSE(avg::LoadSystemFlag());
    EXPECT_FALSE(avg::IsChapterSeen(u"main00"));
    EXPECT_EQ(avg::SystemFlag.GetCount(), 0);
    EXPECT_TRUE(avg::IsSelectChosen(u"left"));
}

// A file in the form the game writes, with what the game itself does not make: names that
// lower-casing makes equal, a flag name twice (the second stands), a list of no entries.
TEST_F(SystemFlagTest, AFileInTheGamesFormIsReadWhole) {
    WriteGameFile([&](qel::TDFNode& root) {
        SetList(root, u"Event", {u"BG01", u"bg01", u"Bg02"});
        SetList(root, u"BGM", {});
        Bytes flags = FlagBytes(2, {{u"A", 1}, {u"A", 5}});
        root.SetData(u"System Flag", flags.data(), int32_t(flags.size()));
    });
    avg::SetSystemFlag(u"Old", 9);
    qel::test::LogRecorder log;
    EXPECT_TRUE(avg::LoadSystemFlag());
    ASSERT_EQ(avg::SystemFlag.GetCount(), 1);
    EXPECT_EQ(avg::GetSystemFlag(u"A"), 5);
    EXPECT_EQ(Lines(avg::EventSeenList), (std::vector<std::u16string>{u"bg01", u"bg02"}));
    EXPECT_EQ(avg::BGMSeenList.GetCount(), 0);
    EXPECT_TRUE(log.Infos().empty());
    EXPECT_FALSE(HasUserFile("Game.TDF.damaged"));
}

// The bytes of a file with the tree's edit made to it.
Bytes Edited(const Bytes& file, const std::function<void(qel::TDFNode&)>& edit) {
    qel::TDFNode root;
    qel::MemStream in;
    in.Write(file.data(), int64_t(file.size()));
    in.SetPosition(0);
    EXPECT_TRUE(root.LoadFromStream(&in));
    edit(root);
    qel::MemStream out;
    root.SaveToStream(&out);
    const uint8_t* data = static_cast<const uint8_t*>(out.GetBuffer());
    return Bytes(data, data + out.GetSize());
}

// The value of one child with its bytes changed.
std::function<void(qel::TDFNode&)> EditValue(const char16_t* child, std::function<void(Bytes&)> edit) {
    return [child, edit](qel::TDFNode& root) {
        qel::TDFNode* node = root.FindChild(child);
        ASSERT_NE(node, nullptr);
        Bytes value(node->GetValueBytes(), node->GetValueBytes() + node->GetValueSize());
        edit(value);
        root.SetData(child, value.data(), int32_t(value.size()));
    };
}

std::function<void(qel::TDFNode&)> Rename(const char16_t* child, const char16_t* name) {
    return [child, name](qel::TDFNode& root) {
        qel::TDFNode* node = root.FindChild(child);
        ASSERT_NE(node, nullptr);
        node->SetName(name);
    };
}

// The player has unlocked things and the game saved twice; then one value of "Game.TDF" is
// damaged so that the file still reads as a tree, as one flipped byte does. Nothing is read in
// part: the damaged file is kept as "Game.TDF.damaged", the log names the file and what failed,
// and everything unlocked comes back from the last good copy, which no save replaces by the
// damaged file. Without a last good copy nothing comes back, and the damaged file is still kept.
TEST_F(SystemFlagTest, ADamagedValueGivesWayToTheLastGoodCopy) {
    const auto play = [] {
        avg::SetChapterSeen(u"main00");
        avg::SetChapterSeen(u"main01");
        avg::SetReadyCG(u"ev01");
        avg::SetReadyMusic(u"bgm01");
        avg::SetReadyMusic(u"bgm02");
        avg::SetMovieSeen(u"op");
        avg::AddChosenSelect(u"sel_a");
        avg::SetSystemFlag(u"SF_ALBUM_ENA", 1);
        avg::SetSystemFlag(u"SF_MUSIC_ENA", 1);
    };
    const auto all_unlocked = [] {
        EXPECT_TRUE(avg::IsChapterSeen(u"main00") && avg::IsChapterSeen(u"main01"));
        EXPECT_TRUE(avg::IsCGSeen(u"ev01"));
        EXPECT_TRUE(avg::IsMusicSeen(u"bgm01") && avg::IsMusicSeen(u"bgm02"));
        EXPECT_TRUE(avg::IsMovieSeen(u"op"));
        EXPECT_TRUE(avg::IsSelectChosen(u"sel_a"));
        EXPECT_EQ(avg::GetSystemFlag(u"SF_ALBUM_ENA"), 1);
        EXPECT_EQ(avg::GetSystemFlag(u"SF_MUSIC_ENA"), 1);
    };
    // A u32 put in place at an offset of a value.
    const auto put = [](size_t at, uint32_t value) {
        return [at, value](Bytes& bytes) {
            for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
        };
    };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;  // the file's bytes
    };
    const auto in_tree = [](std::function<void(qel::TDFNode&)> edit) {
        return [edit](Bytes& file) { file = Edited(file, edit); };
    };
    const Case cases[] = {
        // "bgm01" takes 4 + 10 bytes after the count: the second name's length is at 18.
        {"a name's length past the end", in_tree(EditValue(u"BGM", put(18, 0x10000005)))},
        {"a list's count past its entries", in_tree(EditValue(u"Chapter", put(0, 3)))},
        {"a list's count short of its entries", in_tree(EditValue(u"Chapter", put(0, 1)))},
        {"a list's count made huge", in_tree(EditValue(u"Event", put(0, 0x01000001)))},
        {"bytes over after a list", in_tree(EditValue(u"Movie", [](Bytes& v) { v.push_back(0); }))},
        {"no list count", in_tree(EditValue(u"Select", [](Bytes& v) { v.resize(2); }))},
        {"the flags' count past the flags", in_tree(EditValue(u"System Flag", put(0, 3)))},
        {"the flags' count short of the flags", in_tree(EditValue(u"System Flag", put(0, 1)))},
        {"a negative flags' count", in_tree(EditValue(u"System Flag", put(0, 0x80000002)))},
        {"a flag name's length past the end", in_tree(EditValue(u"System Flag", put(4, 0x0100000C)))},
        {"bytes over after the flags", in_tree(EditValue(u"System Flag", [](Bytes& v) { v.push_back(7); }))},
        {"\"System Flag\" flipped", in_tree(Rename(u"System Flag", u"Systen Flag"))},
        {"\"Movie\" flipped", in_tree(Rename(u"Movie", u"Movje"))},
        {"a child below a list", in_tree([](qel::TDFNode& root) { root.FindChild(u"Event")->AddChild(u"x"); })},
        // The root's child count at offset 8 (an empty name and value before it), one short: the
        // first child's record is left over after the root's.
        {"the root's child count one short", [](Bytes& file) { --file[8]; }},
    };
    for (bool with_previous : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (with_previous ? "" : ", no last good copy"));
            for (const char* copy : {"", ".previous", ".damaged"})
                std::filesystem::remove(UserFolder() / (std::string("Game.TDF") + copy));
            ResetGlobals();
            play();
            ASSERT_TRUE(avg::SaveSystemFlag());
            if (with_previous) {
                ASSERT_TRUE(avg::SaveSystemFlag());
            }
            const Bytes previous = with_previous ? ReadUserFile("Game.TDF.previous") : Bytes();
            Bytes damaged = ReadUserFile("Game.TDF");
            c.damage(damaged);
            ASSERT_NE(damaged, ReadUserFile("Game.TDF"));
            folder_.WriteBytes("appdata/Larkwood/Kestrin/Game.TDF", damaged);

            ResetGlobals();
            qel::test::LogRecorder log;
            EXPECT_EQ(avg::LoadSystemFlag(), with_previous);
            if (with_previous) {
                all_unlocked();
            } else {
                EXPECT_EQ(avg::ChapterSeenList.GetCount() + avg::BGMSeenList.GetCount() + avg::SystemFlag.GetCount(), 0)
                    << "nothing is read in part";
            }
            EXPECT_EQ(ReadUserFile("Game.TDF.damaged"), damaged);
            std::vector<std::u16string> lines = log.Infos();
            for (const std::u16string& line : log.Errors()) lines.push_back(line);
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::u16string& line) {
                return line.find(u"Game.TDF>") != std::u16string::npos && line.find(u"损坏") != std::u16string::npos;
            }));
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::u16string& line) {
                return line.find(u"Game.TDF.damaged>") != std::u16string::npos;
            }));

            // The next save and start keep it all, and the damaged file never becomes the last
            // good copy.
            avg::SetReadyCG(u"ev02");
            ASSERT_TRUE(avg::SaveSystemFlag());
            if (with_previous) {
                EXPECT_EQ(ReadUserFile("Game.TDF.previous"), previous);
            }
            EXPECT_NE(ReadUserFile("Game.TDF.previous"), damaged);
            EXPECT_EQ(ReadUserFile("Game.TDF.damaged"), damaged);
            ResetGlobals();
            EXPECT_TRUE(avg::LoadSystemFlag());
            EXPECT_TRUE(avg::IsCGSeen(u"ev02"));
            if (with_previous) all_unlocked();
        }
    }
}

TEST_F(SystemFlagTest, DefineScriptOverwritesALoadedFlag) {
    WriteGameFile([](qel::TDFNode& root) {
        Bytes flags = FlagBytes(2, {{u"SF_MUSIC_ENA", 0}, {u"Kept", 4}});
        root.SetData(u"System Flag", flags.data(), int32_t(flags.size()));
    });
    OpenGame(ArchiveFiles().Script(u"Define.CPP", u"func main() { set(\"SF_MUSIC_ENA\", 1); }"));
    ASSERT_TRUE(avg::LoadSystemFlag());
    EXPECT_EQ(avg::GetSystemFlag(u"SF_MUSIC_ENA"), 0);
    EXPECT_TRUE(avg::RunDefineScript());
    EXPECT_EQ(avg::GetSystemFlag(u"SF_MUSIC_ENA"), 1);
    EXPECT_EQ(avg::GetSystemFlag(u"Kept"), 4);
}

TEST_F(SystemFlagTest, SeenEntriesCountAgainstTheListFiles) {
    Bytes chinese = {0xC7, 0xFA, 0xD2, 0xBB, '\r', '\n', 'B', 'G', 'M', '0', '2', '\r', '\n'};  // "曲一", "BGM02" in CP936
    OpenGame(ArchiveFiles(), ArchiveFiles()
                                 .Add(u"Event\\AllCG.list", Ascii("EV01.KPT\nEV02.KPT\nEV03.KPT\n"))
                                 .Add(u"Movie\\files.list", Utf16(u"OP\nED\n"))
                                 .Add(u"BGM\\files.list", chinese));
    avg::SetReadyCG(u"ev01");
    avg::SetReadyCG(u"EV02");
    avg::SetReadyCG(u"ev99");  // not listed
    avg::SetMovieSeen(u"op");
    avg::SetReadyMusic(u"曲一");
    avg::SetReadyMusic(u"bgm02");
    avg::SetReadyMusic(u"bgm03");
    EXPECT_EQ(avg::CountSeenCGs(), 2);
    EXPECT_EQ(avg::CountAllCGs(), 3);
    EXPECT_EQ(avg::CountSeenMovies(), 1);
    EXPECT_EQ(avg::CountAllMovies(), 2);
    EXPECT_EQ(avg::CountSeenMusic(), 2);

    avg::data::SetChapter(u"A", u"第一章", u"MAIN00");
    avg::SetChapterSeen(u"main00");
    avg::SetChapterSeen(u"main99");
    EXPECT_EQ(avg::CountSeenChapters(), 1);
}

TEST_F(SystemFlagTest, AFailedSaveKeepsTheOldFile) {
    avg::SetSystemFlag(u"A", 1);
    ASSERT_TRUE(avg::SaveSystemFlag());
    Bytes before = ReadUserFile("Game.TDF");
    avg::SetSystemFlag(u"A", 2);
    avg::SetChapterSeen(u"main00");
    qel::test::LogRecorder log;
    qel::platform::SetReplacingWriteFailure(8);
    EXPECT_FALSE(avg::SaveSystemFlag());
    qel::platform::SetReplacingWriteFailure(qel::platform::kNoWriteFailure);
    EXPECT_FALSE(log.Errors().empty());
    EXPECT_EQ(ReadUserFile("Game.TDF"), before);
    EXPECT_FALSE(HasUserFile("Game.TDF.backup"));
}

// Another copy of the game on the same folder wrote the file after this one read it: saving merges
// what the file holds. Lists keep the entries of both; a flag takes the file's value unless this
// copy changed it since it read the file, and when both changed it the greater value stands.
TEST_F(SystemFlagTest, SavingMergesWhatAnotherCopyWrote) {
    struct Flag {
        const char16_t* name;
        std::optional<int> read;    // in the file when this copy read it
        std::optional<int> ours;    // in this copy when it saves
        std::optional<int> stored;  // in the file when this copy saves
        int saved;
    };
    const Flag flags[] = {
        {u"OtherAdded", std::nullopt, std::nullopt, 1, 1},
        {u"OtherRaised", 0, 0, 1, 1},
        {u"OtherLowered", 5, 5, 2, 2},
        {u"WeLowered", 1, 0, 1, 0},
        {u"WeAdded", std::nullopt, 4, std::nullopt, 4},
        {u"BothChangedOursGreater", 0, 5, 3, 5},
        {u"BothChangedTheirsGreater", 0, 2, 3, 3},
        {u"BothAdded", std::nullopt, 2, 7, 7},
        {u"Unchanged", 6, 6, 6, 6},
    };
    auto write = [&](auto value_of, std::initializer_list<const char16_t*> events) {
        std::vector<std::pair<const char16_t*, int32_t>> present;
        for (const Flag& flag : flags)
            if (std::optional<int> value = value_of(flag)) present.emplace_back(flag.name, *value);
        std::sort(present.begin(), present.end(),
                  [](const auto& a, const auto& b) { return std::u16string_view(a.first) < std::u16string_view(b.first); });
        qel::MemStream stream;
        Bytes count = FlagBytes(int32_t(present.size()), {});
        stream.Write(count.data(), int64_t(count.size()));
        for (const auto& [name, value] : present) {
            stream.WriteText(name);
            uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
            stream.Write(bytes, 4);
        }
        WriteGameFile([&](qel::TDFNode& root) {
            SetList(root, u"Event", events);
            root.SetData(u"System Flag", stream.GetBuffer(), int32_t(stream.GetSize()));
        });
    };
    write([](const Flag& flag) { return flag.read; }, {u"ev01"});
    ASSERT_TRUE(avg::LoadSystemFlag());
    for (const Flag& flag : flags) {
        if (flag.ours) avg::SetSystemFlag(flag.name, *flag.ours);
    }
    avg::SetReadyCG(u"ev02");
    write([](const Flag& flag) { return flag.stored; }, {u"ev01", u"ev03"});

    ASSERT_TRUE(avg::SaveSystemFlag());
    // This copy now sees the merged data, and so does the file.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "in the file");
        if (pass == 1) {
            ResetGlobals();
            ASSERT_TRUE(avg::LoadSystemFlag());
        }
        for (const Flag& flag : flags) {
            SCOPED_TRACE(qel::ToUtf8ForTests(flag.name, qel::GetStrLen(flag.name)));
            EXPECT_EQ(avg::GetSystemFlag(flag.name), flag.saved);
        }
        EXPECT_EQ(avg::SystemFlag.GetCount(), int(std::size(flags)));
        EXPECT_EQ(Lines(avg::EventSeenList), (std::vector<std::u16string>{u"ev01", u"ev02", u"ev03"}));
    }
    // Saved again with nothing new, the file stays as it is.
    const Bytes saved = ReadUserFile("Game.TDF");
    ASSERT_TRUE(avg::SaveSystemFlag());
    EXPECT_EQ(ReadUserFile("Game.TDF"), saved);
}

// Another copy saves between this one's read of the file and its write, and neither holds the lock
// (a third copy is stuck with it): the write finds the other's file in place, merges it and writes
// again, so that the file ends with what both unlocked.
TEST_F(SystemFlagTest, WithoutTheLockAnotherCopysSaveIsMergedAll) {
    avg::SetReadyCG(u"shared");
    ASSERT_TRUE(avg::SaveSystemFlag());
    qel::platform::FileLock stuck;
    ASSERT_TRUE(stuck.Take(UserFile("Game.TDF.lock")));
    qel::platform::FileLock::SetAttempts(1);
    ASSERT_TRUE(avg::LoadSystemFlag());
    avg::SetReadyCG(u"ours");
    avg::SetSystemFlag(u"Ours", 1);
    qel::platform::SetReplacingWriteInterruption([this] {
        WriteGameFile([](qel::TDFNode& root) {
            SetList(root, u"Event", {u"shared", u"theirs"});
            Bytes flags = FlagBytes(1, {{u"Theirs", 2}});
            root.SetData(u"System Flag", flags.data(), int32_t(flags.size()));
        });
    });
    qel::test::LogRecorder log;
    EXPECT_TRUE(avg::SaveSystemFlag());
    qel::platform::SetReplacingWriteInterruption(nullptr);
    qel::platform::FileLock::SetAttempts(400);
    stuck.Release();
    EXPECT_FALSE(log.Infos().empty()) << "the lock that could not be had is logged";
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "in the file");
        if (pass == 1) {
            ResetGlobals();
            ASSERT_TRUE(avg::LoadSystemFlag());
        }
        EXPECT_EQ(Lines(avg::EventSeenList), (std::vector<std::u16string>{u"shared", u"ours", u"theirs"}));
        EXPECT_EQ(avg::GetSystemFlag(u"Ours"), 1);
        EXPECT_EQ(avg::GetSystemFlag(u"Theirs"), 2);
    }
}

// Saving merges what the file holds, and never a damaged file: one found in place when the save
// reads the file, and one that another copy's save (or anything else) put there between this
// copy's read and its write, with the lock held by a stuck third copy. The damaged file is kept
// and named in the log, nothing of it is merged, and the last good copy stays a whole file.
TEST_F(SystemFlagTest, SavingNeverMergesADamagedFile) {
    for (bool meanwhile : {false, true}) {
        SCOPED_TRACE(meanwhile ? "put there between the read and the write" : "in place at the save");
        for (const char* copy : {"", ".previous", ".damaged"})
            std::filesystem::remove(UserFolder() / (std::string("Game.TDF") + copy));
        ResetGlobals();
        avg::SetReadyCG(u"ev01");
        avg::SetReadyMusic(u"bgm01");
        avg::SetSystemFlag(u"SF_ALBUM_ENA", 1);
        ASSERT_TRUE(avg::SaveSystemFlag());
        ASSERT_TRUE(avg::SaveSystemFlag());
        const Bytes previous = ReadUserFile("Game.TDF.previous");
        // Another copy's file with a picture of its own, whose music list then lost a byte's worth
        // of sense: its count passes its entries.
        const Bytes damaged = Edited(ReadUserFile("Game.TDF"), [](qel::TDFNode& root) {
            SetList(root, u"Event", {u"ev01", u"theirs"});
            EditValue(u"BGM", [](Bytes& value) { value[0] = 2; })(root);
        });
        // Written as a copy of the game writes, by a file that takes the old one's place.
        const auto damage = [&] {
            ASSERT_TRUE(qel::platform::WriteFileReplacing(UserFile("Game.TDF"), damaged.data(), damaged.size()));
        };
        qel::platform::FileLock stuck;
        if (meanwhile) {
            ASSERT_TRUE(stuck.Take(UserFile("Game.TDF.lock")));
            qel::platform::FileLock::SetAttempts(1);
            qel::platform::SetReplacingWriteInterruption(damage);
        } else {
            damage();
        }
        avg::SetReadyCG(u"ours");
        qel::test::LogRecorder log;
        EXPECT_TRUE(avg::SaveSystemFlag());
        qel::platform::SetReplacingWriteInterruption(nullptr);
        qel::platform::FileLock::SetAttempts(400);
        stuck.Release();

        EXPECT_EQ(ReadUserFile("Game.TDF.damaged"), damaged);
        const std::vector<std::u16string> infos = log.Infos();
        EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [](const std::u16string& line) {
            return line.find(u"Game.TDF>的内容已损坏") != std::u16string::npos;
        }));
        EXPECT_FALSE(avg::IsCGSeen(u"theirs")) << "nothing of the damaged file is merged";
        if (!meanwhile) {
            EXPECT_EQ(ReadUserFile("Game.TDF.previous"), previous);
        }
        for (bool from_previous : {false, true}) {
            SCOPED_TRACE(from_previous ? "the last good copy" : "the file");
            ResetGlobals();
            if (from_previous) {
                std::filesystem::copy_file(UserFolder() / "Game.TDF.previous", UserFolder() / "Game.TDF",
                                           std::filesystem::copy_options::overwrite_existing);
            }
            qel::test::LogRecorder quiet;
            EXPECT_TRUE(avg::LoadSystemFlag());
            EXPECT_TRUE(quiet.Infos().empty() && quiet.Errors().empty()) << "a whole file";
            EXPECT_TRUE(avg::IsCGSeen(u"ev01") && avg::IsMusicSeen(u"bgm01"));
            EXPECT_EQ(avg::GetSystemFlag(u"SF_ALBUM_ENA"), 1);
            if (!from_previous) {
                EXPECT_TRUE(avg::IsCGSeen(u"ours"));
            }
        }
    }
}

// A link in place of the lock file is not followed: nothing is made where it points, and the
// progress is saved all the same.
TEST_F(SystemFlagTest, TheLockFileIsNeverReachedThroughALink) {
    const std::filesystem::path outside = folder_.Path() / "elsewhere" / "made.lock";
    std::filesystem::create_directories(outside.parent_path());
    std::filesystem::create_symlink(outside, UserFolder() / "Game.TDF.lock");
    qel::platform::FileLock::SetAttempts(1);
    avg::SetSystemFlag(u"A", 1);
    EXPECT_TRUE(avg::SaveSystemFlag());
    EXPECT_TRUE(avg::LoadSystemFlag());
    qel::platform::FileLock::SetAttempts(400);
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_EQ(avg::GetSystemFlag(u"A"), 1);
}

// Two copies of the game on one folder, each unlocking its own pictures and flags and saving after
// each, with the lock, and without it behind a third copy stuck with it: the file ends with
// everything both unlocked.
TEST_F(SystemFlagTest, TwoCopiesSavingAtOnceLoseNothing) {
  for (bool stuck_third : {false, true}) {
    SCOPED_TRACE(stuck_third ? "behind a stuck third copy" : "with the lock");
    ResetGlobals();
    std::filesystem::remove(UserFolder() / "Game.TDF");
    avg::SetReadyCG(u"shared");
    ASSERT_TRUE(avg::SaveSystemFlag());
    qel::platform::FileLock stuck;
    if (stuck_third) {
        ASSERT_TRUE(stuck.Take(UserFile("Game.TDF.lock")));
        qel::platform::FileLock::SetAttempts(1);
    }
    constexpr int kRounds = 40;
    pid_t children[2] = {-1, -1};
    for (int copy = 0; copy < 2; ++copy) {
        children[copy] = fork();
        ASSERT_GE(children[copy], 0);
        if (children[copy] == 0) {
            bool ok = avg::LoadSystemFlag();
            for (int round = 0; round < kRounds && ok; ++round) {
                std::u16string picture = (copy == 0 ? u"a" : u"b") + Text(qel::String(round));
                avg::SetReadyCG(picture.c_str());
                avg::SetSystemFlag(picture.c_str(), round + 1);
                ok = avg::SaveSystemFlag();
            }
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ResetGlobals();
    ASSERT_TRUE(avg::LoadSystemFlag());
    EXPECT_TRUE(avg::IsCGSeen(u"shared"));
    EXPECT_EQ(avg::EventSeenList.GetCount(), 1 + 2 * kRounds);
    for (int round = 0; round < kRounds; ++round) {
        for (const char16_t* copy : {u"a", u"b"}) {
            std::u16string picture = copy + Text(qel::String(round));
            EXPECT_TRUE(avg::IsCGSeen(picture.c_str())) << round;
            EXPECT_EQ(avg::GetSystemFlag(picture.c_str()), round + 1) << round;
        }
    }
    qel::platform::FileLock::SetAttempts(400);
  }
}

// A player who has seen a great many pictures: reading and saving the list take memory in
// proportion to the file, a few times its bytes, not a copy of it at every step.
TEST_F(SystemFlagTest, ALongSeenListTakesAFewTimesItsFile) {
    constexpr int kNames = 100000;
    WriteGameFile([](qel::TDFNode& root) {
        qel::StringList list;
        for (int i = 0; i < kNames; ++i) {
            std::u16string name = u"Event\\CG_" + Text(qel::String(i)) + std::u16string(56, u'X');
            list.Add(name.c_str());
        }
        root.SetDataObject(u"Event", &list);
        Bytes flags = FlagBytes(0, {});
        root.SetData(u"System Flag", flags.data(), int32_t(flags.size()));
    });
    const int64_t file = int64_t(std::filesystem::file_size(UserFolder() / "Game.TDF"));
    kestrin_test::PeakGrowth load;
    load.Start();
    ASSERT_TRUE(avg::LoadSystemFlag());
    const int64_t loaded = load.Growth();
    ASSERT_EQ(avg::EventSeenList.GetCount(), kNames);
    EXPECT_TRUE(avg::IsCGSeen(u"event\\cg_99999xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"));
    kestrin_test::PeakGrowth save;
    save.Start();
    ASSERT_TRUE(avg::SaveSystemFlag());
    const int64_t saved = save.Growth();
    if (loaded < 0) GTEST_SKIP() << "the peak resident memory cannot be reset here";
#if defined(__SANITIZE_ADDRESS__)
    // Freed blocks stay in the sanitizer's quarantine, and each carries its guard bytes.
    const int64_t load_times = 8, save_times = 12;
#else
    const int64_t load_times = 2, save_times = 3;
#endif
    EXPECT_LT(loaded, load_times * file) << loaded << " bytes to load a file of " << file;
    EXPECT_LT(saved, save_times * file) << saved << " bytes to save a file of " << file;
}

}  // namespace
