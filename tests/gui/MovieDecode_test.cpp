// The decode thread over the stand-in plug-in: who calls the plug-in when, the frame copies that
// drawing reads, checks of the plane records, the end and how fast the thread stops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "engine/core/MemStream.h"
#include "engine/core/SystemPaths.h"
#include "engine/gui/MovieDecode.h"
#include "gui/FakeHost.h"
#include "support/LogRecorder.h"
#include "support/SteppedClock.h"

namespace {

using fake_cinevra::Config;
using fake_cinevra::FakeHost;
using fake_cinevra::PlaneDamage;
using qel::MovieDecode;
using qel::MovieFrame;

// Runs until pred holds, looking again after a pause of a millisecond at least, 5000 times at
// most (five seconds on an idle machine, more on a busy one); true when it held.
template <class Pred>
bool WaitFor(Pred pred) {
    for (int look = 0; look < 5000; ++look) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

class MovieDecodeTest : public ::testing::Test {
protected:
    void TearDown() override { qel::FreeSystemStrings(); }

    // A decode object opened on an empty stream (the stand-in reads nothing).
    std::unique_ptr<MovieDecode> Open(bool rgb) {
        auto decode = std::make_unique<MovieDecode>();
        EXPECT_TRUE(decode->HasTable());
        EXPECT_TRUE(decode->OpenMovie(&stream));
        if (rgb) {
            EXPECT_TRUE(decode->UseRGBFrames());
        }
        return decode;
    }

    qel::MemStream stream;
};

// Collects what the main thread sees of each frame it takes.
struct FrameLog {
    std::set<std::array<int, 3>> colours;
    int frames = 0;
    int mixed = 0;

    bool Take(const MovieFrame& frame) {
        ++frames;
        std::array<int, 3> colour{};
        for (int p = 0; p < 3; ++p) {
            const MoviePlane& plane = frame.planes[p].record;
            colour[size_t(p)] = plane.data[0];
            for (int y = 0; y < plane.height; ++y)
                for (int x = 0; x < plane.width; ++x)
                    if (plane.data[y * plane.stride + x] != plane.data[0]) ++mixed;
        }
        colours.insert(colour);
        return true;
    }
};

TEST_F(MovieDecodeTest, FlatFramesPlayedFastAreNeverTakenMixed) {
    Config config;
    config.frames = 400;
    config.update_pause_us = 50;
    config.colour_count = 3;
    uint8_t colours[3][3] = {{40, 90, 200}, {120, 200, 60}, {220, 30, 140}};
    std::memcpy(config.colours, colours, sizeof colours);
    FakeHost host(config);
    ASSERT_TRUE(host.IsLoaded());
    auto decode = Open(false);
    FrameLog log;
    auto upload = MovieDecode::FrameUpload::Bind<&FrameLog::Take>(&log);
    ASSERT_TRUE(decode->StartDecoding());
    while (!decode->HasFinished()) decode->TakeFrame(upload);
    decode->StopDecoding();
    EXPECT_GT(log.frames, 0);
    EXPECT_EQ(log.mixed, 0);
    for (const auto& colour : log.colours) {
        bool known = false;
        for (const auto& c : colours) known = known || (colour[0] == c[0] && colour[1] == c[1] && colour[2] == c[2]);
        EXPECT_TRUE(known) << colour[0] << " " << colour[1] << " " << colour[2];
    }
    EXPECT_EQ(host.GetStats().overlaps.load(), 0);
}

TEST_F(MovieDecodeTest, StandInCountsTwoCallsAtOnceOnOneHandle) {
    // The check the other tests rely on: calls that meet on one handle are counted.
    Config config;
    config.frames = 1000;
    config.update_pause_us = 2000;
    FakeHost host(config);
    auto decode = Open(false);
    const MoviePlugInInterface* table = decode->GetTable();
    void* handle = decode->GetHandle();
    // Two threads meet only when the scheduler lets them: on a busy machine one try can miss.
    for (int attempt = 0; attempt < 50 && host.GetStats().overlaps.load() == 0; ++attempt) {
        std::atomic<bool> done{false};
        std::thread other([&] {
            table->UpdateMovie(handle);
            done = true;
        });
        while (!done) table->IsMovieEnd(handle);
        other.join();
    }
    EXPECT_GT(host.GetStats().overlaps.load(), 0);
}

TEST_F(MovieDecodeTest, OnlyTheDecodeThreadCallsThePlugInWhileItRuns) {
    Config config;
    config.frames = 200;
    config.update_pause_us = 100;
    config.fetch_delay_ms = 1;
    for (bool rgb : {false, true}) {
        FakeHost host(config);
        auto decode = Open(rgb);
        ASSERT_TRUE(decode->StartDecoding());
        int taken = 0;
        auto count = MovieDecode::FrameUpload([](void* n, const MovieFrame&) { return ++*static_cast<int*>(n), true; }, &taken);
        while (!decode->HasFinished()) decode->TakeFrame(count);
        decode.reset();
        EXPECT_GT(taken, 0) << rgb;
        EXPECT_EQ(host.GetStats().overlaps.load(), 0) << rgb;
        EXPECT_EQ(host.GetStats().closes.load(), 1) << rgb;
    }
}

TEST_F(MovieDecodeTest, TheEndIsReportedAfterTheLastFrame) {
    Config config;
    config.frames = 3;
    FakeHost host(config);
    auto decode = Open(true);
    ASSERT_TRUE(decode->StartDecoding());
    ASSERT_TRUE(WaitFor([&] { return decode->HasFinished(); }));
    EXPECT_FALSE(decode->IsDecoding());
    EXPECT_FALSE(decode->HasBadFrame());
    EXPECT_EQ(decode->TakeFrame({}), MovieDecode::FrameStep::Ended);
}

TEST_F(MovieDecodeTest, DeletingIsImmediate) {
    Config config;
    config.frames = 10;
    config.frame_seconds = 1e6;  // the first frame stays for eleven days
    FakeHost host(config);
    struct Case {
        bool start;
        bool huge;
    };
    for (Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
        if (c.huge) config.frame_seconds = 1e300;
        host.Set(config);
        auto decode = Open(true);
        if (c.start) {
            ASSERT_TRUE(decode->StartDecoding());
            ASSERT_TRUE(WaitFor([&] { return host.GetStats().frame_reads.load() > 0; }));
        }
        // A delete that waited for the frame's time would not return in the test's life.
        decode.reset();
    }
}

TEST_F(MovieDecodeTest, DamagedPlaneRecordsEndTheDecoding) {
    for (PlaneDamage damage : {PlaneDamage::StrideBelowWidth, PlaneDamage::PictureOutside, PlaneDamage::ChromaNotHalf,
                               PlaneDamage::NullData, PlaneDamage::ChangesLater, PlaneDamage::NegativeStride}) {
        Config config;
        config.frames = 50;
        config.damage = damage;
        FakeHost host(config);
        qel::test::LogRecorder log;
        auto decode = Open(false);
        FrameLog frames;
        auto upload = MovieDecode::FrameUpload::Bind<&FrameLog::Take>(&frames);
        ASSERT_TRUE(decode->StartDecoding());
        ASSERT_TRUE(WaitFor([&] { return decode->HasFinished(); })) << int(damage);
        decode->TakeFrame(upload);
        EXPECT_TRUE(decode->HasBadFrame()) << int(damage);
        EXPECT_TRUE(log.Has(u"影片画面的平面数据无效")) << int(damage);
        // Only a layout that changes later lets a first frame through.
        EXPECT_EQ(frames.frames, damage == PlaneDamage::ChangesLater ? 1 : 0) << int(damage);
    }
}

TEST_F(MovieDecodeTest, PlanesWithAPictureOffsetAndPaddedRowsAreCopiedWhole) {
    Config config;
    config.frames = 2;
    config.width = 40;
    config.height = 20;
    config.picture_x = 6;
    config.picture_y = 4;
    config.stride_extra = 24;
    config.colours[0][0] = 77;
    FakeHost host(config);
    auto decode = Open(false);
    struct Seen {
        MovieFrame frame;
        MoviePlane records[3]{};
        bool taken = false;
        bool flat = true;
        bool Take(const MovieFrame& f) {
            taken = true;
            frame = f;
            for (int p = 0; p < 3; ++p) {
                records[p] = f.planes[p].record;
                const MoviePlane& r = records[p];
                for (int y = 0; y < r.height; ++y)
                    for (int x = 0; x < r.width; ++x) flat = flat && r.data[y * r.stride + x] == r.data[0];
            }
            return true;
        }
    } seen;
    auto upload = MovieDecode::FrameUpload::Bind<&Seen::Take>(&seen);
    ASSERT_TRUE(decode->StartDecoding());
    // Nothing takes the lock until the thread is done, so none of the two frames is skipped for a
    // busy lock and the last one waits to be taken.
    ASSERT_TRUE(WaitFor([&] { return decode->HasFinished(); }));
    decode->TakeFrame(upload);
    ASSERT_TRUE(seen.taken);
    EXPECT_EQ(seen.frame.picture_x, 6);
    EXPECT_EQ(seen.frame.picture_y, 4);
    EXPECT_EQ(seen.records[0].width, 46);
    EXPECT_EQ(seen.records[0].stride, 70);
    EXPECT_EQ(seen.records[1].stride, 35);
    EXPECT_EQ(seen.records[2].height, 12);
    EXPECT_TRUE(seen.flat);
}

}  // namespace

TEST_F(MovieDecodeTest, TheMovieClockStandsWhileNoFrameIsTaken) {
    qel::test::SteppedClock clock;
    FakeHost host;
    ASSERT_TRUE(host.IsLoaded());
    auto decode = Open(false);
    FrameLog frames;
    const auto upload = MovieDecode::FrameUpload::Bind<&FrameLog::Take>(&frames);
    decode->TakeFrame(upload);
    const double start = decode->GetShownTime();
    clock.AdvanceMilliseconds(100);
    decode->TakeFrame(upload);
    EXPECT_NEAR(decode->GetShownTime() - start, 0.1, 1e-6);
    // Five seconds without a frame taken (the window lost the focus): the clock stands a little
    // after the last one, so the movie does not run on unseen.
    clock.AdvanceMilliseconds(5000);
    EXPECT_NEAR(decode->GetShownTime() - start, 0.1 + MovieDecode::kHeldAfter, 1e-6);
    // Drawn again: it goes on from where it stood.
    decode->TakeFrame(upload);
    EXPECT_NEAR(decode->GetShownTime() - start, 0.1 + MovieDecode::kHeldAfter, 1e-6);
    clock.AdvanceMilliseconds(50);
    EXPECT_NEAR(decode->GetShownTime() - start, 0.15 + MovieDecode::kHeldAfter, 1e-6);
}
