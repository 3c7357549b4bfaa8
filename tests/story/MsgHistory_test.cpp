/*
 * Tests a per-script record of read messages, where each message is identified by the MD5 digest
 * of its UTF-16 little-endian text. The record is saved as a history file: a 4-byte little-endian
 * message total followed by 16-byte read ids. Records come from OpenScriptHistory and are shared
 * with a reference count; releasing the last holder writes the file. The tests drive
 * CollectMessage, MarkMessageRead and RemoveUnknownMessages in that order. They also check how
 * files of damaged size are set aside and rewritten, how a failed replacing write keeps both file
 * and ids, and that unsafe script names never touch disk.
 */
#include "game/story/MsgHistory.h"

#include <gtest/gtest.h>
#include "engine/platform/ReplaceFile.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "engine/core/MD5.h"
#include "StoryFixture.h"
#include "support/LogRecorder.h"

namespace {

using namespace story_test;
using namespace avg::history;

// Copies the 16 digest bytes into a vector so ids compare with EXPECT_EQ and print readably on
// failure.
Bytes IdBytes(const MsgIndex& id) { return Bytes(id.bytes, id.bytes + 16); }

// A history file: the stored message count, then the ids as given.
Bytes HistoryBytes(int32_t total, const std::vector<MsgIndex>& ids) {
    // The total is stored low byte first; for example, 300 (0x12C) becomes 2C 01 00 00.
    Bytes bytes = {uint8_t(total), uint8_t(total >> 8), uint8_t(total >> 16), uint8_t(total >> 24)};
    for (const MsgIndex& id : ids) bytes.insert(bytes.end(), id.bytes, id.bytes + 16);
    return bytes;
}

class MsgHistoryTest : public StoryTest {
protected:
    std::string HistoryFile(const std::string& script) const { return "History/" + script + ".history"; }
    void WriteHistory(const std::string& script, const Bytes& bytes) const {
        // This path must be where ReadUserFile(HistoryFile(script)) looks, so WriteHistory and
        // ReadHistory address the same file.
        folder_.WriteBytes("appdata/Larkwood/Kestrin/" + HistoryFile(script), bytes);
    }
    Bytes ReadHistory(const std::string& script) const { return ReadUserFile(HistoryFile(script)); }

    // Every file below the test's folder, with its size.
    std::vector<std::string> AllFiles() const {
        std::vector<std::string> files;
        // Directories are listed too, without a size, so a before/after comparison catches any
        // created folder as well as any new or resized file.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path()))
            files.push_back(entry.path().string() + (entry.is_regular_file() ? ":" + std::to_string(entry.file_size()) : ""));
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(MsgHistoryTest, AnIdIsTheDigestOfTheUtf16LittleEndianUnits) {
    // "【甲】你好", unit by unit, low byte first, no terminator.
    const uint8_t units[] = {0x10, 0x30, 0x32, 0x75, 0x11, 0x30, 0x60, 0x4F, 0x7D, 0x59};
    MsgIndex expected;
    // Digesting the raw units here and comparing against GetMsgIndex pins the encoding; the fixed
    // table below then pins the digest itself.
    qel::GetMD5(units, sizeof(units), expected.bytes);
    EXPECT_EQ(IdBytes(GetMsgIndex(u"【甲】你好")), IdBytes(expected));
    const uint8_t known[16] = {0xcd, 0x6b, 0xd3, 0x6f, 0x19, 0x03, 0xfc, 0x7a,
                               0x2f, 0x03, 0xdb, 0xda, 0xce, 0xc4, 0x54, 0x90};
    EXPECT_EQ(IdBytes(expected), Bytes(known, known + 16));
}

TEST_F(MsgHistoryTest, EqualTextsShareAnIdAndOthersDoNot) {
    MsgHistory* record = OpenScriptHistory(u"main00");
    record->ClearCollected();
    // The first two texts are equal, and the doubled backslash makes the last text end in a
    // literal backslash and n, so only three distinct ids are collected.
    for (const char16_t* message : {u"【甲】你好", u"【甲】你好", u"【乙】你好", u"【甲】你好\\n"})
        record->CollectMessage(message);
    EXPECT_EQ(record->GetAllCount(), 3);
    EXPECT_TRUE(record->MarkMessageRead(u"【甲】你好"));
    EXPECT_TRUE(record->IsMessageRead(u"【甲】你好"));
    EXPECT_FALSE(record->IsMessageRead(u"【乙】你好"));
    EXPECT_FALSE(record->IsMessageRead(u"【甲】你好\\n"));

    qel::test::LogRecorder log;
    // A text that was never collected cannot be marked; the call fails, logs the text and leaves
    // the read count at 1.
    EXPECT_FALSE(record->MarkMessageRead(u"不在脚本里"));
    EXPECT_TRUE(log.Has(u"没有找到下面这句话： 不在脚本里"));
    EXPECT_EQ(record->GetReadCount(), 1);
    ReleaseScriptHistory(record);
}

TEST_F(MsgHistoryTest, ReadMessagesComeBackWithTheScript) {
    int32_t read = -1, total = -1;
    // With no file yet the call fails and leaves both outputs untouched.
    EXPECT_FALSE(ReadHistoryCounts(u"main00", read, total));
    EXPECT_EQ(read, -1);

    MsgHistory* record = OpenScriptHistory(u"main00");
    for (const char16_t* message : {u"一", u"二", u"三"}) record->CollectMessage(message);
    record->MarkMessageRead(u"二");
    ReleaseScriptHistory(record);
    // The stored total is the collected count (3), while only the one read id follows it.
    EXPECT_EQ(ReadHistory("main00"), HistoryBytes(3, {GetMsgIndex(u"二")}));
    EXPECT_TRUE(ReadHistoryCounts(u"main00", read, total));
    EXPECT_EQ(read, 1);
    EXPECT_EQ(total, 3);

    // The script changed: "二" is gone, so its id goes the next time a read id is written.
    record = OpenScriptHistory(u"main00");
    // Read ids load from the file on open, before anything is collected, and ClearCollected does
    // not drop them.
    EXPECT_TRUE(record->IsMessageRead(u"二"));
    record->ClearCollected();
    for (const char16_t* message : {u"一", u"贰"}) record->CollectMessage(message);
    // Drops read ids whose text is no longer collected, so the rewritten total falls to 2 with
    // only the id of 一.
    record->RemoveUnknownMessages();
    EXPECT_FALSE(record->IsMessageRead(u"二"));
    record->MarkMessageRead(u"一");
    ReleaseScriptHistory(record);
    EXPECT_EQ(ReadHistory("main00"), HistoryBytes(2, {GetMsgIndex(u"一")}));
}

TEST_F(MsgHistoryTest, ARecordWithNothingReadLeavesTheFileAlone) {
    Bytes earlier = HistoryBytes(9, {GetMsgIndex(u"旧")});
    WriteHistory("main01", earlier);
    MsgHistory* record = OpenScriptHistory(u"main01");
    record->CollectMessage(u"新");
    record->RemoveUnknownMessages();
    EXPECT_EQ(record->GetReadCount(), 0);
    // With no read ids the write reports success but leaves the earlier file, including its stale
    // total of 9, unchanged.
    EXPECT_TRUE(record->WriteHistoryFile());
    ReleaseScriptHistory(record);
    EXPECT_EQ(ReadHistory("main01"), earlier);

    MsgHistory* fresh = OpenScriptHistory(u"main02");
    ReleaseScriptHistory(fresh);
    // A record that never read anything creates no file on release.
    EXPECT_FALSE(HasUserFile(HistoryFile("main02")));
}

TEST_F(MsgHistoryTest, HoldersOfOneScriptShareItsRecord) {
    MsgHistory* first = OpenScriptHistory(u"main00");
    MsgHistory* second = OpenScriptHistory(u"main00");
    // The lookup is case sensitive, so a differently cased name gets its own record.
    MsgHistory* other = OpenScriptHistory(u"MAIN00");
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    EXPECT_EQ(first->reference_count, 2);
    first->CollectMessage(u"甲");
    first->MarkMessageRead(u"甲");
    ReleaseScriptHistory(first);
    // After one of two releases, main00 stays open beside MAIN00 and nothing has been written yet.
    EXPECT_EQ(OpenHistories.GetCount(), 2);
    EXPECT_FALSE(HasUserFile(HistoryFile("main00")));
    EXPECT_TRUE(second->IsMessageRead(u"甲"));
    ReleaseScriptHistory(second);
    ReleaseScriptHistory(other);
    // A null release is tolerated and changes nothing.
    ReleaseScriptHistory(nullptr);
    EXPECT_EQ(OpenHistories.GetCount(), 0);
    EXPECT_EQ(ReadHistory("main00"), HistoryBytes(1, {GetMsgIndex(u"甲")}));
}

TEST_F(MsgHistoryTest, TheFileSizeDecidesWhatIsRead) {
    std::vector<MsgIndex> ids;
    for (int i = 0; i < 300; ++i) ids.push_back(GetMsgIndex(qel::String(i)));
    std::vector<MsgIndex> shuffled = ids;
    shuffled.push_back(ids[5]);  // a twin
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    Bytes trailing = HistoryBytes(300, shuffled);
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7});
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t ids;
        // For the damaged cases the constructor renames the file to .damaged and writes back the
        // ids it could read.
        bool damaged;  // no shape a write gives: set aside, the whole ids written back
        bool counted;  // ReadHistoryCounts answers
        int32_t counted_read;
    };
    // The twin is merged, so 300 ids are loaded from 301 stored. ReadHistoryCounts derives its
    // read count from the file size, so an intact file gives 301. The trailing case is counted
    // after its rewrite, giving 300, and files with no ids to write back are left absent, so
    // counting fails.
    const Case cases[] = {
        {"shuffled and a twin", HistoryBytes(300, shuffled), 300, false, true, 301},
        {"trailing bytes", trailing, 300, true, true, 300},
        {"only the header", HistoryBytes(4, {}), 0, false, true, 0},
        {"under four bytes", Bytes{1, 0, 0}, 0, true, false, 0},
        {"empty", Bytes{}, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears copies left by the previous case so the .damaged check sees only this case's
        // file.
        for (const char* copy : {"s.history.damaged", "s.history.previous"})
            std::filesystem::remove(UserFolder() / "History" / copy);
        WriteHistory("s", c.bytes);
        qel::test::LogRecorder log;
        auto record = std::make_unique<MsgHistory>(u"s");
        EXPECT_EQ(record->GetReadCount(), c.ids);
        EXPECT_EQ(log.Count(), c.damaged ? 1u : 0u);
        if (c.damaged) {
            EXPECT_EQ(ReadUserFile("History/s.history.damaged"), c.bytes);
            // The one line names where the damaged file went.
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_NE(log.Lines()[0].text.find(u"s.history.damaged>"), std::u16string::npos);
        }
        int32_t read = -1, total = -1;
        EXPECT_EQ(ReadHistoryCounts(u"s", read, total), c.counted);
        if (c.counted) {
            EXPECT_EQ(read, c.counted_read);
        }
        // Cases that loaded no ids have nothing to write back.
        if (c.ids == 0) continue;
        // Written back, the ids stand once each in ascending order.
        for (int i = 0; i < 300; ++i) record->CollectMessage(qel::String(i));
        record.reset();
        std::vector<MsgIndex> sorted = ids;
        std::sort(sorted.begin(), sorted.end(),
                  [](const MsgIndex& a, const MsgIndex& b) { return std::memcmp(a.bytes, b.bytes, 16) < 0; });
        EXPECT_EQ(ReadHistory("s"), HistoryBytes(300, sorted));
    }
}

TEST_F(MsgHistoryTest, AFileThatCannotBeOpenedGivesNoIds) {
    // A directory in place of the file cannot be opened as one, so loading yields no ids and
    // exactly one error line.
    std::filesystem::create_directories(UserFolder() / "History" / "dir.history");
    qel::test::LogRecorder log;
    MsgHistory record(u"dir");
    EXPECT_EQ(record.GetReadCount(), 0);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind(u"Open History File <", 0), 0u);
}

TEST_F(MsgHistoryTest, AFailedWriteKeepsTheOldFileAndTheIds) {
    Bytes earlier = HistoryBytes(2, {GetMsgIndex(u"旧")});
    WriteHistory("main00", earlier);
    MsgHistory* record = OpenScriptHistory(u"main00");
    record->CollectMessage(u"旧");
    record->CollectMessage(u"新");
    record->MarkMessageRead(u"新");
    qel::test::LogRecorder log;
    // Makes the replacing write fail until reset on the next line, so only this write is affected.
    qel::platform::SetReplacingWriteFailure(8);
    EXPECT_FALSE(record->WriteHistoryFile());
    qel::platform::SetReplacingWriteFailure(qel::platform::kNoWriteFailure);
    ASSERT_FALSE(log.Errors().empty());
    std::u16string line = log.Errors().back();
    EXPECT_EQ(line.rfind(u"Create History File <", 0), 0u);
    EXPECT_NE(line.find(u"main00.history> error!"), std::u16string::npos);
    // The earlier file survives intact, and the ids stay in memory: 旧 from the file plus the newly
    // marked 新.
    EXPECT_EQ(ReadHistory("main00"), earlier);
    EXPECT_EQ(record->GetReadCount(), 2);
    ReleaseScriptHistory(record);
    // Release retries the write: a 4-byte header plus two 16-byte ids, 36 bytes.
    EXPECT_EQ(ReadHistory("main00").size(), 4u + 2 * 16);
}

TEST_F(MsgHistoryTest, NamesThatAreNoPlainFileNameStayInMemory) {
    // Separators of either kind, the empty name, dot and dot-dot are all rejected as file names,
    // yet the record still works in memory.
    const char16_t* names[] = {u"..\\..\\x", u"a/b", u"\\abs", u"", u".", u"..", u"a\\b"};
    std::vector<std::string> before = AllFiles();
    for (const char16_t* name : names) {
        SCOPED_TRACE(qel::ToUtf8ForTests(name, qel::GetStrLen(name)));
        qel::test::LogRecorder log;
        MsgHistory* record = OpenScriptHistory(name);
        EXPECT_TRUE(record->GetPath().IsEmpty());
        record->CollectMessage(u"甲");
        EXPECT_TRUE(record->MarkMessageRead(u"甲"));
        EXPECT_TRUE(record->IsMessageRead(u"甲"));
        EXPECT_FALSE(record->WriteHistoryFile());
        ReleaseScriptHistory(record);
        // Each rejected name produces exactly one log line across open, write and release.
        EXPECT_EQ(log.Count(), 1u);
        int32_t read = -1, total = -1;
        EXPECT_FALSE(ReadHistoryCounts(name, read, total));
    }
    // The explicit length keeps the embedded zero, and such a name is rejected as well.
    qel::String zero(u"a\0b", 3);
    MsgHistory with_zero(zero);
    EXPECT_TRUE(with_zero.GetPath().IsEmpty());
    // No file or directory was created, removed or resized by any of these names.
    EXPECT_EQ(AllFiles(), before);
}

}  // namespace
