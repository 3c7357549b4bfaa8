// The movie as a flow object: its opening and the lines of each failure, skipping, how it ends
// and hands over, its sound track, and its behaviour against a slow or fast decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Source/OpenALEE/AudioPlayer.h"
#include "Source/OpenALEE/OpenAL.h"
#include "engine/app/FlowControl.h"
#include "engine/core/MemStream.h"
#include "engine/core/PlugIn.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/gui/MovieDecode.h"
#include "engine/gui/MovieFrameTextures.h"
#include "gui/FakeHost.h"
#include "gui/MovieTestSupport.h"
#include "support/GLContext.h"
#include "support/LogRecorder.h"
#include "support/SoundFixtures.h"

namespace {

using fake_cinevra::Config;
using fake_cinevra::FakeHost;
using movie_test::Colour;
using movie_test::MovieFolder;
using qel::FlowObject;
using qel::TheoraMovie;

// Every line the movie player itself writes.
const std::u16string kMovieLines[] = {
    u"加载影片解码插件失败！", u"未找到影片解码插件", u"取得影片基本信息失败", u"打开影片失败",
    u"影片解码线程已退出！",   u"人为中断播放",       u"影片解码结束!",      u"影片画面的平面数据无效",
};

// Keeps only the recorded lines found in kMovieLines, in order and with repeats, so other lines
// the engine logs cannot change the expected lists.
std::vector<std::u16string> MovieLines(const qel::test::LogRecorder& log) {
    std::vector<std::u16string> lines;
    for (const auto& line : log.Lines())
        if (std::find(std::begin(kMovieLines), std::end(kMovieLines), line.text) != std::end(kMovieLines))
            lines.push_back(line.text);
    return lines;
}

// Each test starts with Movie/a.ogv in the folder; its four bytes are no video, and the pictures
// the movie gets follow the FakeHost's Config.
class TheoraMovieTest : public qel::test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Tests change glsl and max_texture_size; TearDown writes the saved caps back so later
        // tests see the real ones.
        saved_caps = qel::OpenGLCaps;
        folder.Add("Movie/a.ogv", {'f', 'a', 'k', 'e'});
        archive = folder.Open();
        ASSERT_NE(archive, nullptr);
    }
    void TearDown() override {
        qel::OpenGLCaps = saved_caps;
        archive.reset();
        qel::FreeSystemStrings();
    }
    // Frames come as planes for the fragment program, or as RGB rows.
    void UseProgram(bool shader) { qel::OpenGLCaps.glsl = shader && saved_caps.glsl; }

    // The name has no extension and uses a backslash, while the folder entries use slashes; the
    // movie finds a.ogv from it.
    std::unique_ptr<TheoraMovie> Make(bool key = true, bool mouse = true) {
        return std::make_unique<TheoraMovie>(archive.get(), u"Movie\\a", key, mouse);
    }

    MovieFolder folder;
    std::unique_ptr<qel::KAR> archive;
    qel::OpenGLCapsRecord saved_caps{};
};

TEST_F(TheoraMovieTest, SkipFlagsDecideWhetherKeysAndButtonsEndIt) {
    struct Case {
        bool key, mouse;
    };
    // A host must exist for Make to open the movie.
    FakeHost host;
    for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        struct Event {
            bool by_key;
            std::function<bool(TheoraMovie&)> send;
        };
        const Event events[] = {
            {true, [](TheoraMovie& m) { return m.Proc_KeyDown(1); }},
            {true, [](TheoraMovie& m) { return m.Proc_KeyDown(54); }},
            {false, [](TheoraMovie& m) { return m.Proc_MouseLeftDown(10, 10, 0); }},
            {false, [](TheoraMovie& m) { return m.Proc_MouseRightDown(10, 10, 0); }},
        };
        for (const Event& event : events) {
            auto movie = Make(c.key, c.mouse);
            ASSERT_TRUE(movie->IsOpened());
            // The flag for the event's kind decides it: a handled event returns true and sets
            // fosReturn, an ignored one leaves fosNone. Both key codes count as keys, both buttons
            // as mouse.
            bool allowed = event.by_key ? c.key : c.mouse;
            EXPECT_EQ(event.send(*movie), allowed) << c.key << c.mouse << event.by_key;
            EXPECT_EQ(movie->GetFlowState(), allowed ? FlowObject::fosReturn : FlowObject::fosNone);
        }
        // The middle button never skips.
        auto movie = Make(c.key, c.mouse);
        EXPECT_FALSE(movie->Proc_MouseMidDown(10, 10, 0));
        EXPECT_EQ(movie->GetFlowState(), FlowObject::fosNone);
    }
}

TEST_F(TheoraMovieTest, TheEndReturnsToTheCallerOrHandsOverToTheSuccessor) {
    Config config;
    config.frames = 3;
    FakeHost host(config);
    for (bool with_next : {false, true}) {
        qel::FlowControl flow;
        // The test deletes only the successor that never reaches the flow; the caller and the
        // movie are left to the flow.
        auto* caller = new FlowObject;
        flow.SetStartObject(caller);
        auto* movie = Make().release();
        auto* successor = new FlowObject;
        if (with_next) {
            movie->SetNext(successor);
            // SetNext alone switches the end state to fosReplace before anything plays.
            EXPECT_EQ(movie->GetEndState(), FlowObject::fosReplace);
        }
        // The caller asks the flow to call the movie; UpdateState then makes the movie active.
        caller->next_object = movie;
        caller->flow_state = FlowObject::fosCall;
        flow.UpdateState();
        ASSERT_EQ(flow.GetActiveObject(), movie);
        ASSERT_TRUE(movie_test::PlayToEnd(*movie));
        EXPECT_EQ(movie->GetFlowState(), with_next ? FlowObject::fosReplace : FlowObject::fosReturn);
        flow.UpdateState();
        EXPECT_EQ(flow.GetActiveObject(), with_next ? successor : caller);
        // A return pops the caller back, leaving an empty stack; a replace puts the successor
        // where the movie was, so the caller stays stacked below it.
        EXPECT_EQ(flow.GetStackCount(), with_next ? 1 : 0);
        if (!with_next) delete successor;
    }
}

TEST_F(TheoraMovieTest, ASuccessorByMakerIsMadeOnlyAtTheHandOver) {
    Config config;
    config.frames = 3;
    FakeHost host(config);
    qel::FlowControl flow;
    auto* movie = Make().release();
    int made = 0;
    FlowObject* successor = nullptr;
    // The maker counts its calls and keeps what it made, so the test can see when and whether it
    // ran.
    movie->SetNextMaker([&] {
        ++made;
        return successor = new FlowObject;
    });
    EXPECT_EQ(movie->GetEndState(), FlowObject::fosReplace);
    flow.SetStartObject(movie);
    ASSERT_TRUE(movie_test::PlayToEnd(*movie));
    // Playing to the end must not call the maker; only the flow's UpdateState after the end does.
    EXPECT_EQ(made, 0) << "the successor was made while the movie played";
    EXPECT_EQ(movie->GetFlowState(), FlowObject::fosReplace);
    flow.UpdateState();
    EXPECT_EQ(made, 1);
    ASSERT_NE(successor, nullptr);
    EXPECT_EQ(flow.GetActiveObject(), successor);

    // A successor named directly takes the maker's place, and a maker the successor's.
    auto named = Make();
    bool deleted = false;
    auto* held = new FlowObject;
    held->OnDestroy = qel::MethodBinding<void(FlowObject*)>(
        [](void* flag, FlowObject*) { *static_cast<bool*>(flag) = true; }, &deleted);
    named->SetNextMaker([&] {
        ++made;
        return new FlowObject;
    });
    // Naming a successor drops the maker without calling it: made stays at 1.
    named->SetNext(held);
    EXPECT_EQ(named->GetNextObject(), held);
    EXPECT_EQ(made, 1);
    // Naming the same held object again keeps it; a maker given afterwards deletes it, which the
    // OnDestroy flag shows.
    named->SetNext(held);
    named->SetNextMaker([] { return static_cast<FlowObject*>(nullptr); });
    EXPECT_TRUE(deleted);
    // The new maker has not run yet, so there is no next object, but the end state is still
    // fosReplace.
    EXPECT_EQ(named->GetNextObject(), nullptr);
    EXPECT_EQ(named->GetEndState(), FlowObject::fosReplace);
}

// Exactly one movie line is written, and any of the three end lines is accepted; the host's
// overlaps counter must stay at zero.
TEST_F(TheoraMovieTest, ANormalEndWritesOneOfTheEndLines) {
    Config config;
    config.frames = 4;
    FakeHost host(config);
    qel::test::LogRecorder log;
    auto movie = Make();
    ASSERT_TRUE(movie_test::PlayToEnd(*movie));
    std::vector<std::u16string> lines = MovieLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0] == u"影片解码线程已退出！" || lines[0] == u"人为中断播放" || lines[0] == u"影片解码结束!")
        << std::string(lines[0].begin(), lines[0].end());
    EXPECT_EQ(host.GetStats().overlaps.load(), 0);
}

// Every case fails to open: UpdateObject does not start it and the flow state stays fosNone until
// the first DrawObject sets fosReturn. The lines must come in the listed order.
TEST_F(TheoraMovieTest, FailuresLogTheirLinesAndEndAtTheFirstDraw) {
    struct Case {
        const char* name;
        std::function<void(Config&)> setup;
        bool no_plug_in;
        const char16_t* video;
        std::vector<std::u16string> lines;
    };
    const std::u16string info = u"取得影片基本信息失败", failed = u"打开影片失败";
    // Zero, negative, huge and 8193-wide sizes are all refused at the information step, before the
    // open-failure line.
    const Case cases[] = {
        {"no plug-in", {}, true, u"Movie\\a", {u"加载影片解码插件失败！", u"未找到影片解码插件", failed}},
        {"interface refused", [](Config& c) { c.refuse_interface = true; }, false, u"Movie\\a",
         {u"未找到影片解码插件", failed}},
        {"no information", [](Config& c) { c.info_fails = true; }, false, u"Movie\\a", {info, failed}},
        {"0 x 0", [](Config& c) { c.width = c.height = 0; }, false, u"Movie\\a", {info, failed}},
        {"negative", [](Config& c) { c.width = -64; }, false, u"Movie\\a", {info, failed}},
        {"100000 x 100000", [](Config& c) { c.width = c.height = 100000; }, false, u"Movie\\a", {info, failed}},
        {"8193 wide", [](Config& c) { c.width = 8193; }, false, u"Movie\\a", {info, failed}},
        {"no .ogv", {}, false, u"Movie\\missing", {failed}},
    };
    // An empty folder used as the plug-in folder leaves no decoder plug-in to load, and no
    // FakeHost is made in that case.
    MovieFolder empty;
    for (const Case& c : cases) {
        Config config;
        if (c.setup) c.setup(config);
        std::unique_ptr<FakeHost> host;
        if (c.no_plug_in) FakeHost::UsePlugInFolder(empty.folder.Path().string());
        else host = std::make_unique<FakeHost>(config);
        qel::test::LogRecorder log;
        TheoraMovie movie(archive.get(), c.video, false, false);
        EXPECT_FALSE(movie.IsOpened()) << c.name;
        movie.UpdateObject();
        EXPECT_FALSE(movie.IsStarted()) << c.name;
        EXPECT_EQ(movie.GetFlowState(), FlowObject::fosNone) << c.name;
        movie.DrawObject();
        EXPECT_EQ(movie.GetFlowState(), FlowObject::fosReturn) << c.name;
        EXPECT_EQ(MovieLines(log), c.lines) << c.name;
        if (host != nullptr) {
            EXPECT_EQ(host->GetStats().overlaps.load(), 0) << c.name;
        }
    }
    // Without an archive nothing can be opened either.
    qel::test::LogRecorder log;
    // A null archive writes only the open-failure line.
    TheoraMovie movie(nullptr, u"Movie\\a", false, false);
    movie.DrawObject();
    EXPECT_EQ(movie.GetFlowState(), FlowObject::fosReturn);
    EXPECT_EQ(MovieLines(log), std::vector<std::u16string>{failed});
}

TEST_F(TheoraMovieTest, DamagedPlaneRecordsEndTheMovie) {
    for (auto damage : {fake_cinevra::PlaneDamage::StrideBelowWidth, fake_cinevra::PlaneDamage::PictureOutside,
                        fake_cinevra::PlaneDamage::ChromaNotHalf, fake_cinevra::PlaneDamage::ChangesLater}) {
        // Long enough (5 s) that the movie cannot run out before a damaged frame is read, also
        // when the first frame's upload (with the program's compile) holds the decoder up.
        Config config;
        // 100 frames of 0.05 s give the 5 s the comment above asks for.
        config.frames = 100;
        config.frame_seconds = 0.05;
        config.damage = damage;
        FakeHost host(config);
        qel::test::LogRecorder log;
        auto movie = Make();
        // The fixture has not called UseProgram, so the movie must be waiting on the fragment
        // program here.
        ASSERT_TRUE(movie->IsShaderPending());
        EXPECT_TRUE(movie_test::PlayToEnd(*movie)) << int(damage);
        std::vector<std::u16string> lines = MovieLines(log);
        // Two lines: the plane-data line first, then the thread-exit or interrupt line; the normal
        // decode-end line must not appear.
        ASSERT_EQ(lines.size(), 2u) << int(damage);
        EXPECT_EQ(lines[0], u"影片画面的平面数据无效");
        EXPECT_TRUE(lines[1] == u"影片解码线程已退出！" || lines[1] == u"人为中断播放");
    }
}

TEST_F(TheoraMovieTest, AFrameTextureThatCannotBeMadeEndsTheMovie) {
    Config config;
    config.frames = 100;
    config.width = 640;
    config.frame_seconds = 0.01;
    FakeHost host(config);
    qel::test::LogRecorder log;
    int32_t saved = qel::OpenGLCaps.max_texture_size;
    // 512 is below the 640 width, so making the frame texture fails; the caps are restored before
    // the check.
    qel::OpenGLCaps.max_texture_size = 512;
    auto movie = Make();
    EXPECT_TRUE(movie_test::PlayToEnd(*movie));
    qel::OpenGLCaps.max_texture_size = saved;
    // This line is not in kMovieLines, so it is checked with Has rather than through MovieLines.
    EXPECT_TRUE(log.Has(u"创建影片贴图<640 x 32>失败！"));
}

TEST_F(TheoraMovieTest, ASlowFrameReadLeavesDrawPromptOnTheLastPicture) {
    Config config;
    config.frames = 1000;
    config.hold_reads_from = 2;  // the second frame read waits until the test lets it go
    config.frame_seconds = 0.05;
    config.colours[0][0] = 180;  // a light grey
    for (bool shader : {true, false}) {
        UseProgram(shader);
        FakeHost host(config);
        auto movie = Make();
        // The grey written as a YUV triple, turned into the RGB the canvas should show.
        Colour expected = movie_test::ToRGB({180, 128, 128});
        // First wait for an uploaded frame, so a picture exists, then for the host to hold the
        // second read.
        ASSERT_TRUE(movie_test::Play(*movie, [&] { return movie->GetFrames()->GetUploadCount() > 0; }));
        ASSERT_TRUE(movie_test::Play(*movie, [&] { return host.GetStats().held_reads.load() == 1; })) << shader;
        // The frame read is held for as long as the test runs: a draw that waited for it would never
        // return. Each one shows the last picture.
        for (int i = 0; i < 8; ++i) {
            movie->UpdateObject();
            movie->DrawObject();
            auto pixel = qel::test::ReadCanvasPixel(400, 300);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel[size_t(k)], expected[size_t(k)], 2) << i;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        // Still one held read and no end: the draws neither waited on the read nor finished the
        // movie.
        EXPECT_EQ(host.GetStats().held_reads.load(), 1) << shader;
        EXPECT_EQ(movie->GetFlowState(), FlowObject::fosNone);
        // The held read is let go before the movie is destroyed.
        host.GetStats().reads_released = true;
        movie.reset();
    }
}

// Three flat colours shown fast; at any draw the five sampled points must all match one colour, so
// a picture mixing two frames fails.
TEST_F(TheoraMovieTest, FlatFramesPlayedFastNeverReadBackMixed) {
    Config config;
    config.frames = 300;
    config.update_pause_us = 200;
    config.colour_count = 3;
    const Colour colours[3] = {{60, 90, 200}, {150, 200, 60}, {220, 40, 150}};
    for (int i = 0; i < 3; ++i) std::copy(colours[i].begin(), colours[i].end(), config.colours[i]);
    for (bool shader : {true, false}) {
        UseProgram(shader);
        FakeHost host(config);
        auto movie = Make();
        EXPECT_EQ(movie->IsShaderPending(), shader);
        std::set<int> seen;
        int mixed = 0;
        movie_test::Play(*movie, {}, [&] {
            // The draw that ends the movie shows nothing.
            if (movie->GetFrames()->GetUploadCount() == 0 || movie->GetFlowState() != FlowObject::fosNone) return;
            // Corners and centre of the picture (64 x 32 drawn as 800 x 400 at (0, 100)).
            const int points[][2] = {{2, 102}, {797, 102}, {400, 300}, {2, 497}, {797, 497}};
            int which = -1;
            for (const auto& point : points) {
                auto pixel = qel::test::ReadCanvasPixel(point[0], point[1]);
                int found = -1;
                for (int c = 0; c < 3; ++c) {
                    Colour rgb = movie_test::ToRGB(colours[c]);
                    bool near = true;
                    for (int k = 0; k < 3; ++k) near = near && std::abs(pixel[size_t(k)] - rgb[size_t(k)]) <= 2;
                    if (near) found = c;
                }
                // A point matching none of the colours, or a different one from the point before,
                // counts as mixed.
                if (found < 0 || (which >= 0 && found != which)) {
                    ++mixed;
                    ADD_FAILURE() << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]) << " at " << point[0] << ","
                                  << point[1];
                }
                // which also takes -1, so a point after an unmatched one is judged on its own.
                which = found;
            }
            if (which >= 0) seen.insert(which);
        });
        EXPECT_EQ(mixed, 0) << shader;
        // At least two colours seen shows the frames really changed while being checked.
        EXPECT_GE(seen.size(), 2u) << shader;
        EXPECT_EQ(host.GetStats().overlaps.load(), 0) << shader;
    }
}

TEST_F(TheoraMovieTest, DeletingIsImmediate) {
    Config config;
    config.frames = 10;
    // Each frame lasts 10^6 s, about eleven and a half days.
    config.frame_seconds = 1e6;
    FakeHost host(config);
    for (bool update : {true, false}) {
        auto movie = Make();
        if (update) {
            // With update, destruction comes after the decoder has read a frame; without it,
            // before any read.
            ASSERT_TRUE(movie_test::Play(*movie, [&] { return host.GetStats().frame_reads.load() > 0; }));
        }
        // A delete that waited for the frame's time (eleven days) would not return in the test's life.
        movie.reset();
        // One close per movie; host.Set restarts the second round from the same Config so the
        // count begins again.
        EXPECT_EQ(host.GetStats().closes.load(), 1) << update;
        host.Set(config);
    }
}

TEST_F(TheoraMovieTest, SetNextReplacesASuccessorItStillHolds) {
    FakeHost host;
    auto movie = Make();
    bool first_deleted = false;
    auto* first = new FlowObject;
    first->OnDestroy = qel::MethodBinding<void(FlowObject*)>(
        [](void* flag, FlowObject*) { *static_cast<bool*>(flag) = true; }, &first_deleted);
    movie->SetNext(first);
    // Naming the held successor again keeps it; only a different one deletes it.
    movie->SetNext(first);
    EXPECT_FALSE(first_deleted);
    auto* second = new FlowObject;
    movie->SetNext(second);
    EXPECT_TRUE(first_deleted);
    EXPECT_EQ(movie->GetNextObject(), second);
    delete second;
}

class TheoraMovieSoundTest : public TheoraMovieTest {
protected:
    void SetUp() override {
        TheoraMovieTest::SetUp();
        // These tests use the real plug-ins and OpenAL instead of a FakeHost, with a flat encoded
        // video b.ogv and a Vorbis tone b.ogg beside it.
        movie_test::UseRealPlugIns();
        ASSERT_TRUE(qel::InitOpenAL(nullptr, nullptr));
        folder.Add("Movie/b.ogv", movie_test::EncodeFlatMovie(64, 48, 15, {120, 128, 128}));
        folder.Add("Movie/b.ogg", qel::test::EncodeVorbis(qel::test::MakeTone(22050, 1, 22050), 1, 22050));
        // Reopened so the archive also holds the two files added after the fixture's first open.
        archive = folder.Open();
    }
    void TearDown() override {
        // Torn down in reverse: OpenAL and plug-ins go before the fixture restores caps and drops
        // the archive.
        qel::CloseOpenAL();
        qel::UnloadAllPlugIns();
        TheoraMovieTest::TearDown();
    }
};

TEST_F(TheoraMovieSoundTest, TheSoundTrackPlaysBesideTheVideo) {
    TheoraMovie movie(archive.get(), u"Movie\\b", false, false);
    ASSERT_TRUE(movie.IsOpened());
    ASSERT_NE(movie.GetAudio(), nullptr);
    EXPECT_TRUE(movie.GetAudio()->IsLoaded());
    // The sound player is already playing after the first UpdateObject.
    movie.UpdateObject();
    // GetAudio gives a const player, and GetPlayerState needs a non-const one.
    EXPECT_EQ(const_cast<qel::AudioPlayer*>(movie.GetAudio())->GetPlayerState(), qel::AudioPlayerPlaying);
    EXPECT_TRUE(movie_test::PlayToEnd(movie));

    // No ".ogg" beside the video: no player at all.
    TheoraMovie silent(archive.get(), u"Movie\\a", false, false);
    EXPECT_EQ(silent.GetAudio(), nullptr);
    // Named files: a player in any case, empty when its file is missing.
    TheoraMovie named(archive.get(), u"Movie\\b.ogv", u"Movie\\none.ogg", false, false);
    EXPECT_TRUE(named.IsOpened());
    ASSERT_NE(named.GetAudio(), nullptr);
    EXPECT_FALSE(named.GetAudio()->IsLoaded());
}

}  // namespace
