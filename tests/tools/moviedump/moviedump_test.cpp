// Runs the built moviedump on movies encoded in the test and checks its pictures, its line and its
// exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/cinevra/MovieFixtures.h"
#include "support/ProgramEnd.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using cinevra_test::Bytes;
using cinevra_test::MovieRecipe;

class MovieDump : public ::testing::Test {
protected:
    // The tool is looked up in KESTRIN_BIN_DIR, or in the current folder when that is not set.
    void SetUp() override {
        const char* bin = std::getenv("KESTRIN_BIN_DIR");
        tool = fs::path(bin != nullptr ? bin : ".") / "moviedump";
    }
    // Runs tool on the movie with the options; how it ended, with standard output and error in out
    // and err.
    kestrin_test::ProgramEnd Run(const Bytes& movie, const std::string& options, const fs::path& program = {}) {
        // Overwrites in.ogv on every call.
        temp.WriteBytes("in.ogv", movie);
        return RunOn((folder / "in.ogv").string(), options, program);
    }
    kestrin_test::ProgramEnd RunOn(const std::string& movie, const std::string& options,
                                   const fs::path& program = {}) {
        // The tool is run with TALVO removed from its environment. It writes pictures into frames
        // and its standard output into out.
        std::string command = "env -u TALVO " + (program.empty() ? tool : program).string() + " " + movie + " " +
                              (folder / "frames").string() + " " + options + " >" + (folder / "out").string();
        kestrin_test::ProgramEnd end = kestrin_test::RunShell(command, folder / "err");
        // out is refreshed after every run, and err comes from the ProgramEnd.
        out = Slurp(folder / "out");
        err = end.errors;
        return end;
    }
    static std::string Slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The names of the pictures written, in order.
    std::vector<std::string> Pictures() const {
        std::vector<std::string> names;
        if (fs::exists(folder / "frames"))
            for (const auto& entry : fs::directory_iterator(folder / "frames")) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Names are padded to five digits: index 3 reads frame-00003.ppm.
    std::string Picture(int index) const {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.ppm", index);
        return Slurp(folder / "frames" / name);
    }
    // A binary PPM: the P6 header with maxval 255, then raw RGB; 63 x 37 gives 2331 pixels, which
    // is 6993 bytes.
    static std::string AsPicture(int width, int height, const Bytes& rgb) {
        return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
               std::string(rgb.begin(), rgb.end());
    }

    kestrin_test::TempFolder temp;
    // folder is set from temp, which is declared first; tool stays empty until SetUp.
    fs::path folder = temp.Path(), tool;
    std::string out, err;
};

struct DumpCase {
    const char* options;
    // The number of the first picture expected and how many pictures are expected.
    int first, count;  // the frames expected
};

TEST_F(MovieDump, WritesTheChosenFramesAsTheyDecode) {
    // Odd: the pictures are the picture size, not the coded 64 x 48.
    const Bytes movie = cinevra_test::EncodeMovie(cinevra_test::SizedMovie(63, 37, 8));
    const std::vector<Bytes> reference = cinevra_test::ReferenceFrames(movie);
    ASSERT_EQ(reference.size(), 8u);
    // --first 6 gives frames 6 and 7. --first 20 starts past the end and gives none. --count 100
    // stops at the 8 frames there are. With --bgr the same pictures are expected.
    const DumpCase cases[] = {
        {"", 0, 8}, {"--bgr", 0, 8}, {"--first 3 --count 2", 3, 2}, {"--count 0", 0, 0},
        {"--first 6", 6, 2}, {"--first 20", 20, 0}, {"--bgr --count 100", 0, 8},
    };
    for (const DumpCase& c : cases) {
        SCOPED_TRACE(c.options);
        // Each case starts without pictures from the one before.
        fs::remove_all(folder / "frames");
        ASSERT_EQ(Run(movie, c.options), 0);
        // The count in the line is the number of pictures written, not the movie's length.
        EXPECT_EQ(out, "frames " + std::to_string(c.count) + " size 63x37 fps 30\n");
        std::vector<std::string> expected;
        for (int i = c.first; i < c.first + c.count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05d.ppm", i);
            expected.push_back(name);
            EXPECT_EQ(Picture(i), AsPicture(63, 37, reference[size_t(i)])) << name;
        }
        EXPECT_EQ(Pictures(), expected);
    }
}

TEST_F(MovieDump, AFileCutShortGivesTheFramesBeforeTheCut) {
    const Bytes whole = cinevra_test::EncodeMovie(cinevra_test::SizedMovie(160, 120, 30, 63));
    const std::vector<Bytes> reference = cinevra_test::ReferenceFrames(whole);
    // Only the first half of the bytes is given to the tool, and it still exits with 0.
    ASSERT_EQ(Run(Bytes(whole.begin(), whole.begin() + long(whole.size() / 2)), ""), 0);
    const size_t written = Pictures().size();
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, reference.size());
    EXPECT_EQ(out, "frames " + std::to_string(written) + " size 160x120 fps 30\n");
    for (size_t i = 0; i < written; ++i) EXPECT_EQ(Picture(int(i)), AsPicture(160, 120, reference[i]));
}

TEST_F(MovieDump, FailsWithAMessageWhenThereIsNothingToDump) {
    MovieRecipe none;
    none.no_theora = true;
    MovieRecipe damaged;
    // The third header is cut to 12 bytes.
    damaged.patch_headers = [](std::vector<Bytes>& headers) { headers[2].resize(12); };
    MovieRecipe out_of_range;
    out_of_range.patch_headers = [](std::vector<Bytes>& headers) {
        cinevra_test::SetInfoField(headers[0], cinevra_test::InfoField::FrameWidthInBlocks, 600);
    };
    const std::pair<const char*, Bytes> cases[] = {
        {"no Theora stream", cinevra_test::EncodeMovie(none)},
        {"a damaged setup header", cinevra_test::EncodeMovie(damaged)},
        {"a frame too wide", cinevra_test::EncodeMovie(out_of_range)},
        {"an empty file", Bytes{}},
        {"headers and no frame", cinevra_test::EncodeMovie(cinevra_test::SizedMovie(64, 48, 0))},
    };
    for (const auto& [name, movie] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run(movie, ""), 1);
        // Each case ends with status 1 and the same message, and writes nothing to standard output
        // and no pictures.
        EXPECT_NE(err.find("no decodable video"), std::string::npos) << err;
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(Pictures().empty());
    }
    // A path that does not exist gives a different message.
    EXPECT_EQ(RunOn((folder / "missing.ogv").string(), ""), 1);
    EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
}

TEST_F(MovieDump, FailsWithAMessageWithoutThePlugIn) {
    // A copy of the tool in a folder with no Plug-Ins folder beside it, run from there.
    fs::create_directories(folder / "alone");
    fs::copy_file(tool, folder / "alone" / "moviedump");
    // owner_all makes the copy executable.
    fs::permissions(folder / "alone" / "moviedump", fs::perms::owner_all);
    const Bytes movie = cinevra_test::EncodeMovie(MovieRecipe{});
    temp.WriteBytes("in.ogv", movie);
    // The copy runs from its own folder, which has no plug-in folder beside it.
    std::string command = "cd " + (folder / "alone").string() + " && env -u TALVO ./moviedump " +
                          (folder / "in.ogv").string() + " " + (folder / "frames").string();
    const kestrin_test::ProgramEnd end = kestrin_test::RunShell(command, folder / "err");
    EXPECT_EQ(end, 1);
    EXPECT_NE(end.errors.find("cannot load the movie plug-in Cinevra"), std::string::npos) << end;
    EXPECT_TRUE(Pictures().empty());
}

TEST_F(MovieDump, AWrongCommandLineShowsTheUsage) {
    // Refused: a missing value, a negative count, a value that is not a number, an unknown option
    // and an extra argument. Each exits with 2 and shows the usage.
    for (const char* options : {"--first", "--count -1", "--first x", "--fast", "extra"}) {
        SCOPED_TRACE(options);
        EXPECT_EQ(Run(cinevra_test::EncodeMovie(MovieRecipe{}), options), 2);
        EXPECT_NE(err.find("usage: moviedump"), std::string::npos);
    }
}

}  // namespace
