/*
 * Checks the logging front ends against a recording log table: each front end reaches its own
 * table operation with formatted text, nothing is written while no table is set, over-long lines
 * are cut, and a table may go away while another thread is still writing. Making a LogRecorder
 * makes the front ends write to it, and after it is destroyed no table is set, so each test builds
 * one before it logs.
 */
#include "engine/core/LogFrontEnds.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/LogRecorder.h"

using qel::test::LogRecorder;

// With no log table set, every front end writes nothing and nothing breaks (a null text
// included); once the table is back, lines reach it again.
TEST(LogFrontEnds, SilentWithoutALog) {
    LogRecorder log;
    // SetLogInterface returns the table it replaces, so the recorder's table is kept here and set
    // again below; the null returned then shows that none of the calls set a table of their own.
    const auto* table = qel::SetLogInterface(nullptr);
    const char16_t* null_text = nullptr;
    // A null text for %s must not crash while no table is set.
    qel::LogInfo(u"%s %d", null_text, 1);
    qel::LogError(u"x");
    qel::LogMessageBox(u"x");
    qel::LogPrint(936, "%s", "x");
    qel::LogNewLine();
    EXPECT_EQ(qel::SetLogInterface(table), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    qel::LogInfo(u"back");
    EXPECT_EQ(log.Infos(), std::vector<std::u16string>{u"back"});
}

TEST(LogFrontEnds, EachFrontEndReachesItsOperation) {
    LogRecorder log;
    qel::LogInfo(u"信息%d", 1);
    qel::LogError(u"错误<%s>", u"a.kar");
    qel::LogMessageBox(u"box");
    qel::LogPrint(936, "dev %s", "x");
    qel::LogNewLine();
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].kind, LogRecorder::Kind::Info);
    EXPECT_EQ(lines[0].text, u"信息1");
    EXPECT_EQ(lines[1].kind, LogRecorder::Kind::Error);
    EXPECT_EQ(lines[1].text, u"错误<a.kar>");
    EXPECT_EQ(lines[2].kind, LogRecorder::Kind::Message);
    EXPECT_EQ(lines[3].kind, LogRecorder::Kind::Info8);
    EXPECT_EQ(lines[3].bytes, "dev x");
    EXPECT_EQ(lines[3].code_page, 936);
    EXPECT_EQ(lines[4].kind, LogRecorder::Kind::NewLine);
}

TEST(LogFrontEnds, LongLinesAreCut) {
    LogRecorder log;
    std::u16string text(2000, u'z');
    std::string bytes(2000, 'z');
    // Both texts are 2000 units long and both come out as 1023: the wide and the 8-bit paths cut a
    // long line to one capped line and do not split it into two.
    qel::LogInfo(u"%s", text.c_str());
    qel::LogPrint(936, "%s", bytes.c_str());
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, std::u16string(1023, u'z'));
    EXPECT_EQ(lines[1].bytes, std::string(1023, 'z'));
}

TEST(LogFrontEnds, OtherThreadsMayWriteWhileTheLogCloses) {
    std::thread writer;
    {
        LogRecorder log;
        // The recorder is destroyed at the end of this block while the writer's 20000 lines may
        // still be running; the test passes if nothing crashes and no table is set afterward.
        writer = std::thread([] {
            for (int i = 0; i < 20000; ++i) qel::LogError(u"line %d", i);
        });
    }  // the table goes away while the writer may still be writing
    writer.join();
    EXPECT_EQ(qel::GetLogInterface(), nullptr);
}
