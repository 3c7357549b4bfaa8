/*
 * Runs the file log plug-in from start to finish. CreateLog opens a UTF-16 little-endian file,
 * writes a timed head line and an info block, registers the plug-in in host slot 1 and sets the
 * log table that the front ends use. CloseLog writes the closing line and clears the table. The
 * helpers read the file back and drop the timed first line, so each test compares exact units. The
 * fixture closes the log and unloads all plug-ins after every test, because both are shared by the
 * whole process.
 */
#include "engine/core/LogPlugIn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/LockedFile.h"
#include "support/TempFolder.h"

using namespace qel;

namespace {

// The file's units after its byte-order mark, which must be FF FE.
std::u16string ReadLog(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string data = bytes.str();
    // A missing mark or an odd byte count returns a marker instead of throwing, so a bad file
    // fails the comparison with a readable message.
    if (data.size() < 2 || data[0] != '\xFF' || data[1] != '\xFE' || data.size() % 2 != 0) return u"<bad file>";
    std::u16string units;
    for (std::size_t i = 2; i < data.size(); i += 2) {
        // Each pair is read low byte first: the bytes 41 00 give U+0041.
        units += static_cast<char16_t>(static_cast<unsigned char>(data[i]) | static_cast<unsigned char>(data[i + 1]) << 8);
    }
    return units;
}

// The head without its opening line's time.
std::u16string AfterHead(const std::u16string& units) {
    std::size_t end = units.find(u"\r\n");
    // rfind at position 0 is a starts-with test; the marker comes back when the head prefix is
    // missing or there is no CRLF.
    if (units.rfind(u"创建日志,时间:", 0) != 0 || end == std::u16string::npos) return u"<no head>";
    return units.substr(end + 2);
}

const std::u16string kInfo = u"\r\n这个软件使用了《Kestrin 引擎》进行开发\r\n这个软件所使用的版本是：v18.43\r\n\r\n";
const std::u16string kClosing = u"\r\n关闭日志!\r\n";

class Log : public ::testing::Test {
protected:
    // TearDown runs even after a failed assertion, so a log left open by one test cannot reach the
    // next.
    void TearDown() override {
        CloseLog();
        UnloadAllPlugIns();
    }
    kestrin_test::TempFolder temp;
};

}  // namespace

TEST_F(Log, FileHoldsHeadLinesAndClosing) {
    LogPlugIn* plug_in = CreateLog(temp.EnginePath().c_str(), u"Game", 936, false);
    ASSERT_NE(plug_in, nullptr);
    EXPECT_EQ(GetPlugInInSlot(1), plug_in);
    EXPECT_EQ(plug_in->name, u"UNICODE格式文本日志输出");
    LogInfo(u"第%d行", 1);
    LogNewLine();
    LogError(u"错误<%s>", u"x");
    // The 8-bit text is converted through code page 936 before it is written; the expected file
    // text below shows the result.
    LogPrint(936, "\xd6\xd0\xce\xc4 %d", 2);  // GBK
    const LogPlugInInterface* table = GetLogInterface();
    // With a count of 3, only the first three units are written.
    table->WriteW(u"abcdef", 3);
    table->WriteErrorA(936, "\xd6\xd0");
    CloseLog();
    EXPECT_EQ(GetLogInterface(), nullptr);
    LogInfo(u"after");
    LogError(u"after");
    table->WriteLineW(u"after");  // a table kept by a plug-in does nothing once the log is closed
    // Every front end ends its text with CRLF, and LogNewLine adds one more CRLF, which makes the
    // empty line after the first one.
    EXPECT_EQ(AfterHead(ReadLog(temp.Path() / "Game.Loginfo")),
              kInfo + u"第1行\r\n\r\n错误<x>\r\n中文 2\r\nabc\r\n中\r\n" + kClosing);
    // The plug-in stays in the host until everything is unloaded.
    EXPECT_EQ(GetPlugInInSlot(1), plug_in);
}

TEST_F(Log, ConversionBufferGrowsInSteps) {
    ASSERT_NE(CreateLog(temp.EnginePath().c_str(), u"Game", 936, false), nullptr);
    // The conversion buffer holds 1024 units as soon as the log opens.
    EXPECT_EQ(GetLogConversionCapacity(), 1024);
    std::string text(2000, 'a');
    // A count of -1 means the text runs to its terminator. 2000 bytes do not fit in 1024, so the
    // buffer grows to 2048, and the short write after it keeps that size.
    GetLogInterface()->WriteA(936, text.c_str(), -1);
    EXPECT_EQ(GetLogConversionCapacity(), 2048);
    GetLogInterface()->WriteA(936, "b", 1);
    EXPECT_EQ(GetLogConversionCapacity(), 2048);
    CloseLog();
    // CloseLog frees the conversion buffer.
    EXPECT_EQ(GetLogConversionCapacity(), 0);
    EXPECT_EQ(AfterHead(ReadLog(temp.Path() / "Game.Loginfo")),
              kInfo + std::u16string(2000, u'a') + u"\r\nb\r\n" + kClosing);
}

TEST_F(Log, HeldFileIsLeftAloneAndTheNextNumberTaken) {
    temp.WriteFile("Game.Loginfo", "other copy");
    platform::LockedFile other;
    // Another writer holds the default name open, so CreateLog must leave that file untouched and
    // take the next numbered name, Game.1.Loginfo.
    ASSERT_EQ(other.OpenForWriting(temp.EnginePath() + u"\\Game.Loginfo"), platform::LockedFile::OpenResult::Opened);
    ASSERT_TRUE(other.Write("other copy", 10));
    ASSERT_NE(CreateLog(temp.EnginePath().c_str(), u"Game", 936, false), nullptr);
    CloseLog();
    EXPECT_EQ(AfterHead(ReadLog(temp.Path() / "Game.1.Loginfo")), kInfo + kClosing);
    std::ifstream held(temp.Path() / "Game.Loginfo");
    std::string kept;
    std::getline(held, kept);
    EXPECT_EQ(kept, "other copy");
}

TEST_F(Log, UnwritableFolderMovesTheLogToTheStateFolder) {
    std::string state = (temp.Path() / "state").string();
    // When the engine folder does not exist, the log goes under the folder named by
    // XDG_STATE_HOME.
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    ASSERT_NE(CreateLog(temp.EnginePath("missing").c_str(), u"Game", 936, false), nullptr);
    CloseLog();
    EXPECT_EQ(AfterHead(ReadLog(temp.Path() / "state/Larkwood/Kestrin/Game.Loginfo")), kInfo + kClosing);

    // Nowhere to write at all: no log, and the plug-in is gone from its slot.
    temp.WriteFile("file", "x");
    std::string blocked = (temp.Path() / "file").string();
    // If the state folder is set to a plain file, there is nowhere to write, so CreateLog fails.
    setenv("XDG_STATE_HOME", blocked.c_str(), 1);
    // Unloading first empties slot 1, so an empty slot after the failed CreateLog shows that the
    // failed plug-in was removed again.
    UnloadAllPlugIns();
    EXPECT_EQ(CreateLog(temp.EnginePath("missing").c_str(), u"Game", 936, false), nullptr);
    EXPECT_EQ(GetLogInterface(), nullptr);
    EXPECT_EQ(GetPlugInInSlot(1), nullptr);
    EXPECT_EQ(GetPlugInList().GetCount(), 0);
    unsetenv("XDG_STATE_HOME");
}

TEST_F(Log, LinesFromManyThreadsStayWholeAndCloseIsSafe) {
    ASSERT_NE(CreateLog(temp.EnginePath().c_str(), u"Game", 936, true), nullptr);
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                LogInfo(u"thread %d line %d", t, i);
                if (i == kLines / 2) LogError(u"thread %d error", t);
            }
        });
    }
    // The short sleep lets some lines land before CloseLog, but the checks hold even if none do.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CloseLog();  // while the threads may still write: their later lines are dropped
    for (auto& writer : writers) writer.join();
    std::u16string units = AfterHead(ReadLog(temp.Path() / "Game.Loginfo"));
    ASSERT_GE(units.size(), kClosing.size());
    EXPECT_EQ(units.substr(units.size() - kClosing.size()), kClosing);
    // Each line between the info block and the closing must be one whole thread line, a CRLF-ended
    // text that starts with "thread ", so lines from different threads never mix in the middle of
    // a line.
    std::u16string body = units.substr(kInfo.size(), units.size() - kInfo.size() - kClosing.size());
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find(u"\r\n", start);
        ASSERT_NE(end, std::u16string::npos);
        EXPECT_EQ(body.compare(start, 7, u"thread "), 0);
        start = end + 2;
    }
}

TEST_F(Log, OpenLogWritesBesideTheProgram) {
    ASSERT_TRUE(OpenLog());
    CloseLog();
    // /proc/self/exe names the running test program. The log takes its stem plus .Loginfo and is
    // removed afterward, because it lands outside the temp folder.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    std::filesystem::path file = program.parent_path() / (program.stem().string() + ".Loginfo");
    EXPECT_EQ(AfterHead(ReadLog(file)), kInfo + kClosing);
    std::filesystem::remove(file);
}

TEST_F(Log, ConsoleHearsNoticesAndErrorsWhileTheFileKeepsEveryLine) {
    ::testing::internal::CaptureStdout();
    ASSERT_NE(CreateLog(temp.EnginePath().c_str(), u"Game", 936, false), nullptr);
    LogInfo(u"dump line %d", 1);
    LogPrint(936, "dump %s", "8-bit");
    LogNotice(u"start-up line %d", 2);
    LogError(u"error line %d", 3);
    GetLogInterface()->WriteErrorA(936, "\xd6\xd0");
    CloseLog();
    std::string console = ::testing::internal::GetCapturedStdout();
    // Plain info lines and 8-bit prints stay off the console; notices, errors and 8-bit error text
    // reach it, each ending in a bare LF instead of the file's CRLF.
    EXPECT_EQ(console.find("dump"), std::string::npos) << console;
    const std::string path = (temp.Path() / "Game.Loginfo").string();
    EXPECT_NE(console.find("这个软件所使用的版本是：v18.43\n"), std::string::npos) << console;
    // The console also reports the path of the file that was opened.
    EXPECT_NE(console.find("日志文件: " + path + "\n"), std::string::npos) << console;
    EXPECT_NE(console.find("start-up line 2\nerror line 3\n中\n"), std::string::npos) << console;
    EXPECT_EQ(AfterHead(ReadLog(temp.Path() / "Game.Loginfo")),
              kInfo + u"dump line 1\r\ndump 8-bit\r\nstart-up line 2\r\nerror line 3\r\n中\r\n" + kClosing);
}

TEST_F(Log, ErrorLinesAndThePathOutliveTheClosedLog) {
    std::string state = (temp.Path() / "state").string();
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    // The folder takes no file: the path reported is the one really written.
    ASSERT_NE(CreateLog(temp.EnginePath("missing").c_str(), u"Game", 936, false), nullptr);
    // Of twenty errors only the newest 16 are kept, so the record starts at error 5 (20 - 16 + 1);
    // the info line is never recorded as an error.
    for (int i = 1; i <= 20; ++i) LogError(u"error %d", i);
    LogInfo(u"not an error");
    CloseLog();
    unsetenv("XDG_STATE_HOME");
    // The path stays readable after CloseLog, and it names the state-folder file that was really
    // written.
    EXPECT_EQ(GetLogFilePath(), (temp.Path() / "state/Larkwood/Kestrin/Game.Loginfo").string());
    std::vector<std::u16string> errors = GetLoggedErrors();
    ASSERT_EQ(errors.size(), 16u);  // the last ones, where the cause is
    EXPECT_EQ(errors.front(), u"error 5");
    EXPECT_EQ(errors.back(), u"error 20");
    // A new log starts a new record.
    UnloadAllPlugIns();
    // A new log starts with an empty error record and reports its own path.
    ASSERT_NE(CreateLog(temp.EnginePath().c_str(), u"Other", 936, false), nullptr);
    EXPECT_TRUE(GetLoggedErrors().empty());
    EXPECT_EQ(GetLogFilePath(), (temp.Path() / "Other.Loginfo").string());
}
