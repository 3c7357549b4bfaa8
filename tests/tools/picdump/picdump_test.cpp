// Runs the built picdump and checks its pictures, its messages and its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempFolder.h"
#include "tools/picdump/PngFile.h"

namespace {

namespace fs = std::filesystem;

class PicDump : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        tool = fs::path(bin != nullptr ? bin : ".") / "picdump";
    }
    // Runs the tool with the arguments (already quoted); its exit status, standard error in err.
    int Run(const std::string& arguments) {
        fs::path err_file = temp.Path() / "err";
        std::string command = tool.string() + " " + arguments + " 2>" + err_file.string();
        int status = std::system(command.c_str());
        std::ifstream in(err_file, std::ios::binary);
        err.assign(std::istreambuf_iterator<char>(in), {});
        fs::remove(err_file);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Out(const std::string& name = "out.png") const { return (temp.Path() / name).string(); }

    // The highest alpha of a band of rows.
    static int BandAlpha(const picdump::RgbaImage& image, int first_row, int rows) {
        int most = 0;
        for (int y = first_row; y < first_row + rows; ++y)
            for (int x = 0; x < image.width; ++x) most = std::max<int>(most, image.pixels[(y * image.width + x) * 4 + 3]);
        return most;
    }

    kestrin_test::TempFolder temp;
    fs::path tool;
    std::string err;
};

TEST_F(PicDump, WrappedTextGivesThreeLines) {
    // Two ideographs wide at 14 pixels (each advances 14, the line gap is 2).
    ASSERT_EQ(Run("--text '你好，世界' --face 黑体 --size 14 --width 28 " + Out()), 0) << err;
    picdump::RgbaImage image;
    std::string error;
    ASSERT_TRUE(picdump::ReadPng(Out(), image, error)) << error;
    EXPECT_EQ(image.width, 28);
    EXPECT_EQ(image.height, 16 + 16 + 14) << "three lines: 你 / 好， / 世界";
    for (int line = 0; line < 3; ++line) EXPECT_GT(BandAlpha(image, line * 16, 14), 200) << line;
    EXPECT_EQ(BandAlpha(image, 14, 2), 0) << "the gap between lines holds no ink";
    for (size_t i = 0; i < image.pixels.size(); i += 4)
        ASSERT_EQ(image.pixels[i] & image.pixels[i + 1] & image.pixels[i + 2], 255) << "white everywhere";
    EXPECT_FALSE(fs::exists(Out() + ".part"));
}

TEST_F(PicDump, LineFeedsAndStylesWithoutWrapping) {
    ASSERT_EQ(Run("--text 'AB\nC' --face 'DejaVu Sans' --size 20 --bold --italic " + Out()), 0) << err;
    picdump::RgbaImage image;
    std::string error;
    ASSERT_TRUE(picdump::ReadPng(Out(), image, error)) << error;
    // em 26, gap 3: two lines of 20 with a gap of 3.
    EXPECT_EQ(image.height, 43);
    EXPECT_GT(BandAlpha(image, 0, 20), 200);
    EXPECT_GT(BandAlpha(image, 23, 20), 200);
}

TEST_F(PicDump, CommandLineAndWriteFailures) {
    struct Case {
        std::string arguments;
        int status;
    } cases[] = {
        {"", 2},
        {"--text abc --face 黑体 " + Out(), 2},                      // no size
        {"--text abc --face 黑体 --size 0 " + Out(), 2},
        {"--text abc --face 黑体 --size 14 --width x " + Out(), 2},
        {"--text abc --face 黑体 --size 14 --frame " + Out(), 2},
        {"--text abc --face 黑体 --size 14", 2},                     // no output
        {"--text abc --face 黑体 --size 14 " + Out("missing/out.png"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Run(c.arguments), c.status);
        EXPECT_FALSE(err.empty());
        if (c.status == 2) {
            EXPECT_NE(err.find("usage: picdump"), std::string::npos);
        }
    }
    EXPECT_TRUE(fs::is_empty(temp.Path())) << "no picture and no partial file";
}

}  // namespace
