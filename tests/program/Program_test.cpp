// The kestrin program of build/bin on a game folder made in code (no voices, no logo): it starts,
// shows the title, ends cleanly when told to quit after a number of frames and leaves the user
// files behind; without a game folder it fails at once with status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/LogFile.h"
#include "support/TempFolder.h"

namespace {

bool HasLine(const std::vector<std::u16string>& lines, const std::u16string& text) {
    for (const std::u16string& line : lines)
        if (line == text) return true;
    return false;
}

int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        program_ = std::filesystem::path(bin) / "kestrin";
        game_ = folder_.Path() / "game";
        std::filesystem::create_directories(game_ / "Data.KAR");
        std::filesystem::create_directories(game_ / "Local.KAR");
    }

    std::string Command(const std::string& arguments) const {
        return "cd '" + folder_.Path().string() + "' && XDG_DATA_HOME='" + (folder_.Path() / "appdata").string() +
               "' KESTRIN_QUIT_AFTER_FRAMES=30 '" + program_.string() + "' " + arguments + " >/dev/null 2>&1";
    }

    kestrin_test::TempFolder folder_;
    std::filesystem::path program_;
    std::filesystem::path game_;
};

TEST_F(ProgramTest, RunsTheGameToTheTitleAndWritesTheUserFiles) {
    const std::filesystem::path log_file = program_.parent_path() / "kestrin.Loginfo";  // beside the program
    std::filesystem::remove(log_file);
    EXPECT_EQ(RunCommand(Command("'" + game_.string() + "'")), 0);
    const std::filesystem::path user = folder_.Path() / "appdata" / "Larkwood" / "Kestrin";
    EXPECT_TRUE(std::filesystem::is_directory(user / "History"));
    EXPECT_TRUE(std::filesystem::exists(user / "Config.TDF"));
    EXPECT_TRUE(std::filesystem::exists(user / "Game.TDF"));
    std::vector<std::u16string> lines = qel::test::LogFileLines(log_file);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(HasLine(lines, u"OpenGL 初始化完成！"));
    EXPECT_TRUE(HasLine(lines, u"播放音乐<BGM\\bgm27.ogg>失败！"));  // the title asked for its music
    EXPECT_EQ(lines.back(), u"关闭日志!");
}

TEST_F(ProgramTest, FailsWithStatusOneWithoutAGameFolder) {
    std::filesystem::create_directories(folder_.Path() / "empty");
    EXPECT_EQ(RunCommand(Command("'" + (folder_.Path() / "empty").string() + "'")), 1);
    EXPECT_EQ(RunCommand(Command("'" + (folder_.Path() / "missing").string() + "'")), 1);
}

}  // namespace
