// Movies drawn through the real plug-in and read back: placement on the canvas, the colour of a
// flat frame on each texture kind with and without pixel buffers, rows of an odd byte count, and a
// movie read from a stored archive entry while the main thread reads other entries.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/KAR.h"
#include "engine/core/PlugIn.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/gui/MovieDecode.h"
#include "engine/gui/MovieFrameTextures.h"
#include "gui/MovieTestSupport.h"
#include "support/GLContext.h"
#include "support/LogRecorder.h"
#include "tools/karpack/KarWriter.h"

namespace {

using movie_test::Colour;
using movie_test::MovieFolder;
using qel::TheoraMovie;

// Allowed difference per channel between a read-back pixel and the expected colour. The flat
// colour goes through encoding and conversion to RGB before it is drawn.
constexpr int kTolerance = 8;

class MovieFrameTexturesTest : public qel::test::GLTest {
protected:
    // Real plug-ins are used, and the global OpenGLCaps is saved. Tests can then lower or switch
    // capabilities freely.
    void SetUp() override {
        GLTest::SetUp();
        movie_test::UseRealPlugIns();
        saved_caps = qel::OpenGLCaps;
    }
    void TearDown() override {
        // Restores the capabilities so that one test's changes do not reach the next.
        qel::OpenGLCaps = saved_caps;
        qel::FreeSystemStrings();
    }

    // Plays until the first picture is drawn; false when none came.
    static bool ShowFirstPicture(TheoraMovie& movie) {
        // The upload count rises once a decoded frame has reached the textures, which means a
        // picture has been drawn.
        return movie_test::Play(movie, [&] { return movie.GetFrames()->GetUploadCount() > 0; });
    }

    // Only red, green and blue are compared; alpha is not checked.
    static void ExpectColour(int x, int y, Colour expected, const std::string& what) {
        auto pixel = qel::test::ReadCanvasPixel(x, y);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pixel[size_t(k)], expected[size_t(k)], kTolerance) << what << " at " << x << "," << y;
    }

    qel::OpenGLCapsRecord saved_caps{};
};

TEST_F(MovieFrameTexturesTest, PicturesAreScaledToFitAndCentred) {
    struct Case {
        int width, height;
        float left, top, draw_width, draw_height;
    };
    const Colour colour{150, 90, 170};
    const Colour rgb = movie_test::ToRGB(colour);
    // Both sizes are scaled by min(800 / w, 600 / h) = 1.25 and centred. 640 x 352 becomes 800 x
    // 440 at top (600 - 440) / 2 = 80. 320 x 480 becomes 400 x 600 at left (800 - 400) / 2 = 200.
    for (Case c : {Case{640, 352, 0, 80, 800, 440}, Case{320, 480, 200, 0, 400, 600}}) {
        MovieFolder folder;
        folder.Add("m.ogv", movie_test::EncodeFlatMovie(c.width, c.height, 30, colour));
        auto archive = folder.Open();
        TheoraMovie movie(archive.get(), u"m", false, false);
        ASSERT_TRUE(movie.IsOpened());
        const qel::MovieFrameTextures& frames = *movie.GetFrames();
        EXPECT_FLOAT_EQ(frames.GetScale(), 1.25f);
        EXPECT_FLOAT_EQ(frames.GetLeft(), c.left);
        EXPECT_FLOAT_EQ(frames.GetTop(), c.top);
        EXPECT_FLOAT_EQ(frames.GetDrawWidth(), c.draw_width);
        EXPECT_FLOAT_EQ(frames.GetDrawHeight(), c.draw_height);
        ASSERT_TRUE(ShowFirstPicture(movie));
        std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        // The corners are sampled one pixel inside the drawn rectangle, so filtering at the edges
        // cannot change the colour read.
        int l = int(c.left), t = int(c.top), r = int(c.left + c.draw_width) - 1, b = int(c.top + c.draw_height) - 1;
        for (auto [x, y] : {std::pair{l + 1, t + 1}, {r - 1, t + 1}, {l + 1, b - 1}, {r - 1, b - 1}})
            ExpectColour(x, y, rgb, what);
        // Outside the picture the canvas is cleared.
        if (t > 0) ExpectColour(400, t - 2, {0, 0, 0}, what + " above");
        if (l > 0) ExpectColour(l - 2, 300, {0, 0, 0}, what + " left");
    }
}

TEST_F(MovieFrameTexturesTest, AFlatFrameShowsItsColourOnEveryPathAndTextureKind) {
    struct Kind {
        const char* name;
        bool shader, npot, rectangle;
        GLenum rgb_target;  // 0 on the program's path
    };
    const Kind kinds[] = {
        {"program, any size", true, true, false, 0},
        {"program, power of two", true, false, true, 0},
        {"RGB, any size", false, true, false, GL_TEXTURE_2D},
        {"RGB, rectangle", false, false, true, GL_TEXTURE_RECTANGLE},
        {"RGB, power of two", false, false, false, GL_TEXTURE_2D},
    };
    const Colour colour{100, 160, 90};
    const Colour rgb = movie_test::ToRGB(colour);
    MovieFolder folder;
    folder.Add("m.ogv", movie_test::EncodeFlatMovie(200, 120, 30, colour));
    auto archive = folder.Open();
    for (const Kind& kind : kinds) {
        for (bool pbo : {false, true}) {
            // The pixel buffer variant is run only when the card reported pixel buffers.
            if (pbo && !saved_caps.pbo) continue;
            // The program path is taken only when the kind asks for it and the card has GLSL.
            qel::OpenGLCaps.glsl = kind.shader && saved_caps.glsl;
            qel::OpenGLCaps.texture_npot = kind.npot;
            qel::OpenGLCaps.texture_rectangle = kind.rectangle;
            qel::OpenGLCaps.pbo = pbo;
            std::string what = std::string(kind.name) + (pbo ? " with pixel buffers" : "");
            // A new movie is opened for each combination, so it reads the capabilities set just
            // above.
            TheoraMovie movie(archive.get(), u"m", false, false);
            // The program is compiled when the first frame comes.
            EXPECT_EQ(movie.IsShaderPending(), kind.shader) << what;
            EXPECT_FALSE(movie.GetFrames()->HasShader()) << what;
            ASSERT_TRUE(ShowFirstPicture(movie)) << what;
            EXPECT_FALSE(movie.IsShaderPending()) << what;
            EXPECT_EQ(movie.GetFrames()->HasShader(), kind.shader) << what;
            // With the program there is no RGB target. Without it, the target is a rectangle
            // texture when only rectangle textures allow any size; otherwise it is a plain 2D
            // texture.
            EXPECT_EQ(movie.GetFrames()->GetRGBTarget(), kind.rgb_target) << what;
            // 200 x 120 drawn as 800 x 480 at (0, 60).
            for (auto [x, y] : {std::pair{2, 62}, {797, 62}, {400, 300}, {2, 537}, {797, 537}})
                ExpectColour(x, y, rgb, what);
            // Each combination must also leave no GL error behind.
            EXPECT_TRUE(qel::test::TakeGLErrors().empty()) << what;
        }
    }
}

TEST_F(MovieFrameTexturesTest, AProgramThatDoesNotCompileLeavesTheRGBPath) {
    qel::MovieFrameTextures frames(64, 48);
    // Source that does not compile fails and leaves no shader. The default source then compiles on
    // the same object.
    EXPECT_FALSE(frames.PrepareShader("void main() { this is not a program }\n"));
    EXPECT_FALSE(frames.HasShader());
    EXPECT_TRUE(frames.PrepareShader());
    EXPECT_TRUE(frames.HasShader());
    // Too few texture units: no program at all.
    qel::OpenGLCaps.texture_units = 2;
    // The new object reads the lowered unit count and refuses the program.
    qel::MovieFrameTextures few(64, 48);
    EXPECT_FALSE(few.PrepareShader());
    // The full capabilities are restored before GLSL alone is switched off for the movie.
    qel::OpenGLCaps = saved_caps;
    // The movie then asks the plug-in for RGB frames.
    qel::OpenGLCaps.glsl = false;
    MovieFolder folder;
    folder.Add("m.ogv", movie_test::EncodeFlatMovie(64, 48, 5, {90, 100, 150}));
    auto archive = folder.Open();
    TheoraMovie movie(archive.get(), u"m", false, false);
    ASSERT_TRUE(movie.IsOpened());
    EXPECT_FALSE(movie.GetFrames()->HasShader());
    ASSERT_TRUE(ShowFirstPicture(movie));
    // Without GLSL the movie asks the plug-in for RGB frames and draws them through a 2D texture.
    EXPECT_EQ(movie.GetFrames()->GetRGBTarget(), GLenum(GL_TEXTURE_2D));
    ExpectColour(400, 300, movie_test::ToRGB({90, 100, 150}), "RGB fallback");
}

TEST_F(MovieFrameTexturesTest, AProgramThatCannotBeMadeAtTheFirstFrameTurnsToRGBFrames) {
    // The card looked able at the opening; at the first frame the program is refused.
    const Colour colour{90, 100, 150};
    MovieFolder folder;
    folder.Add("m.ogv", movie_test::EncodeFlatMovie(64, 48, 30, colour));
    auto archive = folder.Open();
    TheoraMovie movie(archive.get(), u"m", false, false);
    ASSERT_TRUE(movie.IsOpened());
    // GLSL was on at the opening, so the program is still pending. Switching GLSL off before the
    // first frame makes the late preparation fail.
    ASSERT_TRUE(movie.IsShaderPending());
    qel::OpenGLCaps.glsl = false;
    ASSERT_TRUE(ShowFirstPicture(movie));
    EXPECT_FALSE(movie.GetFrames()->HasShader());
    // The decode object is moved to the RGB path, so the same movie goes on with RGB frames.
    EXPECT_TRUE(movie.GetDecode()->IsRGBPath());
    EXPECT_EQ(movie.GetFrames()->GetRGBTarget(), GLenum(GL_TEXTURE_2D));
    ExpectColour(400, 300, movie_test::ToRGB(colour), "RGB after the refused program");
    // The movie keeps playing: no flow state is set by the refusal.
    EXPECT_EQ(movie.GetFlowState(), qel::FlowObject::fosNone);
}

TEST_F(MovieFrameTexturesTest, RowsOfAnOddByteCountAreNotSkewed) {
    // 322 pixels make RGB rows of 966 bytes (and planes of an odd stride may come too): read with a
    // row alignment of 4, every row would start later than the one before and the split would slant.
    const Colour left{80, 200, 100}, right{200, 60, 160};
    MovieFolder folder;
    folder.Add("m.ogv", movie_test::EncodeSplitMovie(322, 240, 30, left, right));
    auto archive = folder.Open();
    // Both the RGB path and the program path are checked against the same archive.
    for (bool shader : {false, true}) {
        qel::OpenGLCaps.glsl = shader && saved_caps.glsl;
        TheoraMovie movie(archive.get(), u"m", false, false);
        ASSERT_TRUE(ShowFirstPicture(movie)) << shader;
        // 322 x 240 drawn at scale 800 / 322 from (0, 1.9).
        for (int y : {6, 150, 300, 450, 592}) {
            ExpectColour(200, y, movie_test::ToRGB(left), shader ? "program, left" : "RGB, left");
            ExpectColour(600, y, movie_test::ToRGB(right), shader ? "program, right" : "RGB, right");
        }
    }
}

TEST_F(MovieFrameTexturesTest, AStoredArchiveEntryPlaysWhileOtherEntriesAreRead) {
    const Colour colour{170, 110, 140};
    karpack::KarWriter writer;
    ASSERT_TRUE(writer.AddFile(u"Movie\\m.ogv", movie_test::EncodeFlatMovie(96, 64, 20, colour)));
    std::vector<std::vector<uint8_t>> others;
    for (int i = 0; i < 4; ++i) {
        // Each entry has its own size and seed, so a read that returns the wrong entry's bytes
        // fails the comparison.
        others.push_back(qel::test::Pattern(50000 + size_t(i) * 777, uint8_t(i)));
        ASSERT_TRUE(writer.AddFile(u"Data\\f" + std::u16string(1, char16_t(u'0' + i)), others.back()));
    }
    // Entries are sorted before the archive is built from the writer.
    writer.Sort();
    qel::test::TempFolder folder;
    qel::test::WriteHostFile(folder.Path() / "Data.KAR", qel::test::BuildArchive(writer));
    auto archive = qel::OpenKAR(folder.Wide("Data.KAR").c_str());
    ASSERT_NE(archive, nullptr);
    qel::test::LogRecorder log;
    // The movie is named without its extension, under the archive's folder path.
    TheoraMovie movie(archive.get(), u"Movie\\m", false, false);
    ASSERT_TRUE(movie.IsOpened());
    int reads = 0, wrong = 0, pictures = 0;
    // Played to the end with no stop condition. The callback runs on the main thread and reads
    // every other entry while the decode thread reads the movie entry.
    movie_test::Play(movie, {}, [&] {
        for (int i = 0; i < 4; ++i) {
            std::unique_ptr<uint8_t[]> bytes;
            int32_t size = 0;
            std::u16string name = u"Data\\f" + std::u16string(1, char16_t(u'0' + i));
            // An entry counts as right only if it loads, has the stored size and matches byte for
            // byte.
            bool same = archive->LoadFile(name.c_str(), bytes, size) && size_t(size) == others[size_t(i)].size() &&
                        std::equal(others[size_t(i)].begin(), others[size_t(i)].end(), bytes.get());
            ++reads;
            if (!same) ++wrong;
        }
        // The colour is checked only after a picture has been uploaded and before the movie has
        // set a flow state.
        if (movie.GetFrames()->GetUploadCount() > 0 && movie.GetFlowState() == 0) {
            ++pictures;
            ExpectColour(400, 300, movie_test::ToRGB(colour), "archive");
        }
    });
    // After the last frame, the movie sets fosReturn.
    EXPECT_EQ(movie.GetFlowState(), qel::FlowObject::fosReturn);
    EXPECT_GT(pictures, 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(wrong, 0);
    // No frame in this run was rejected for bad plane records.
    EXPECT_FALSE(log.Has(u"影片画面的平面数据无效"));
}

}  // namespace
