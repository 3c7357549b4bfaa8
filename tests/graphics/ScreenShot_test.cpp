/*
 * Tests saving the canvas as a 24-bit BMP, checking files byte by byte against the expected
 * header, zero row padding and blue-green-red pixel order. Failures are forced through a stream
 * that refuses writes past a limit, a file size limit, and paths that cannot be made. The fixture
 * clears the canvas to one colour so every pixel's bytes can be predicted, and each test writes
 * inside its own temporary folder. Tests that change the start or pictures folder save the old
 * strings and put them back before asserting, so a failed assertion cannot leave them changed.
 */
#include "engine/graphics/ScreenShot.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/MemStream.h"
#include "engine/core/SystemPaths.h"
#include "engine/core/TimeDate.h"
#include "engine/graphics/Projection.h"
#include "engine/graphics/RenderState.h"
#include "support/GLContext.h"
#include "support/LogRecorder.h"
#include "support/TempFolder.h"

namespace qel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the little-endian 32-bit value at offset, the byte order that BMP header fields use.
std::uint32_t U32(const Bytes& bytes, std::size_t offset) {
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
           std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}
std::uint32_t U16(const Bytes& bytes, std::size_t offset) { return bytes[offset] | std::uint32_t(bytes[offset + 1]) << 8; }

// A memory stream that takes only the first limit bytes.
class ShortStream : public MemStream {
public:
    explicit ShortStream(std::int64_t limit) : limit_(limit) {}
    std::int32_t Write(const void* buffer, std::int32_t count) override {
        // A write that would pass the limit is refused whole with -1, so nothing partial is
        // stored.
        if (GetPosition() + count > limit_) return -1;
        return MemStream::Write(buffer, count);
    }

private:
    std::int64_t limit_;
};

class ScreenShotTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        // Blue 30, green 20, red 10 everywhere, so every pixel's bytes are known.
        glClearColor(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The clear colour is set back to zero so later clears are unaffected.
        glClearColor(0, 0, 0, 0);
    }
    void TearDown() override {
        // Some tests resize the canvas, so it is returned to the window size.
        test::UseCanvas(test::kCanvasWidth, test::kCanvasHeight);
        EXPECT_EQ(test::TakeGLErrors(), std::vector<GLenum>{});
    }
    std::u16string Name(const std::string& file) const { return folder_.EnginePath(file); }
    Bytes Read(const std::string& file) const { return folder_.ReadBytes(file); }

    kestrin_test::TempFolder folder_;
};

// Checks the header of a 24-bit BMP of width x height and returns the row length.
std::size_t ExpectHeader(const Bytes& file, std::uint32_t width, std::uint32_t height) {
    // Rows are padded to a multiple of 4 bytes: 800 * 3 = 2400 stays, 799 * 3 = 2397 becomes 2400,
    // and 256 * 3 = 768.
    const std::size_t row = (width * 3 + 3) & ~3u;
    EXPECT_EQ(file.size(), 54 + row * height);
    // A file shorter than the header stops here before any field is read out of range.
    if (file.size() < 54) return row;
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    const struct {
        std::size_t offset;
        std::uint32_t value;
    } fields[] = {{2, std::uint32_t(54 + row * height)}, {6, 0}, {10, 54}, {14, 40}, {18, width}, {22, height},
                  {30, 0}, {34, std::uint32_t(row * height)}, {38, 10000}, {42, 10000},
                  {46, 0}, {50, 0}};  // no colour table: no colours used, none important
    // Checked in order: file size, reserved, pixel data offset 54, info header size 40, width,
    // height, compression 0, image size, 10000 pixels per metre each way, and zero colour counts.
    for (const auto& f : fields) EXPECT_EQ(U32(file, f.offset), f.value) << "offset " << f.offset;
    // One plane at 24 bits per pixel.
    EXPECT_EQ(U16(file, 26), 1u);
    EXPECT_EQ(U16(file, 28), 24u);
    return row;
}

TEST_F(ScreenShotTest, TheWholeCanvasAsBlueGreenRedRows) {
    // -1 for both sizes asks for the canvas size, 800 x 600.
    ASSERT_TRUE(SaveScreenShot(Name("Shot.BMP").c_str(), -1, -1));
    const Bytes file = Read("Shot.BMP");
    const std::size_t row = ExpectHeader(file, 800, 600);
    EXPECT_EQ(row, 2400u);
    ASSERT_EQ(file.size(), 54 + 2400u * 600);
    // The first and last pixel bytes of a file cleared to one colour.
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 57), (Bytes{30, 20, 10}));
    EXPECT_EQ(Bytes(file.end() - 3, file.end()), (Bytes{30, 20, 10}));
}

TEST_F(ScreenShotTest, RowsOfAnOddWidthArePaddedWithZeros) {
    test::UseCanvas(799, 600);
    ASSERT_TRUE(SaveScreenShot(Name("Odd.BMP").c_str(), -1, -1));
    const Bytes file = Read("Odd.BMP");
    ASSERT_EQ(ExpectHeader(file, 799, 600), 2400u);
    ASSERT_EQ(file.size(), 54 + 2400u * 600);
    // In each checked row, the 799th pixel sits at bytes 2394..2396 and three zero padding bytes
    // follow.
    for (std::size_t y : {0u, 1u, 599u}) {
        const std::size_t start = 54 + y * 2400;
        EXPECT_EQ(Bytes(file.begin() + start + 2394, file.begin() + start + 2397), (Bytes{30, 20, 10})) << y;
        EXPECT_EQ(Bytes(file.begin() + start + 2397, file.begin() + start + 2400), (Bytes{0, 0, 0})) << y;
    }
}

TEST_F(ScreenShotTest, TheCanvasScalesToTheAskedSize) {
    ASSERT_TRUE(SaveScreenShot(Name("Small.BMP").c_str(), 256, 192));
    const Bytes file = Read("Small.BMP");
    ASSERT_EQ(ExpectHeader(file, 256, 192), 768u);
    ASSERT_EQ(file.size(), 54 + 768u * 192);
    // Row 100 starts 768 * 100 bytes past the header, and its first pixel has the clear colour.
    EXPECT_EQ(Bytes(file.begin() + 54 + 768 * 100, file.begin() + 57 + 768 * 100), (Bytes{30, 20, 10}));
}

TEST_F(ScreenShotTest, TheDefaultNameIsTheDateAndTimeUnderTheStartFolder) {
    const char16_t* previous = GetSystemString(StartFolder);
    const std::u16string saved = previous != nullptr ? previous : u"";
    // The start folder is pointed at the temporary folder, and the old value is restored before
    // any assertion.
    SetSystemString(StartFolder, Name("").c_str());
    Date today;
    today.SetToday();
    const bool saved_shot = SaveScreenShot(nullptr, -1, -1);
    SetSystemString(StartFolder, previous != nullptr ? saved.c_str() : nullptr);
    ASSERT_TRUE(saved_shot);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path() / "ScreenShot"))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    // "yyyy-mm-dd hh.mm.ss.mmm.BMP": D a digit, anything else as it stands.
    const std::string shape = "DDDD-DD-DD DD.DD.DD.DDD.BMP";
    const std::string& name = names[0];
    ASSERT_EQ(name.size(), shape.size()) << name;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'D') EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(name[i]))) << name;
        else EXPECT_EQ(name[i], shape[i]) << name;
    }
    // Year and month are compared with the date taken just before the shot.
    EXPECT_EQ(std::stoi(name.substr(0, 4)), today.GetYear());
    EXPECT_EQ(std::stoi(name.substr(5, 2)), today.GetMonth());
    ExpectHeader(Read("ScreenShot/" + names[0]), 800, 600);
}

TEST_F(ScreenShotTest, AWriteThatFailsPartWayIsAFailure) {
    const Bytes pixels(5 * 3 * 2, 7);
    // 5 RGB pixels make 15 bytes, padded to 16 per row, so the file is 54 + 32 = 86 bytes. Each
    // limit cuts the header (0, 10, 53), falls right after it (54) or lands inside the rows (60,
    // 85), and each must fail.
    for (std::int64_t limit : {0, 10, 53, 54, 60, 85}) {
        ShortStream stream(limit);
        EXPECT_FALSE(WriteBMP(&stream, pixels.data(), 5, 2)) << limit;
    }
    // A limit of exactly 86 bytes takes the whole file.
    ShortStream whole(86);
    EXPECT_TRUE(WriteBMP(&whole, pixels.data(), 5, 2));
    EXPECT_EQ(whole.GetSize(), 54 + 16 * 2);
}

TEST_F(ScreenShotTest, AFileThatCannotBeWrittenWholeIsRemoved) {
    // The host refuses writes past 4096 bytes: the picture is cut off after its first row.
    struct rlimit saved {};
    // RLIMIT_FSIZE is lowered to 4096 bytes, which holds the 54-byte header and one 2400-byte row
    // but not the second row. SIGXFSZ is ignored so an oversize write fails instead of ending the
    // process.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    test::LogRecorder log;
    const bool saved_shot = SaveScreenShot(Name("Cut.BMP").c_str(), -1, -1);
    // The limit and the signal handler are restored before any assertion can return early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved_shot);
    // A partly written file must be removed, and at least one error must be logged.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "Cut.BMP"));
    EXPECT_FALSE(log.Errors().empty());
}

TEST_F(ScreenShotTest, FoldersAndFilesThatCannotBeMadeFail) {
    // Plain is a file, so no folder can be made under it.
    folder_.WriteFile("Plain", "a file, not a folder");
    // The Missing folder does not exist, so the save fails.
    EXPECT_FALSE(SaveScreenShot(Name("Missing/Shot.BMP").c_str(), -1, -1));
    // A width of 0 fails and leaves no file behind.
    EXPECT_FALSE(SaveScreenShot(Name("Small.BMP").c_str(), 0, 192));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "Small.BMP"));

    const char16_t* previous = GetSystemString(StartFolder);
    const std::u16string saved = previous != nullptr ? previous : u"";
    // The ScreenShot folder cannot be made under a file, so a save with the default name fails.
    SetSystemString(StartFolder, Name("Plain").c_str());
    const bool saved_shot = SaveScreenShot(nullptr, -1, -1);
    SetSystemString(StartFolder, previous != nullptr ? saved.c_str() : nullptr);
    EXPECT_FALSE(saved_shot);
}

TEST_F(ScreenShotTest, AGameFolderThatTakesNoFileSendsTheShotToThePicturesFolder) {
    // Game is a file, so saving there fails, while Pictures is a real folder that the shot can go
    // to instead.
    folder_.WriteFile("Game", "a file, not a folder: nothing can be made in it");
    std::filesystem::create_directories(folder_.Path() / "Pictures");
    const char16_t* start = GetSystemString(StartFolder);
    const char16_t* pictures = GetSystemString(PicturesFolder);
    const std::u16string saved_start = start != nullptr ? start : u"";
    const std::u16string saved_pictures = pictures != nullptr ? pictures : u"";
    SetSystemString(StartFolder, Name("Game").c_str());
    SetSystemString(PicturesFolder, Name("Pictures").c_str());
    test::LogRecorder log;
    const bool saved_shot = SaveScreenShot(nullptr, -1, -1);
    SetSystemString(StartFolder, start != nullptr ? saved_start.c_str() : nullptr);
    SetSystemString(PicturesFolder, pictures != nullptr ? saved_pictures.c_str() : nullptr);
    ASSERT_TRUE(saved_shot);
    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path() / "Pictures/Larkwood/Kestrin"))
        shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    ExpectHeader(Read("Pictures/Larkwood/Kestrin/" + shots[0].filename().string()), 800, 600);
    // One information line names where it went; no error box for the game folder.
    EXPECT_TRUE(log.Errors().empty());
    // The expected path uses backslash separators under the pictures folder.
    const std::u16string where = Name("Pictures") + u"\\Larkwood\\Kestrin\\";
    ASSERT_EQ(log.Infos().size(), 1u);
    // rfind at position 0 returning 0 checks that the information line starts with this text.
    EXPECT_EQ(log.Infos()[0].rfind(u"游戏目录<" + Name("Game") + u"\\ScreenShot>无法写入，截图保存到<" + where, 0), 0u)
        << std::string(log.Infos()[0].begin(), log.Infos()[0].end());
}

}  // namespace
}  // namespace qel
