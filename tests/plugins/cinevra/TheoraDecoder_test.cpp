// Movies encoded in the test, decoded through the loaded plug-in's table and compared with the
// same movies decoded straight through libtheora and converted pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "plugins/cinevra/CinevraHost.h"
#include "plugins/cinevra/MovieFixtures.h"

namespace {

using cinevra_test::Bytes;
using cinevra_test::InfoField;
using cinevra_test::MemoryStream;
using cinevra_test::MovieRecipe;

double ReadClock(void* user) { return *static_cast<const double*>(user); }

// One movie opened through the plug-in over bytes in memory.
struct Movie {
    Movie(const MoviePlugInInterface& plug_in, Bytes movie_bytes, MemoryStream setup = {})
        : table(plug_in), bytes(std::move(movie_bytes)), stream(setup) {
        stream.bytes = &bytes;
        handle = table.OpenMovie(&stream, &MemoryStream::Seek, &MemoryStream::IsEnd, &MemoryStream::Read);
        table.GetMovieInfo(handle, &width, &height, &frame_rate);
    }
    ~Movie() { table.CloseMovie(handle); }
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    double Update() { return table.UpdateMovie(handle); }
    Bytes FrameRGB() {
        Bytes rgb(size_t(width * height * 3));
        table.GetMovieFrameRGB(handle, rgb.data());
        return rgb;
    }
    // Every frame from here to the end, on a clock that moves on by each frame's time, so that
    // none is late; the times between them in durations.
    std::vector<Bytes> PlayAll(double& clock, std::vector<double>* durations = nullptr) {
        std::vector<Bytes> frames;
        for (double wait; (wait = Update()) >= 0; clock += wait) {
            frames.push_back(FrameRGB());
            if (durations != nullptr) durations->push_back(wait);
        }
        return frames;
    }

    const MoviePlugInInterface& table;
    Bytes bytes;
    MemoryStream stream;
    void* handle = nullptr;
    int32_t width = -1, height = -1, frame_rate = -1;
};

class TheoraMovies : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.loaded); }
    // Gives the movie the test's clock, at its present value.
    void UseClock(Movie& movie, double& clock) { host.set_clock(movie.handle, &ReadClock, &clock); }
    void ExpectNoVideo(Movie& movie) {
        EXPECT_NE(movie.handle, nullptr);
        EXPECT_FALSE(movie.table.GetMovieInfo(movie.handle, &movie.width, &movie.height, &movie.frame_rate));
        EXPECT_EQ(movie.width, 0);
        EXPECT_EQ(movie.height, 0);
        EXPECT_EQ(movie.frame_rate, 0);
        EXPECT_TRUE(movie.table.IsMovieEnd(movie.handle));
        EXPECT_EQ(movie.Update(), -1);
        EXPECT_EQ(movie.Update(), -1);
        int32_t x = 0, y = 0;
        EXPECT_EQ(movie.table.GetMovieFrameYUV(movie.handle, &x, &y), nullptr);
        Bytes buffer(48, 0xEE);
        movie.table.GetMovieFrameRGB(movie.handle, buffer.data());
        movie.table.GetMovieFrameBGR(movie.handle, buffer.data());
        EXPECT_EQ(buffer, Bytes(48, 0xEE));
    }

    cinevra_test::CinevraHost host;
};

struct SizeCase {
    int width, height, x, y;
    uint32_t fps_numerator, fps_denominator;
    int32_t frame_rate;
};

TEST_F(TheoraMovies, ReportAndConvertThePictureOfEverySize) {
    const SizeCase cases[] = {
        {640, 360, 0, 0, 30, 1, 30},          // coded as 640 x 368
        {63, 37, 0, 0, 25, 1, 25},            // odd: last column and row convert alone
        {50, 30, 3, 5, 30000, 1001, 29},      // odd origin inside the coded frame
        {32, 32, 0, 0, 24, 1, 24},            // coded size and picture size agree
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
        MovieRecipe recipe = cinevra_test::SizedMovie(c.width, c.height, 6);
        recipe.picture_x = c.x;
        recipe.picture_y = c.y;
        recipe.fps_numerator = c.fps_numerator;
        recipe.fps_denominator = c.fps_denominator;
        const Bytes bytes = cinevra_test::EncodeMovie(recipe);
        const std::vector<Bytes> reference = cinevra_test::ReferenceFrames(bytes);
        ASSERT_EQ(reference.size(), 6u);
        Movie movie(host.table, bytes);
        EXPECT_EQ(movie.width, c.width);
        EXPECT_EQ(movie.height, c.height);
        EXPECT_EQ(movie.frame_rate, c.frame_rate);

        // Nothing to hand out before the first frame.
        const size_t size = size_t(c.width * c.height * 3);
        Bytes guarded(size + 16, 0xEE);
        movie.table.GetMovieFrameRGB(movie.handle, guarded.data());
        EXPECT_EQ(guarded, Bytes(size + 16, 0xEE));
        int32_t x = -1, y = -1;
        EXPECT_EQ(movie.table.GetMovieFrameYUV(movie.handle, &x, &y), nullptr);

        double clock = 0;
        UseClock(movie, clock);
        ASSERT_GE(movie.Update(), 0);
        // The frame fills exactly the picture's bytes.
        movie.table.GetMovieFrameRGB(movie.handle, guarded.data());
        EXPECT_EQ(Bytes(guarded.begin(), guarded.begin() + long(size)), reference[0]);
        EXPECT_EQ(Bytes(guarded.begin() + long(size), guarded.end()), Bytes(16, 0xEE));
        Bytes bgr(size);
        movie.table.GetMovieFrameBGR(movie.handle, bgr.data());
        for (size_t i = 0; i < size; i += 3) std::swap(bgr[i], bgr[i + 2]);
        EXPECT_EQ(bgr, reference[0]);
        const MoviePlane* planes = movie.table.GetMovieFrameYUV(movie.handle, &x, &y);
        ASSERT_NE(planes, nullptr);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(planes[0].width % 16, 0);
        EXPECT_GE(planes[0].width, c.x + c.width);
        EXPECT_GE(planes[0].height, c.y + c.height);
        EXPECT_EQ(planes[1].width, planes[0].width / 2);
        EXPECT_EQ(planes[2].height, planes[0].height / 2);

        std::vector<Bytes> rest = movie.PlayAll(clock += 1.0 / 60);
        rest.insert(rest.begin(), reference[0]);
        EXPECT_EQ(rest, reference);
    }
}

struct StreamCase {
    const char* name;
    std::function<void(MovieRecipe&)> recipe;
    std::function<void(Bytes&)> damage;
    bool video;
};

TEST_F(TheoraMovies, StreamsWithAndWithoutPlayableVideo) {
    auto patch = [](InfoField field, uint32_t value) {
        return [field, value](MovieRecipe& recipe) {
            recipe.patch_headers = [field, value](std::vector<Bytes>& headers) {
                cinevra_test::SetInfoField(headers[0], field, value);
            };
        };
    };
    const StreamCase cases[] = {
        {"a first stream that is not Theora", [](MovieRecipe& s) { s.other_stream_first = true; }, nullptr, true},
        {"no Theora stream", [](MovieRecipe& s) { s.no_theora = true; }, nullptr, false},
        {"no Ogg pages", nullptr,
         [](Bytes& b) {
             for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 131 + 7);
         },
         false},
        {"no bytes", nullptr, [](Bytes& b) { b.clear(); }, false},
        {"a damaged setup header",
         [](MovieRecipe& s) { s.patch_headers = [](std::vector<Bytes>& headers) { headers[2].resize(12); }; }, nullptr,
         false},
        {"a frame rate numerator of 0", patch(InfoField::FpsNumerator, 0), nullptr, false},
        {"a frame rate denominator of 0", patch(InfoField::FpsDenominator, 0), nullptr, false},
        {"4:2:2 chroma", patch(InfoField::PixelFormat, TH_PF_422), nullptr, false},
        {"4:4:4 chroma", patch(InfoField::PixelFormat, TH_PF_444), nullptr, false},
        {"a frame wider than 8192", patch(InfoField::FrameWidthInBlocks, 513), nullptr, false},
        {"a frame taller than 8192", patch(InfoField::FrameHeightInBlocks, 513), nullptr, false},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        MovieRecipe recipe;
        if (c.recipe) c.recipe(recipe);
        Bytes bytes = cinevra_test::EncodeMovie(recipe);
        if (c.damage) c.damage(bytes);
        Movie movie(host.table, bytes);
        if (!c.video) {
            ExpectNoVideo(movie);
            continue;
        }
        EXPECT_EQ(movie.width, recipe.picture_width);
        double clock = 0;
        UseClock(movie, clock);
        EXPECT_EQ(movie.PlayAll(clock), cinevra_test::ReferenceFrames(cinevra_test::EncodeMovie(MovieRecipe{})));
    }
}

TEST_F(TheoraMovies, AFileCutShortGivesTheFramesBeforeTheCut) {
    const Bytes whole = cinevra_test::EncodeMovie(cinevra_test::SizedMovie(160, 120, 30, 63));
    const std::vector<Bytes> reference = cinevra_test::ReferenceFrames(whole);
    Movie movie(host.table, Bytes(whole.begin(), whole.begin() + long(whole.size() / 2)));
    double clock = 0;
    UseClock(movie, clock);
    std::vector<Bytes> frames = movie.PlayAll(clock);
    ASSERT_GT(frames.size(), 0u);
    ASSERT_LT(frames.size(), reference.size());
    EXPECT_EQ(frames, std::vector<Bytes>(reference.begin(), reference.begin() + long(frames.size())));
    EXPECT_TRUE(movie.table.IsMovieEnd(movie.handle));
}

struct ReadFailureCase {
    int32_t result;
    bool above_size;
    int at_read;  // 0: while the headers are read
};

TEST_F(TheoraMovies, AFailingReadEndsTheStreamForGood) {
    const Bytes bytes = cinevra_test::EncodeMovie(MovieRecipe{});
    const size_t frames = cinevra_test::ReferenceFrames(bytes).size();
    const ReadFailureCase cases[] = {{-1, false, 0}, {0, false, 0}, {0, true, 0},
                                     {-1, false, 1}, {0, false, 1}, {0, true, 1}};
    for (const ReadFailureCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.above_size ? "more than asked" : std::to_string(c.result).c_str())
                                        << " at read " << c.at_read);
        // The end test keeps saying "more" while the reads fail.
        MemoryStream stream;
        stream.reads_before_failure = c.at_read;
        stream.read_failure = c.result;
        stream.failure_above_size = c.above_size;
        stream.end_test_guard = 50;
        Movie movie(host.table, bytes, stream);
        if (c.at_read == 0) {
            ExpectNoVideo(movie);
        } else {
            // The first read brought the whole movie.
            double clock = 0;
            UseClock(movie, clock);
            EXPECT_EQ(movie.PlayAll(clock).size(), frames);
            EXPECT_TRUE(movie.table.IsMovieEnd(movie.handle));
            EXPECT_EQ(movie.Update(), -1);
        }
        EXPECT_EQ(movie.stream.reads, c.at_read + 1);
        EXPECT_LT(movie.stream.end_tests, movie.stream.end_test_guard);
    }
}

TEST_F(TheoraMovies, ReadSizeIsKeptInBounds) {
    const Bytes bytes = cinevra_test::EncodeMovie(cinevra_test::SizedMovie(320, 240, 24, 63));
    ASSERT_GT(bytes.size(), 2u * 65536) << "the movie must outlast the reads made while opening";
    const size_t frames = cinevra_test::ReferenceFrames(bytes).size();
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {-7, 1}, {4096, 4096}, {INT32_MAX, 4 * 1024 * 1024}};
    for (auto [asked, kept] : cases) {
        SCOPED_TRACE(asked);
        Movie movie(host.table, bytes);
        EXPECT_EQ(movie.stream.largest_request, 65536);
        movie.table.SetMovieReadSize(movie.handle, asked);
        movie.stream.largest_request = 0;
        double clock = 0;
        UseClock(movie, clock);
        EXPECT_EQ(movie.PlayAll(clock).size(), frames);
        EXPECT_EQ(movie.stream.largest_request, kept);
    }
}

// ---- timing --------------------------------------------------------------------------------

TEST_F(TheoraMovies, TheFirstFrameKeepsItsFullDurationOnAnyClock) {
    const Bytes bytes = cinevra_test::EncodeMovie(MovieRecipe{});
    for (bool own_clock : {false, true}) {
        SCOPED_TRACE(own_clock ? "the plug-in's clock" : "a caller's clock far from 0");
        Movie movie(host.table, bytes);
        double clock = 1234.5;
        if (!own_clock) UseClock(movie, clock);
        EXPECT_DOUBLE_EQ(movie.Update(), 1.0 / 30);
    }
}

TEST_F(TheoraMovies, ALateCallerGetsTheFrameDueNowWholeAndThenTheNext) {
    MovieRecipe recipe;
    recipe.frames = 30;
    const Bytes bytes = cinevra_test::EncodeMovie(recipe);
    const std::vector<Bytes> reference = cinevra_test::ReferenceFrames(bytes);
    Movie movie(host.table, bytes);
    double clock = 0;
    UseClock(movie, clock);
    EXPECT_DOUBLE_EQ(movie.Update(), 1.0 / 30);
    // Past half a second, frame 15 (shown from 15/30 to 16/30 s) is due. The frames between were
    // decoded without being shown: frame 15 is built on them, with no key frame since frame 0.
    clock = 0.51;
    EXPECT_NEAR(movie.Update(), 16.0 / 30 - 0.51, 1e-9);
    EXPECT_EQ(movie.FrameRGB(), reference[15]);
    clock = 16.0 / 30;
    EXPECT_NEAR(movie.Update(), 1.0 / 30, 1e-9);
    EXPECT_EQ(movie.FrameRGB(), reference[16]);
    // Long after the end: every frame is late, the stream ends.
    clock = 60;
    EXPECT_FALSE(movie.table.IsMovieEnd(movie.handle));
    EXPECT_EQ(movie.Update(), -1);
    EXPECT_TRUE(movie.table.IsMovieEnd(movie.handle));
    EXPECT_EQ(movie.Update(), -1);
}

// A packet of granule position 0 starts the movie's time again, from the next call on. A movie of
// two encodings back to back (10 frames, then 30 starting at granule 0 again): the call that meets
// the second one's headers still counts from the first one's start, drops the second one's frames
// 0 to 8 as late and hands out its frame 9, due then, with no time left. The next call counts from
// that call: frame 10, due at 11/30 s of the new count, comes with 11/30 s; the rest follow 1/30 s
// apart. (Counting on from the first start, frame 10 would come 1/30 s later.)
TEST_F(TheoraMovies, AGranuleOfZeroStartsThePlaybackTimeAgain) {
    MovieRecipe recipe;
    const Bytes first = cinevra_test::EncodeMovie(recipe);
    recipe.frames = 30;
    const Bytes second = cinevra_test::EncodeMovie(recipe);
    const std::vector<Bytes> reference = cinevra_test::ReferenceFrames(second);
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    Movie movie(host.table, both);
    double clock = 0;
    UseClock(movie, clock);
    std::vector<double> waits;
    const std::vector<Bytes> frames = movie.PlayAll(clock, &waits);
    ASSERT_EQ(frames.size(), 10u + 1 + 20);
    for (size_t i = 0; i < waits.size(); ++i) {
        EXPECT_NEAR(waits[i], i == 10 ? 0.0 : i == 11 ? 11.0 / 30 : 1.0 / 30, 1e-9) << i;
    }
    EXPECT_EQ(frames[10], reference[9]);
    EXPECT_EQ(frames[11], reference[10]);
    EXPECT_EQ(frames[30], reference[29]);
}

TEST_F(TheoraMovies, TwoMoviesInOneLoadEachStartAtZero) {
    const Bytes bytes = cinevra_test::EncodeMovie(MovieRecipe{});
    double clock = 100;
    Movie first(host.table, bytes);
    UseClock(first, clock);
    EXPECT_DOUBLE_EQ(first.Update(), 1.0 / 30);
    clock = 105;
    EXPECT_EQ(first.Update(), -1);
    // The second movie, opened later in the same load of the library, starts from its beginning.
    Movie second(host.table, bytes);
    UseClock(second, clock);
    std::vector<double> waits;
    EXPECT_EQ(second.PlayAll(clock, &waits), cinevra_test::ReferenceFrames(bytes));
    ASSERT_FALSE(waits.empty());
    EXPECT_DOUBLE_EQ(waits[0], 1.0 / 30);
}

TEST_F(TheoraMovies, AMovieKeepsItsTimeWhenItsClockIsReplaced) {
    const Bytes bytes = cinevra_test::EncodeMovie(MovieRecipe{});
    Movie movie(host.table, bytes);
    double first = 0, second = 500;
    UseClock(movie, first);
    for (int i = 0; i < 3; ++i) first += movie.Update();
    UseClock(movie, second);
    // The new clock's first reading stands where the old clock's last one stood, when frame 2
    // was handed out at 2/30 s: frame 3 comes with the rest of frame 2's time and its own.
    EXPECT_NEAR(movie.Update(), 2.0 / 30, 1e-9);
    second += 0.5;
    EXPECT_EQ(movie.Update(), -1);
}

TEST_F(TheoraMovies, RepeatedFramesKeepThePictureForTheirTime) {
    MovieRecipe recipe;
    recipe.frames = 6;
    recipe.repeats = {{2, 2}};
    const Bytes bytes = cinevra_test::EncodeMovie(recipe);
    const std::vector<Bytes> reference = cinevra_test::ReferenceFrames(bytes);
    ASSERT_EQ(reference.size(), 8u);
    Movie movie(host.table, bytes);
    double clock = 0;
    UseClock(movie, clock);
    std::vector<double> waits;
    EXPECT_EQ(movie.PlayAll(clock, &waits), reference);
    for (double wait : waits) EXPECT_NEAR(wait, 1.0 / 30, 1e-9);
    EXPECT_EQ(reference[3], reference[2]);
}

}  // namespace
