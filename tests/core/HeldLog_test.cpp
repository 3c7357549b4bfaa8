/*
 * Tests of HeldLog. After Hold, the holding thread's log calls are kept instead of written until
 * Stop, while other threads and later lines write straight through. Release writes the kept lines
 * afterwards in their order and with their kinds, including new lines and 8-bit prints. Drop
 * discards them, and a holder that goes out of scope while holding writes nothing.
 */
#include "engine/core/HeldLog.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/LogFrontEnds.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

using test::LogRecorder;
using Kind = LogRecorder::Kind;

// A comparable copy of one recorded line, so whole logs can be compared with EXPECT_EQ.
struct Seen {
    Kind kind;
    std::u16string text;
    std::string bytes;
    bool operator==(const Seen&) const = default;
};
// Printer used only in failure messages; each text unit is narrowed to a char.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << int(seen.kind) << " '" << std::string(seen.text.begin(), seen.text.end()) << "' '" << seen.bytes
               << "'";
}

std::vector<Seen> Recorded(const LogRecorder& log) {
    std::vector<Seen> lines;
    for (const LogRecorder::Line& line : log.Lines()) lines.push_back({line.kind, line.text, line.bytes});
    return lines;
}

TEST(HeldLog, AThreadsLinesWaitForTheReleaseAndKeepTheirOrderAndKinds) {
    LogRecorder log;
    HeldLog held;
    LogInfo(u"before");
    // The worker keeps five lines between Hold and Stop, and "not held" comes after Stop, so it is
    // written at once.
    std::thread worker([&] {
        held.Hold();
        LogInfo(u"one %d", 1);
        LogError(u"two");
        LogNewLine();
        LogPrint(936, "three %s", "bytes");
        LogNotice(u"four");
        held.Stop();
        LogInfo(u"not held");
    });
    worker.join();
    LogInfo(u"meanwhile");
    // Before Release the five kept lines are counted but not written, so the log shows only the
    // three direct lines.
    EXPECT_EQ(held.GetCount(), 5u);
    EXPECT_EQ(Recorded(log), (std::vector<Seen>{{Kind::Info, u"before", ""},
                                                {Kind::Info, u"not held", ""},
                                                {Kind::Info, u"meanwhile", ""}}));
    // Release runs on the main thread after join and appends the worker's lines behind those
    // already written.
    held.Release();
    EXPECT_EQ(held.GetCount(), 0u);
    EXPECT_EQ(Recorded(log), (std::vector<Seen>{{Kind::Info, u"before", ""},
                                                {Kind::Info, u"not held", ""},
                                                {Kind::Info, u"meanwhile", ""},
                                                {Kind::Info, u"one 1", ""},
                                                {Kind::Error, u"two", ""},
                                                {Kind::NewLine, u"", ""},
                                                {Kind::Info8, u"", "three bytes"},
                                                {Kind::Info, u"four", ""}}));
    // Released once: a second release writes nothing.
    held.Release();
    EXPECT_EQ(log.Lines().size(), 8u);
}

TEST(HeldLog, DroppedLinesAreNeverWrittenAndTheHoldEndsWithTheHolder) {
    LogRecorder log;
    {
        HeldLog held;
        held.Hold();
        LogInfo(u"dropped");
        LogError(u"dropped too");
        held.Stop();
        EXPECT_EQ(held.GetCount(), 2u);
        // Drop empties the kept lines, so the Release after it writes nothing.
        held.Drop();
        held.Release();
        // Holding again and letting held leave scope loses this line; only the later "written"
        // reaches the log.
        held.Hold();
        LogInfo(u"held when the holder goes");
    }
    LogInfo(u"written");
    EXPECT_EQ(log.Infos(), std::vector<std::u16string>{u"written"});
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace qel
