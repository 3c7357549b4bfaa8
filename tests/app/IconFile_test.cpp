/*
 * Tests the reading of icon and cursor files, using a helper that builds one in memory: a 6-byte
 * header, one 16-byte directory entry and, from byte 22, a 40-byte picture header followed by
 * pixels and a mask. Damaged files are made by overwriting single bytes of a good one, and each
 * must fail with no pixels. Loading from disk logs an unreadable file as an information line and a
 * missing one not at all.
 */
#include "engine/app/IconFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/platform/HostPath.h"
#include "support/LogRecorder.h"
#include "support/TempFolder.h"

using namespace qel;

namespace {

// Little-endian: 0x0102 is written as 02 01.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
// Low half first, so 40 becomes 28 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A file of one 2 x 2 picture: 32-bit (rows bottom-up, BGRA) or 1-bit with a two-colour palette,
// each with its mask (top-left pixel transparent).
std::vector<uint8_t> MakeIconFile(int type, int bits, int hot_x = 0, int hot_y = 0) {
    std::vector<uint8_t> image;
    Put32(image, 40);
    Put32(image, 2);
    Put32(image, 4);  // twice the height: picture and mask
    Put16(image, 1);
    Put16(image, static_cast<uint32_t>(bits));
    // Compression, colours used and the remaining header fields are zero; the damage cases
    // overwrite byte 22 + 16 (compression) and byte 22 + 32 (colours used).
    for (int i = 0; i < 6; ++i) Put32(image, 0);
    if (bits == 32) {
        // bottom row: blue, white; top row: red, green (alpha 0: the mask decides)
        const uint8_t rows[] = {255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0};
        image.insert(image.end(), rows, rows + sizeof rows);
    } else {
        const uint8_t palette[] = {0, 0, 0, 0, 255, 255, 255, 0};  // black, white
        image.insert(image.end(), palette, palette + sizeof palette);
        // Each 1-bit row is padded to four bytes; 0x40 sets the second pixel (white) and 0x80 the
        // first.
        const uint8_t rows[] = {0x40, 0, 0, 0, 0x80, 0, 0, 0};  // bottom: black white; top: white black
        image.insert(image.end(), rows, rows + sizeof rows);
    }
    const uint8_t mask[] = {0, 0, 0, 0, 0x80, 0, 0, 0};  // bottom row opaque; top-left transparent
    image.insert(image.end(), mask, mask + sizeof mask);

    std::vector<uint8_t> file;
    // Reserved, type (1 icon, 2 cursor) and picture count.
    Put16(file, 0);
    Put16(file, static_cast<uint32_t>(type));
    Put16(file, 1);
    file.push_back(2);
    file.push_back(2);
    file.push_back(0);
    file.push_back(0);
    // For a cursor these two fields carry the hot spot; for an icon, planes and bit count.
    Put16(file, static_cast<uint32_t>(type == 2 ? hot_x : 1));
    Put16(file, static_cast<uint32_t>(type == 2 ? hot_y : bits));
    Put32(file, static_cast<uint32_t>(image.size()));
    // Picture offset: the 6-byte header plus the 16-byte entry.
    Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

TEST(IconFile, ReadsPicturesTopRowFirstWithTheirMask) {
    IconImage image;
    ASSERT_TRUE(ReadIconFile(MakeIconFile(1, 32).data(), MakeIconFile(1, 32).size(), &image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    // Top row first: red keeps its colour but gets alpha 0 from the mask, and green is opaque;
    // then blue and white from the bottom row.
    EXPECT_EQ(image.rgba, (std::vector<uint8_t>{255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));

    std::vector<uint8_t> cursor = MakeIconFile(2, 1, 1, 1);
    ASSERT_TRUE(ReadIconFile(cursor.data(), cursor.size(), &image));
    EXPECT_EQ(image.hot_x, 1);
    EXPECT_EQ(image.hot_y, 1);
    // The 1-bit top row is white (masked, alpha 0) then black; the bottom row is black then white.
    EXPECT_EQ(image.rgba, (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255}));
}

TEST(IconFile, DamagedFilesGiveNoPicture) {
    std::vector<uint8_t> good = MakeIconFile(1, 32);
    auto with = [&good](std::size_t offset, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    // Byte 4 is the picture count, byte 14 the picture size and byte 19 part of its offset; from
    // 22 on, +1 is the header size, +5 the width's second byte (0x1002 wide), +8 the height, +14
    // the bit count and +16 compression.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"directory cut short", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"picture cut short", std::vector<uint8_t>(good.begin(), good.end() - 20)},
        {"not an icon", with(2, 3)},
        {"no pictures", with(4, 0)},
        {"more entries than the file holds", with(4, 200)},
        {"size past the end", with(14, 0xFF)},
        {"offset past the end", with(19, 0x10)},
        {"odd picture height", with(22 + 8, 5)},
        {"too wide", with(22 + 5, 0x10)},
        {"unknown colour bits", with(22 + 14, 7)},
        {"compressed", with(22 + 16, 1)},
        {"header larger than the picture", with(22 + 1, 0x10)},
    };
    for (const Case& c : cases) {
        IconImage image;
        EXPECT_FALSE(ReadIconFile(c.bytes.data(), c.bytes.size(), &image)) << c.what;
        // A failed read leaves no pixels behind.
        EXPECT_TRUE(image.rgba.empty()) << c.what;
    }
    // A palette index past the palette.
    std::vector<uint8_t> palette = MakeIconFile(1, 1);
    // Colours used becomes 1, yet the white pixels use index 1.
    palette[22 + 32] = 1;  // one colour used
    IconImage image;
    EXPECT_FALSE(ReadIconFile(palette.data(), palette.size(), &image));
}

TEST(IconFile, ADamagedFileIsLoggedAndAMissingOneIsNot) {
    kestrin_test::TempFolder folder;
    folder.WriteFile("bad.ico", "not an icon");
    test::LogRecorder log;
    IconImage image;
    // The second argument picks the cursor wording of the logged line.
    EXPECT_FALSE(LoadIconFile(String(folder.EnginePath("bad.ico").c_str()), false, &image));
    EXPECT_FALSE(LoadIconFile(String(folder.EnginePath("missing.cur").c_str()), true, &image));
    folder.WriteFile("bad.cur", "not a cursor");
    EXPECT_FALSE(LoadIconFile(String(folder.EnginePath("bad.cur").c_str()), true, &image));
    // A damaged file is an information line; a missing one is no icon, silently; neither is an
    // error box.
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{u"无法读取图标文件: " + folder.EnginePath("bad.ico"),
                                                         u"无法读取光标文件: " + folder.EnginePath("bad.cur")}));
    folder.WriteBytes("good.cur", MakeIconFile(2, 32));
    EXPECT_TRUE(LoadIconFile(String(folder.EnginePath("good.cur").c_str()), true, &image));
}

}  // namespace
