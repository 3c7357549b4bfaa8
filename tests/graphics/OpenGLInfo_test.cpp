/*
 * Tests the OpenGL info dump by recording each log write with LogRecorder while PutInfoWords,
 * PutInfoText, PutInfoString, PutInfoLimit and PutOpenGLInfo run. Lines() then splits each 8-bit
 * write at "\r\n" into Line values, so the expected output can be listed one line at a time.
 * Labels are encoded in code page 936 and right-aligned by Padded before comparison. The GLTest
 * fixture supplies the context, and TearDown drains GL errors left by failed queries.
 */
#include "engine/graphics/OpenGLInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/String.h"
#include "support/GLContext.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

using test::LogRecorder;
using Kind = LogRecorder::Kind;

// Text in the dump's code page.
std::string Gbk(const char16_t* text) {
    // ToMultiByte allocates the buffer into bytes. The unique_ptr<char[]> frees it with delete[],
    // and an unset pointer yields an empty string.
    char* bytes = nullptr;
    String(text).ToMultiByte(&bytes, 936);
    std::unique_ptr<char[]> owned(bytes);
    return owned ? std::string(owned.get()) : std::string();
}

// Widens byte by byte, so it is only right for ASCII such as the digits of a queried limit.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A label right-aligned in 38 bytes.
std::string Padded(const std::string& label) { return std::string(38 - label.size(), ' ') + label; }

// Holds bytes for 8-bit writes and text for wide ones; the defaulted == lets whole vectors be
// compared with EXPECT_EQ.
struct Line {
    Kind kind;
    std::string bytes;
    std::u16string text;
    bool operator==(const Line&) const = default;
};
// A u16string cannot be streamed, so a failure prints only its length in units.
std::ostream& operator<<(std::ostream& out, const Line& line) {
    return out << int(line.kind) << " '" << line.bytes << "' (" << line.text.size() << " units)";
}

// The lines as the log file holds them: an 8-bit text of several lines is one write, its lines
// separated by "\r\n".
std::vector<Line> Lines(const LogRecorder& log) {
    std::vector<Line> lines;
    for (const LogRecorder::Line& line : log.Lines()) {
        if (line.kind != Kind::Info8) {
            lines.push_back({line.kind, line.bytes, line.text});
            continue;
        }
        // find gives npos on the last piece, and substr(start, npos - start) then takes the rest.
        // So "a\r\nb" splits into "a" and "b", and a trailing "\r\n" adds an empty piece.
        for (std::size_t start = 0;;) {
            const std::size_t end = line.bytes.find("\r\n", start);
            lines.push_back({line.kind, line.bytes.substr(start, end - start), line.text});
            if (end == std::string::npos) break;
            start = end + 2;
        }
    }
    return lines;
}

class OpenGLInfoTest : public test::GLTest {
protected:
    // Drains the errors raised by deliberately invalid queries such as 0x1234 so they do not reach
    // the next test.
    void TearDown() override { test::TakeGLErrors(); }
};

TEST_F(OpenGLInfoTest, WordListsPutOneWordPerLine) {
    const std::string label = Padded("Words");
    // Continuation lines are 38 spaces plus two, putting each word under the first word after ":
    // ".
    const std::string more = Padded("") + "  ";
    const Line end{Kind::Info, "", u""};
    // Extra spaces between words are skipped, a trailing space or a second word adds a closing
    // empty Info line, and null writes nothing.
    const struct {
        const char* words;
        std::vector<Line> lines;
    } cases[] = {
        {"A B ", {{Kind::Info8, label + ": A", u""}, {Kind::Info8, more + "B", u""}, end}},
        {"A B", {{Kind::Info8, label + ": A", u""}, {Kind::Info8, more + "B", u""}, end}},
        {"A", {{Kind::Info8, label + ": A", u""}}},
        {"A ", {{Kind::Info8, label + ": A", u""}, end}},
        {"A  B C", {{Kind::Info8, label + ": A", u""}, {Kind::Info8, more + "B", u""}, {Kind::Info8, more + "C", u""}, end}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        LogRecorder log;
        PutInfoWords(u"Words", c.words);
        EXPECT_EQ(Lines(log), c.lines) << (c.words ? c.words : "null");
    }

    // A driver's few hundred extensions: a line each, in order, written together; a word longer
    // than a log line is cut as a formatted line would be.
    std::string words = "First";
    std::vector<Line> lines = {{Kind::Info8, label + ": First", u""}};
    for (int i = 0; i < 400; ++i) {
        const std::string word = "GL_EXT_word_" + std::to_string(i);
        words += " " + word;
        lines.push_back({Kind::Info8, more + word, u""});
    }
    words += " " + std::string(2000, 'x');
    // The cut line is 1023 bytes in all: 40 of indent and 983 'x'.
    lines.push_back({Kind::Info8, more + std::string(1023 - more.size(), 'x'), u""});
    lines.push_back(end);
    LogRecorder log;
    PutInfoWords(u"Words", words.c_str());
    EXPECT_EQ(Lines(log), lines);
    // Three raw writes are recorded even though Lines() expands them to 403 lines.
    EXPECT_EQ(log.Lines().size(), 3u) << "the label's line, the further words, the empty line";
}

TEST_F(OpenGLInfoTest, NullTextsAndUnsupportedQueriesSaySo) {
    // Labels are compared as code-page-936 bytes because that is how 8-bit lines are written.
    const std::string label = Gbk(u"图形芯片名称");
    LogRecorder log;
    PutInfoText(u"图形芯片名称", "Chip", false);
    PutInfoText(u"图形芯片名称", nullptr, false);
    PutInfoText(u"图形芯片名称", "Chip", true);
    // 0x1234 is not a valid enum, so the query fails and the unsupported text is written.
    PutInfoString(u"图形芯片名称", 0x1234);  // no such string
    // Limits are written as wide Info lines, so their expectations fill text rather than bytes.
    PutInfoLimit(u"最大", 0x1234, InfoLimitKind::Integer);
    PutInfoLimit(u"最大", 0x1234, InfoLimitKind::Range);
    PutInfoLimit(u"最大", GL_MAX_TEXTURE_SIZE, InfoLimitKind::Integer);
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    const std::vector<Line> lines = {
        {Kind::Info8, Padded(label) + ": Chip", u""},
        {Kind::Info8, Padded(label) + ": " + Gbk(u"错误"), u""},
        {Kind::Info8, Padded(label) + ": " + Gbk(u"不支持"), u""},
        {Kind::Info8, Padded(label) + ": " + Gbk(u"不支持"), u""},
        {Kind::Info, "", u"最大: 不支持"},
        {Kind::Info, "", u"最大: 不支持"},
        {Kind::Info, "", u"最大: " + Wide(std::to_string(size))},
    };
    EXPECT_EQ(Lines(log), lines);
}

TEST_F(OpenGLInfoTest, TheDumpRunsThroughInOrder) {
    LogRecorder log;
    PutOpenGLInfo(test::GetTestWindow());
    const std::vector<Line> lines = Lines(log);
    ASSERT_GT(lines.size(), 25u);
    EXPECT_EQ(lines.front(), (Line{Kind::Info, "", u"OpenGL 信息:"}));
    EXPECT_EQ(lines.back().kind, Kind::NewLine);

    // The 8-bit lines: versions, then the word lists, each begun by its label.
    std::vector<std::string> labelled;
    for (const Line& line : lines) {
        // Skips wide lines and continuation lines that begin with 38 spaces, keeping only the
        // label before ": ".
        if (line.kind != Kind::Info8 || line.bytes.compare(0, 38, Padded("")) == 0) continue;
        labelled.push_back(line.bytes.substr(0, line.bytes.find(": ")));
    }
    std::vector<std::string> expected;
    for (const char16_t* label : {u"GLEW版本", u"图形芯片制造商", u"图形芯片名称", u"支持的OpenGL版本", u"支持的GLSL版本",
                                  u"OpenGL Utility Library (GLU)版本", u"支持的OpenGL扩展",
                                  u"OpenGL Utility Library (GLU)扩展", u"Windows OpenGL扩展"})
        expected.push_back(Padded(Gbk(label)));
    EXPECT_EQ(labelled, expected);
    const std::string vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    // Index 2 follows the heading and the GLEW version line.
    EXPECT_EQ(lines[2].bytes, Padded(Gbk(u"图形芯片制造商")) + ": " + vendor);

    // The limits, 16 wide lines before the closing empty line.
    ASSERT_GE(lines.size(), 17u);
    // The last 17 lines minus the closing empty line leave the 16 limit lines; index 2 is a range
    // written as "low - high".
    const std::vector<Line> limits(lines.end() - 17, lines.end() - 1);
    EXPECT_EQ(limits.front().text.rfind(u"        最大显示列表嵌套: ", 0), 0u) << "the first label";
    EXPECT_NE(limits[2].text.find(u" - "), std::u16string::npos) << "a range";
    EXPECT_EQ(limits.back().text.rfind(u"贴图最大各向异性过滤级别: ", 0), 0u) << "the last label";
    for (const Line& line : limits) EXPECT_EQ(line.kind, Kind::Info);
}

}  // namespace
}  // namespace qel
