/*
 * Tests the game data layer. It opens the Data, Local and Voice archives of the current folder and
 * looks up texts in the "System.list" table. It reads UTF-16 script text from Local's Script
 * folder and runs data scripts in a fresh VexaVM with functions the caller binds. The archives are
 * shared globals: OpenArchives or the fixture's OpenGame must come before any text or script
 * lookup, and FreeGameData sets all three back to null.
 */
#include "game/story/GameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/Stream.h"
#include "engine/script/VexaVM.h"
#include "game/story/ScriptFile.h"
#include "StoryFixture.h"
#include "support/LogRecorder.h"
#include "support/StubArchive.h"

namespace {

using namespace story_test;

// ---- archives and the text table ----------------------------------------------------------------

class GameDataTest : public StoryTest {};

// Data and Local are both required and Voice is optional. A folder named "data.kar" in lower case
// stands in for the Data archive.
TEST_F(GameDataTest, OpensTheArchivesOfTheCurrentFolder) {
    struct Case {
        const char* what;
        bool data, local, voice;
        const char* data_folder;  // a folder standing in for "Data.KAR", in this case
        bool opened;
    };
    const Case cases[] = {
        {"all three", true, true, true, nullptr, true},
        {"no voices", true, true, false, nullptr, true},
        {"no data", false, true, true, nullptr, false},
        {"no local", true, false, false, nullptr, false},
        {"data as a folder", false, true, false, "data.kar", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both spellings are removed on each pass, so files from the case before cannot make this
        // one open.
        std::filesystem::remove_all(folder_.Path() / "Data.KAR");
        std::filesystem::remove_all(folder_.Path() / "data.kar");
        std::filesystem::remove_all(folder_.Path() / "Local.KAR");
        std::filesystem::remove_all(folder_.Path() / "Voice.KAR");
        ArchiveFiles data;
        data.Add(u"BGM\\files.list", Ascii("BGM01\n"));
        if (c.data) WriteArchive("Data.KAR", data);
        if (c.data_folder != nullptr) WriteFolder(c.data_folder, data);
        // System.list is UTF-16 text with one tab-separated key and value per line.
        if (c.local) WriteArchive("Local.KAR", ArchiveFiles().Add(u"System.list", Utf16(u"GameName\t物语\n")));
        if (c.voice) WriteArchive("Voice.KAR", ArchiveFiles().Add(u"v.ogg", Ascii("x")));
        qel::test::LogRecorder log;
        EXPECT_EQ(avg::OpenArchives(), c.opened);
        EXPECT_EQ(avg::VoiceArchive != nullptr, c.voice);
        if (c.opened) {
            EXPECT_TRUE(avg::DataArchive->FileExists(u"BGM\\files.list"));
            EXPECT_EQ(std::u16string(avg::GetSystemText(u"GameName")), u"物语");
        }
        // FreeGameData resets every archive pointer, also after a failed open.
        avg::FreeGameData();
        EXPECT_EQ(avg::DataArchive, nullptr);
        EXPECT_EQ(avg::LocalArchive, nullptr);
        EXPECT_EQ(avg::VoiceArchive, nullptr);
    }
}

// Keys compare case by case, so "ok" finds nothing; unknown and null keys give null.
TEST_F(GameDataTest, SystemTextKeysMatchExactly) {
    OpenGame(ArchiveFiles().Add(u"System.list", Utf16(u"GameName\t物语\nOK\t确定\nEmpty\t\n")));
    EXPECT_EQ(std::u16string(avg::GetSystemText(u"OK")), u"确定");
    EXPECT_EQ(avg::GetSystemText(u"ok"), nullptr);
    EXPECT_EQ(avg::GetSystemText(u"CodeName"), nullptr);
    EXPECT_EQ(avg::GetSystemText(nullptr), nullptr);
}

TEST_F(GameDataTest, AMissingTextListLeavesTheTableEmpty) {
    OpenGame(ArchiveFiles());
    // With no System.list the table stays empty rather than failing the open.
    EXPECT_EQ(avg::SystemText.GetCount(), 0);
    EXPECT_EQ(avg::GetSystemText(u"GameName"), nullptr);
}

// ---- script files -------------------------------------------------------------------------------

struct ScriptCase {
    const char* what;
    const char16_t* name;
    Bytes bytes;  // the file "Script\<name>"; empty: no file
    std::u16string text;
    // Whether the read is expected to log an error.
    bool logged;
};

// The text starts after the first two bytes, whatever they hold, and an odd trailing byte is
// dropped. "xyz" without a mark is 6 bytes, so 4 remain, giving "yz". The odd file is mark, "ab",
// 'c': 7 bytes, 5 after the skip, so 2 units. Names that leave the Script folder are refused with
// an error, even though "x" exists at the archive's root.
TEST_F(GameDataTest, ReadsScriptTextAfterTwoBytes) {
    Bytes odd = Utf16(u"ab");
    odd.push_back('c');
    const ScriptCase cases[] = {
        {"with a mark", u"a.CPP", Utf16(u"func main() {}"), u"func main() {}", false},
        {"without a mark", u"b.CPP", Utf16(u"xyz", false), u"yz", false},
        {"odd length", u"c.CPP", odd, u"ab", false},
        {"one unit", u"d.CPP", Utf16(u"中"), u"中", false},
        {"only the mark", u"e.CPP", Utf16(u""), u"", false},
        {"three bytes", u"f.CPP", Bytes{0xFF, 0xFE, 'a'}, u"", false},
        {"missing", u"none.CPP", {}, u"", false},
        {"leaving the folder", u"..\\x", {}, u"", true},
        {"absolute", u"\\x", {}, u"", true},
    };
    ArchiveFiles local;
    local.Add(u"x", Utf16(u"outside"));
    for (const ScriptCase& c : cases)
        if (!c.bytes.empty()) local.Add(std::u16string(u"Script\\") + c.name, c.bytes);
    OpenGame(local);
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        qel::test::LogRecorder log;
        // The buffer starts non-null, so the test sees the read reset it to null when it returns
        // 0.
        std::unique_ptr<char16_t[]> text(new char16_t[1]);
        int32_t count = avg::ReadScriptText(c.name, text);
        ASSERT_EQ(count, int32_t(c.text.size()));
        EXPECT_EQ(text == nullptr, count == 0);
        if (count > 0) {
            EXPECT_EQ(std::u16string(text.get(), size_t(count)), c.text);
        }
        EXPECT_EQ(!log.Errors().empty(), c.logged);
    }
}

// A stream that claims more bytes than it delivers, as a damaged disk or archive would.
class ShortStream : public qel::Stream {
public:
    // GetSize reports size, but Read delivers at most readable bytes in all, then returns -1.
    ShortStream(int64_t size, int64_t readable) : size_(size), readable_(readable) {}
    int32_t Read(void* buffer, int32_t count) override {
        // With (400, 40), a first Read of 400 gets 40 bytes and the next gets -1.
        int64_t n = std::min<int64_t>(count, readable_ - position_);
        if (n <= 0) return -1;
        std::memset(buffer, 'a', size_t(n));
        position_ += n;
        return int32_t(n);
    }
    int32_t Write(const void*, int32_t) override { return -1; }
    int64_t GetPosition() const override { return position_; }
    void SetPosition(int64_t position) override { position_ = position; }
    int64_t GetSize() const override { return size_; }
    void SetSize(int64_t) override {}

private:
    int64_t size_, readable_, position_ = 0;
};

// An archive whose every file is a short stream.
class ShortArchive : public qel::test::StubArchive {
public:
    bool FileExists(const char16_t*) override { return true; }
    std::unique_ptr<qel::Stream> OpenFile(const char16_t*, bool) override {
        return std::make_unique<ShortStream>(400, 40);
    }
};

// The read fails as a whole, with no partial text and exactly one error.
TEST_F(GameDataTest, AScriptThatStopsPartWayGivesNoText) {
    avg::LocalArchive = std::make_unique<ShortArchive>();
    qel::test::LogRecorder log;
    std::unique_ptr<char16_t[]> text;
    EXPECT_EQ(avg::ReadScriptText(u"MAIN00.CPP", text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);
}

// ---- data scripts -------------------------------------------------------------------------------

std::vector<std::pair<std::u16string, int32_t>> puts;

// Put appends each call to puts, which outlives the engine that made it.
void Put(const char16_t* name, int32_t value) { puts.emplace_back(name, value); }

// The binder's result decides the run: a binder that returns false makes RunDataScript fail before
// anything runs.
bool BindPut(qel::VexaVM& engine) { return engine.MapFunction(u"void Put(string,int)", &Put); }

// Twice.CPP defines main twice, so it fails with a log line and runs neither body; a missing file
// also fails.
TEST_F(GameDataTest, DataScriptsRunInAFreshEngine) {
    OpenGame(ArchiveFiles()
                 .Script(u"Good.CPP", u"func main() { Put(\"甲\", 7); Put(\"b\", -2); }")
                 .Script(u"Twice.CPP", u"func main() { Put(\"a\", 1); } func main() { Put(\"c\", 3); }")
                 .Script(u"Unbound.CPP", u"func main() { Other(1); }"));
    puts.clear();
    EXPECT_TRUE(avg::RunDataScript(u"Good.CPP", &BindPut));
    // The texts were copied: the engine that held them is gone.
    EXPECT_EQ(puts, (std::vector<std::pair<std::u16string, int32_t>>{{u"甲", 7}, {u"b", -2}}));

    puts.clear();
    qel::test::LogRecorder log;
    EXPECT_FALSE(avg::RunDataScript(u"Twice.CPP", &BindPut));
    EXPECT_TRUE(puts.empty());
    EXPECT_FALSE(log.Lines().empty());

    EXPECT_FALSE(avg::RunDataScript(u"Missing.CPP", &BindPut));
    EXPECT_FALSE(avg::RunDataScript(u"Good.CPP", [](qel::VexaVM&) { return false; }));
    EXPECT_TRUE(puts.empty());
}

// A script whose main never comes to its end (a loop with no way out, in main or in a function it
// calls) is stopped where it stands, in an engine of its own as in one its caller keeps (a
// screen's): the run fails, what it set before the loop is kept, nothing after it runs, and the
// error line names the script, the function and the line of the command it stopped before.
TEST_F(GameDataTest, ADataScriptThatNeverEndsIsStoppedNamingItsLine) {
    struct Case {
        const char* what;
        const char16_t* name;
        const char16_t* text;
        std::u16string line;
    };
    const Case cases[] = {
        {"a loop of main", u"Loop.CPP", u"func main()\n{\n\tPut(\"a\", 1);\nL:\tgoto L;\n\tPut(\"b\", 2);\n}",
         u"数据脚本<Script\\Loop.CPP>的main在第4行停下：运行了太多命令而没有运行完（没有出口的循环？），后面的命令不再运行"},
        {"a loop of a called function", u"Call.CPP",
         u"func fill()\n{\nL:\tgoto L;\n}\nfunc main()\n{\n\tPut(\"a\", 1);\n\tfill();\n\tPut(\"b\", 2);\n}",
         u"数据脚本<Script\\Call.CPP>的fill在第3行停下：运行了太多命令而没有运行完（没有出口的循环？），后面的命令不再运行"},
    };
    ArchiveFiles local;
    for (const Case& c : cases) local.Script(c.name, c.text);
    OpenGame(local);
    for (const Case& c : cases) {
        // Each script is run both by RunDataScript and by RunScriptFile on an engine the test
        // binds itself; both must stop the loop.
        for (bool own_engine : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (own_engine ? ", its own engine" : ", the caller's engine"));
            puts.clear();
            qel::test::LogRecorder log;
            if (own_engine) {
                EXPECT_FALSE(avg::RunDataScript(c.name, &BindPut));
            } else {
                std::unique_ptr<qel::VexaVM> engine(qel::CreateVexaEngine());
                ASSERT_TRUE(BindPut(*engine));
                EXPECT_FALSE(avg::RunScriptFile(*engine, c.name));
            }
            // Only the Put before the loop is recorded.
            EXPECT_EQ(puts, (std::vector<std::pair<std::u16string, int32_t>>{{u"a", 1}}));
            // Exactly one error: Loop.CPP's goto is on its 4th line, and Call.CPP's on the 3rd
            // line, inside fill.
            EXPECT_EQ(log.Errors(), std::vector<std::u16string>{c.line});
        }
    }
}

}  // namespace
