// The kestrin program of build/bin: it starts, swaps frames, and ends cleanly when told to quit
// after a number of frames.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The lines of a UTF-16 log file, without its byte-order mark and empty lines.
std::vector<std::u16string> LogLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::u16string> lines;
    std::u16string line;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        char16_t unit = char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        if (unit == u'\r') continue;
        if (unit != u'\n') {
            line += unit;
        } else if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool HasLine(const std::vector<std::u16string>& lines, const std::u16string& text) {
    for (const std::u16string& line : lines)
        if (line == text) return true;
    return false;
}

TEST(Program, StartsSwapsFramesAndEndsCleanly) {
    const char* bin = std::getenv("KESTRIN_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    std::filesystem::path folder(bin);
    std::filesystem::path log_file = folder / "kestrin.Loginfo";
    std::filesystem::remove(log_file);
    std::string command = "cd '" + folder.string() + "' && KESTRIN_QUIT_AFTER_FRAMES=5 ./kestrin >/dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::u16string> lines = LogLines(log_file);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(HasLine(lines, u"OpenGL 初始化完成！"));
    EXPECT_FALSE(HasLine(lines, u"游戏工程初始化失败！"));
    EXPECT_TRUE(HasLine(lines, u"关闭窗口！"));
    EXPECT_EQ(lines.back(), u"关闭日志!");
}

}  // namespace
