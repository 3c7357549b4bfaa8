/*
 * Sizes are the capability probe's maximum halved zero or more times. RoundUpPowerOfTwo needs no
 * maximum, while FitTextureSize and SplitTextureSize check it through HasMaximum before they loop.
 */
#include "engine/graphics/TextureSize.h"

#include <vector>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/OpenGLCaps.h"

namespace qel {

namespace {

// Cutting with a maximum of 0 would never end.
bool HasMaximum() {
    if (OpenGLCaps.max_texture_size > 0) return true;
    LogError(u"最大贴图尺寸<%d>无效，无法切分贴图", OpenGLCaps.max_texture_size);
    return false;
}

}  // namespace

int RoundUpPowerOfTwo(int n) {
    int power = 1;
    while (power < n && power < (1 << 30)) power <<= 1;  // the largest power an int holds
    return power;
}

int FitTextureSize(int n, int minimum) {
    // This runs before the maximum check, so a short length gets the minimum even without a
    // maximum.
    if (n < minimum) return minimum;
    if (!HasMaximum()) return 0;
    int size = OpenGLCaps.max_texture_size;
    while (size > n && size > 0) size >>= 1;
    return size;
}

int SplitTextureSize(int length, int* pieces, int minimum) {
    if (length <= 0 || pieces == nullptr || !HasMaximum()) return 0;
    std::vector<int> work;
    // The last piece may overshoot: with a maximum of 2048, a minimum of 256 and a length of 1000,
    // the pieces are 512, 256 and 256, which sum to 1024.
    for (int sum = 0; sum < length;) {
        int piece = FitTextureSize(length - sum, minimum);
        work.push_back(piece);
        sum += piece;
    }
    // The scan starts over after each merge; in that example 256 + 256 gives 512, then 512 + 512
    // gives one piece of 1024.
    for (bool merged = true; merged && work.size() > 1;) {
        merged = false;
        for (std::size_t i = 0; i + 1 < work.size(); ++i) {
            int sum = work[i] + work[i + 1];
            if (FitTextureSize(sum, minimum) != sum) continue;
            work[i] = sum;
            work.erase(work.begin() + std::ptrdiff_t(i) + 1);
            merged = true;
            break;
        }
    }
    for (std::size_t i = 0; i < work.size(); ++i) pieces[i] = work[i];
    return int(work.size());
}

}  // namespace qel
