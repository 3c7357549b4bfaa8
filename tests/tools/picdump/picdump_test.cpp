// Runs the picdump tool from the build's bin folder on pictures made in code.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/TDFNode.h"
#include "support/KPTTrees.h"
#include "support/PeakMemory.h"
#include "support/TempFolder.h"
#include "support/ToolRunner.h"
#include "tools/karpack/KarWriter.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using qel::test::FillPixels;
using qel::test::KPTLayerRecipe;

// Decoded PNG kept as packed 8-bit RGBA rows with no padding. Width and height stay 0 when reading
// failed, so the size assertions that follow each read catch a missing or broken file.
struct Image {
    int width = 0, height = 0;
    Bytes rgba;
    std::array<int, 4> At(int x, int y) const {
        // Index of the pixel's first byte, e.g. (3, 1) in a 4-wide picture gives (1 * 4 + 3) * 4 =
        // 28. x and y must lie inside the picture, because the index is not checked against the
        // buffer.
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// Uses libpng's simplified API. Any stored PNG format is converted to 8-bit RGBA on reading. On
// any failure it returns an Image whose size is 0 x 0.
Image ReadPNG(const fs::path& path) {
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    // The output format has to be set before PNG_IMAGE_SIZE, because that macro sizes the buffer
    // from png.format.
    png.format = PNG_FORMAT_RGBA;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means packed rows. On failure the buffer sized above is dropped as well.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) return {};
    image.width = int(png.width);
    image.height = int(png.height);
    return image;
}

// A layer of w x h copies of one pixel. The pixel's byte count must match the colour type as the
// tests use it: 3 bytes for type 3 and 4 bytes for type 4.
KPTLayerRecipe Solid(int32_t left, int32_t top, int32_t w, int32_t h, int8_t type, Bytes pixel) {
    KPTLayerRecipe recipe;
    recipe.left = left;
    recipe.top = top;
    recipe.width = w;
    recipe.height = h;
    recipe.color_type = type;
    recipe.pixels = FillPixels(w, h, pixel);
    return recipe;
}

// Each test gets a fresh TempFolder, and every input and output path lives inside it.
class PicdumpTest : public ::testing::Test {
protected:
    // Standard output to out.txt, standard error to err.txt. The environment, when given, is put
    // before the command ("NAME=value ").
    kestrin_test::ProgramEnd Run(const std::string& arguments, const std::string& environment = {}) {
        // Each call overwrites out.txt and err.txt, so Output() always reads the latest run. Paths
        // are wrapped in single quotes for the shell.
        return kestrin_test::RunShell(environment + kestrin_test::ToolRunner::Tool("picdump") + " " + arguments +
                                          " >'" + (temp.Path() / "out.txt").string() + "'",
                                      temp.Path() / "err.txt");
    }
    // Reads the whole file; a file that is missing gives an empty string.
    std::string Output(const char* name = "out.txt") const {
        std::ifstream in(temp.Path() / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Quoted(const fs::path& path) const { return "'" + path.string() + "'"; }

    // Layer 0: 4 x 2 opaque red RGB; layer 1: 2 x 2 RGBA blue at (2, 0), alpha 128; layer 2 hidden.
    Bytes TwoLayerPicture() const {
        // Type 4 with four bytes: a blue pixel at alpha 128, covering columns 2 and 3 of both
        // rows.
        KPTLayerRecipe top = Solid(2, 0, 2, 2, 4, {0, 0, 255, 128});
        top.name = u"脸";
        // The four bytes include a control byte and a backslash, so --info must escape them as
        // \xNN, as the expected listing in InfoListsTheLayers shows.
        top.blend = std::string("a\x01z\\", 4);
        KPTLayerRecipe hidden = Solid(0, 0, 1, 1, 3, {0, 255, 0});
        hidden.visible = false;
        hidden.opacity = 7;
        // The order of the vector gives the layer numbers 0, 1 and 2 in the listing.
        return qel::test::TreeToBytes(*qel::test::MakeKPTTree(4, 2, {Solid(0, 0, 4, 2, 3, {255, 0, 0}), top, hidden}));
    }
    fs::path Write(const std::string& name, const Bytes& bytes) const {
        temp.WriteBytes(name, bytes);
        return temp.Path() / name;
    }

    kestrin_test::TempFolder temp;
};

TEST_F(PicdumpTest, DrawsEveryVisibleLayerOverTransparentBlack) {
    const fs::path kpt = Write("pic.KPT", TwoLayerPicture());
    ASSERT_EQ(Run(Quoted(kpt) + " " + Quoted(temp.Path() / "out.png")), 0);
    Image image = ReadPNG(temp.Path() / "out.png");
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.At(0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    // Only layers 0 and 1 cover (3, 1). Red at 255 scaled by 1 - 128/255 gives about 127, and blue
    // at 255 scaled by 128/255 gives about 128, hence the tolerance of 1.
    const auto blended = image.At(3, 1);  // blue at 128 over red
    EXPECT_NEAR(blended[0], 127, 1);
    EXPECT_NEAR(blended[2], 128, 1);

    // --same draws every layer as a variant of layer 0: layer 1 is the composed picture, clipped to
    // the base, and layer 2's own visibility does not count.
    ASSERT_EQ(Run("--same " + Quoted(kpt) + " " + Quoted(temp.Path() / "same.png")), 0);
    // Under --same, (1, 1) lies outside layer 1's columns, so it keeps the base's red.
    image = ReadPNG(temp.Path() / "same.png");
    ASSERT_EQ(image.width, 4);
    EXPECT_EQ(image.At(1, 1), (std::array<int, 4>{255, 0, 0, 255}));
    // At (0, 0) the hidden 1 x 1 green layer, drawn last, covers the red.
    EXPECT_EQ(image.At(0, 0), (std::array<int, 4>{0, 255, 0, 255}));  // layer 2's patch, last drawn
}

// A figure of many variants is drawn one variant at a time: each, composed, is a whole copy of the
// base (1.5 MB here), yet a hundred of them take about the memory of two.
TEST_F(PicdumpTest, ManyVariantsAreDrawnInTheMemoryOfAFew) {
    // The base is 1024 x 512 RGB, which is 1024 * 512 * 3 = 1,572,864 bytes. Variant i is a 4 x 4
    // patch at x = i * 8 whose red channel is i, so the 100th starts at x = 800.
    const auto figure = [](int variants) {
        std::vector<KPTLayerRecipe> layers{Solid(0, 0, 1024, 512, 3, {40, 40, 40})};
        for (int i = 1; i <= variants; ++i) layers.push_back(Solid(i * 8, 0, 4, 4, 3, {uint8_t(i), 200, 0}));
        return qel::test::TreeToBytes(*qel::test::MakeKPTTree(1024, 512, layers));
    };
    // Freed memory is kept back from reuse for a while under the address sanitizer.
    const std::string environment = "ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0\" ";
    int64_t peaks[2] = {};
    const int variants[2] = {2, 100};
    for (int run = 0; run < 2; ++run) {
        const fs::path kpt = Write("figure.kpt", figure(variants[run]));
        ASSERT_EQ(Run("--same " + Quoted(kpt) + " " + Quoted(temp.Path() / "figure.png"), environment), 0);
        // The peak resident size of the child that just finished, read after each run.
        peaks[run] = kestrin_test::PeakChildResidentBytes();
    }
    // The allowance is 32 << 20 = 33,554,432 bytes. Holding 98 more composed copies of 1.5 MB each
    // would add roughly 147 MB.
    EXPECT_LT(peaks[1] - peaks[0], int64_t(32) << 20) << peaks[0] << " then " << peaks[1];
    // Both runs write figure.png, so this is the 100-variant result.
    const Image image = ReadPNG(temp.Path() / "figure.png");
    ASSERT_EQ(image.width, 1024);
    // Every variant is opaque: the last one drawn covers the others.
    EXPECT_EQ(image.At(803, 3), (std::array<int, 4>{100, 200, 0, 255}));
    // Variant 1's patch at x = 8 is covered by the later whole-base copies, which leaves the base
    // grey.
    EXPECT_EQ(image.At(8, 0), (std::array<int, 4>{40, 40, 40, 255}));
}

TEST_F(PicdumpTest, InfoListsTheLayers) {
    const fs::path kpt = Write("pic.kpt", TwoLayerPicture());
    // Expected output is the picture size, then one tab-separated line per layer: index, name,
    // left, top, width, height, colour type, opacity, visibility flag and the blend bytes,
    // escaped.
    ASSERT_EQ(Run("--info " + Quoted(kpt)), 0);
    EXPECT_EQ(Output(), "4 2\n"
                        "0\t层\t0\t0\t4\t2\t3\t255\t1\tnorm\n"
                        "1\t脸\t2\t0\t2\t2\t4\t255\t1\ta\\x01z\\x5C\n"
                        "2\t层\t0\t0\t1\t1\t3\t7\t0\tnorm\n");

    // A bare TEX tree made by hand: 3 x 1 RGB holding a red, a green and a blue pixel. Its --info
    // output is only the size line followed by the colour type.
    qel::TDFNode tex;
    tex.SetInt32(u"宽", 3);
    tex.SetInt32(u"高", 1);
    tex.SetInt8(u"色彩", 3);
    const Bytes pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    tex.SetData(u"象素数据", pixels.data(), int32_t(pixels.size()));
    const fs::path tex_path = Write("pic.Tex", qel::test::TreeToBytes(tex));
    ASSERT_EQ(Run("--info " + Quoted(tex_path)), 0);
    EXPECT_EQ(Output(), "3 1\n3\n");
    ASSERT_EQ(Run(Quoted(tex_path) + " " + Quoted(temp.Path() / "tex.png")), 0);
    const Image image = ReadPNG(temp.Path() / "tex.png");
    ASSERT_EQ(image.width, 3);
    // The second pixel is the green one, drawn opaque because RGB has no alpha.
    EXPECT_EQ(image.At(1, 0), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(PicdumpTest, ReadsEntriesOfArchivesAndMappedFolders) {
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddFile(u"pics\\face.kpt", TwoLayerPicture()));
    ASSERT_TRUE(writer.WriteFile((temp.Path() / "data.kar").string()));
    ASSERT_EQ(Run(Quoted(temp.Path() / "data.kar") + ":pics\\\\face.kpt " + Quoted(temp.Path() / "a.png")), 0);
    EXPECT_EQ(ReadPNG(temp.Path() / "a.png").At(0, 0), (std::array<int, 4>{255, 0, 0, 255}));

    fs::create_directories(temp.Path() / "mapped" / "pics");
    Write("mapped/pics/face.kpt", TwoLayerPicture());
    // A plain folder takes the archive's place with the same colon syntax, and the backslash in
    // the entry name reaches the subfolder pics.
    ASSERT_EQ(Run("--info " + Quoted(temp.Path() / "mapped") + ":pics\\\\face.kpt"), 0);
    EXPECT_EQ(Output().substr(0, 4), "4 2\n");

    // An entry missing from the archive is status 1, and no output file may appear.
    EXPECT_EQ(Run(Quoted(temp.Path() / "data.kar") + ":pics\\\\none.kpt " + Quoted(temp.Path() / "b.png")), 1);
    EXPECT_FALSE(fs::exists(temp.Path() / "b.png"));
}

TEST_F(PicdumpTest, DamagedPicturesFailWithoutAPNG) {
    Bytes bytes = TwoLayerPicture();
    // Cuts the file in half, so its tree ends partway through.
    bytes.resize(bytes.size() / 2);
    const fs::path cut = Write("cut.kpt", bytes);
    EXPECT_EQ(Run(Quoted(cut) + " " + Quoted(temp.Path() / "cut.png")), 1);
    EXPECT_FALSE(fs::exists(temp.Path() / "cut.png"));
    // A failure must explain itself on standard error.
    EXPECT_FALSE(Output("err.txt").empty());
    EXPECT_EQ(Run("--info " + Quoted(cut)), 1);
    // 700 bytes that claim one 8192 x 16384 layer of packed pixels: refused before unpacking.
    qel::test::KPTLayerRecipe huge;
    // Claims 8192 * 16384 * 3 = 402,653,184 bytes of RGB from only 700 bytes of filler data.
    huge.width = 8192, huge.height = 16384, huge.color_type = 3;
    huge.pixels.assign(700, 0x5A);
    auto bomb_tree = qel::test::MakeKPTTree(8192, 16384, {huge});
    // Marks layer 0's pixel data as Bzip2-packed, so the tool has to decide before unpacking
    // whether the claimed size can be believed.
    bomb_tree->FindChild(qel::String(u"第0层"))->SetString(u"压缩算法", qel::String(u"Bzip2"));
    const fs::path bomb = Write("bomb.kpt", qel::test::TreeToBytes(*bomb_tree));
    EXPECT_EQ(Run("--info " + Quoted(bomb)), 1);
    EXPECT_NE(Output("err.txt").find("damaged picture"), std::string::npos);
    EXPECT_EQ(Run(Quoted(bomb) + " " + Quoted(temp.Path() / "bomb.png")), 1);
    EXPECT_FALSE(fs::exists(temp.Path() / "bomb.png"));
    // Valid picture bytes under a .txt name are still refused with status 1.
    EXPECT_EQ(Run(Quoted(Write("pic.txt", TwoLayerPicture())) + " " + Quoted(temp.Path() / "x.png")), 1);
    const fs::path good = Write("good.kpt", TwoLayerPicture());
    // The output's folder does not exist, so writing fails with status 1.
    EXPECT_EQ(Run(Quoted(good) + " " + Quoted(temp.Path() / "no" / "x.png")), 1);
    // Status 2 marks command-line misuse; status 1 marks failures in reading or writing.
    EXPECT_EQ(Run(""), 2);
}

// The highest alpha of a band of rows.
int BandAlpha(const Image& image, int first_row, int rows) {
    // Rows first_row to first_row + rows - 1 must lie inside the picture, because At does not
    // check them.
    int most = 0;
    for (int y = first_row; y < first_row + rows; ++y)
        for (int x = 0; x < image.width; ++x) most = std::max(most, image.At(x, y)[3]);
    return most;
}

TEST_F(PicdumpTest, WrappedTextGivesThreeLines) {
    // Two ideographs wide at 14 pixels (each advances 14, the line gap is 2).
    const fs::path out = temp.Path() / "text.png";
    // At width 28 the first line could hold 你好, but the expected lines 你 / 好， / 世界 carry 好 down
    // with the comma, which may not begin a line.
    ASSERT_EQ(Run("--text '你好，世界' --face 黑体 --size 14 --width 28 " + Quoted(out)), 0);
    const Image image = ReadPNG(out);
    EXPECT_EQ(image.width, 28);
    // Each line is 14 rows tall; the first two are each followed by a gap of 2 rows.
    EXPECT_EQ(image.height, 16 + 16 + 14) << "three lines: 你 / 好， / 世界";
    // The bands are rows 0 to 13, 16 to 29 and 32 to 45.
    for (int line = 0; line < 3; ++line) EXPECT_GT(BandAlpha(image, line * 16, 14), 200) << line;
    // Rows 14 and 15 are the first gap.
    EXPECT_EQ(BandAlpha(image, 14, 2), 0) << "the gap between lines holds no ink";
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto pixel = image.At(x, y);
            // The AND of the three channels is 255 only when all three are 255, so text is carried
            // by alpha alone.
            ASSERT_EQ(pixel[0] & pixel[1] & pixel[2], 255) << "white everywhere";
        }
}

TEST_F(PicdumpTest, TextWithLineFeedsAndStyles) {
    const fs::path out = temp.Path() / "text.png";
    // The C++ \n is a real line feed inside the shell's single quotes, so the text reaches the
    // tool as two lines.
    ASSERT_EQ(Run("--text 'AB\nC' --face 'DejaVu Sans' --size 20 --bold --italic " + Quoted(out)), 0);
    const Image image = ReadPNG(out);
    // em 26, gap 3: two lines of 20 with a gap of 3.
    EXPECT_EQ(image.height, 43);
    // The second band starts at row 20 + 3 = 23.
    EXPECT_GT(BandAlpha(image, 0, 20), 200);
    EXPECT_GT(BandAlpha(image, 23, 20), 200);
}

TEST_F(PicdumpTest, TextCommandLineAndWriteFailures) {
    const std::string out = Quoted(temp.Path() / "out.png");
    struct Case {
        std::string arguments;
        int status;
    } cases[] = {
        {"--text abc --face 黑体 " + out, 2},  // no size
        {"--text abc --face 黑体 --size 0 " + out, 2},
        {"--text abc --face 黑体 --size 14 --width x " + out, 2},
        {"--text abc --face 黑体 --size 14 --frame " + out, 2},
        {"--text abc --face 黑体 --size 14", 2},  // no output
        {"--text abc --face 黑体 --size 14 " + Quoted(temp.Path() / "missing" / "out.png"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Usage errors end with status 2, while an output folder that does not exist ends with 1.
        EXPECT_EQ(Run(c.arguments), c.status);
        const std::string err = Output("err.txt");
        EXPECT_FALSE(err.empty());
        if (c.status == 2) {
            EXPECT_NE(err.find("usage: picdump"), std::string::npos);
        }
    }
    // Run redirects only text files, so no .png of any name may be left over by any case.
    for (const auto& entry : fs::directory_iterator(temp.Path()))
        EXPECT_NE(entry.path().extension(), ".png") << "no picture and no partial file";
}


// The listing of --message: its lines split into words.
std::vector<std::vector<std::string>> Words(const std::string& text) {
    // Splits on any whitespace. A blank line still adds an empty list, so line indices match the
    // output.
    std::vector<std::vector<std::string>> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream words(line);
        std::vector<std::string> list;
        for (std::string word; words >> word;) list.push_back(word);
        lines.push_back(list);
    }
    return lines;
}

int InkIn(const Image& image, int left, int top, int width, int height) {
    int ink = 0;
    // Clamps the rectangle to the picture and counts the pixels whose alpha is nonzero. A
    // rectangle wholly outside the picture, or one with width or height 0, counts 0.
    for (int y = std::max(0, top); y < std::min(image.height, top + height); ++y)
        for (int x = std::max(0, left); x < std::min(image.width, left + width); ++x) ink += image.At(x, y)[3] > 0;
    return ink;
}

TEST_F(PicdumpTest, MessagePagesAreListedAndInkedWhereTheyLie) {
    struct Case {
        std::string arguments;
        std::string head;  // the first line
        std::string speaker;
    } cases[] = {
        {"--message '【MI】AB你好%K%P' --code AM", "horizontal 4 1 MA", "speaker MI"},
        {"--message 'a…「b」' --vertical", "vertical 5 1 Normal", "speaker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const fs::path out = temp.Path() / "page.png";
        ASSERT_EQ(Run(c.arguments + " " + Quoted(out)), 0);
        // The listing is read as: a head line whose second word is the number of rectangles, an
        // 11-word layout line, a speaker line, one line per rectangle, and a closing end line.
        const auto lines = Words(Output());
        ASSERT_GE(lines.size(), 4u);
        std::string head;
        for (const std::string& word : lines[0]) head += (head.empty() ? "" : " ") + word;
        EXPECT_EQ(head, c.head);
        ASSERT_EQ(lines[1].size(), 11u);
        // In the layout line, words 9 and 10 are the line height and gap, and words 6 and 7 are
        // the origin that the rectangles are offset by.
        const int h = std::stoi(lines[1][9]), g = std::stoi(lines[1][10]);
        const int ox = std::stoi(lines[1][6]), oy = std::stoi(lines[1][7]);
        EXPECT_EQ(h, 23) << "the message font of an 800-pixel canvas";
        if (lines[0][0] == "horizontal") {
            // The checked value is the canvas height 600 less four lines and three gaps, less 18.
            // With h = 23 this is 482 - 3g.
            EXPECT_EQ(std::stoi(lines[1][2]), 600 - (4 * h + 3 * g) - 18);
            EXPECT_EQ(ox, 40);
        } else {
            // For vertical text the origin is 800 - 4 * 23 = 708 across and 3 * 23 = 69 down.
            EXPECT_EQ(ox, 800 - 4 * h);
            EXPECT_EQ(oy, 3 * h);
        }
        std::string speaker;
        for (const std::string& word : lines[2]) speaker += (speaker.empty() ? "" : " ") + word;
        EXPECT_EQ(speaker, c.speaker);
        const Image image = ReadPNG(out);
        ASSERT_EQ(image.width, 800);
        ASSERT_EQ(image.height, 600);
        int listed_ink = 0;
        const int rects = std::stoi(lines[0][1]);
        // Head, layout and speaker lines, the rectangles, and the end line make rects + 4 lines.
        ASSERT_EQ(lines.size(), size_t(rects) + 4);
        for (int i = 0; i < rects; ++i) {
            const auto& r = lines[3 + i];
            ASSERT_EQ(r.size(), 6u);
            // Rectangle words 2 to 5 give left, top, width and height relative to the origin, and
            // word 1 gives the cell's code point.
            const int left = ox + std::stoi(r[2]), top = oy + std::stoi(r[3]);
            const int ink = InkIn(image, left, top, std::stoi(r[4]), std::stoi(r[5]));
            // Symbol cells draw from the skin's texture, which this canvas has not got.
            if (r[1] == "U+FE33" || r[1] == "U+FE41" || r[1] == "U+FE42")
                EXPECT_EQ(ink, 0) << r[1];
            else
                EXPECT_GT(ink, 0) << r[1];
            listed_ink += ink;
        }
        EXPECT_EQ(lines.back()[0], "end");
        // Equality also means that no inked pixel is counted in two rectangles, since overlapping
        // ink would push the sum past the total.
        EXPECT_EQ(InkIn(image, 0, 0, 800, 600), listed_ink) << "no ink outside the rectangles";
    }
}

TEST_F(PicdumpTest, AnEmptyMessageIsTransparentAndBadMessagesAreRefused) {
    const fs::path out = temp.Path() / "empty.png";
    ASSERT_EQ(Run("--message '' " + Quoted(out)), 0);
    const auto lines = Words(Output());
    ASSERT_EQ(lines.size(), 4u);
    // The head of an empty message reports 0 rectangles, and no rectangle lines come between the
    // speaker line and the end line.
    EXPECT_EQ(lines[0], (std::vector<std::string>{"horizontal", "0", "1", "Normal"}));
    EXPECT_EQ(lines[3], (std::vector<std::string>{"end", "0", "0", "0", "0"}));
    EXPECT_EQ(InkIn(ReadPNG(out), 0, 0, 800, 600), 0);

    const std::string png = Quoted(temp.Path() / "refused.png");
    struct Case {
        std::string arguments;
        int status;
    } cases[] = {
        {"--message", 2},
        {"--message abc", 2},
        {"--message abc --code", 2},
        {"--message abc --frame " + png, 2},
        {"--message \"$(printf '\\377')\" " + png, 1},
        {"--message 'a%K%N' --vertical " + png, 1},
        {"--message abc " + Quoted(temp.Path() / "missing" / "out.png"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Run(c.arguments), c.status);
        EXPECT_FALSE(Output("err.txt").empty());
        // One refused.png path is shared by every case, so any case that writes it fails the rest
        // as well.
        EXPECT_FALSE(fs::exists(temp.Path() / "refused.png"));
    }
}

}  // namespace
