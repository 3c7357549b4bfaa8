#include "engine/platform/Glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

using qel::platform::GetGlyphSource;
using qel::platform::GlyphFace;
using qel::platform::GlyphFaceRequest;
using qel::platform::GlyphMetrics;
using qel::platform::GlyphRowBytes;

namespace {

// The CJK face the tests pin (Debian's fonts-wqy-microhei, installed by scripts/deps).
constexpr char16_t kCjkFamily[] = u"WenQuanYi Micro Hei";

std::unique_ptr<GlyphFace> Open(const std::u16string& face, int height, bool bold = false, bool italic = false,
                                int width = 0) {
    return GetGlyphSource().OpenFace(GlyphFaceRequest{face, width, height, bold, italic});
}

// A rendered glyph: its measures and its bits, rows padded as the contract says.
struct Glyph {
    int32_t size = 0;
    GlyphMetrics metrics;
    std::vector<uint8_t> bits;

    int Level(int x, int y) const { return bits[static_cast<size_t>(y) * GlyphRowBytes(metrics.black_box_x) + x]; }
    // Mean x of the ink in row y, weighted by coverage.
    double InkCentre(int y) const {
        double sum = 0, weight = 0;
        for (int x = 0; x < metrics.black_box_x; ++x) {
            sum += x * Level(x, y);
            weight += Level(x, y);
        }
        return weight > 0 ? sum / weight : -1;
    }
    int Ink() const {
        int ink = 0;
        for (uint8_t b : bits) ink += b;
        return ink;
    }
};

// fontconfig keeps its configuration until it is shut down, which LeakSanitizer would report.
class ShutDownAtTheEnd : public ::testing::Environment {
public:
    void TearDown() override { GetGlyphSource().Shutdown(); }
};
const ::testing::Environment* const shut_down = ::testing::AddGlobalTestEnvironment(new ShutDownAtTheEnd);

Glyph Render(GlyphFace& face, char16_t unit) {
    Glyph glyph;
    glyph.size = face.GetGlyph(unit, glyph.metrics, nullptr, 0);
    if (glyph.size > 0) {
        glyph.bits.assign(glyph.size, 0xEE);
        EXPECT_EQ(face.GetGlyph(unit, glyph.metrics, glyph.bits.data(), glyph.size), glyph.size);
    }
    return glyph;
}

// The CJK face at 14 pixels, the size the measures below were taken at.
class CjkFace : public ::testing::Test {
protected:
    void SetUp() override {
        face = Open(u"黑体", 14);
        ASSERT_NE(face, nullptr) << "黑体 must open a face; install fonts-wqy-microhei";
    }
    std::unique_ptr<GlyphFace> face;
};

}  // namespace

TEST(Glyphs, ChineseFaceNamesFindTheCjkFace) {
    for (const char16_t* name : {u"黑体", u"宋体", u"Tahoma", u""}) {
        auto face = Open(name, 14);
        ASSERT_NE(face, nullptr) << "no face for a request of 14 pixels";
        EXPECT_EQ(face->GetFamily(), kCjkFamily)
            << "the face asked for does not resolve to the CJK face; install fonts-wqy-microhei";
        EXPECT_GT(Render(*face, u'中').size, 0);
    }
    auto latin = Open(u"DejaVu Sans", 14);
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(latin->GetFamily(), u"DejaVu Sans") << "a face that is installed is taken by its name";
}

// A font configuration of the test's own for the rest of a scope: fontconfig starts again with it,
// and with the host's configuration once the scope ends.
class FontConfiguration {
public:
    FontConfiguration(const std::string& folders, const std::string& rules) {
        const char* previous = std::getenv("FONTCONFIG_FILE");
        if (previous != nullptr) previous_ = previous;
        had_previous_ = previous != nullptr;
        const std::filesystem::path file = temp_.Path() / "fonts.conf";
        temp_.WriteFile("fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n" +
                                          folders + "<cachedir>" + (temp_.Path() / "cache").string() + "</cachedir>\n" +
                                          rules +
                                          "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n");
        GetGlyphSource().Shutdown();
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
    }
    ~FontConfiguration() {
        GetGlyphSource().Shutdown();
        if (had_previous_) {
            setenv("FONTCONFIG_FILE", previous_.c_str(), 1);
        } else {
            unsetenv("FONTCONFIG_FILE");
        }
    }

private:
    kestrin_test::TempFolder temp_;
    std::string previous_;
    bool had_previous_ = false;
};

constexpr char kLatinFolder[] = "<dir>/usr/share/fonts/truetype/dejavu</dir>\n";
constexpr char kCjkFolder[] = "<dir>/usr/share/fonts/truetype/wqy</dir>\n";

TEST(Glyphs, AMatchWithoutChineseGlyphsGivesWayToAFaceThatHasThem) {
    // The configuration sends the Chinese name to a Latin face first.
    FontConfiguration configuration(std::string(kLatinFolder) + kCjkFolder,
                                    "<alias binding=\"strong\"><family>黑体</family><prefer><family>DejaVu Sans"
                                    "</family></prefer></alias>\n");
    auto face = Open(u"黑体", 14);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetFamily(), kCjkFamily);
    EXPECT_EQ(face->GetRejectedFamily(), u"DejaVu Sans");
    EXPECT_TRUE(face->HasChinese());
    EXPECT_GT(Render(*face, u'中').size, 0);
    // A Latin face asked for by its own name is what was asked for.
    auto latin = Open(u"DejaVu Sans", 14);
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(latin->GetFamily(), u"DejaVu Sans");
    EXPECT_EQ(latin->GetRejectedFamily(), u"");
}

TEST(Glyphs, WithoutAnyChineseFaceThePlainDefaultFaceIsTakenAndSaysSo) {
    FontConfiguration configuration(kLatinFolder, "");
    for (const char16_t* name : {u"黑体", u""}) {
        auto face = Open(name, 14);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->HasChinese());
        EXPECT_NE(face->GetRejectedFamily(), u"");
        // The default sans face, not whatever the language preference ranked first.
        EXPECT_EQ(face->GetFamily(), u"DejaVu Sans");
        EXPECT_GT(Render(*face, u'A').size, 0);
    }
}

TEST_F(CjkFace, MeasuredCjkGlyph) {
    Glyph glyph = Render(*face, u'中');
    EXPECT_EQ(glyph.metrics.black_box_x, 12);
    EXPECT_EQ(glyph.metrics.black_box_y, 14);
    EXPECT_EQ(glyph.metrics.origin_x, 1);
    EXPECT_EQ(glyph.metrics.origin_y, 12);
    EXPECT_EQ(glyph.metrics.cell_inc_x, 14);
    EXPECT_EQ(glyph.metrics.cell_inc_y, 0);
    EXPECT_EQ(glyph.size, 12 * 14);
    EXPECT_LE(*std::max_element(glyph.bits.begin(), glyph.bits.end()), 64);
}

TEST_F(CjkFace, CoverageHasSixtyFiveLevels) {
    // A solid square covers its inside fully: level 64, the top of the scale.
    Glyph square = Render(*face, u'■');
    ASSERT_GT(square.size, 0);
    EXPECT_EQ(*std::max_element(square.bits.begin(), square.bits.end()), 64);
    EXPECT_EQ(square.Level(square.metrics.black_box_x / 2, square.metrics.black_box_y / 2), 64);
}

TEST_F(CjkFace, RowsArePaddedToFourBytes) {
    Glyph glyph = Render(*face, u'g');
    ASSERT_GT(glyph.size, 0);
    int width = glyph.metrics.black_box_x;
    ASSERT_NE(width % 4, 0) << "this check needs a glyph whose width is not a multiple of 4";
    EXPECT_EQ(glyph.size, GlyphRowBytes(width) * glyph.metrics.black_box_y);
    for (int y = 0; y < glyph.metrics.black_box_y; ++y)
        for (int x = width; x < GlyphRowBytes(width); ++x) EXPECT_EQ(glyph.Level(x, y), 0) << x << "," << y;
}

TEST(Glyphs, GlyphsAboveTheEmBox) {
    // DejaVu's ring of Å rises above the 14-pixel em box: its top lies above the ascent.
    auto face = Open(u"DejaVu Sans", 14);
    ASSERT_NE(face, nullptr);
    Glyph glyph = Render(*face, u'Å');
    EXPECT_EQ(glyph.metrics.origin_y, 13);
    EXPECT_EQ(glyph.metrics.black_box_y, 13);
}

TEST_F(CjkFace, UnitsWithoutAGlyph) {
    GlyphMetrics metrics;
    EXPECT_EQ(face->GetGlyph(u' ', metrics, nullptr, 0), 0) << "a space leaves no ink";
    EXPECT_GT(metrics.cell_inc_x, 0) << "but it still advances";
    EXPECT_EQ(face->GetGlyph(0xFFFF, metrics, nullptr, 0), 0) << "a unit the face does not map";
    EXPECT_EQ(metrics.black_box_x, 0);
}

TEST_F(CjkFace, ShortBufferGetsNothing) {
    GlyphMetrics metrics;
    int32_t size = face->GetGlyph(u'中', metrics, nullptr, 0);
    ASSERT_GT(size, 1);
    std::vector<uint8_t> buffer(size - 1, 0xEE);
    EXPECT_EQ(face->GetGlyph(u'中', metrics, buffer.data(), size - 1), -1);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST(Glyphs, MissingStylesAreSynthesised) {
    // The CJK face has neither a bold nor an italic style of its own.
    auto regular = Open(u"黑体", 14);
    auto bold = Open(u"黑体", 14, true);
    auto italic = Open(u"黑体", 14, false, true);
    ASSERT_TRUE(regular && bold && italic);
    Glyph plain = Render(*regular, u'中');
    Glyph heavy = Render(*bold, u'中');
    EXPECT_GT(heavy.Ink(), plain.Ink() * 11 / 10) << "bold strokes are thicker";
    EXPECT_GE(heavy.metrics.cell_inc_x, plain.metrics.cell_inc_x);

    // Italic slants to the right: the stem of I lies further right at the top than at the bottom.
    Glyph upright = Render(*regular, u'I');
    Glyph slanted = Render(*italic, u'I');
    int last = slanted.metrics.black_box_y - 1;
    EXPECT_NEAR(upright.InkCentre(0), upright.InkCentre(upright.metrics.black_box_y - 1), 0.5);
    EXPECT_GT(slanted.InkCentre(0), slanted.InkCentre(last) + 1.0);
}

TEST(Glyphs, WidthNarrowsTheGlyphs) {
    auto normal = Open(u"黑体", 14);
    auto narrow = Open(u"黑体", 14, false, false, 7);
    ASSERT_TRUE(normal && narrow);
    Glyph wide = Render(*normal, u'中');
    Glyph thin = Render(*narrow, u'中');
    EXPECT_EQ(thin.metrics.black_box_y, wide.metrics.black_box_y);
    EXPECT_LT(thin.metrics.black_box_x, wide.metrics.black_box_x);
    EXPECT_LT(thin.metrics.cell_inc_x, wide.metrics.cell_inc_x);
}

TEST(Glyphs, RefusedRequests) {
    EXPECT_EQ(Open(u"黑体", 0), nullptr);
    EXPECT_EQ(Open(u"黑体", -14), nullptr);
    EXPECT_EQ(Open(u"黑体", 14, false, false, -1), nullptr);
}

TEST(Glyphs, OpensAgainAfterShutdown) {
    GetGlyphSource().Shutdown();
    auto face = Open(u"黑体", 14);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(Render(*face, u'中').metrics.cell_inc_x, 14);
    face.reset();
    GetGlyphSource().Shutdown();
}

// How many mappings of files whose path holds the text the process has.
int CountMappings(const std::string& text) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line))
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

TEST(Glyphs, EachFontFileIsMappedOnce) {
    // The CJK face's file name ("wqy-microhei.ttc").
    const std::string file = "microhei";
    ASSERT_EQ(CountMappings(file), 0);
    {
        std::vector<std::unique_ptr<GlyphFace>> faces;
        for (int height : {12, 16, 24}) faces.push_back(Open(kCjkFamily, height));
        faces.push_back(Open(kCjkFamily, 16, true));
        for (auto& face : faces) {
            ASSERT_NE(face, nullptr);
            EXPECT_GT(Render(*face, u'中').size, 0);
        }
        EXPECT_EQ(CountMappings(file), 1);
        faces.pop_back();
        EXPECT_GT(Render(*faces.front(), u'国').size, 0) << "the other faces still read the mapping";
    }
    EXPECT_EQ(CountMappings(file), 0) << "the mapping goes with its last face";
}
