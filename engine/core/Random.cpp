/*
 * Keeps one shared MT19937 state in file-scope variables. The seeding functions fill the state
 * array, and GetRandom hands out tempered words from it, calling Regenerate for the whole array
 * each time position reaches the end. position also acts as a flag: kStateSize forces a
 * regeneration on the next draw, and kStateSize + 1 (never seeded) first seeds with 5489.
 * InitRandom builds a four-word key from the clocks and the C library's rand and passes it to
 * SetRandomSeedArray.
 */
#include "engine/core/Random.h"

#include <cstdlib>
#include <ctime>

#include "engine/core/Clock.h"

namespace {

constexpr int kStateSize = 624;
constexpr int kShift = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

uint32_t state[kStateSize];
// kStateSize + 1 marks a generator that was never seeded.
int position = kStateSize + 1;

// Joins the top bit of one word with the low 31 bits of the next and shifts that right by one. It
// mixes in the word kShift ahead, plus kMatrix when the joined low bit is 1.
uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t shifted) {
    uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return shifted ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
}

void Regenerate() {
    int k = 0;
    // The three loops let the index k + kShift wrap to the array's start without a modulo. The
    // first loop covers words whose partner lies ahead, the second those whose partner has
    // wrapped, and the last step pairs the final word with word 0.
    for (; k < kStateSize - kShift; ++k) state[k] = Twist(state[k], state[k + 1], state[k + kShift]);
    for (; k < kStateSize - 1; ++k)
        state[k] = Twist(state[k], state[k + 1], state[k + kShift - kStateSize]);
    state[kStateSize - 1] = Twist(state[kStateSize - 1], state[0], state[kShift - 1]);
    position = 0;
}

}  // namespace

namespace qel {

void SetRandomSeed(uint32_t seed) {
    state[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<uint32_t>(i);
    // Seeding only fills the state; the next GetRandom regenerates it before drawing.
    position = kStateSize;
}

void SetRandomSeedArray(const uint32_t* key, int32_t length) {
    static const uint32_t kZeroKey[1] = {0};
    if (key == nullptr || length < 1) {
        key = kZeroKey;
        length = 1;
    }
    SetRandomSeed(19650218u);
    int i = 1;
    int j = 0;
    // Runs max(kStateSize, length) times, so every key word is mixed in at least once. Each time i
    // passes the end, the last word is copied to slot 0 and i restarts at 1.
    for (int k = kStateSize > length ? kStateSize : length; k > 0; --k) {
        state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1664525u)) + key[j] +
                   static_cast<uint32_t>(j);
        ++i;
        ++j;
        if (i >= kStateSize) {
            state[0] = state[kStateSize - 1];
            i = 1;
        }
        if (j >= length) j = 0;
    }
    for (int k = kStateSize - 1; k > 0; --k) {
        state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1566083941u)) -
                   static_cast<uint32_t>(i);
        ++i;
        if (i >= kStateSize) {
            state[0] = state[kStateSize - 1];
            i = 1;
        }
    }
    state[0] = 0x80000000u;  // the first word is never all zero
}

uint32_t GetRandom() {
    if (position >= kStateSize) {
        if (position == kStateSize + 1) SetRandomSeed(5489u);
        Regenerate();
    }
    uint32_t y = state[position++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

void InitRandom() {
    uint32_t key[4];
    key[0] = static_cast<uint32_t>(GetMicroTime());
    std::time_t now = std::time(nullptr);
    std::srand(static_cast<unsigned>(now));
    key[1] = static_cast<uint32_t>(now);
    key[2] = key[0];
    key[3] = static_cast<uint32_t>(std::rand());
    SetRandomSeedArray(key, 4);
}

}  // namespace qel
