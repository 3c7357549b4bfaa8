/*
 * Tests the engine's random generator against std::mt19937. The unseeded sequence, SetRandomSeed
 * and SetRandomSeedArray must give the expected values, and InitRandom must move away from the
 * default. RandSelect picks among evenly spaced steps from Min to Max. Its tests trace the step
 * count, (Max - Min) / step + 1, through range changes and show that empty ranges fall back to
 * Min.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

// Taken before any test runs, while the generator has never been seeded.
std::vector<uint32_t> TakeOutputs(int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(qel::GetRandom());
    return out;
}
// Built during static initialization, before any test can seed the generator.
const std::vector<uint32_t> unseeded_outputs = TakeOutputs(10000);

TEST(RandomTest, UnseededGeneratorRunsFromTheDefaultSeed) {
    EXPECT_EQ(unseeded_outputs[0], 3499211612u);
    EXPECT_EQ(unseeded_outputs[9999], 4123659995u);
    std::mt19937 reference;  // seeded with 5489
    // Each of the 10000 outputs must match, which covers many regenerations of the 624-word state.
    for (uint32_t v : unseeded_outputs) ASSERT_EQ(v, reference());
}

TEST(RandomTest, KeyArrayGivesTheReferenceSequence) {
    const uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
    qel::SetRandomSeedArray(key, 4);
    const uint32_t expected[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
    for (uint32_t v : expected) EXPECT_EQ(qel::GetRandom(), v);
    // The published list goes on to its 1000th value, well past one regeneration of the state.
    for (int i = 5; i < 999; ++i) qel::GetRandom();
    EXPECT_EQ(qel::GetRandom(), 3460025646u);

    qel::SetRandomSeedArray(key, 4);
    // Seeding again with the same key restarts from its first value.
    EXPECT_EQ(qel::GetRandom(), 1067595299u);
}

TEST(RandomTest, SeedRestartsTheSequence) {
    for (uint32_t seed : {0u, 1u, 5489u, 0xFFFFFFFFu}) {
        qel::SetRandomSeed(seed);
        std::mt19937 reference(seed);
        // 1300 outputs run past two regenerations of the state.
        for (int i = 0; i < 1300; ++i) ASSERT_EQ(qel::GetRandom(), reference()) << seed << " " << i;
    }
}

TEST(RandomTest, EmptyKeyIsTheKeyOfOneZeroWord) {
    const uint32_t zero[1] = {0};
    qel::SetRandomSeedArray(zero, 1);
    uint32_t first = qel::GetRandom();
    // A null key or a length of zero or below falls back to one zero word.
    qel::SetRandomSeedArray(nullptr, 0);
    EXPECT_EQ(qel::GetRandom(), first);
    qel::SetRandomSeedArray(zero, -3);
    EXPECT_EQ(qel::GetRandom(), first);
}

TEST(RandomTest, InitRandomLeavesTheDefaultSequence) {
    qel::InitRandom();
    std::vector<uint32_t> seeded = TakeOutputs(4);
    // After InitRandom, the first four values differ from the unseeded ones.
    EXPECT_NE(seeded, std::vector<uint32_t>(unseeded_outputs.begin(), unseeded_outputs.begin() + 4));
}

}  // namespace

namespace {

TEST(RandSelectTest, PicksAmongTheSteps) {
    qel::RandSelect<float> select;
    select.SetRange(0, 1, 0.25f);
    // (1 - 0) / 0.25 + 1 gives 5 steps.
    EXPECT_EQ(select.GetSteps(), 5u);
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) seen.insert(select.Select());
    EXPECT_EQ(seen, (std::set<float>{0, 0.25f, 0.5f, 0.75f, 1}));
}

TEST(RandSelectTest, MinAndMaxKeepTheirOrder) {
    qel::RandSelect<float> select;
    select.SetRange(1, 2, 0.5f);
    // Setting Min above Max makes 5 the new Max and the old Max of 2 the Min, so (5 - 2) / 0.5 + 1
    // = 7.
    select.Min = 5;
    EXPECT_EQ(select.Min, 2.0f);
    EXPECT_EQ(select.Max, 5.0f);
    EXPECT_EQ(select.GetSteps(), 7u);
    // Setting Max below Min makes the old Min of 2 the Max and 0 the Min, so (2 - 0) / 0.5 + 1 =
    // 5.
    select.Max = 0;
    EXPECT_EQ(select.Min, 0.0f);
    EXPECT_EQ(select.Max, 2.0f);
    EXPECT_EQ(select.GetSteps(), 5u);
    // (2 - 1) / 0.5 + 1 = 3.
    select.Min = 1;
    EXPECT_EQ(select.Min, 1.0f);
    EXPECT_EQ(select.GetSteps(), 3u);
}

// Ranges that hold no step pick their minimum instead of dividing by zero.
TEST(RandSelectTest, EmptyRangesPickTheMinimum) {
    struct Case {
        float min, max, step;
    };
    // A zero step, a Max below Min that SetRange does not reorder, a negative step and a NaN Max
    // each give no steps.
    const Case cases[] = {{3, 7, 0}, {5, 1, 1}, {0, 1, -1}, {0, NAN, 1}};
    for (const Case& c : cases) {
        qel::RandSelect<float> select;
        select.SetRange(c.min, c.max, c.step);
        EXPECT_EQ(select.GetSteps(), 0u) << c.min << " " << c.max << " " << c.step;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(select.Select(), c.min);
    }
    qel::RandSelect<int> ints;
    ints.SetRange(2, 10, 0);
    EXPECT_EQ(ints.Select(), 2);
    ints.SetRange(2, 10, 4);
    // (10 - 2) / 4 + 1 = 3.
    EXPECT_EQ(ints.GetSteps(), 3u);
}

}  // namespace
