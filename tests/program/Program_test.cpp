// The kestrin program of build/bin: it starts, swaps frames, and ends cleanly when told to quit
// after a number of frames.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/LogFile.h"

namespace {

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
    std::vector<std::u16string> lines = qel::test::LogFileLines(log_file);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(HasLine(lines, u"OpenGL 初始化完成！"));
    EXPECT_FALSE(HasLine(lines, u"游戏工程初始化失败！"));
    EXPECT_TRUE(HasLine(lines, u"关闭窗口！"));
    EXPECT_EQ(lines.back(), u"关闭日志!");
}

}  // namespace
