/*
 * Tests the texture sizing helpers against a fixed driver maximum of 2048. RoundUpPowerOfTwo gives
 * the next power of two, with 1 for any value of zero or less. FitTextureSize gives the largest
 * halving of the maximum that is not above a length, and never less than the minimum.
 * SplitTextureSize cuts a length greedily into such sizes, rounds the tail up to the minimum and
 * merges equal neighbours. The fixture overwrites the shared OpenGLCaps maximum and restores it
 * afterwards, so the expected tables do not depend on the machine.
 */
#include "engine/graphics/TextureSize.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/OpenGLCaps.h"
#include "support/LogRecorder.h"

namespace qel {
namespace {

// The cuts read the probe's maximum; the tables assume a driver of 2048.
class TextureSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = OpenGLCaps.max_texture_size;
        OpenGLCaps.max_texture_size = 2048;
    }
    void TearDown() override { OpenGLCaps.max_texture_size = saved_; }

private:
    std::int32_t saved_ = 0;
};

std::vector<int> Split(int length, int minimum) {
    // Each piece is at least 1, so the length bounds the piece count. The -1 fill and the resize
    // to the returned count expose any slot written past it.
    std::vector<int> pieces(std::size_t(length > 0 ? length : 1), -1);
    int count = SplitTextureSize(length, pieces.data(), minimum);
    pieces.resize(std::size_t(count));
    return pieces;
}

TEST_F(TextureSizeTest, RoundsUpToPowersOfTwo) {
    const struct {
        int n, power;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {1024, 1024}, {1025, 2048}, {1 << 30, 1 << 30}};
    for (const auto& c : cases) EXPECT_EQ(RoundUpPowerOfTwo(c.n), c.power) << c.n;
}

TEST_F(TextureSizeTest, FitsTheLargestHalvingOfTheMaximum) {
    const struct {
        int n, minimum, size;
    } cases[] = {{3, 4, 4}, {800, 4, 512}, {5000, 4, 2048}, {2048, 4, 2048}, {2047, 4, 1024}, {4, 4, 4}, {1, 0, 1}};
    for (const auto& c : cases) EXPECT_EQ(FitTextureSize(c.n, c.minimum), c.size) << c.n << ", " << c.minimum;
}

TEST_F(TextureSizeTest, SplitsLengthsAndMergesNeighboursThatFit) {
    const struct {
        int length;
        std::vector<int> pieces;
    } cases[] = {
        {800, {512, 256, 32}}, {600, {512, 64, 16, 8}}, {801, {512, 256, 32, 4}}, {6, {8}},
        {3, {4}},              {0, {}},                 {-7, {}},                 {4096, {2048, 2048}},
        {2050, {2048, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(Split(c.length, 4), c.pieces) << c.length;
    EXPECT_EQ(Split(7, 1), (std::vector<int>{4, 2, 1}));
}

TEST_F(TextureSizeTest, WithoutAMaximumThereAreNoPieces) {
    // A maximum of zero or less gives no pieces. Each of the two calls that needs the maximum logs
    // one error.
    for (int maximum : {0, -1}) {
        OpenGLCaps.max_texture_size = maximum;
        test::LogRecorder log;
        EXPECT_EQ(FitTextureSize(800, 4), 0);
        EXPECT_EQ(Split(800, 4), std::vector<int>{});
        EXPECT_EQ(log.Errors().size(), 2u);
        EXPECT_EQ(FitTextureSize(3, 4), 4);  // below the minimum the maximum is not needed
    }
}

}  // namespace
}  // namespace qel
