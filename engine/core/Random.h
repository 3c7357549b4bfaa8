#pragma once
// The program's one pseudo-random generator: the Mersenne Twister MT19937 with its reference
// seeding by a number and by a key array and its tempered 32-bit output. A generator that was never
// seeded behaves as one seeded with 5489. Not locked: main thread only.
#include <cstdint>

namespace qel {

// Restarts the sequence from one seed word.
void SetRandomSeed(uint32_t seed);
// Restarts the sequence from a key of LENGTH words; a null key or a length below 1 counts as the
// one-word key {0}.
void SetRandomSeedArray(const uint32_t* key, int32_t length);
// The next 32-bit output.
uint32_t GetRandom();
// Seeds the generator from the clocks; the application calls it once while it starts.
void InitRandom();

}  // namespace qel
