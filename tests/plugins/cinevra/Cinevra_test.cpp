// The movie plug-in's exports and table, loaded through the plug-in host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugins/cinevra/CinevraHost.h"
#include "plugins/cinevra/MovieFixtures.h"

namespace {

using cinevra_test::Bytes;

// Loads the plug-in as the engine does and checks that it reports version 2 and its intro text,
// exports SetMovieClock, and fills all nine entries of the interface table.
TEST(CinevraExports, HandshakeAndTable) {
    cinevra_test::CinevraHost host;
    ASSERT_TRUE(host.loaded);
    EXPECT_EQ(host.plug_in->version, 2u);
    EXPECT_EQ(std::u16string(host.plug_in->intro),
              u"Theora影片解码器(LibTheora 1.0,LibOGG 1.1.4,LibVorbis 1.2.3,MMX,2009-07-31)");
    EXPECT_NE(host.set_clock, nullptr);
    const void* entries[] = {
        reinterpret_cast<const void*>(host.table.OpenMovie),        reinterpret_cast<const void*>(host.table.GetMovieInfo),
        reinterpret_cast<const void*>(host.table.SetMovieReadSize), reinterpret_cast<const void*>(host.table.UpdateMovie),
        reinterpret_cast<const void*>(host.table.GetMovieFrameRGB), reinterpret_cast<const void*>(host.table.GetMovieFrameBGR),
        reinterpret_cast<const void*>(host.table.GetMovieFrameYUV), reinterpret_cast<const void*>(host.table.IsMovieEnd),
        reinterpret_cast<const void*>(host.table.CloseMovie),
    };
    for (const void* entry : entries) EXPECT_NE(entry, nullptr);

    // Other versions are refused and leave the caller's table as it was.
    for (int32_t version : {0, 1, 3}) {
        // A raw buffer the size of the table, filled with 0xAB, so any byte a refused GetInterface
        // writes shows up as changed.
        unsigned char table[sizeof(MoviePlugInInterface)];
        std::memset(table, 0xAB, sizeof table);
        EXPECT_FALSE(host.plug_in->GetInterface(version, table)) << version;
        // ASSERT ends the whole test at the first changed byte rather than reporting every one.
        for (unsigned char byte : table) ASSERT_EQ(byte, 0xAB);
    }
}

// Each entry must take a null handle and answer with a failure value: false, -1, "ended", or a
// null frame.
TEST(CinevraExports, EveryEntryTakesANullHandle) {
    cinevra_test::CinevraHost host;
    ASSERT_TRUE(host.loaded);
    const MoviePlugInInterface& movie = host.table;
    int32_t width = 7, height = 7, rate = 7, x = 7, y = 7;
    EXPECT_FALSE(movie.GetMovieInfo(nullptr, &width, &height, &rate));
    EXPECT_EQ(movie.UpdateMovie(nullptr), -1);
    EXPECT_TRUE(movie.IsMovieEnd(nullptr));
    EXPECT_EQ(movie.GetMovieFrameYUV(nullptr, &x, &y), nullptr);
    // Twelve bytes of 0xEE; the RGB and BGR calls with a null handle must leave them all
    // unchanged.
    Bytes buffer(12, 0xEE);
    movie.GetMovieFrameRGB(nullptr, buffer.data());
    movie.GetMovieFrameBGR(nullptr, buffer.data());
    EXPECT_EQ(buffer, Bytes(12, 0xEE));
    // These entries return nothing, so the test only requires that they return without crashing.
    movie.SetMovieReadSize(nullptr, 10);
    host.set_clock(nullptr, nullptr, nullptr);
    movie.CloseMovie(nullptr);
}

}  // namespace
