#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Taken before any test runs, while the generator has never been seeded.
std::vector<uint32_t> TakeOutputs(int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(qel::GetRandom());
    return out;
}
const std::vector<uint32_t> unseeded_outputs = TakeOutputs(10000);

TEST(RandomTest, UnseededGeneratorRunsFromTheDefaultSeed) {
    EXPECT_EQ(unseeded_outputs[0], 3499211612u);
    EXPECT_EQ(unseeded_outputs[9999], 4123659995u);
    std::mt19937 reference;  // seeded with 5489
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
    EXPECT_EQ(qel::GetRandom(), 1067595299u);
}

TEST(RandomTest, SeedRestartsTheSequence) {
    for (uint32_t seed : {0u, 1u, 5489u, 0xFFFFFFFFu}) {
        qel::SetRandomSeed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 1300; ++i) ASSERT_EQ(qel::GetRandom(), reference()) << seed << " " << i;
    }
}

TEST(RandomTest, EmptyKeyIsTheKeyOfOneZeroWord) {
    const uint32_t zero[1] = {0};
    qel::SetRandomSeedArray(zero, 1);
    uint32_t first = qel::GetRandom();
    qel::SetRandomSeedArray(nullptr, 0);
    EXPECT_EQ(qel::GetRandom(), first);
    qel::SetRandomSeedArray(zero, -3);
    EXPECT_EQ(qel::GetRandom(), first);
}

TEST(RandomTest, InitRandomLeavesTheDefaultSequence) {
    qel::InitRandom();
    std::vector<uint32_t> seeded = TakeOutputs(4);
    EXPECT_NE(seeded, std::vector<uint32_t>(unseeded_outputs.begin(), unseeded_outputs.begin() + 4));
}

}  // namespace
